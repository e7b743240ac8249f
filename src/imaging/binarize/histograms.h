// Counting the pixels of an image's rectangle, or with a null one of the whole image.
#pragma once

#include "image/image.h"
#include "image/kernels/area_histogram.h"

namespace velmora {

// The bins are white and black at 1 bit, the 16 values at 4 bits, and 256 grays at 8 or 24 bits.
bool ImageHistogram(const CImage* image, const RECT* rect, uint32_t* histogram);
// For the holder of a lock, with a valid rectangle.
void ImageHistogramNoLock(const CImage* image, const RECT* rect, uint32_t* histogram, GrayWeights weights);

// A locked image as the histogram kernels take it.
HistogramSource HistogramSourceOf(const CImage& image, GrayWeights weights);

// The black pixels in each row (ImageRowHist: column) of a 1-bit image.
RECERR ImageLineHist(const CImage* image, const RECT* rect, uint16_t* counts);
RECERR ImageRowHist(const CImage* image, const RECT* rect, uint16_t* counts);

}  // namespace velmora
