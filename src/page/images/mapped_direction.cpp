/*
 * Hands the `b` coefficients of a transform and the size of an image to MapUpDirection; the page
 * variant first wraps its matrix in a CTransform.
 */
#include "page/images/mapped_direction.h"

#include "image/image.h"
#include "page/page.h"
#include "support/error.h"

namespace velmora {

MappedDirection Get3DImageDirection(const CImage& image, const CTransform& transform) {
  return MapUpDirection(transform.b.data(), image.GetSize());
}

MappedDirection Get3DDirection(const CPage& page, const double* matrix) {
  if (const CImage* image = page.GetImage(II_CURRENT)) return Get3DImageDirection(*image, CTransform(matrix));
  SetError(IMG_NOIMAGE_ERR);
  return MappedDirection::kUnknown;
}

}  // namespace velmora
