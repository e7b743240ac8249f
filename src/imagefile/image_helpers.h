// Small services on images beside loading.
#pragma once

#include "image/image.h"

namespace velmora {

// An image of 1, 4, 8 or 24 bits over the caller's pixels. Only an 8-bit one takes the palette, which may be null.
RECERR ImgCreateFromBuffer(SIZE size, SIZE resolution, int bits_per_pixel, uint8_t* pixels, uint32_t bytes_per_line,
                           const uint8_t* palette, ImagePtr* image);

// True for the same depth, size and pixel values.
bool ImgEqualPixels(const CImage* a, const CImage* b);

// The mean squared difference of the samples of two 24-bit images of one size.
RECERR ImgComputeC24SquareDiff(const CImage* a, const CImage* b, double* result);

}  // namespace velmora
