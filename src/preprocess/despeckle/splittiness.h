// How fragile the strokes of a 1-bit page are. Noisy blocks do not count.
#pragma once

#include "image/image.h"

namespace velmora {

inline constexpr int kSplittinessUnknown = -1;

// The places where black hangs together only corner to corner, for each million black pixels: in the large text zones
// of the current image, or in `image`, whose noisy blocks are cleared.
int CheckSplittiness(CPage* page);
int CheckSplittinessOnZone(CPage* page, CImage* image);

// The pixels on ragged stroke borders for each ten thousand black ones, in the large text zones.
int CheckSplittinessNew(CPage* page);

// Fast zoning of which the host's progress callback hears nothing.
RECERR LocateZonesQuiet(CPage* page);

}  // namespace velmora
