/*
 * Plane geometry on points that may lie at infinity, where the coordinates hold a direction, and
 * on lines stored as a·x + b·y = c. Lines are built from a direction and a point, and
 * intersections and distances follow from their coefficients. Separate from these are the area of
 * a polygon inside a rectangle, summed edge by edge, and a small linear solver that works on a
 * copy of its matrix.
 */
#include "geometry/transform/plane.h"

#include <algorithm>
#include <array>
#include <vector>

#include "geometry/rect.h"

namespace velmora {
namespace {

// A segment ordered from left to right.
struct Edge {
  Edge(POINT from, POINT to)
      : left(to.x < from.x ? to : from), right(to.x < from.x ? from : to), sign(to.x < from.x ? -1 : 1) {}

  // Needs two different x values. SegmentMinArea returns before asking when the shared columns are
  // empty, as they are for a vertical edge.
  double Slope() const { return (right.y - left.y) / (right.x - left.x); }
  double At(double x) const { return left.y + (x - left.x) * Slope(); }

  CTPoint left, right;
  // Remembers the direction that the ordering discards: -1 if the segment ran from right to left,
  // otherwise 1, also for a vertical one.
  int sign;
};

// Gauss-Jordan elimination: `x` enters as the right side and leaves as the solution, while the
// matrix is destroyed. After a false return, `x` holds a half-reduced right side.
bool EliminateInPlace(int n, double* matrix, double* x) {
  const auto row = [&](int i) { return matrix + static_cast<size_t>(i) * n; };
  for (int k = 0; k < n; ++k) {
    int best = k;
    for (int i = k + 1; i < n; ++i) {
      // Dividing by the largest available entry limits rounding errors and avoids a zero pivot
      // whenever the column still has another value.
      if (std::abs(row(i)[k]) > std::abs(row(best)[k])) best = i;
    }
    if (best != k) {
      std::swap_ranges(row(k) + k, row(k) + n, row(best) + k);
      std::swap(x[k], x[best]);
    }

    const double pivot = row(k)[k];
    if (pivot == 0) return false;
    for (int j = k; j < n; ++j) row(k)[j] /= pivot;
    x[k] /= pivot;

    // Clears the column above the pivot as well as below it, so no back substitution is needed.
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const double factor = row(i)[k];
      for (int j = k; j < n; ++j) row(i)[j] -= factor * row(k)[j];
      x[i] -= factor * x[k];
    }
  }
  return true;
}

}  // namespace

void CTVector::Normalize() {
  // A zero vector stays zero instead of turning into NaN.
  if (const double length = VectorLength(*this); length != 0) *this = {x / length, y / length};
}

CTVector CTVector::Normalized() const {
  CTVector unit = *this;
  unit.Normalize();
  return unit;
}

void CTLine::Normalize() {
  // `c` is scaled too, otherwise the line would move.
  if (const double length = VectorLength({a, b}); length != 0) *this = {a / length, b / length, c / length};
}

CTLine CTLine::Normalized() const {
  CTLine line = *this;
  line.Normalize();
  return line;
}

void AngleBetween(double* cosine, double* sine, CTVector a, CTVector b) {
  a.Normalize();
  b.Normalize();
  *cosine = DotProduct(a, b);
  *sine = CrossProduct(a, b);
}

// Points from q to p. If only q is at infinity, its direction is returned as stored, not reversed.
CTVector VectorBetween(const CTPoint& p, const CTPoint& q) {
  if (p.AtInfinity()) return {p.x, p.y};
  if (q.AtInfinity()) return {q.x, q.y};
  return {p.x - q.x, p.y - q.y};
}

// Signed, with the sign telling the side. For the line {0, 2, 6}, which is y = 3, the point (5, 7)
// gives (14 - 6) / 2 = 4.
double LineDistance(const CTPoint& p, const CTLine& line) {
  const double length = VectorLength({line.a, line.b});
  return length == 0 ? 0 : (line.a * p.x + line.b * p.y - line.c) / length;
}

// The normal is the direction turned by 90 degrees, and c is whatever makes p satisfy the
// equation: direction (1, 0) through (2, 3) gives {0, 1, 3}. A point at infinity replaces the
// direction and gives a line through the origin.
CTLine LineThroughPoint(const CTVector& direction, const CTPoint& p) {
  if (p.AtInfinity()) return {-p.y, p.x, 0};
  return {-direction.y, direction.x, direction.x * p.y - direction.y * p.x};
}

CTLine Line(const CTPoint& p, const CTPoint& q) {
  if (p.AtInfinity()) return LineThroughPoint({p.x, p.y}, {q.x, q.y});
  return LineThroughPoint(VectorBetween(q, p), p);
}

CTPoint Intersection(const CTLine& l1, const CTLine& l2) {
  const double determinant = l1.a * l2.b - l1.b * l2.a;
  // Parallel lines meet at infinity, in the direction they share.
  if (determinant == 0) return CTPoint::Direction(-l1.b, l1.a);
  return {(l1.c * l2.b - l2.c * l1.b) / determinant, (l1.a * l2.c - l2.a * l1.c) / determinant};
}

CTPoint Intersection(const CTPoint& p1, const CTVector& d1, const CTPoint& p2, const CTVector& d2) {
  return Intersection(LineThroughPoint(d1, p1), LineThroughPoint(d2, p2));
}

// Zero for points on one line. Three finite points give twice their triangle's area over the
// longest side squared, so size does not matter: (0, 0), (4, 0), (0, 3) give 12 / 25 = 0.48. A
// single direction is first moved to the front, then its sine against the line through the other
// two is taken.
double NonCollinearity(const CTPoint& p0, const CTPoint& p1, const CTPoint& p2) {
  const int directions = p0.AtInfinity() + p1.AtInfinity() + p2.AtInfinity();
  if (directions > 1) return kInfiniteDistance;
  if (directions == 1) {
    if (p1.AtInfinity()) return NonCollinearity(p1, p0, p2);
    if (p2.AtInfinity()) return NonCollinearity(p2, p0, p1);
    return std::abs(CrossProduct(CTVector{p0.x, p0.y}.Normalized(), VectorBetween(p2, p1).Normalized()));
  }
  const double longest = std::max({PointDistance(p0, p1), PointDistance(p2, p1), PointDistance(p0, p2)});
  if (longest == 0) return 0;
  return std::abs(CrossProduct(VectorBetween(p0, p1), VectorBetween(p2, p1))) / (longest * longest);
}

// Twice the signed area between y = 0 and the smaller y of the two segments, over the columns they
// share. Level segments at 2 over 0 to 10 and at 5 over 4 to 12, both running right, give 6 · (2 +
// 2) = 24.
SignedArea SegmentMinArea(POINT p, POINT q, POINT r, POINT s) {
  const Edge first(p, q), second(r, s);
  const int sign = first.sign * second.sign;
  const double from = std::max(first.left.x, second.left.x);
  const double to = std::min(first.right.x, second.right.x);
  if (from >= to) return {0, sign};

  const double min_at_from = std::min(first.At(from), second.At(from));
  const double min_at_to = std::min(first.At(to), second.At(to));
  // Where the segments cross, the smaller one changes, so the area is split there into two
  // trapezoids. Equal slopes would divide by zero and have no single crossing.
  if (first.Slope() != second.Slope()) {
    const double crossing = from + (second.At(from) - first.At(from)) / (first.Slope() - second.Slope());
    if (from < crossing && crossing < to) {
      const double y = first.At(crossing);
      return {sign * ((crossing - from) * (min_at_from + y) + (to - crossing) * (min_at_to + y)), sign};
    }
  }
  return {sign * (to - from) * (min_at_from + min_at_to), sign};
}

double PolygonRectArea(std::span<const POINT> polygon, const RECT& rect) {
  RECT bounds = kInvertedRect;
  for (const POINT& p : polygon) bounds = BoundingBox(bounds, {p.x, p.y, p.x, p.y});
  if (!IsOverlapRects(bounds, rect)) return 0;

  // Each edge contributes the strip between itself, clamped to the rectangle's rows, and the rectangle's top.
  double twice_area = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const POINT from = polygon[i], to = polygon[(i + 1) % polygon.size()];
    // The top runs right to left, so its term is subtracted. With top 2 and bottom 10, an edge at
    // 6 counts min(6, 10) - min(6, 2) = 4 rows, one at 15 counts 8 and one at 1 counts 0. The sign
    // of the total follows the direction in which the polygon is listed.
    twice_area += SegmentMinArea(from, to, {rect.left, rect.bottom}, {rect.right, rect.bottom}).area +
                  SegmentMinArea(from, to, {rect.right, rect.top}, {rect.left, rect.top}).area;
  }
  return std::round(twice_area * 0.5);
}

bool SolveLinear(int n, const double* matrix, const double* rhs, double* x) {
  if (n < 1) return true;
  // The anchor choice solves systems of up to eight unknowns by the thousand.
  std::array<double, 8 * 8> small;
  const size_t size = static_cast<size_t>(n) * n;
  // The vector stays empty up to n = 8, where 64 values fit the array; n = 9 needs 81 and goes to
  // the heap.
  std::vector<double> large(size > small.size() ? size : 0);
  double* work = large.empty() ? small.data() : large.data();
  std::copy_n(matrix, size, work);
  std::copy_n(rhs, n, x);
  return EliminateInPlace(n, work, x);
}

}  // namespace velmora
