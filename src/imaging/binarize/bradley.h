// Local thresholding against the mean of a window.
#pragma once

#include "image/image.h"

namespace velmora {

// `target` becomes the rectangle (null: all) of a gray image: black where a pixel is below `percent` of that mean.
RECERR BinBradleyRot(const CImage* source, const RECT* rect, int window_size, int percent, CImage* target);

}  // namespace velmora
