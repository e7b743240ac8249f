// Making a colour fade when an image becomes gray.
#pragma once

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// The weights under which the colour of a rectangle (null: all) looks like its paper; neutral ones when it has none.
RECERR ImgDetectDropoutColorWeights(const CImage& image, const RECT* rect, GrayWeights* weights);

}  // namespace velmora
