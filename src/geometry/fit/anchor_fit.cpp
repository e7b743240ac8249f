// The entries of the anchor fitting: the choice of a method, and the robust fit over triples.
#include <algorithm>
#include <numeric>

#include "core/log_scope.h"
#include "geometry/fit/point_sets.h"
#include "geometry/transform/numeric.h"
#include "geometry/transform/transform.h"

namespace velmora {
namespace {

// With this many pairs a projective fit is worth a try whatever the caller's limit.
constexpr size_t kPairsForProjectiveFallback = 5;

// A pair that a fit misses by less than this many image pixels agrees with it.
constexpr double kInlierDistance = 7;

constexpr const char* kFitName = "CTransform::SetAnchorCoords";
constexpr const char* kFitArguments = "r=%i, n=%i, pObjectPoints=%p, pImagePoints=%p";

// The log shows coordinates in single precision.
double Shown(double coordinate) { return static_cast<float>(coordinate); }

void TracePair(const RecLogScope& scope, const CTPoint& object, const CTPoint& image) {
  scope.Trace("xy0(%i,%f,%f),uv0(%i,%f,%f)", SaturateToInt(object.w), Shown(object.x), Shown(object.y),
              SaturateToInt(image.w), Shown(image.x), Shown(image.y));
}

bool FitPairs(const RecLogScope& scope, CTransform& transform, int model_limit, CTransform::Points object,
              CTransform::Points image) {
  if (transform.SetAnchorCoordsM(object, image, model_limit)) return true;
  if (object.size() >= kPairsForProjectiveFallback && transform.SetAnchorCoordsM4(object, image)) return true;
  transform.nAnchors = transform.Choose(object, image);
  for (int slot = 0; slot < transform.nAnchors; ++slot) TracePair(scope, transform.xy[slot], transform.uv[slot]);
  return transform.SetAnchorCoords();
}

// 1 for a similarity, and the less the more the map stretches or shears.
double Likeness(const CTransform& transform) {
  const CTVector x_axis = transform.Vect2XY({1, 0}), y_axis = transform.Vect2XY({0, 1});
  const auto [shorter, longer] = std::minmax({VectorLength(x_axis), VectorLength(y_axis)});
  const double squareness = 1 - std::abs(DotProduct(x_axis.Normalized(), y_axis.Normalized()));
  return std::pow(shorter / longer, 3) * std::pow(squareness, 4);
}

struct Triple {
  std::array<int, 3> indexes = {-1, -1, -1};
  double likeness = 0;
  CTransform fit;
};

// Three points on a line fix no map across them: their fit, a similarity, would score as the best of all whether or
// not the pairs agree. Such triples are taken only when the anchors form no triangle that can be fitted.
Triple BestTriple(CTransform::Points object, CTransform::Points image, bool on_a_line) {
  Triple best;
  const int count = static_cast<int>(object.size());
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      for (int k = j + 1; k < count; ++k) {
        const std::array from = {object[i], object[j], object[k]}, to = {image[i], image[j], image[k]};
        if ((AnchorRank(from) == CTransform::kSimilarity) != on_a_line) continue;
        CTransform fit;
        if (!fit.SetAnchorCoords(CTransform::kAffine, from, to)) continue;
        if (const double likeness = Likeness(fit); likeness > best.likeness) best = {{i, j, k}, likeness, fit};
      }
    }
  }
  return best;
}

void RefitOnInliers(CTransform& transform, const std::array<int, 3>& triple, CTransform::Points object,
                    CTransform::Points image) {
  std::vector<CTPoint> kept_object, kept_image;
  const auto keep = [&](int index) {
    kept_object.push_back(object[index]);
    kept_image.push_back(image[index]);
  };
  std::ranges::for_each(triple, keep);
  for (int i = 0; i < std::ssize(object); ++i) {
    if (std::ranges::find(triple, i) != triple.end()) continue;
    if (PointDistance(image[i], transform.XY2UV(object[i])) < kInlierDistance) keep(i);
  }
  if (kept_object.size() > triple.size()) transform.SetAnchorCoords(kept_object, kept_image);
}

}  // namespace

int AnchorRank(std::span<const CTPoint> object) {
  if (std::ranges::any_of(object, &CTPoint::AtInfinity)) return 0;
  return object.size() < 3 ? static_cast<int>(object.size()) : SpreadRank(object);
}

bool CTransform::SetAnchorCoords(int model_limit, Points object, Points image) {
  if (object.size() != image.size()) return false;
  const RecLogScope scope(LogModule::kImage, kFitName, kFitArguments, model_limit, static_cast<int>(object.size()),
                          object.data(), image.data());
  for (size_t i = 0; i < object.size(); ++i) TracePair(scope, object[i], image[i]);
  if (object.empty()) return SetAnchorCoords();
  // Copies, since the caller may pass this transform's own slots.
  return FitPairs(scope, *this, model_limit, std::vector(object.begin(), object.end()),
                  std::vector(image.begin(), image.end()));
}

bool CTransform::SetAnchorCoords(int model_limit, Pixels object, Pixels image) {
  if (object.size() != image.size()) return false;
  const RecLogScope scope(LogModule::kImage, kFitName, kFitArguments, model_limit, static_cast<int>(object.size()),
                          object.data(), image.data());
  for (size_t i = 0; i < object.size(); ++i) {
    scope.Trace("xy0(0,%i,%i),uv0(0,%i,%i)", object[i].x, object[i].y, image[i].x, image[i].y);
  }
  return FitPairs(scope, *this, model_limit, ToPoints(object), ToPoints(image));
}

bool CTransform::SetAnchorCoordsM(Points object, Points image, int model_limit) {
  switch (std::min(AnchorRank(object), model_limit)) {
    case kSimilarity: return SetAnchorCoordsM2(object, image);
    case kAffine: return SetAnchorCoordsM3(object, image);
    case kProjective: return SetAnchorCoordsM4(object, image);
    default: return false;
  }
}

bool CTransform::SetAnchorCoordsR(Points object, Points image, int* triple, double* quality) {
  Init();
  Triple best;
  bool fitted;
  if (object.size() <= best.indexes.size()) {
    std::iota(best.indexes.begin(), best.indexes.begin() + object.size(), 0);
    fitted = SetAnchorCoords(static_cast<int>(object.size()), object, image);
    best.likeness = fitted ? 1 : 0;
  } else {
    best = BestTriple(object, image, false);
    if (best.likeness == 0) best = BestTriple(object, image, true);
    fitted = best.likeness > 0;
    if (fitted) {
      *this = best.fit;
      RefitOnInliers(*this, best.indexes, object, image);
    }
  }
  if (triple) std::ranges::copy(best.indexes, triple);
  if (quality) *quality = best.likeness;
  return fitted;
}

}  // namespace velmora
