/*
 * Turns conditions on a projective map into linear equations and solves them for its eight
 * coefficients. Three anchor pairs and one further condition give two equations each, which makes
 * the system square. A solution reaches the transform only through AcceptMatrix, which stores the
 * map and its inverse together or changes neither.
 */
#include "geometry/transform/equations.h"

#include <algorithm>

namespace velmora {
namespace {

bool IsFinite(const TransformMatrix& matrix) {
  return std::ranges::all_of(matrix, [](double value) { return std::isfinite(value); });
}

}  // namespace

// Multiplying u = numerator / denominator by the denominator makes the condition linear. For (2,
// 3) mapped to (5, 7), the first row is {2, 3, 1, 0, 0, 0, -10, -15} with right side 5. For a
// direction, w = 0 drops the constant terms.
EquationPair PointEquations(const CTPoint& xy, const CTPoint& uv) {
  const double x = xy.x, y = xy.y, u = uv.x, v = uv.y;
  const double w = xy.AtInfinity() ? 0 : 1;
  if (uv.AtInfinity()) {
    // The numerators are parallel to the direction, and the denominator vanishes.
    return {{{v * x, v * y, v * w, -u * x, -u * y, -u * w, 0, 0}, 0}, {{0, 0, 0, 0, 0, 0, x, y}, -w}};
  }
  return {{{x, y, w, 0, 0, 0, -u * x, -u * y}, u * w}, {{0, 0, 0, x, y, w, -v * x, -v * y}, v * w}};
}

// Comes from differentiating u · denominator = numerator along the step. Both points must be
// finite, because their coordinates are used without a check for infinity.
EquationPair TangentEquations(const CTPoint& xy, const CTPoint& uv, const CTVector& object_step,
                              const CTVector& image_step) {
  const auto [ex, ey] = object_step;
  const auto [gx, gy] = image_step;
  return {{{ex, ey, 0, 0, 0, 0, -ex * uv.x - gx * xy.x, -ey * uv.x - gx * xy.y}, gx},
          {{0, 0, 0, ex, ey, 0, -ex * uv.y - gy * xy.x, -ey * uv.y - gy * xy.y}, gy}};
}

bool SolvePerspective(CTransform& transform, const EquationPair& fourth) {
  constexpr int kUnknowns = 8, kConditions = 4;
  std::array<double, kUnknowns * kUnknowns> matrix;
  std::array<double, kUnknowns> rhs;
  const auto put = [&](int index, const Equation& equation) {
    std::ranges::copy(equation.row, matrix.begin() + index * kUnknowns);
    rhs[index] = equation.rhs;
  };
  for (int k = 0; k < kConditions; ++k) {
    const EquationPair condition = k + 1 < kConditions ? PointEquations(transform.xy[k], transform.uv[k]) : fourth;
    put(k, condition.u);
    put(kConditions + k, condition.v);
  }
  TransformMatrix solution;
  return SolveLinear(kUnknowns, matrix.data(), rhs.data(), solution.data()) && AcceptMatrix(transform, solution);
}

bool AcceptMatrix(CTransform& transform, const TransformMatrix& matrix) {
  // A tiny divisor can overflow the inverse even when the matrix is finite, so both are checked
  // before either is stored.
  const std::optional<TransformMatrix> inverse = InverseMatrix(matrix.data());
  if (!inverse || !IsFinite(matrix) || !IsFinite(*inverse)) return false;
  transform.a = matrix;
  transform.b = *inverse;
  return true;
}

}  // namespace velmora
