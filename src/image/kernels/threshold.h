// Gray, palette and colour pixels to bits. Like all kernels these take no locks and check nothing.
#pragma once

#include "image/kernels/gray.h"

namespace velmora {

// Sets the bit of each pixel that is darker than `threshold`, and keeps the bits around the area. `bits` and `pixels`
// address row 0, column 0. At 4 and 8 bits per pixel only the threshold's low byte counts; at 8 bits a `black_table`
// (1 for black) replaces it.
void ThresholdAreaToBits(uint8_t* bits, ptrdiff_t bits_stride, const uint8_t* pixels, ptrdiff_t stride, int threshold,
                         int left, int top, int width, int height, int bits_per_pixel, int bits_left, int bits_top,
                         GrayWeights weights, const uint8_t* black_table);

// The same with the `palette` (or null) of an 8-bit source.
void ThresholdArea(uint8_t* bits, ptrdiff_t bits_stride, const uint8_t* pixels, ptrdiff_t stride, int threshold,
                   int left, int top, int width, int height, int bits_per_pixel, int bits_left, int bits_top,
                   GrayWeights weights, const uint8_t* palette);

// The line kernels write whole bytes, the last one filled up with zeros.

// With a threshold for each group of eight pixels.
void Line8To1BlockThresholds(uint8_t* bits, const uint8_t* line, int count, const uint8_t* thresholds);

// A bit for each pixel that is not zero, or that differs between the lines. Depths other than 8 and 24 count as 1.
void PackMaskLine(uint8_t* bits, const uint8_t* line, int count, int bits_per_pixel);
void DiffMaskLine(uint8_t* bits, const uint8_t* first, const uint8_t* second, int count, int bits_per_pixel);

}  // namespace velmora
