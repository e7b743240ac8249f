// Erosion and dilation of 1-bit images in place. Outside the image is white, and one below 3 x 3 stays as it is.
#pragma once

#include "image/image.h"

namespace velmora {

// With the 2 x 2 square of which the pixel is the lower right.
RECERR ImgErosion3(CImage* image);
RECERR ImgDilatation3(CImage* image);

// With the cross of five pixels.
RECERR ImgErosion4(CImage* image);
RECERR ImgDilatation4(CImage* image);

// With the 3 x 3 square.
RECERR ImgErosion8(CImage* image);
RECERR ImgDilatation8(CImage* image);

// `count` steps with the 3 x 3 square.
void ImgErosion8N(CImage* image, int count);
void ImgDilatation8N(CImage* image, int count);

}  // namespace velmora
