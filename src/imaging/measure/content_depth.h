#pragma once

#include "image/image.h"

namespace velmora {

// The smaller depth that would hold all of a gray or 24-bit image: 1 when it is only black and white, 8 when its
// colours are all gray. 0 when there is none, and for images of any other kind.
int ImgGetContentBitDepth(const CImage* image);

}  // namespace velmora
