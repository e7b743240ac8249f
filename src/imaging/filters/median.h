// Median filters, in place. An image smaller than the window stays as it is.
#pragma once

#include "image/image.h"

namespace velmora {

// Over a square of odd `size`, 3 to 15. Colours are filtered component by component; gray and colour images keep the
// border that the window cannot reach, and a palette image gets a new palette of 8 bits.
RECERR Median(CImage* image, int size);

// The majority of the 3 x 3 window of a 1-bit image, whose edges repeat.
RECERR Median(CImage* image);

// In an 8-bit map: the majority of this bit over 3 x 3 bytes. The other bits stay.
inline constexpr uint8_t kMapFlag = 0x80;
RECERR Median3GrayBW(CImage* map);

// From bytes of 0 and 1: kMapFlag where most of 5 x 5 are 1, else 0. Two rows at the top and the bottom are cleared.
RECERR Median5GrayBW(CImage* map);

}  // namespace velmora
