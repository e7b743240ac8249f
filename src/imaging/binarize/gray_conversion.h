#pragma once

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// An image of 4, 8 or 24 bits as 8-bit gray. With `aligned` its lines are padded to 16 bytes.
RECERR ImgConvert2Gray(const CImage* source, ImagePtr* result, GrayWeights weights = GetRGB(), bool aligned = false);

}  // namespace velmora
