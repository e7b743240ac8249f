#pragma once

#include "image/image.h"

namespace velmora {

// The smallest image side on which large noise is looked for.
inline constexpr int kSmallestLargeNoiseSide = 64;

// Finds clouds of specks of up to 4 x 4 pixels and sets `found` when there are any. With a noise map and `found` set,
// now or before, it raises their blocks to level 3 or 4 and erases the specks of noisy blocks, except dot leaders.
RECERR MakeLargeNoiseMap(CImage* image, CImage* noise_map, bool* found);

}  // namespace velmora
