// Local thresholding after Bradley and Roth: a pixel is black when it is at most a percentage of the mean around it.
// `target` becomes the rectangle (null: all) of the source; a 1-bit source is copied.
#pragma once

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// Near the edges the window is shifted to stay inside.
RECERR BinBradleyRot(const CImage* source, const RECT* rect, int window_size, int percent, CImage* target,
                     GrayWeights weights = {});

// With a window and a percentage for each pixel of the rectangle, from 8-bit maps. Near the edges the window shrinks.
RECERR BinBradleyRotAdaptive(const CImage* source, const RECT* rect, const CImage* window_map,
                             const CImage* percent_map, CImage* target, GrayWeights weights = {});

}  // namespace velmora
