// Questions about sets of anchor points that several fits ask.
#pragma once

#include <span>
#include <vector>

#include "geometry/transform/plane.h"

namespace velmora {

std::vector<CTPoint> ToPoints(std::span<const POINT> pixels);

// 2 when all points lie on one line, 4 when there are four of which no three do, else 3.
int SpreadRank(std::span<const CTPoint> points);

// 0 when the points coincide, 1 when they lie on a line to within rounding, else 2. Elimination need not meet an exact
// zero for such points, and would then return nonsense.
int Dimension(std::span<const CTPoint> points);

// The sum of the `count` smallest residuals, which it reorders; a NaN counts as the largest double.
double SumOfSmallest(std::span<double> residuals, size_t count);

}  // namespace velmora
