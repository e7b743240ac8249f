// Which way up an image comes out of a transform.
#pragma once

#include "geometry/transform/transform.h"

namespace velmora {

class CImage;
class CPage;

// Under the transform's inverse map.
MappedDirection Get3DImageDirection(const CImage& image, const CTransform& transform);

// The page's current image under the inverse of `matrix`; kUnknown, with IMG_NOIMAGE_ERR recorded, when it has none.
MappedDirection Get3DDirection(const CPage& page, const double* matrix);

}  // namespace velmora
