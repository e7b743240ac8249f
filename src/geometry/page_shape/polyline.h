// Polylines that run from left to right, and their parametrisation by length.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace velmora {

struct CurvePoint {
  double x = 0, y = 0;
  bool operator==(const CurvePoint&) const = default;
};

using Polyline = std::vector<CurvePoint>;

// 0 for two points in one column.
inline double Slope(const CurvePoint& p, const CurvePoint& q) { return p.x == q.x ? 0 : (q.y - p.y) / (q.x - p.x); }
inline double HeightOnLine(const CurvePoint& p, const CurvePoint& q, double x) { return p.y + (x - p.x) * Slope(p, q); }

// Text on a steep part of a page is seen foreshortened, so a segment of slope k counts for its length times
// ((1 + |k|)^exponent - 1) · multiplier + 1.
struct SlopeFactor {
  double exponent = 0;
  double multiplier = 0;
};

// Both give one value per segment: its slope, and the weighted length from the start to its end (the arc table).
void SegmentSlopes(std::span<const CurvePoint> line, std::vector<double>& slopes);
void WeightedLengths(const SlopeFactor& factor, std::span<const CurvePoint> line, std::vector<double>& arcs);

// The points of `line` (two at least) at the x of each point of `reference`; beyond its ends it runs straight on.
Polyline ResampleAtX(std::span<const CurvePoint> line, std::span<const CurvePoint> reference);

// Both walks pass every segment that ends before the column or the position: spline points may lie less than a pixel
// apart, and a walk that moved on by one segment at a time would fall ever further behind along such a line.
// The y and the arc position of the line at the columns 0, 1, ...
void WalkColumns(std::span<const CurvePoint> line, std::span<const double> slopes, std::span<const double> arcs,
                 std::span<double> ys, std::span<double> positions);

// The points of the line at the arc positions 0, 1, ... One position past its end is extrapolated; the rest are 0.
void WalkArc(std::span<const CurvePoint> line, std::span<const double> arcs, std::span<double> xs,
             std::span<double> ys);

// The tabulated weights of a Catmull-Rom spline between two points.
class CatmullRomSegment {
 public:
  explicit CatmullRomSegment(double step) { Init(step); }
  // Tabulates the parameters step, 2·step, ... below 1.
  void Init(double step);

  size_t Count() const { return weights_.size(); }
  // A point between control[1] and control[2].
  CurvePoint At(std::span<const CurvePoint, 4> control, size_t index) const;

 private:
  std::vector<std::array<double, 4>> weights_;
};

}  // namespace velmora
