// On a page seen in perspective the left and right edges of text blocks lean toward the vertical vanishing point. Each
// stroke is confirmed by the text objects whose ends line up along it, refitted through those ends, compared with its
// neighbours, and the surviving strokes give the dominant vertical and, by how it changes across the page, its
// vanishing point.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/tools/sort.h"
#include "core/tools/trimmed_mean.h"
#include "geometry/fit/line_fitter.h"
#include "imaging/dewarp/strokes.h"
#include "imaging/dewarp/text_model.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStrokeReach = 13;
constexpr double kObjectSlack = 7;
constexpr double kEndDistance = 8.0;
constexpr int kTrim = 20;
constexpr double kLeastFill = 0.38;
constexpr int kLeastAreaUnits = 5;
constexpr int kMostSpacingUnits = 3;
constexpr double kSupportDistance = 47;
constexpr int kLeastSupport = 5;
constexpr int kWellSupported = 6;
constexpr int kSteadyWeight = 4;
constexpr double kMostSpacingRatio = 2.0;
constexpr int kClassIterations = 6;
constexpr double kRefineTolerance = 0.392;
constexpr double kFirstBand = 0.33, kSecondBand = 0.15;
constexpr double kRefitSpan = 133;
constexpr double kMostDispersion = 0.07;
constexpr int kLeastParallelWeight = 7;
constexpr double kLeastSpan = 333;
constexpr size_t kLeastHeightSamples = 8;
constexpr double kLeastShareOfForeshortening = 0.5;
constexpr double kOutlierPixels = 1.5;

bool Refused(double angle) { return angle == kUnknown3D; }

// The node of an object's outline whose mapped x is greatest (`rightmost`) or least, and the running top and bottom.
struct EndSearch {
  CTPoint end;
  double end_x;
  bool found = false;
};

// A vanishing point of the verticals at position `vanishing` along the page's vertical axis foreshortens the page
// vertically as the square of its horizontal scale, which falls linearly toward the vanishing point: the heights of
// the text lines change by -2 / `vanishing` of themselves per pixel at the centre. Ragged line ends and words that
// line up by chance inside a block can make strokes lean as if the page were keystoned; the text lines of such a
// flat page keep their height. Returns whether the lines show at least half the foreshortening that the point
// implies, or whether the page has too few lines to tell.
bool LinesShowForeshorteningAt(const Cimg3d& m, double vanishing) {
  const double theta = m.angle, sin_t = std::sin(theta), cos_t = std::cos(theta);
  const CTPoint centre = m.center;
  const CTLine axis = LineThroughPoint({std::tan(theta), -1}, centre);
  const auto position = [&](const CTSegment& segment) {
    const CTPoint p = Intersection(axis, Line(segment));
    return (p.y - centre.y) * cos_t - (p.x - centre.x) * sin_t;
  };
  // Each text line gives its top line and then its base line; a pair about one line unit apart is one line's height.
  std::vector<CTPoint> heights;
  for (size_t i = 0; i + 1 < m.baseSegs.size(); ++i) {
    const double top = position(m.baseSegs[i]), base = position(m.baseSegs[i + 1]);
    const double height = base - top;
    if (height > m.lineUnit / 2.0 && height < m.lineUnit * 3 / 2.0) {
      heights.emplace_back((top + base) / 2, std::log(height));
      ++i;
    }
  }
  if (heights.size() < kLeastHeightSamples) return true;
  // The median heights of the top and the bottom third of the lines, as a short line's fitted top or base may tilt
  // and miss, and the mean of the heights near each median. The heights come to whole pixels, so their medians show
  // no change below a pixel: on a short block or in small print the whole foreshortening of a keystone may change a
  // line's height by less between the two thirds, and only the means show it.
  std::ranges::sort(heights, {}, &CTPoint::x);
  const size_t third = heights.size() / 3;
  struct Estimate {
    double position, median, mean;
  };
  const auto estimate_of = [&](size_t first) {
    std::vector<double> part;
    for (size_t i = first; i < first + third; ++i) part.push_back(heights[i].y);
    const auto middle = part.begin() + static_cast<ptrdiff_t>(part.size() / 2);
    std::ranges::nth_element(part, middle);
    const double median = *middle, reach = std::log1p(kOutlierPixels / std::exp(median));
    double sum = 0;
    int near = 0;
    for (const double h : part) {
      if (std::abs(h - median) <= reach) sum += h, ++near;
    }
    return Estimate{heights[first + third / 2].x, median, sum / near};
  };
  const Estimate upper = estimate_of(0), lower = estimate_of(heights.size() - third);
  if (lower.position <= upper.position) return true;
  const double span = lower.position - upper.position, implied = -2 / vanishing;
  const auto shows = [&](double measured) {
    return measured * implied > 0 && std::abs(measured) >= kLeastShareOfForeshortening * std::abs(implied);
  };
  return shows((lower.median - upper.median) / span) || shows((lower.mean - upper.mean) / span);
}

}  // namespace

bool LinesShowForeshortening(const Cimg3d& m, const CTPoint& vanishing) {
  const double theta = m.angle;
  return LinesShowForeshorteningAt(
      m, (vanishing.y - m.center.y) * std::cos(theta) - (vanishing.x - m.center.x) * std::sin(theta));
}

void LinkStrokeObjects(Cimg3d* m, int mode) {
  std::vector<IMG3DOBJ>& objects = m->objects;
  if (mode == 1) {
    QSort(objects, [](const IMG3DOBJ& a, const IMG3DOBJ& b) { return a.minX < b.minX ? -1 : 1; });
  } else {
    QSort(objects, [](const IMG3DOBJ& a, const IMG3DOBJ& b) { return a.maxX > b.maxX ? -1 : 1; });
  }
  const CTransform& map = *m->transform;
  for (IMG3DSTROKE& stroke : m->strokes) {
    if (stroke.down == mode) continue;
    const double y_a = std::min(stroke.p0.y, stroke.p1.y), y_b = std::max(stroke.p0.y, stroke.p1.y);
    const double x_hi = std::max(stroke.p0.x, stroke.p1.x) + kStrokeReach;
    const double x_lo = std::min(stroke.p0.x, stroke.p1.x) - kStrokeReach;
    const CTLine s = Line(stroke.p0, stroke.p1);
    const auto xs = [&](double y) { return (s.c - s.b * y) / s.a; };

    CLMSX fit;
    CMeanf heights, areas;
    int rejected = 0;
    std::vector<int> attached;
    CTPoint top(0, kUnknown3D), bottom(0, -kUnknown3D);
    double top_y = kUnknown3D, bottom_y = -kUnknown3D;
    std::array<CTPoint, 3> stored;
    size_t first = 0;
    while (first < objects.size() && !(mode == 0 ? objects[first].maxX < x_hi : objects[first].minX > x_lo)) ++first;
    for (size_t i = first; i < objects.size(); ++i) {
      IMG3DOBJ& o = objects[i];
      const double ym = (o.minY + o.maxY) / 2;
      if (mode == 0) {
        if (o.maxX < x_lo) break;
        if (!(o.minX - kObjectSlack <= xs(ym))) continue;
      } else {
        if (o.minX > x_hi) break;
        if (!(xs(ym) <= o.maxX + kObjectSlack)) continue;
      }
      if (!(y_a <= o.minY && o.maxY <= y_b)) continue;
      const bool overlaps = std::any_of(attached.begin(), attached.end(), [&](int k) {
        const IMG3DOBJ& other = objects[static_cast<size_t>(k)];
        return o.minY < other.maxY && other.minY < o.maxY;
      });
      if (overlaps) continue;
      if (!attached.empty()) objects[static_cast<size_t>(attached.back())].next = static_cast<int>(i);
      attached.push_back(static_cast<int>(i));
      o.next = -1;

      EndSearch search;
      for (int node = o.chain; node >= 0; node = m->points[node].next) {
        const HullPoint& p = m->points[node];
        double x = 0, y = 0;
        map.UV2XY(p.x, p.y, x, y);
        if (!search.found || (mode == 0 ? x > search.end_x : x < search.end_x)) {
          search = {CTPoint(p.x, p.y), x, true};
        }
        if (y < top_y) top_y = y, top = CTPoint(p.x, p.y);
        if (y > bottom_y) bottom_y = y, bottom = CTPoint(p.x, p.y);
      }
      if (!search.found) continue;
      const CTPoint e = search.end;
      const int n = fit.Count();
      CTLine reference;
      if (n == 3 && !fit.UsesReference()) {
        const std::array<CTPoint, 4> all = {stored[0], stored[1], stored[2], e};
        size_t best = 0;
        double best_dispersion = kUnknown3D;
        for (size_t left_out = 0; left_out < 4; ++left_out) {
          CLMSX trial;
          for (size_t k = 0; k < 4; ++k) {
            if (k != left_out) trial.Add(all[k], 1);
          }
          const double dispersion = trial.Dispersion();
          if (dispersion < best_dispersion) best_dispersion = dispersion, best = left_out;
        }
        fit.Init();
        for (size_t k = 0; k < 3; ++k) {
          if (k != best) fit.Add(stored[k], 1);
        }
        fit.Calc(reference);
        fit.UseReference(reference, kEndDistance);
      } else if (n == 2) {
        fit.Calc(reference);
        const CTLine r = reference.Normalized();
        const double distance = r.a * e.x + r.b * e.y - r.c;
        if (distance > -kEndDistance && distance < kEndDistance)
          fit.UseReference(reference, kEndDistance);
        else
          stored[2] = e;
      } else if (fit.UsesReference()) {
        fit.Calc(reference);
        fit.UseReference(reference, kEndDistance);
      } else if (n < 2) {
        stored[static_cast<size_t>(n)] = e;
      }
      if (fit.Add(e.x, e.y, 1)) {
        stroke.p0 = CTPoint(top.x, top.y);
        stroke.p1 = CTPoint(bottom.x, bottom.y);
        heights.Add(o.maxY - o.minY);
        areas.Add((o.maxY - o.minY) * (o.maxX - o.minX));
      } else {
        ++rejected;
      }
    }

    const int n = fit.Count();
    if (n < 2) {
      stroke.angle = kAbsent3D;
      continue;
    }
    double angle = 0;
    fit.Calc(stroke.line, angle);
    stroke.angle = kPi / 2 - angle;
    const CTVector normal = {stroke.line.a, stroke.line.b};
    stroke.p0 = Intersection(stroke.line, LineThroughPoint(normal, stroke.p0));
    stroke.p1 = Intersection(stroke.line, LineThroughPoint(normal, stroke.p1));
    stroke.weight = n;
    const double length = PointDistance(stroke.p0, stroke.p1);
    const double h = heights.Get(kTrim, 1, kTrim, 1), area = areas.Get(kTrim, 1, kTrim, 1);
    if (n >= 3) {
      stroke.aux = length / (n * h);
    } else {
      stroke.aux = stroke.angle;
      stroke.angle = kUnknown3D;
    }
    if (n < rejected) stroke.angle = kAbsent3D;
    const double unit = m->lineUnit;
    if (area / h / h < kLeastFill || area < kLeastAreaUnits * unit || length / n > kMostSpacingUnits * unit ||
        length / n < unit)
      stroke.angle = kAbsent3D;
  }
}

void CheckStrokeSupport(Cimg3d* m) {
  const double edge = m->horizontal ? m->image->Height() : m->image->Width();
  const auto along = [&](const CTLine& l, double t) {
    return m->horizontal ? (l.c - l.b * t) / l.a : (l.c - l.a * t) / l.b;
  };
  for (IMG3DSTROKE& s : m->strokes) {
    if (s.angle == kAbsent3D || s.weight < 2) continue;
    int support = 0;
    for (const IMG3DSTROKE& o : m->strokes) {
      if (&o == &s || o.angle == kAbsent3D || o.down != s.down) continue;
      if (std::abs(along(s.line, edge) - along(o.line, edge)) <= kSupportDistance &&
          std::abs(along(s.line, 0) - along(o.line, 0)) <= kSupportDistance)
        support += o.weight;
    }
    if (Refused(s.angle)) {
      if (support >= kLeastSupport) s.angle = s.aux;
    } else if (s.weight < kWellSupported && support == 0 && !(s.weight >= kSteadyWeight && s.aux < kMostSpacingRatio)) {
      s.angle = kUnknown3D;
    }
  }
  for (IMG3DSTROKE& s : m->strokes) {
    if (s.angle == kAbsent3D) s.angle = kUnknown3D;
  }
}

double DominantStrokeAngle(Cimg3d* m) {
  double total = 0, sum = 0;
  for (const IMG3DSTROKE& s : m->strokes) {
    if (!Refused(s.angle)) total += s.weight, sum += s.angle * s.weight;
  }
  if (total == 0) return 0;
  double t = sum / total, low_sum = 0, low_weight = 0;
  const auto split = [&] {
    low_sum = low_weight = 0;
    for (const IMG3DSTROKE& s : m->strokes) {
      if (!Refused(s.angle) && s.angle < t) low_sum += s.angle * s.weight, low_weight += s.weight;
    }
  };
  for (int iteration = 0;; ++iteration) {
    split();
    const double next = low_weight > 0 && total - low_weight > 0
                            ? (low_sum / low_weight + (sum - low_sum) / (total - low_weight)) / 2
                            : t;
    if (next == t) break;
    t = next;
    if (iteration + 1 == kClassIterations) {
      split();
      break;
    }
  }
  const double high_mean = total > low_weight ? (sum - low_sum) / (total - low_weight) : 0;
  const double low_mean = low_weight > 0 ? low_sum / low_weight : 0;
  if (std::abs(high_mean - low_mean) < kPi / 4)
    return (low_mean * low_weight + high_mean * (total - low_weight)) / total;
  if (std::abs(high_mean - (low_mean + kPi)) < kPi / 4) {
    for (IMG3DSTROKE& s : m->strokes) {
      if (!Refused(s.angle) && s.angle < t) s.angle += kPi;
    }
    return ((low_mean + kPi) * low_weight + high_mean * (total - low_weight)) / total;
  }
  return total - low_weight > low_weight ? high_mean : low_mean;
}

int RefineStrokeAngle(Cimg3d* m, double* angle, double tolerance) {
  std::vector<double*> values;
  values.reserve(m->strokes.size());
  for (IMG3DSTROKE& s : m->strokes) values.push_back(&s.angle);
  return RefineAngles(values, angle, tolerance, [](size_t) {});
}

void FitVerticalPerspective(Cimg3d* m) {
  const double phi = m->vertAngle, sin_p = std::sin(phi), cos_p = std::cos(phi);
  const CTPoint centre = m->center;
  const CTLine axis = LineThroughPoint({-1, std::tan(phi)}, centre);
  CLMSX fit;
  fit.Init(CTLine{0, 1, 0}, kFirstBand);
  int most_weight = INT32_MIN;
  for (IMG3DSTROKE& s : m->strokes) {
    if (Refused(s.angle)) continue;
    const CTPoint p = Intersection(axis, s.line);
    s.pos = (p.x - centre.x) * cos_p - (p.y - centre.y) * sin_p;
    s.devTan = std::tan(s.angle - phi);
    fit.Add(s.pos, s.devTan, s.weight);
    most_weight = std::max(most_weight, s.weight);
  }
  CTLine first_line;
  fit.Calc(first_line);
  for (IMG3DSTROKE& s : m->strokes) {
    s.aux = Refused(s.angle) ? kUnknown3D
                             : std::abs(LineDistance(CTPoint(s.pos, s.devTan), first_line)) * most_weight / s.weight;
  }
  QSort(m->strokes, [](const IMG3DSTROKE& a, const IMG3DSTROKE& b) { return a.aux < b.aux ? -1 : 1; });

  fit.Init(first_line, kSecondBand);
  double least = kUnknown3D, greatest = -kUnknown3D;
  int accepted = 0;
  for (IMG3DSTROKE& s : m->strokes) {
    if (Refused(s.angle)) break;
    if (!fit.Add(s.pos, s.devTan, s.weight)) {
      s.angle = kUnknown3D;
      continue;
    }
    least = std::min(least, s.pos), greatest = std::max(greatest, s.pos);
    if (accepted > 0 && greatest - least > kRefitSpan) {
      CTLine refit;
      fit.Calc(refit);
      fit.UseReference(refit, kSecondBand);
    }
    ++accepted;
  }
  double k = 0, c0 = 0;
  fit.Calc(k, c0);
  const double dispersion = fit.Dispersion();
  if ((k != 0 && dispersion > kMostDispersion) ||
      (k == 0 && (dispersion > kMostDispersion || fit.Count() < kLeastParallelWeight))) {
    m->noResult = 1;
    return;
  }
  // Exactly parallel strokes have no finite vanishing point, however far they spread.
  if (greatest - least >= kLeastSpan && k != 0) {
    const double x0 = -c0 / k;
    const CTPoint vanishing(centre.x + x0 * cos_p - sin_p / k, centre.y - x0 * sin_p - cos_p / k);
    if (LinesShowForeshortening(*m, vanishing)) {
      m->vvp = vanishing;
      return;
    }
  }
  const double t = k * fit.MeanX() + c0;
  m->vvp = CTPoint::Direction(cos_p * t + sin_p, cos_p - t * sin_p);
}

RECERR FindVerticalDirection(Cimg3d* m) {
  CImage smeared;
  RETURN_IF_FAILED(MakeStrokeImage(m, &smeared));
  if (m->noResult) return REC_OK;
  RETURN_IF_FAILED(CollectStrokes(m, &smeared));
  if (m->noResult) return REC_OK;
  LinkStrokeObjects(m, 1);
  LinkStrokeObjects(m, 0);
  CheckStrokeSupport(m);
  m->vertAngle = DominantStrokeAngle(m);
  if (RefineStrokeAngle(m, &m->vertAngle, kRefineTolerance) == 0) {
    FitVerticalPerspective(m);
  } else {
    m->noResult = 1;
  }
  return REC_OK;
}

}  // namespace velmora
