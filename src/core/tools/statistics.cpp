/*
 * Accumulates weighted sums of samples and of their products, from which the statistics are
 * computed on request without storing the samples. A weight counts a sample that many times, and a
 * negative one takes it out again, up to rounding. Spreads and fits share one step, which turns
 * raw sums into sums about the mean.
 */
#include "core/tools/statistics.h"

#include "core/log_control.h"

namespace velmora {
namespace {

// The sum of the products of two quantities' deviations from their means.
double Centred(double sum_of_products, double sum_a, double sum_b, int count) {
  // The samples 1, 2 and 3 have the squares' sum 14 and the sum 6, which gives 14 - 6 * 6 / 3 = 2.
  // The count must not be 0.
  return sum_of_products - sum_a * sum_b / count;
}

// Rounding can take a sum of squares below zero.
double RootMean(double sum_of_squares, int count) {
  return count < 1 || sum_of_squares < 0 ? 0 : std::sqrt(sum_of_squares / count);
}

F4COORD Rounded(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

void STAT_1D::add(double x, int weight) {
  count_ += weight;
  x_ += weight * x;
  xx_ += weight * x * x;
}

double STAT_1D::sd() const {
  if (count_ < 2) return 0;
  const double squares = Centred(xx_, x_, x_, count_);
  if (squares < 0) global_log().log_action(0, LOG_SHOW, nullptr);
  return RootMean(squares, count_);
}

void LINLSQ::add(double x, double y, int weight) {
  count_ += weight;
  x_ += weight * x;
  y_ += weight * y;
  xx_ += weight * x * x;
  xy_ += weight * x * y;
  yy_ += weight * y * y;
}

// Sums are additive, so the result equals that of adding both sets of samples to one object.
void LINLSQ::add(const LINLSQ& other) {
  count_ += other.count_;
  x_ += other.x_;
  y_ += other.y_;
  xx_ += other.xx_;
  xy_ += other.xy_;
  yy_ += other.yy_;
}

// The least-squares slope of y over x, 0 when all x are equal. For (0, 1), (1, 3) and (2, 5) it is
// 4 / 2 = 2.
double LINLSQ::m() const {
  if (count_ < 2) return 0;
  const double xx = Centred(xx_, x_, x_, count_);
  return xx > 0 ? Centred(xy_, x_, y_, count_) / xx : 0;
}

double LINLSQ::rms(double m, double c) const {
  // The sum of (y - m * x - c) squared, multiplied out so that the stored sums suffice for any
  // line.
  return RootMean(yy_ - 2 * m * xy_ - 2 * c * y_ + m * m * xx_ + 2 * m * c * x_ + count_ * c * c, count_);
}

double LINLSQ::spearman() const {
  if (count_ < 2) return 0;
  const double spread = Centred(xx_, x_, x_, count_) * Centred(yy_, y_, y_, count_);
  // Computed from the values themselves, not from ranks. Without spread in x or y the result is 1.
  return spread > 0 ? Centred(xy_, x_, y_, count_) / std::sqrt(spread) : 1;
}

void LINLSQ::line_fit(F4COORD* direction, F4COORD* point) const {
  *direction = {};
  *point = count_ < 1 ? F4COORD() : Rounded(x_ / count_, y_ / count_);
  if (count_ < 2) return;
  const double xy = Centred(xy_, x_, y_, count_);
  const double elongation = Centred(xx_, x_, x_, count_) - Centred(yy_, y_, y_, count_);
  // No direction stands out, as when all samples coincide; the point stays the mean.
  if (xy == 0 && elongation == 0) return;

  // Minimises the distance perpendicular to the line, so vertical lines work too. The point is the
  // line's nearest to the origin: (0, 1) and (2, 1) give angle 0, distance 1 and point (0, 1).
  const double angle = std::atan2(2 * xy, elongation) / 2;
  const double cos = std::cos(angle);
  const double sin = std::sin(angle);
  const double distance = (y_ * cos - x_ * sin) / count_;
  *direction = Rounded(cos, sin);
  *point = Rounded(-distance * sin, distance * cos);
}

void PLANELSQ::add(double x, double y, double z, int weight) {
  count_ += weight;
  x_ += weight * x;
  y_ += weight * y;
  z_ += weight * z;
  xx_ += weight * x * x;
  xy_ += weight * x * y;
  yy_ += weight * y * y;
  xz_ += weight * x * z;
  yz_ += weight * y * z;
  zz_ += weight * z * z;
}

PLANELSQ::Slopes PLANELSQ::slopes() const {
  if (count_ < 2) return {};
  const double xx = Centred(xx_, x_, x_, count_);
  const double yy = Centred(yy_, y_, y_, count_);
  const double xy = Centred(xy_, x_, y_, count_);
  const double xz = Centred(xz_, x_, z_, count_);
  const double yz = Centred(yz_, y_, z_, count_);
  const double determinant = xx * yy - xy * xy;
  // The samples' x and y lie on one line or coincide, so no single plane fits best.
  if (determinant <= 0) return {};
  return {(yy * xz - xy * yz) / determinant, (xx * yz - xy * xz) / determinant};
}

double PLANELSQ::rms(double a, double b, double c) const {
  // The sum of (a * x + b * y + c) squared, which completes the expanded square of the residuals
  // in z.
  const double fitted_squares =
      a * a * xx_ + b * b * yy_ + count_ * c * c + 2 * (a * b * xy_ + a * c * x_ + b * c * y_);
  return RootMean(zz_ - 2 * (a * xz_ + b * yz_ + c * z_) + fitted_squares, count_);
}

}  // namespace velmora
