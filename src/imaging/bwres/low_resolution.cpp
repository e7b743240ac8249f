/*
 * Tells whether a resolution is low and even enough for enlargement, and defines the tunable that
 * selects the kinds of enlargement.
 */
#include "imaging/bwres/low_resolution.h"

#include <algorithm>
#include <cstdlib>

#include "image/image_settings.h"

namespace velmora {

INT_THRESHOLD img_resenh_ena("img_resenh_ena", 6);

bool IsLowEvenResolution(SIZE resolution) {
  constexpr int kTolerance = 8;  // dpi
  // A difference of 7 dpi still passes, one of 8 does not.
  return std::max(resolution.cx, resolution.cy) <= ImgGetEnhRes().upper &&
         std::abs(resolution.cx - resolution.cy) < kTolerance;
}

}  // namespace velmora
