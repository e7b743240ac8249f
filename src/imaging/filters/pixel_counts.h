// How much black there is around each pixel, or in each block, of a 1-bit image. The results are 8-bit images.
#pragma once

#include "image/image.h"

namespace velmora {

constexpr bool IsCountingWindow(int side) { return side % 2 == 1 && side >= 3 && side <= 15; }

// The black pixels in the square of `side` around each pixel; outside the image is white.
RECERR Numof1s(const CImage* image, CImage* counts, int side);

// The black pixels of each block of 8 x 8, at an eighth of the resolution.
RECERR DensityImage8x8(const CImage* image, CImage* density);

}  // namespace velmora
