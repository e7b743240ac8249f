#pragma once

#include "image/image.h"

namespace velmora {

// Makes `target`, another image than the source, a copy of any size: of 24 bits for a palette image, and of 8 for one
// of 1 or 4 bits. Shrinking averages the exact area under each pixel; enlarging interpolates, in the neurox module.
RECERR ImgResizeImg(const CImage* source, SIZE size, CImage* target);

// Makes `target` an image of `size` and `bits_per_pixel` that covers as much paper as the source, with its pixels
// unset.
bool CreateResized(const CImage& source, SIZE size, int bits_per_pixel, CImage& target);

}  // namespace velmora
