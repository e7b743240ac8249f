// Points, vectors and lines of the plane. A point may lie at infinity, and then stands for a direction.
#pragma once

#include <velmora/types.h>

#include <cmath>
#include <limits>
#include <span>

namespace velmora {

// The distance to a point at infinity, and the mark of an unknown value in geometric records.
constexpr double kInfiniteDistance = std::numeric_limits<double>::max();

// Three points whose NonCollinearity is below this count as lying on one line.
constexpr double kCollinearLimit = 0.01;

// Results are pinned to these roundings: a fitted vertical line, for one, keeps a finite slope.
constexpr double kRoundedPi = 3.14159265359;
constexpr double kRoundedHalfPi = 1.570796326795;

struct CTVector {
  double x = 0, y = 0;

  // A zero vector stays as it is.
  void Normalize();
  CTVector Normalized() const;
  // x / y; 0 for a horizontal vector.
  double GetSkewTan() const { return y == 0 ? 0 : x / y; }
  bool operator==(const CTVector&) const = default;
};

struct CTPoint {
  double x = 0, y = 0;
  float w = 1;  // 0 marks a direction; the coordinates are never divided by it

  constexpr CTPoint() = default;
  constexpr CTPoint(double x, double y, float w = 1) : x(x), y(y), w(w) {}
  constexpr explicit CTPoint(POINT point) : x(point.x), y(point.y) {}
  static constexpr CTPoint Direction(double x, double y) { return {x, y, 0}; }

  bool AtInfinity() const { return w == 0; }
  bool operator==(const CTPoint&) const = default;
};

// The points with a·x + b·y = c.
struct CTLine {
  double a = 0, b = 0, c = 0;

  // Makes (a, b) a unit vector, unless it is zero.
  void Normalize();
  CTLine Normalized() const;
};

struct CTSegment {
  CTPoint p1, p2;
};

inline CTVector operator+(const CTVector& a, const CTVector& b) { return {a.x + b.x, a.y + b.y}; }
inline CTVector operator-(const CTVector& a, const CTVector& b) { return {a.x - b.x, a.y - b.y}; }
inline CTVector operator-(const CTVector& v) { return {-v.x, -v.y}; }
inline CTVector operator*(const CTVector& v, double factor) { return {v.x * factor, v.y * factor}; }
// A point at infinity does not move.
inline CTPoint operator+(const CTPoint& p, const CTVector& v) {
  return p.AtInfinity() ? p : CTPoint(p.x + v.x, p.y + v.y);
}
inline CTPoint operator-(const CTPoint& p, const CTVector& v) { return p + -v; }

inline double VectorLength(const CTVector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline double DotProduct(const CTVector& a, const CTVector& b) { return a.x * b.x + a.y * b.y; }
inline double CrossProduct(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
inline double CrossProduct(const CTVector& a, const CTVector& b) { return CrossProduct(a.x, a.y, b.x, b.y); }

// The cosine and sine of the angle that turns a into b.
void AngleBetween(double* cosine, double* sine, CTVector a, CTVector b);

// The vector from q to p; when one of them is at infinity, its direction (p's when both are).
CTVector VectorBetween(const CTPoint& p, const CTPoint& q);

inline double PointDistance(double x1, double y1, double x2, double y2) { return VectorLength({x1 - x2, y1 - y2}); }
inline double PointDistance(const POINT& p, const POINT& q) { return PointDistance(p.x, p.y, q.x, q.y); }
inline double PointDistance(const CTPoint& p, const CTPoint& q) {
  return p.AtInfinity() || q.AtInfinity() ? kInfiniteDistance : PointDistance(p.x, p.y, q.x, q.y);
}

// Signed; 0 when the line has no direction.
double LineDistance(const CTPoint& p, const CTLine& line);

// Lines are not normalised. The line through a point at infinity alone passes through the origin.
CTLine LineThroughPoint(const CTVector& direction, const CTPoint& p);
CTLine Line(const CTPoint& p, const CTPoint& q);
inline CTLine Line(const CTSegment& segment) { return Line(segment.p1, segment.p2); }

// Parallel lines meet at infinity, in the direction of the first.
CTPoint Intersection(const CTLine& l1, const CTLine& l2);
CTPoint Intersection(const CTPoint& p1, const CTVector& d1, const CTPoint& p2, const CTVector& d2);

// 0 for three points on a line (coincident ones too), up to √3/2 for an equilateral triangle. With one point at
// infinity, the sine between its direction and the other two; with more, kInfiniteDistance.
double NonCollinearity(const CTPoint& p0, const CTPoint& p1, const CTPoint& p2);
inline bool Collinear(const CTPoint& p0, const CTPoint& p1, const CTPoint& p2) {
  return NonCollinearity(p0, p1, p2) < kCollinearLimit;
}

// The area of the part of a closed polygon inside `rect`, rounded; positive when the vertices run counter-clockwise
// on the page.
double PolygonRectArea(std::span<const POINT> polygon, const RECT& rect);

struct SignedArea {
  double area;
  int sign;  // -1 when exactly one of the two segments runs from right to left
};
// Twice the integral, over the columns that the segments pq and rs share, of the smaller of their y, times the sign.
SignedArea SegmentMinArea(POINT p, POINT q, POINT r, POINT s);

// Solves the n x n system matrix · x = rhs, whose matrix is stored row by row. False when a pivot is exactly 0; x then
// holds nothing of use.
bool SolveLinear(int n, const double* matrix, const double* rhs, double* x);

}  // namespace velmora
