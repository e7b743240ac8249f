/*
 * Repairs traced text-line curves, extends them and joins those that continue one another; a
 * separate smoother evens out a series of slopes. Points run from left to right and y grows
 * downwards, so a descender shows as a rise in y. Despike works on one curve and changes heights
 * only, while JoinCurves compares two by their bounds and point spacing and merges them or lends
 * points from one to the other. The bounds are stored, so whoever changes the points has to call
 * UpdateBounds before the curve is compared.
 */
#include "geometry/page_shape/text_line_curve.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

using Points = std::deque<CurvePoint>;

constexpr size_t kSegmentsForEndSlope = 6;
// RepairEnd reads the four outermost points, so a shorter curve cannot be repaired.
constexpr size_t kMinPointsToRepair = 4;
constexpr int kRepairRounds = 2;

// A drop of more than this many pixels that the curve takes back at once is a descender.
constexpr double kSpikeDepth = 2;

// A step is steep beyond this slope, when it is also so many times steeper than its neighbour.
constexpr double kSteepSlope = 0.25;
constexpr double kSteepFactor = 3;

// Ends that differ by less than this many pixels meet as they are.
constexpr double kSeamlessStep = 2;

// It serves both ends: with reverse iterators the two points of a step change places, which leaves
// the slope's sign as it was.
template <class Iterator>
double MeanSlope(Iterator first, size_t point_count) {
  if (point_count < 2) return 0;
  const size_t segments = std::min(point_count - 1, kSegmentsForEndSlope);
  double sum = 0;
  for (size_t i = 0; i < segments; ++i, ++first) sum += Slope(first[0], first[1]);
  return sum / static_cast<double>(segments);
}

// Replaces the two outermost points, where they jump, by the continuation of those further in.
template <class Iterator>
void RepairEnd(Iterator p, double max_step) {
  // The inner point goes first, since the outer one is judged by it and continued from it. With a
  // largest step of 5, the heights 40, 30, 12, 11 become 14, 13, 12, 11.
  for (int i = 1; i >= 0; --i) {
    if (std::abs(p[i + 1].y - p[i].y) > max_step) p[i].y = 2 * p[i + 1].y - p[i + 2].y;
  }
}

// Lifts dips of `width` points onto the straight line across them.
void RemoveDips(Points& p, size_t width) {
  for (size_t i = 0; i + width + 1 < p.size(); ++i) {
    const CurvePoint before = p[i], after = p[i + width + 1];
    // The curve must drop into the dip and rise again right after it. For a width of 1 and even
    // spacing, the heights 10, 14, 11 become 10, 10.5, 11.
    if (p[i + 1].y - before.y > kSpikeDepth && after.y < p[i + width].y) {
      for (size_t k = i + 1; k <= i + width; ++k) p[k].y = HeightOnLine(before, after, p[k].x);
    }
  }
}

// Each step is judged by the differences that the curve had before its neighbours were softened.
void SoftenSteps(Points& p) {
  std::vector<double> dy(p.size() - 1);
  for (size_t i = 0; i < dy.size(); ++i) dy[i] = p[i + 1].y - p[i].y;
  const auto dx = [&](size_t i) { return p[i + 1].x - p[i].x; };
  const auto steeper = [&](size_t i, size_t other) {
    return std::abs(dy[i] / dx(i)) > kSteepFactor * std::abs(dy[other] / dx(other));
  };
  for (size_t i = 0; i + 1 < dy.size(); ++i) {
    // This is a steep way down after a flatter step, and the case below is a steep way up before
    // one; both move the lower end of the step. At a spacing of 10, steps of 1 and 9 pass both
    // tests, and the second becomes 5.
    if (dy[i + 1] > kSteepSlope * dx(i + 1) && steeper(i + 1, i)) {
      dy[i + 1] = (dy[i] + dy[i + 1]) / 2;
      p[i + 2].y = p[i + 1].y + dy[i + 1];
    }
    if (dy[i] < -kSteepSlope * dx(i) && steeper(i, i + 1)) {
      dy[i] = (dy[i] + dy[i + 1]) / 2;
      p[i].y = p[i + 1].y - dy[i];
    }
  }
}

void LendOverhangs(TextLineCurve& left, TextLineCurve& right) {
  // The right curve first takes what lies to its left, then the one that ends earlier takes the
  // other's tail. Afterwards both cover the same range of x.
  right.PrependBefore(left);
  if (left.xMax > right.xMax) {
    right.AppendBeyond(left);
  } else {
    left.AppendBeyond(right);
  }
}

}  // namespace

void TextLineCurve::UpdateBounds(size_t from) {
  xMin = points.empty() ? INT32_MAX : points.front().x;
  xMax = points.empty() ? INT32_MIN : points.back().x;
  // With a start above 0 only the new points are scanned, which holds as long as the older ones
  // have not changed. An empty curve gets inverted bounds that the first point replaces.
  if (from == 0) {
    yMin = INT32_MAX;
    yMax = INT32_MIN;
  }
  for (size_t i = from; i < points.size(); ++i) {
    yMin = std::min(yMin, points[i].y);
    yMax = std::max(yMax, points[i].y);
  }
}

double TextLineCurve::MeanSpacing() const {
  // The width is divided by the number of points, so ten points over 90 pixels give 9, and a
  // single point gives 0.
  return points.empty() ? 0 : (points.back().x - points.front().x) / static_cast<double>(points.size());
}

double TextLineCurve::StartSlope() const { return MeanSlope(points.begin(), points.size()); }
double TextLineCurve::EndSlope() const { return MeanSlope(points.rbegin(), points.size()); }

void TextLineCurve::ExtendTo(double x) {
  if (points.empty()) return;
  if (const CurvePoint first = points.front(); x < first.x) {
    // A curve that starts at (10, 100) with a slope of 0.1 gets the point (0, 99). An x within the
    // curve adds nothing.
    points.push_front({x, first.y + (x - first.x) * StartSlope()});
  } else if (const CurvePoint last = points.back(); x > last.x) {
    points.push_back({x, last.y + (x - last.x) * EndSlope()});
  }
  UpdateBounds();
}

bool TextLineCurve::Despike() {
  if (points.size() < kMinPointsToRepair) return false;
  const double max_end_step = MeanSpacing() * 2 / 3;
  // The second round works on the heights that the first has left, so a repair can expose another.
  // At a mean spacing of 30, an end step has to exceed 20 to be replaced.
  for (int round = 0; round < kRepairRounds; ++round) {
    RepairEnd(points.begin(), max_end_step);
    RepairEnd(points.rbegin(), max_end_step);
    RemoveDips(points, 1);
    RemoveDips(points, 2);
    SoftenSteps(points);
  }
  return true;
}

void TextLineCurve::AppendBeyond(const TextLineCurve& other) {
  if (points.empty()) return;
  const CurvePoint last = points.back();
  const auto start = std::ranges::find_if(other.points, [&](const CurvePoint& p) { return p.x > last.x; });
  // The borrowed tail is shifted as a whole, so that its first point lies level with the last
  // point here; its shape is kept. When nothing lies beyond, the loop does not run and the end
  // iterator is never read.
  for (auto p = start; p != other.points.end(); ++p) points.push_back({p->x, p->y + (last.y - start->y)});
  UpdateBounds();
}

void TextLineCurve::PrependBefore(const TextLineCurve& other) {
  if (points.empty()) return;
  const CurvePoint first = points.front();
  const auto start =
      std::find_if(other.points.rbegin(), other.points.rend(), [&](const CurvePoint& p) { return p.x < first.x; });
  // Walking backwards and pushing to the front keeps the points in order from left to right.
  for (auto p = start; p != other.points.rend(); ++p) points.push_front({p->x, p->y + (first.y - start->y)});
  UpdateBounds();
}

JoinResult JoinCurves(TextLineCurve& first, TextLineCurve& second, JoinMode mode) {
  if (first.points.empty() || second.points.empty()) return JoinResult::kEndsApart;
  const double first_spacing = first.MeanSpacing(), second_spacing = second.MeanSpacing();
  const bool second_follows = second.xMin >= first.xMax;

  if (!second_follows && first.xMin < second.xMax) {
    // Overlapping curves count as one text line only when their tops are close. With spacings of
    // 10 and 12, tops 22 apart are left alone and tops 21 apart are extended.
    if (mode == JoinMode::kStrict || first_spacing + second_spacing <= std::abs(first.yMin - second.yMin)) {
      return JoinResult::kOverlapKept;
    }
    if (first.xMin < second.xMin) {
      LendOverhangs(first, second);
    } else if (second.xMin < first.xMin) {
      LendOverhangs(second, first);
    }
    // Both curves stay in the list, and with equal left ends neither has been changed.
    return JoinResult::kOverlapExtended;
  }

  TextLineCurve& left = second_follows ? first : second;
  const TextLineCurve& right = second_follows ? second : first;
  const double step = right.points.front().y - left.points.back().y;
  // Spacings of 10 and 16 allow a step of 5 here, while the test below, which also covers the
  // lenient mode, allows any step under 14.
  if (mode == JoinMode::kStrict && std::abs(step) > std::min(first_spacing, second_spacing) / 2) {
    return JoinResult::kEndsApart;
  }
  const bool seamless = std::abs(step) < kSeamlessStep;
  if (!seamless && std::abs(step) >= first_spacing + second_spacing / 4) return JoinResult::kEndsApart;

  const size_t old_count = left.points.size();
  // Unless the ends nearly meet, the right curve is moved by the whole step, so that its first
  // point continues the left one at the same height.
  for (const CurvePoint& p : right.points) left.points.push_back({p.x, seamless ? p.y : p.y - step});
  left.UpdateBounds(old_count);
  return second_follows ? JoinResult::kSecondAbsorbed : JoinResult::kFirstAbsorbed;
}

double SlopeSmoother::Smooth(std::span<const double> x, std::span<double> y, double tolerance) {
  // The spans are kept for the helper steps, and y is changed in place, so the caller's arrays
  // must last through the call. The signs have to be taken before the flips are sought.
  x_ = x;
  y_ = y;
  UpdateSigns();
  RemoveSignFlips();
  RemoveOutliers(tolerance);
  return tolerance;
}

void SlopeSmoother::UpdateSigns() {
  signs_.resize(y_.size());
  std::ranges::transform(y_, signs_.begin(), [](double y) -> int16_t { return y > 0 ? 1 : y == 0 ? 0 : -1; });
}

void SlopeSmoother::RemoveSignFlips() {
  for (size_t k = 1; k + 2 < y_.size(); ++k) {
    const int16_t around = signs_[k - 1];
    // Two opposite signs between two equal ones mean that exactly one is out of line: in + - + +
    // it is the first of the two, in + + - + the second.
    if (signs_[k] * signs_[k + 1] != -1 || around == 0 || signs_[k + 2] != around) continue;
    const size_t flipped = signs_[k] == around ? k + 1 : k;
    // Both neighbours of the flipped value have this sign, so the value interpolated between them
    // has it too.
    signs_[flipped] = around;
    Interpolate(flipped);
  }
}

void SlopeSmoother::RemoveOutliers(double tolerance) {
  for (size_t k = 1; k + 2 < y_.size(); ++k) {
    const bool stands_out = std::abs(y_[k] - y_[k - 1]) > tolerance || std::abs(y_[k] - y_[k + 1]) > tolerance;
    // A value that stands out is replaced only if its neighbours roughly agree, so a real change
    // of level stays. With a tolerance of 1 and even spacing, 2, 5, 2.5 becomes 2, 2.25, 2.5.
    if (stands_out && std::abs(y_[k + 1] - y_[k - 1]) < 2 * tolerance) Interpolate(k);
  }
}

void SlopeSmoother::Interpolate(size_t index) {
  y_[index] = HeightOnLine({x_[index - 1], y_[index - 1]}, {x_[index + 1], y_[index + 1]}, x_[index]);
}

}  // namespace velmora
