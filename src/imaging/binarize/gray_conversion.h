#pragma once

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

inline bool IsPlainGray(const CImage& image) { return image.GetBitsPerPixel() == 8 && !image.IsPalette(); }

// An image of 4, 8 or 24 bits as 8-bit gray.
RECERR ImgConvert2Gray(const CImage* source, ImagePtr* result, GrayWeights weights = GetRGB());

}  // namespace velmora
