// Making a colour fade when an image becomes gray.
#pragma once

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// The weights under which the colour of a rectangle (null: all) looks like its paper; neutral ones when it has none.
// IMG_BITSPERPIXEL_ERR below 8 bits and at 16 and 32, IMG_MISMATCH_ERR for a gray image.
RECERR ImgDetectDropoutColorWeights(const CImage& image, const RECT* rect, GrayWeights* weights);

// The gray image of a palette or 24-bit image under the weights, which may drop a colour to the paper's level.
RECERR DropoutGray(const CImage& image, GrayWeights weights, CImage& gray);

}  // namespace velmora
