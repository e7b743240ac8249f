// Fits of a CTransform that only scale and shift along the axes, as between two scans at different resolutions.
#include <algorithm>

#include "core/tools/curve_fit.h"
#include "geometry/fit/point_sets.h"
#include "geometry/transform/transform.h"

namespace velmora {
namespace {

using Points = CTransform::Points;
using Axis = double CTPoint::*;

// Two points that differ along one axis by this many times less than along the other say nothing of its scale.
constexpr double kNarrowFactor = 10;

// Nor do points that spread over no more than this many units.
constexpr double kNarrowSpread = 100;

struct AxisMap {
  double scale = 1, shift = 0;
};

TransformMatrix MatrixOf(const AxisMap& x, const AxisMap& y) {
  return {x.scale, 0, x.shift, 0, y.scale, y.shift, 0, 0};
}

double Spread(Points points, Axis axis) {
  const auto [low, high] = std::ranges::minmax(points, {}, axis);
  return high.*axis - low.*axis;
}

double Sum(Points points, Axis axis) {
  double sum = 0;
  for (const CTPoint& p : points) sum += p.*axis;
  return sum;
}

std::optional<TransformMatrix> ThroughTwoPairs(const CTPoint& object0, const CTPoint& image0, const CTPoint& object1,
                                               const CTPoint& image1) {
  const double dx = object0.x - object1.x, dy = object0.y - object1.y;
  const double du = image0.x - image1.x, dv = image0.y - image1.y;
  if (dx == 0 && dy == 0) return std::nullopt;
  const double sx = kNarrowFactor * std::abs(dx) < std::abs(dy) ? dv / dy : du / dx;
  const double sy = kNarrowFactor * std::abs(dy) < std::abs(dx) ? du / dx : dv / dy;
  return MatrixOf({sx, image0.x - sx * object0.x}, {sy, image0.y - sy * object0.y});
}

// The two pairs whose map explains the better half of all pairs best.
std::optional<std::array<int, 2>> BestTwoPairs(Points object, Points image) {
  std::optional<std::array<int, 2>> best;
  double best_score = kInfiniteDistance;
  std::vector<double> residuals(object.size());
  for (int i = 0; i < std::ssize(object); ++i) {
    for (int j = i + 1; j < std::ssize(object); ++j) {
      const std::optional<TransformMatrix> matrix = ThroughTwoPairs(object[i], image[i], object[j], image[j]);
      if (!matrix) continue;
      for (size_t k = 0; k < object.size(); ++k) {
        residuals[k] = PointDistance(image[k], MapPoint(matrix->data(), object[k]));
      }
      if (const double score = SumOfSmallest(residuals, object.size() / 2 + 1); score < best_score) {
        best = {i, j};
        best_score = score;
      }
    }
  }
  return best;
}

// Fits the corners of the object points' bounding box, each coordinate paired with that of the point that sets it.
bool FitBoundingBox(CTransform& transform, Points object, Points image) {
  std::array<CTPoint, 2> object_corners, image_corners;
  for (const Axis axis : {&CTPoint::x, &CTPoint::y}) {
    const std::array extremes = {std::ranges::min_element(object, {}, axis) - object.begin(),
                                 std::ranges::max_element(object, {}, axis) - object.begin()};
    for (size_t corner = 0; corner < extremes.size(); ++corner) {
      object_corners[corner].*axis = object[extremes[corner]].*axis;
      image_corners[corner].*axis = image[extremes[corner]].*axis;
    }
  }
  return transform.SetAnchorCoords2s(object_corners.data(), image_corners.data());
}

std::optional<AxisMap> RegressAxis(Points from, Points to, Axis axis) {
  double sum_squares = 0, sum_products = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    sum_squares += from[i].*axis * from[i].*axis;
    sum_products += from[i].*axis * to[i].*axis;
  }
  const double n = static_cast<double>(from.size()), sum_from = Sum(from, axis), sum_to = Sum(to, axis);
  const double denominator = n * sum_squares - sum_from * sum_from;
  if (denominator <= 0 || Spread(from, axis) == 0) return std::nullopt;
  return AxisMap{(n * sum_products - sum_from * sum_to) / denominator,
                 (sum_squares * sum_to - sum_from * sum_products) / denominator};
}

// The image-to-object map along one axis; nothing when the object points are too narrow there.
std::optional<AxisMap> FitInverseAxis(Points object, Points image, Axis axis) {
  if (Spread(object, axis) <= kNarrowSpread) return std::nullopt;
  CLMS fitter;
  for (size_t i = 0; i < object.size(); ++i) fitter.Add(image[i].*axis, object[i].*axis);
  AxisMap map;
  fitter.Calc(map.scale, map.shift);
  return map;
}

}  // namespace

bool CTransform::SetAnchorCoords2s(const CTPoint* object, const CTPoint* image) {
  const std::optional<TransformMatrix> matrix = ThroughTwoPairs(object[0], image[0], object[1], image[1]);
  if (!matrix) return false;
  SetMatrix(matrix->data());
  nAnchors = 2;
  return true;
}

bool CTransform::SetAnchorCoords2s(POINT object0, POINT image0, POINT object1, POINT image1) {
  const CTPoint object[] = {CTPoint(object0), CTPoint(object1)}, image[] = {CTPoint(image0), CTPoint(image1)};
  return SetAnchorCoords2s(object, image);
}

bool CTransform::SetAnchorCoords2(Pixels object, Pixels image) {
  if (object.size() == 3) {
    if (!FitBoundingBox(*this, ToPoints(object), ToPoints(image))) return false;
    std::ranges::copy(std::array{0, 1, 2}, anchorIndex.begin());
    return true;
  }
  const std::optional<std::array<int, 2>> best = BestTwoPairs(ToPoints(object), ToPoints(image));
  if (!best) return false;
  std::ranges::copy(*best, anchorIndex.begin());
  const auto [first, second] = *best;
  return SetAnchorCoords2s(object[first], image[first], object[second], image[second]);
}

bool CTransform::SetAnchorCoordsShiftAndScale(Points object, Points image) {
  if (object.size() < 2) return SetAnchorCoords(object, image);
  const std::optional<AxisMap> x = RegressAxis(object, image, &CTPoint::x), y = RegressAxis(object, image, &CTPoint::y);
  if (!x || !y) return false;
  a[0] = x->scale;
  a[2] = x->shift;
  a[4] = y->scale;
  a[5] = y->shift;
  CalcB();
  return true;
}

bool CTransform::SetAnchorCoordsP(Points object, Points image) {
  Init();
  if (object.size() < 2) return true;
  const std::optional<AxisMap> x = FitInverseAxis(object, image, &CTPoint::x);
  const std::optional<AxisMap> y = FitInverseAxis(object, image, &CTPoint::y);
  const auto borrowed = [&](const std::optional<AxisMap>& other, Axis axis) {
    const double scale = other ? other->scale : 1;
    return AxisMap{scale, (Sum(object, axis) - scale * Sum(image, axis)) / static_cast<double>(object.size())};
  };
  const TransformMatrix to_object = MatrixOf(x ? *x : borrowed(y, &CTPoint::x), y ? *y : borrowed(x, &CTPoint::y));
  Attach(Invert(CTransform(to_object.data())));
  return true;
}

}  // namespace velmora
