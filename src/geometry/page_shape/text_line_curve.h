// Pieces of the text lines of a curved page, as they are traced and then repaired and joined.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "geometry/page_shape/polyline.h"

namespace velmora {

struct TextLineCurve {
  std::deque<CurvePoint> points;  // in increasing x
  double xMin = INT32_MAX, xMax = INT32_MIN;
  double yMin = INT32_MAX, yMax = INT32_MIN;

  // To be called after a change of `points`. With `from` above 0 the y bounds only take in the points from there on.
  void UpdateBounds(size_t from = 0);

  double Width() const { return xMax - xMin; }
  double MeanSpacing() const;
  // The mean slope of the outermost segments; 0 for a single point.
  double StartSlope() const;
  double EndSlope() const;

  // Continues the curve straight on to x, if it does not reach so far.
  void ExtendTo(double x);

  // Irons out the dips that descenders leave and the steps where the tracing caught another line. The bounds are not
  // updated. False, with nothing changed, for fewer than four points.
  bool Despike();

  // Continue the curve with the shape of `other`, where that reaches farther.
  void AppendBeyond(const TextLineCurve& other);
  void PrependBefore(const TextLineCurve& other);
};

inline bool CompareCurveTops(const TextLineCurve& a, const TextLineCurve& b) { return a.yMin < b.yMin; }

enum class JoinMode {
  kStrict,   // only ends that nearly meet
  kLenient,  // ends farther apart too; curves that overlap lend each other their overhang
};

enum class JoinResult {
  kEndsApart = 1,
  kOverlapKept = 2,
  kOverlapExtended = 3,
  kFirstAbsorbed = 4,   // the first curve's points were appended to the second
  kSecondAbsorbed = 5,  // and the reverse
};

// Tries to join two curves of which the first lies higher.
JoinResult JoinCurves(TextLineCurve& first, TextLineCurve& second, JoinMode mode);

// Removes isolated sign flips and outliers from a sampled function.
class SlopeSmoother {
 public:
  // Changes y in place and returns `tolerance`.
  double Smooth(std::span<const double> x, std::span<double> y, double tolerance);
  void UpdateSigns();

 private:
  void RemoveSignFlips();
  void RemoveOutliers(double tolerance);
  void Interpolate(size_t index);

  std::span<const double> x_;
  std::span<double> y_;
  std::vector<int16_t> signs_;
};

}  // namespace velmora
