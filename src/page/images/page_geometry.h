// Sizes, resolutions and coordinates of a page's images, whether or not the image in question exists yet.
#pragma once

#include "geometry/transform/matrix.h"
#include "page/page.h"

namespace velmora {

// The black-and-white and the OCR image share the coordinates of zones and letters.
constexpr bool IsOcrSpace(IMAGEINDEX ii) { return ii == II_BW || ii == II_OCR; }

// These convert in place, from the coordinates of one slot to those of another. The thumbnail has none that could be
// converted: IMG_NOIMAGE_ERR.
RECERR ImgTransformPoints(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, POINT* points, int count);
RECERR ImgTransformSize(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, SIZE& size);
RECERR ImgTransformRect(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, RECT& rect);

// For an empty slot the answer is derived from another image; 0 x 0 and IMG_NOIMAGE_ERR when there is none.
RECERR GetImgSize(const CPage& page, IMAGEINDEX ii, SIZE& size);
RECERR GetImgDPI(const CPage& page, IMAGEINDEX ii, SIZE& resolution);

// An original that has been dropped is described from the page's record of it.
RECERR ImgGetInfo(const CPage& page, IMAGEINDEX ii, IMG_INFO* info);

// The mapping of pixels when an image of `size` is turned.
TransformMatrix MakeRotateMatrix(SIZE size, IMG_ROTATE turn);
// The one turn that has the effect of `first` and then `second`.
IMG_ROTATE CombineRotations(IMG_ROTATE first, IMG_ROTATE second);

}  // namespace velmora
