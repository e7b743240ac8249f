/*
 * Works through pixel rows index by index and keeps no state between calls; whatever carries over
 * from row to row lives in the caller's buffers. The ConvKernel functions build a weighted sum of
 * rows: zero or scale first, multiply-add for further rows, add and divide as wanted, and store
 * last, the step that clamps. The ReduceLine functions fold new pixels into entries that already
 * hold earlier lines, so these entries must be set before the first line.
 */
#include "image/kernels/row_arithmetic.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/kernels/gray.h"

namespace velmora {
namespace {

// The old entry takes part in the fold, so `folded` needs a neutral start: 255 for the minimum, 0
// for the maximum and the sum.
template <class Folded, class Fold>
void ReduceLine4(Folded* __restrict folded, const uint8_t* __restrict line, int count, Fold fold) {
  const int groups = count / 4;
  for (int i = 0; i < groups; ++i) {
    const uint8_t* group = line + 4 * i;
    folded[i] = fold(folded[i], fold(fold(group[0], group[1]), fold(group[2], group[3])));
  }
  if (count <= 4 * groups) return;
  // With 6 pixels the last group reads the indexes 4, 5, 5, 5, so a sum still counts four pixels.
  for (int i = 0; i < 4; ++i) folded[groups] = fold(folded[groups], line[std::min(4 * groups + i, count - 1)]);
}

}  // namespace

void SumRows16Div16(const int16_t* row0, const int16_t* row1, uint8_t* target, const int16_t* row2, const int16_t* row3,
                    int count) {
  // The sum is an int and cannot overflow 16 bits; a negative one ends as 0.
  for (int i = 0; i < count; ++i) target[i] = ClampToByte((row0[i] + row1[i] + row2[i] + row3[i]) >> 4);
}

void WeightedMean4Rows8(const uint8_t* row0, int weight0, const uint8_t* row1, int weight1, const uint8_t* row2,
                        int weight2, const uint8_t* row3, int weight3, int count, uint8_t* target) {
  // Doubles hold these integers exactly and, unlike them, can be divided several at a time.
  const double total = weight0 + weight1 + weight2 + weight3;
  for (int i = 0; i < count; ++i) {
    const int sum = row0[i] * weight0 + row1[i] * weight1 + row2[i] * weight2 + row3[i] * weight3;
    target[i] = ClampToByte(static_cast<int>(sum / total));
  }
}

int SquareDiffBins16(SquareDiffBins& bins, int count, const uint8_t* first, const uint8_t* second) {
  constexpr int kBins = std::tuple_size_v<SquareDiffBins>;
  SquareDiffBins sums{};
  const auto add = [&](int start, int length) {
    for (int i = 0; i < length; ++i) {
      const int difference = first[start + i] - second[start + i];
      sums[i] += difference * difference;
    }
  };
  int done = 0;
  for (; done + kBins <= count; done += kBins) add(done, kBins);
  // `done` is a multiple of 16 here, so the remainder starts again at bin 0.
  add(done, count - done);
  bins = sums;
  return kBins;
}

void ConvKernelZero16(void* sums, size_t bytes) { std::memset(sums, 0, bytes); }

void ConvKernelScale8to16(int16_t* sums, int weight, const uint8_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) sums[i] = static_cast<int16_t>(source[i] * static_cast<int16_t>(weight));
}

// A partial sum may wrap without harm as long as the final one fits into 16 signed bits.
void ConvKernelMulAdd8to16(int16_t* sums, int weight, const uint8_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) sums[i] = static_cast<int16_t>(sums[i] + source[i] * static_cast<int16_t>(weight));
}

void ConvKernelAdd16(int16_t* sums, size_t count, int addend) {
  for (size_t i = 0; i < count; ++i) sums[i] = static_cast<int16_t>(sums[i] + static_cast<int16_t>(addend));
}

// Quotients are rounded towards zero, -7 / 2 giving -3; `divisor` must not be 0.
void ConvKernelDiv16(int16_t* sums, size_t count, int divisor) {
  for (size_t i = 0; i < count; ++i) sums[i] = static_cast<int16_t>(sums[i] / divisor);
}

void ConvKernelStore16to8(uint8_t* target, const int16_t* sums, size_t count) {
  for (size_t i = 0; i < count; ++i) target[i] = ClampToByte(sums[i]);
}

// Adds to the counts already there. `block_width` must be positive, or the loop would not advance.
void AddBlockHistograms(const uint8_t* line, int count, int block_width, GrayHistogram* histograms) {
  for (int start = 0; start < count; start += block_width, ++histograms) {
    const int end = std::min(start + block_width, count);
    for (int x = start; x < end; ++x) ++(*histograms)[line[x]];
  }
}

void ReduceLineMin4(uint8_t* folded, const uint8_t* line, int count) {
  ReduceLine4(folded, line, count, [](uint8_t a, uint8_t b) -> uint8_t { return a < b ? a : b; });
}

void ReduceLineMax4(uint8_t* folded, const uint8_t* line, int count) {
  ReduceLine4(folded, line, count, [](uint8_t a, uint8_t b) -> uint8_t { return a > b ? a : b; });
}

void ReduceLineSum4(uint32_t* folded, const uint8_t* line, int count) {
  ReduceLine4(folded, line, count, [](uint32_t a, uint32_t b) { return a + b; });
}

// The shift divides by 16 pixels, so it gives a mean only after exactly four lines.
void FlushLineSum4(uint8_t* target, uint32_t* folded, int source_count) {
  for (int i = 0; i < (source_count + 3) / 4; ++i) target[i] = static_cast<uint8_t>(std::exchange(folded[i], 0) >> 4);
}

}  // namespace velmora
