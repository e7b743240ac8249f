#pragma once

#include "image/image.h"

namespace velmora {

// Cuts `enlarged`, a larger form of `reference`, so that each block of 8 x 8 comes out as it is in `decided`, which was
// cut from `reference` and has its size. The gray images have 8 bits. With `inverted`, `decided` and the result are
// negatives of them.
RECERR RebinarizeBlocks(const CImage& reference, const CImage& decided, bool inverted, const CImage& enlarged,
                        CImage& result);

}  // namespace velmora
