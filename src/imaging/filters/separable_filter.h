#pragma once

#include <span>

#include "image/image.h"

namespace velmora {

struct LineKernel {
  std::span<const int> weights;  // an odd number up to 63; a single one skips the pass
  int norm = 0;                  // the divisor; 0 stands for the sum of the weights
};

inline constexpr int kSoftBlurWeights[] = {1, 2, 2, 2, 2, 2, 1};

// Convolves each component of an area (null: all) in place, along the rows and then down the columns. Near the area's
// edges only the taps inside count, divided by their own sum. An area smaller than a kernel stays as it is.
RECERR SeparableFilter(CImage* image, const RECT* area, LineKernel horizontal, LineKernel vertical);

}  // namespace velmora
