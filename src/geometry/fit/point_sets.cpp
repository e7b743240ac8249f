#include "geometry/fit/point_sets.h"

#include <algorithm>
#include <numeric>

namespace velmora {

std::vector<CTPoint> ToPoints(std::span<const POINT> pixels) { return {pixels.begin(), pixels.end()}; }

int SpreadRank(std::span<const CTPoint> points) {
  int rank = 2;
  for (auto p = points.begin(); p != points.end(); ++p) {
    for (auto q = p + 1; q != points.end(); ++q) {
      for (auto r = q + 1; r != points.end(); ++r) {
        if (Collinear(*p, *q, *r)) continue;
        rank = 3;
        const auto completes = [&](const CTPoint& s) {
          return !Collinear(*p, *q, s) && !Collinear(*p, *r, s) && !Collinear(*q, *r, s);
        };
        if (std::any_of(r + 1, points.end(), completes)) return 4;
      }
    }
  }
  return rank;
}

int Dimension(std::span<const CTPoint> points) {
  constexpr double kRoundingNoise = 1e-12;
  if (points.empty()) return 0;
  const auto from_first = [&](const CTPoint& p) { return CTVector{p.x - points[0].x, p.y - points[0].y}; };
  const CTVector axis =
      from_first(std::ranges::max(points, {}, [&](const CTPoint& p) { return VectorLength(from_first(p)); }));
  if (axis == CTVector()) return 0;
  const auto off_axis = [&](const CTPoint& p) {
    return std::abs(CrossProduct(axis, from_first(p))) > kRoundingNoise * DotProduct(axis, axis);
  };
  return std::ranges::any_of(points, off_axis) ? 2 : 1;
}

double SumOfSmallest(std::span<double> residuals, size_t count) {
  std::ranges::replace_if(
      residuals, [](double residual) { return std::isnan(residual); }, kInfiniteDistance);
  std::ranges::sort(residuals);
  const std::span<double> smallest = residuals.first(std::min(count, residuals.size()));
  return std::accumulate(smallest.begin(), smallest.end(), 0.0);
}

}  // namespace velmora
