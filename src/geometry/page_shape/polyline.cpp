/*
 * Measures polylines, resamples them and walks them by column or by arc position. An arc table
 * holds the running weighted length at the end of each segment, and the walks take it as an
 * argument, so a line can be laid out by the table of another with as many points. Lines need at
 * least two points and an x that grows from point to point, because the searches move only forward
 * and the walks divide by the segments' widths and lengths.
 */
#include "geometry/page_shape/polyline.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// The table has no entry for the line's start, whose arc position is 0.
double ArcAtPoint(std::span<const double> arcs, size_t point) { return point == 0 ? 0 : arcs[point - 1]; }

// The segment, from `segment` on, over the column x; the last one beyond the line's end.
size_t SegmentOver(std::span<const CurvePoint> line, size_t segment, double x) {
  while (segment + 2 < line.size() && x >= line[segment + 1].x) ++segment;
  return segment;
}

}  // namespace

void SegmentSlopes(std::span<const CurvePoint> line, std::vector<double>& slopes) {
  slopes.clear();
  for (size_t i = 1; i < line.size(); ++i) slopes.push_back(Slope(line[i - 1], line[i]));
}

void WeightedLengths(const SlopeFactor& factor, std::span<const CurvePoint> line, std::vector<double>& arcs) {
  arcs.clear();
  double total = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
    const double steepness = std::abs(Slope(line[i - 1], line[i]));
    // With exponent 0.6 and multiplier 0.5, a segment 10 wide and 10 high has slope 1 and the
    // factor (2^0.6 - 1) * 0.5 + 1, about 1.258, so its length of 14.14 counts as 17.79. A level
    // segment counts as it is.
    total += std::sqrt(dx * dx + dy * dy) * ((std::pow(1 + steepness, factor.exponent) - 1) * factor.multiplier + 1);
    arcs.push_back(total);
  }
}

Polyline ResampleAtX(std::span<const CurvePoint> line, std::span<const CurvePoint> reference) {
  Polyline resampled;
  resampled.reserve(reference.size());
  size_t segment = 0;
  for (const CurvePoint& at : reference) {
    // The search goes on from the last segment, so the reference must run from left to right too.
    segment = SegmentOver(line, segment, at.x);
    const CurvePoint &from = line[segment], &to = line[segment + 1];
    resampled.push_back({at.x, at.x == to.x ? to.y : HeightOnLine(from, to, at.x)});
  }
  return resampled;
}

void WalkColumns(std::span<const CurvePoint> line, std::span<const double> slopes, std::span<const double> arcs,
                 std::span<double> ys, std::span<double> positions) {
  size_t segment = 0;
  for (size_t column = 0; column < ys.size(); ++column) {
    const auto x = static_cast<double>(column);
    segment = SegmentOver(line, segment, x);
    const CurvePoint& from = line[segment];
    const double start = ArcAtPoint(arcs, segment);
    // Arc length per column. A segment from x = 10 to 20 with arcs from 12 to 24 has the rate 1.2
    // and puts column 15 at position 18.
    const double rate = (arcs[segment] - start) / (line[segment + 1].x - from.x);
    ys[column] = slopes[segment] * (x - from.x) + from.y;
    positions[column] = (x - from.x) * rate + start;
  }
}

void WalkArc(std::span<const CurvePoint> line, std::span<const double> arcs, std::span<double> xs,
             std::span<double> ys) {
  size_t position = 0;
  for (size_t segment = 0; segment < arcs.size(); ++segment) {
    const CurvePoint &from = line[segment], &to = line[segment + 1];
    const double start = ArcAtPoint(arcs, segment), length = arcs[segment] - start;
    const double step_x = (to.x - from.x) / length, step_y = (to.y - from.y) / length;
    const double end = segment + 1 < arcs.size() ? arcs[segment] : arcs[segment] + 1;
    // The position carries over from segment to segment. One with arcs from 10.2 to 10.8 holds no
    // whole position and writes nothing.
    for (; position < xs.size() && static_cast<double>(position) < end; ++position) {
      const double along = static_cast<double>(position) - start;
      xs[position] = from.x + along * step_x;
      ys[position] = from.y + along * step_y;
    }
  }
  std::ranges::fill(xs.subspan(position), 0);
  std::ranges::fill(ys.subspan(position), 0);
}

void CatmullRomSegment::Init(double step) {
  int count = static_cast<int>(1 / step);
  // A step of 0.1 gives 10, which would include the end point itself, so 9 remain; a step of 0.3
  // gives 3, for 0.3, 0.6 and 0.9.
  if (count * step == 1.0) --count;
  weights_.clear();
  for (double t = step; std::ssize(weights_) < count; t += step) {
    const double t2 = t * t, t3 = t2 * t;
    // The four weights add up to 2, and At halves the sum. At t = 0.5 they are -0.125, 1.125,
    // 1.125 and -0.125.
    weights_.push_back({-t3 + 2 * t2 - t, 3 * t3 - 5 * t2 + 2, -3 * t3 + 4 * t2 + t, t3 - t2});
  }
}

CurvePoint CatmullRomSegment::At(std::span<const CurvePoint, 4> control, size_t index) const {
  CurvePoint sum;
  for (size_t i = 0; i < control.size(); ++i) {
    sum.x += weights_[index][i] * control[i].x;
    sum.y += weights_[index][i] * control[i].y;
  }
  return {0.5 * sum.x, 0.5 * sum.y};
}

}  // namespace velmora
