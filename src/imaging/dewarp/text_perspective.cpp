// On a page photographed at an angle the text lines converge toward a vanishing point: the tangent of the angle between
// a line and the mean text direction changes linearly along the page's vertical axis. A straight fit of that change
// gives the vanishing point, or a corrected text direction when the lines are practically parallel.
#include <cmath>
#include <numbers>

#include "geometry/fit/line_fitter.h"
#include "imaging/dewarp/base_lines.h"
#include "imaging/dewarp/text_model.h"

namespace velmora {
namespace {

constexpr double kFirstBand = 0.3;   // tangents, about 16.7 degrees
constexpr double kSecondBand = 0.1;  // around the first fit
constexpr double kMostDispersion = 0.07;
constexpr double kLeastSpan = 77;  // pixels of positions along the axis for a finite vanishing point

}  // namespace

int FitTextPerspective(Cimg3d* model, bool no_perspective) {
  const int result = BaseLines(model, no_perspective);
  if (result == 0) return 0;
  if (model->noResult) return result;
  if (no_perspective) return 1;
  const double theta = model->angle, sin_t = std::sin(theta), cos_t = std::cos(theta);
  const CTPoint centre = model->center;
  const CTLine axis = LineThroughPoint({std::tan(theta), -1}, centre);

  struct Sample {
    double pos, value;
  };
  std::vector<Sample> samples;
  samples.reserve(model->baseSegs.size());
  for (const CTSegment& segment : model->baseSegs) {
    const CTLine line = Line(segment);
    const double alpha = line.b == 0 ? std::numbers::pi / 2 : std::atan(-line.a / line.b);
    const CTPoint p = Intersection(axis, line);
    samples.push_back({(p.y - centre.y) * cos_t - (p.x - centre.x) * sin_t, std::tan(alpha - theta)});
  }
  CLMSX fit;
  fit.Init(CTLine{0, 1, 0}, kFirstBand);
  for (const Sample& s : samples) fit.Add(s.pos, s.value);
  double k = 0, c0 = 0;
  fit.Calc(k, c0);
  fit.Init(k, c0, kSecondBand);
  double least = kUnknown3D, greatest = -kUnknown3D;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (fit.Add(samples[i].pos, samples[i].value)) {
      least = std::min(least, samples[i].pos), greatest = std::max(greatest, samples[i].pos);
    } else {
      model->baseSegs[i].p1.w = 0;
    }
  }
  fit.Calc(k, c0);
  if (fit.Dispersion() > kMostDispersion || k == 0) {
    model->noResult = 1;
    return 1;
  }
  if (greatest - least < kLeastSpan) {
    const double t = k * fit.MeanX() + c0;
    model->hvp = CTPoint::Direction(cos_t - t * sin_t, sin_t + t * cos_t);
    if (model->hvp.x == 0) return 1;
    model->angle = std::atan(model->hvp.y / model->hvp.x);
    return 1;
  }
  const double x0 = -c0 / k;
  model->hvp = CTPoint(centre.x + x0 * -sin_t - cos_t / k, centre.y + x0 * cos_t - sin_t / k);
  if (model->hvp.x == centre.x) return 1;
  model->angle = std::atan((model->hvp.y - centre.y) / (model->hvp.x - centre.x));
  return 1;
}

}  // namespace velmora
