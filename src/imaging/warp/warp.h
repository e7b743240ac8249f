// Warping: each pixel of the target looks up where it comes from in the source.
#pragma once

#include <velmora/types.h>

#include <span>

#include "geometry/transform/transform.h"

namespace velmora {

class CImage;

// Fills `rect` (null: all) of `target`, of the source's depth. `map` leads from the target, measured from `origin`, to
// the source; pixels that it leads outside stay as they are. False with the image error set.
bool Image3DTransform(const CImage& source, CImage& target, const RECT* rect, POINT origin, const CTransform& map);
// With the rectangle's corner as the origin.
bool Image3DTransform(const CImage& source, CImage& target, const RECT* rect, const CTransform& map);
// So that each source point lands on its target point. `matrix`, unless null, receives the map.
bool Image3DTransform(const CImage& source, CImage& target, const RECT* rect, std::span<const POINT> target_points,
                      std::span<const POINT> source_points, TransformMatrix* matrix);

}  // namespace velmora
