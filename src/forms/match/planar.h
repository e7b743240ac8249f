// The template finder's plane: points and vectors, rectangles by corner and size, and the qualities that rate where
// a candidate lies against where it is expected.
#pragma once

#include <velmora/types.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

class CFormTemplateCollection;

struct PointD {
  double x = 0, y = 0;

  constexpr PointD() = default;
  constexpr PointD(double x, double y) : x(x), y(y) {}
  constexpr PointD(float x, float y) : x(x), y(y) {}

  bool IsZero() const { return x == 0 && y == 0; }
  bool operator==(const PointD&) const = default;
  bool Equals(double u, double v) const { return x == u && y == v; }
  // A coordinate that is not a number differs from everything.
  bool Differs(double u, double v) const { return !(x == u) || !(y == v); }
  void Offset(double u, double v) { x += u, y += v; }

  static double Length(const PointD& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
  // A zero vector stays zero.
  static PointD Normalize(const PointD& a);
  static double Dot(const PointD& a, const PointD& b) { return a.x * b.x + a.y * b.y; }
  // In radians; a zero vector makes the angle 0.
  static double Angle(const PointD& a, const PointD& b);
};

inline PointD operator+(const PointD& p, const PointD& q) { return {p.x + q.x, p.y + q.y}; }
inline PointD operator-(const PointD& p, const PointD& q) { return {p.x - q.x, p.y - q.y}; }

struct RectD {
  double x = 0, y = 0, width = 0, height = 0;

  constexpr RectD() = default;
  constexpr RectD(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}
  // From corner `near` to corner `far`.
  RectD(const PointD& near, const PointD& far) : x(near.x), y(near.y), width(far.x - near.x), height(far.y - near.y) {}

  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  double Area() const { return width * height; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const RectD&) const = default;
  void Offset(double u, double v) { x += u, y += v; }

  // The right and bottom edges are counted from the truncated left and top.
  RECT ToRECT() const;
  bool Contains(double u, double v) const { return x <= u && u < Right() && y <= v && v < Bottom(); }
  // Edges may touch.
  bool Contains(const RectD& b) const { return b.x >= x && b.Right() <= Right() && b.y >= y && b.Bottom() <= Bottom(); }
  // Touching edges do not count.
  bool Intersects(const RectD& b) const { return Right() > b.x && b.Right() > x && Bottom() > b.y && b.Bottom() > y; }
  // All zero when they are apart; touching rectangles give a width or height of 0.
  static RectD Intersection(const RectD& a, const RectD& b);
  void Intersect(const RectD& b) { *this = Intersection(*this, b); }
  static RectD Union(const RectD& a, const RectD& b);
  void Inflate(double u, double v) { *this = Inflated(u, v); }
  RectD Inflated(double u, double v) const { return {x - u, y - v, width + 2 * u, height + 2 * v}; }

  // The shared area against the larger of the two.
  static double OverlapRatio(const RectD& a, const RectD& b);
  // The shared area against b's.
  static double CoverRatio(const RectD& a, const RectD& b);
  // The better of the shares of b's width and of b's height that a covers; 0 when they are apart in either axis.
  static double AxisCoverRatio(const RectD& a, const RectD& b);
};

// The weights of the classic rating of a combination.
struct LocationWeights {
  double angleExponent = 10.0;
  double lengthExponent = 6.0;
  double textWeight = 1.0;
  double locationWeight = 6.0;
};

// 1 for vectors of one direction, 0.5^exponent at a right angle, 0 for opposite ones.
double AngleQuality(const PointD& a, const PointD& b, double exponent);
// How well the observed offset `b` matches the expected offset `a` at scale `scale`: in direction and in length.
double LocationQuality(const PointD& a, const PointD& b, double scale, double angle_exponent, double length_exponent);

// The point that the rule of anchor zone `anchor` of template entry `template_index` designates on the rectangle.
PointD AnchorRefPoint(const RECT& rect, const CFormTemplateCollection& collection, int template_index, int anchor);
PointD AnchorRefPointD(const CFormTemplateCollection& collection, int template_index, int anchor, const RectD& rect);

}  // namespace velmora
