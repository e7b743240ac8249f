// Doubling a 1-bit image. A pixel becomes 2 x 2 of its own colour unless its surroundings match a pattern, which rounds
// a stair step, fills a pinhole or shrinks a dot. The tunables bw_resenh_masks_150 and _200 select the patterns.
#pragma once

#include "image/image.h"

namespace velmora {

// The last pattern that matches decides, and the two outermost rows and columns are left plain.
RECERR CreateLargePic(const CImage* source, ImagePtr* result);

// The first pattern that matches decides.
RECERR CreateDoubledPic(const CImage* source, ImagePtr* result);

}  // namespace velmora
