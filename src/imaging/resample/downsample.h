#pragma once

#include "image/image.h"

namespace velmora {

// A gray or colour image in which each pixel is the rounded mean of a square of `factor` (1 to 4); the columns and rows
// that fill no square are dropped. 4 bits become 8, and a palette becomes 24 bits.
RECERR DownsampleByFactor(const CImage& source, ImagePtr* result, int factor);

}  // namespace velmora
