/*
 * Fits lines and cubics from running sums of powers of x and of their products with y. Accumulate
 * updates the sums for an added point or, with weight -1, for a removed one, and a fit then solves
 * the normal equations from the sums alone. The points themselves are not kept, so a removal has
 * to repeat the coordinates of the addition, and it is put to the same filter test.
 */
#include "core/tools/curve_fit.h"

#include <cmath>

namespace velmora {
namespace {

// Below these determinants the points are taken not to determine a curve.
constexpr double kLeastLineDeterminant = 0.001;
constexpr double kLeastCubicDeterminant = 0.0001;

struct Line {
  double slope = 0, offset = 0;
};

// Solves the two normal equations by Cramer's rule. For (0, 1), (1, 3), (2, 5) the determinant is
// 5 * 3 - 3 * 3 = 6, the slope (3 * 13 - 3 * 9) / 6 = 2 and the offset (5 * 9 - 3 * 13) / 6 = 1.
// Without points, or with a single x, the determinant vanishes.
std::optional<Line> FitLine(int count, double x, double xx, double y, double xy, double least_determinant) {
  const double determinant = xx * count - x * x;
  if (std::abs(determinant) < least_determinant) return std::nullopt;
  return Line{(count * xy - x * y) / determinant, (xx * y - x * xy) / determinant};
}

}  // namespace

void CLMS::Init(double slope, double offset, double tolerance) {
  // Resets the whole object, so the filter has to be set after it.
  Init();
  filter_ = {slope, offset, tolerance};
}

bool CLMS::Accumulate(double x, double y, int weight) {
  if (filter_ && std::abs(filter_->slope * x + filter_->offset - y) > filter_->tolerance) return false;
  sum_xx_ += weight * x * x;
  sum_x_ += weight * x;
  sum_xy_ += weight * x * y;
  sum_y_ += weight * y;
  count_ += weight;
  return true;
}

bool CLMS::Calc(double& slope, double& offset) const {
  const std::optional<Line> line = FitLine(count_, sum_x_, sum_xx_, sum_y_, sum_xy_, kLeastLineDeterminant);
  slope = line ? line->slope : 0;
  offset = line ? line->offset : 0;
  return line.has_value();
}

void CLMSP3::_Init() {
  sum_x_ = {};
  sum_xy_ = {};
  count_ = 0;
  SetFit(std::nullopt);
}

void CLMSP3::Init() {
  _Init();
  filter_.reset();
}

void CLMSP3::Init(double a, double b, double c, double d, double tolerance) {
  _Init();
  filter_ = {{a, b, c, d}, tolerance};
}

bool CLMSP3::Accumulate(double x, double y, int weight) {
  if (filter_ && std::abs(filter_->curve(x) - y) > filter_->tolerance) return false;
  // Holds weight * x^power: an added x = 2 contributes 1, 2, 4 and so on up to 64.
  double term = weight;
  for (size_t power = 0; power < sum_x_.size(); ++power, term *= x) {
    sum_x_[power] += term;
    if (power < sum_xy_.size()) sum_xy_[power] += term * y;
  }
  count_ += weight;
  // The old coefficients stay readable until the next fit.
  state_ = State::kPointsChanged;
  return true;
}

bool CLMSP3::SetFit(std::optional<Cubic> fit) {
  fit_ = fit.value_or(Cubic());
  state_ = fit ? State::kFitted : State::kNoFit;
  return fit.has_value();
}

bool CLMSP3::_CalcP1() {
  const std::optional<Line> line =
      FitLine(count_, sum_x_[1], sum_x_[2], sum_xy_[0], sum_xy_[1], kLeastCubicDeterminant);
  return line ? SetFit(Cubic{0, 0, line->slope, line->offset}) : SetFit(std::nullopt);
}

// The normal equations are symmetric and positive, so the elimination needs no search for pivots.
bool CLMSP3::_CalcP3() {
  constexpr int kDegree = 3;
  constexpr int kUnknowns = kDegree + 1;
  double rows[kUnknowns][kUnknowns + 1];
  for (int i = 0; i < kUnknowns; ++i) {
    // Column j belongs to x^(3 - j) and row i is multiplied by x^(3 - i), which makes this the sum
    // of x^(6 - i - j).
    for (int j = 0; j < kUnknowns; ++j) rows[i][j] = sum_x_[2 * kDegree - i - j];
    rows[i][kUnknowns] = sum_xy_[kDegree - i];
  }

  double determinant = 1;
  for (int k = 0; k < kUnknowns; ++k) {
    if (rows[k][k] == 0) return SetFit(std::nullopt);
    // Subtracting a multiple of one row from another leaves the determinant unchanged, so it is
    // the product of the pivots.
    determinant *= rows[k][k];
    for (int i = k + 1; i < kUnknowns; ++i) {
      const double factor = rows[i][k] / rows[k][k];
      for (int j = k; j <= kUnknowns; ++j) rows[i][j] -= factor * rows[k][j];
    }
  }
  if (std::abs(determinant) < kLeastCubicDeterminant) return SetFit(std::nullopt);

  double solution[kUnknowns];
  // Back substitution: d comes first, from the last row, and each row above uses the values
  // already found.
  for (int i = kDegree; i >= 0; --i) {
    double rest = rows[i][kUnknowns];
    for (int j = i + 1; j < kUnknowns; ++j) rest -= rows[i][j] * solution[j];
    solution[i] = rest / rows[i][i];
  }
  return SetFit(Cubic{solution[0], solution[1], solution[2], solution[3]});
}

}  // namespace velmora
