// Erosion and dilation of 1-bit images in place. Outside the image is white.
#pragma once

#include "image/image.h"

namespace velmora {

// `count` steps with the 3 x 3 square.
void ImgErosion8N(CImage* image, int count);
void ImgDilatation8N(CImage* image, int count);

}  // namespace velmora
