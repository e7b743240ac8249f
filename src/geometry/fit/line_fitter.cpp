#include "geometry/fit/line_fitter.h"

namespace velmora {
namespace {

// A variance below this share of the squared mean is rounding noise.
constexpr double kNoiseShare = 1e-10;

}  // namespace

void CLMSX::Init(const CTLine& line, double distance) {
  Init();
  UseReference(line, distance);
}

void CLMSX::UseReference(const CTLine& line, double distance) {
  use_reference_ = true;
  reference_ = line.Normalized();
  reference_distance_ = distance;
}

bool CLMSX::Add(double x, double y, int weight) {
  if (use_reference_ && std::abs(reference_.a * x + reference_.b * y - reference_.c) > reference_distance_) {
    return false;
  }
  sum_xx_ += x * x * weight;
  sum_x_ += x * weight;
  sum_xy_ += x * y * weight;
  sum_y_ += y * weight;
  sum_yy_ += y * y * weight;
  count_ += weight;
  return true;
}

bool CLMSX::Calc(CTLine& line, double& angle) const {
  const double n = count_;
  angle = 0;
  line = {0, 1, count_ == 0 ? 0 : sum_y_ / n};
  if (count_ <= 1) return false;

  const double mean_part_x = sum_x_ * sum_x_ / n, mean_part_y = sum_y_ * sum_y_ / n;
  const double variance_x = sum_xx_ - mean_part_x, variance_y = sum_yy_ - mean_part_y;
  if (variance_x <= kNoiseShare * mean_part_x && variance_y <= kNoiseShare * mean_part_y) return false;

  // The tangent gives both principal axes; the line is the one of the larger spread.
  const double covariance = sum_xy_ - sum_x_ * sum_y_ / n;
  double twice_angle =
      variance_x != variance_y ? std::atan(2 * covariance / (variance_x - variance_y)) : kRoundedHalfPi;
  if ((variance_y - variance_x) * std::cos(twice_angle) > 2 * covariance * std::sin(twice_angle)) {
    twice_angle += kRoundedPi;
  }
  angle = twice_angle / 2;
  line = {-std::sin(angle), std::cos(angle), (std::cos(angle) * sum_y_ - std::sin(angle) * sum_x_) / n};
  return true;
}

bool CLMSX::Calc(CTLine& line) const {
  double angle;
  return Calc(line, angle);
}

bool CLMSX::Calc(double& k, double& c) const {
  CTLine line;
  Calc(line);
  if (line.b == 0) return false;
  k = -line.a / line.b;
  c = line.c / line.b;
  return true;
}

double CLMSX::Dispersion() const {
  CTLine line;
  if (!Calc(line)) return 0;
  const auto [a, b, c] = line;
  return (a * a * sum_xx_ + b * b * sum_yy_ + c * c * count_ + 2 * a * b * sum_xy_ - 2 * a * c * sum_x_ -
          2 * b * c * sum_y_) /
         count_;
}

}  // namespace velmora
