// Rotation of gray and colour images by shears that interpolate.
#pragma once

#include <velmora/image_types.h>

#include <array>
#include <optional>

#include "geometry/transform/transform.h"

namespace velmora {

class CImage;

// From this tangent on, the rotation is exact and takes three shears; below it two do, which scale a little.
constexpr bool NeedsThreeShears(double tangent) { return tangent <= -0.18 || tangent >= 0.18; }

// Turns an image of 8 or 24 bits counter-clockwise about its centre. Gives the map of the pixels, or nothing with the
// image error set.
std::optional<TransformMatrix> RotateImageInterpolated(CImage& image, double tangent, bool cubic);
// That map, for any image of the size.
CTransform InterpolatedRotation(SIZE size, double tangent);

// The weights of four neighbouring samples for a point `f` of the way from the second to the third.
constexpr std::array<double, 4> CubicWeights(double f) {
  return {-f * (f - 1) * (f - 2) / 6, (f + 1) * (f - 1) * (f - 2) / 2, -(f + 1) * f * (f - 2) / 2,
          (f + 1) * f * (f - 1) / 6};
}

// A counter-clockwise angle as a quarter turn and what is left of it, in radians.
struct SplitAngle {
  explicit SplitAngle(double degrees);
  IMG_ROTATE turn;
  double rest;
};

// Where a point of an image of `size` lies after such a rotation.
POINT PointRotateA(SIZE size, POINT point, double degrees);
// The same for a quarter turn, with a mirroring before or after it; `size` is that of the turned image.
POINT RotatePointByStep(IMG_ROTATE turn, SIZE size, POINT point, bool mirror_after);

}  // namespace velmora
