// Gray histograms of a rectangle of raw pixels.
#pragma once

#include "image/kernels/bit_words.h"
#include "image/kernels/gray.h"

namespace velmora {

// Pixels of 4, 8 or 24 bits. Those of 4 bits count by their value, in 16 bins; the others by their gray, in 256.
struct HistogramSource {
  ConstPixelRows rows;
  int bits_per_pixel = 8;
  GrayWeights weights;               // in the order of the pixels' bytes
  const uint8_t* palette = nullptr;  // of 8-bit pixels

  int Bins() const { return bits_per_pixel == 4 ? 16 : 256; }
};

// These replace the source's number of bins in `histogram`, and do nothing for an empty area.

// Counts every pixel of height / row_step rows, `row_step` apart from the area's top; large areas on the worker pool.
void AreaHistogramMt(uint32_t* histogram, const HistogramSource& source, const RECT& area, int row_step);
inline void AreaHistogram(uint32_t* histogram, const HistogramSource& source, const RECT& area) {
  AreaHistogramMt(histogram, source, area, 1);
}

// Cuts every `row_step`th row into runs below and not below `threshold`, and counts the darkest pixel of each dark run
// and the lightest of each light one: ink and paper without the blur between them, and in equal numbers.
void RunExtremaHistogram(int threshold, uint32_t* histogram, const HistogramSource& source, const RECT& area,
                         int row_step);

}  // namespace velmora
