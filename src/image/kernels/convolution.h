// Convolution and cubic enlargement of 8-bit images.
#pragma once

#include <span>

#include "image/image.h"
#include "image/kernels/bit_words.h"

namespace velmora {

// A pixel becomes (the weighted sum around it + addend) / divisor, truncated and clamped to a byte. The sum is exact:
// one kept in 16 bits and let wrap round would turn the light paper under a large kernel black.
struct ConvolutionKernel {
  std::span<const int> weights;  // row by row
  int width = 0;
  int height = 0;
  int addend = 0;
  int divisor = 1;
};

// Beyond the left and right edges the edge pixel repeats, rather than the pixels of the next row, which lie at the far
// side of the image. Near the top and bottom the rows that are missing are left out and their weights taken off the
// divisor. False for a divisor of 0 or too few weights.
bool convolution(PixelRows target, ConstPixelRows source, SIZE size, const ConvolutionKernel& kernel);

// The same into a new image; null after a failure.
ImagePtr convolution(const CImage* source, const ConvolutionKernel& kernel);

// Enlarges an image of `size` by a whole factor with cubic interpolation. Each source pixel lands in the middle of its
// block.
void CubicUpscale8(PixelRows target, ConstPixelRows source, SIZE size, int factor);

}  // namespace velmora
