/*
 * Turns rows of pixels into rows of bits by asking a yes-or-no question about each pixel. The
 * question comes as a lambda chosen once per row by depth, and PackAnswers runs it over chunks of
 * the row, so the inner loop holds no depth test. The area functions go through ThresholdRow and
 * keep neighbouring bits, while the mask lines go through PackWholeBytes, which clears the end of
 * the last byte. No state outlives a call.
 */
#include "image/kernels/threshold.h"

#include <algorithm>
#include <cstring>

#include "image/kernels/bit_words.h"
#include "image/kernels/line_transfer.h"

namespace velmora {
namespace {

// A multiple of eight, so each chunk starts on a whole byte of packed output: 512 answers make 64
// bytes.
constexpr int kChunkPixels = 512;

// Writes `is_set(i)` for `count` pixels from bit `first` of the row, and keeps the bits around them. The answers of a
// chunk are gathered as bytes first, a loop that the compiler vectorises, and then packed eight at a time.
template <class IsSet>
void PackAnswers(uint8_t* row, int first, int count, IsSet is_set) {
  // The product moves bit 8k of the word to bit 56 + k, so the top byte collects the eight
  // answers. This needs answers of exactly 0 or 1; then no two partial products meet on a bit and
  // nothing carries.
  constexpr uint64_t kGatherLowBits = 0x0102040810204080;
  uint8_t answers[kChunkPixels];
  uint8_t packed[kChunkPixels / 8];
  for (int done = 0; done < count; done += kChunkPixels) {
    const int pixels = std::min(kChunkPixels, count - done);
    const int bytes = BytesForBits(pixels);
    for (int i = 0; i < pixels; ++i) answers[i] = is_set(ptrdiff_t{done} + i);
    // The last word is read whole, so its unused answers must be zero. With 13 pixels, answers 13
    // to 15 are filled.
    std::fill(answers + pixels, answers + 8 * bytes, 0);
    for (int i = 0; i < bytes; ++i)
      packed[i] = static_cast<uint8_t>(LoadPixelWord(answers + 8 * i) * kGatherLowBits >> 56);
    CopyBitField(row, first + done, packed, 0, pixels);
  }
}

// PackAnswers keeps the bits after the last pixel, so the last byte is zeroed beforehand; for 13
// pixels that is byte 1. The early return matters because a count of 0 would otherwise clear byte
// 0.
template <class IsSet>
void PackWholeBytes(uint8_t* bits, int count, IsSet is_set) {
  if (count < 1) return;
  bits[(count - 1) / 8] = 0;
  PackAnswers(bits, 0, count, is_set);
}

void ThresholdRow(uint8_t* bits, int bits_left, const uint8_t* row, int left, int width, int bits_per_pixel,
                  int threshold, GrayWeights weights, const uint8_t* black_table) {
  const auto gray_limit = static_cast<uint8_t>(threshold);
  // Weighted sums are compared undivided, so the limit is scaled by the total weight instead: with
  // weights adding up to 100, a threshold of 128 becomes 12800.
  const int color_limit = static_cast<uint16_t>(threshold) * (weights.red + weights.green + weights.blue);
  // The byte that holds the first pixel. At 4 bits and `left` 5 this is byte 2, and `skipped`
  // below then selects its second nibble.
  const uint8_t* pixels = row + ptrdiff_t{left} * bits_per_pixel / 8;
  const auto pack = [&](auto is_black) { PackAnswers(bits, bits_left, width, is_black); };
  if (bits_per_pixel == 8 && black_table) {
    pack([=](ptrdiff_t i) { return black_table[pixels[i]] != 0; });
  } else if (bits_per_pixel == 8) {
    pack([=](ptrdiff_t i) { return pixels[i] < gray_limit; });
  } else if (bits_per_pixel == 24) {
    pack([=](ptrdiff_t i) { return weights.Sum(pixels + 3 * i) < color_limit; });
  } else if (bits_per_pixel == 32) {
    pack([=, reversed = weights.Reversed()](ptrdiff_t i) { return reversed.Sum(pixels + 4 * i) < color_limit; });
  } else {
    // The left pixel of a byte is compared together with its neighbour's nibble.
    pack([=, skipped = left & 1](ptrdiff_t i) {
      const ptrdiff_t x = i + skipped;
      // An odd pixel is shifted into the high nibble: of the byte 0x7A the left pixel is compared
      // as 0x7A and the right one as 0xA0.
      return static_cast<uint8_t>(pixels[x / 2] << (x % 2 * 4)) < gray_limit;
    });
  }
}

}  // namespace

void ThresholdAreaToBits(uint8_t* bits, ptrdiff_t bits_stride, const uint8_t* pixels, ptrdiff_t stride, int threshold,
                         int left, int top, int width, int height, int bits_per_pixel, int bits_left, int bits_top,
                         GrayWeights weights, const uint8_t* black_table) {
  for (int y = 0; y < height; ++y) {
    ThresholdRow(bits + (bits_top + y) * bits_stride, bits_left, pixels + (top + y) * stride, left, width,
                 bits_per_pixel, threshold, weights, black_table);
  }
}

void ThresholdArea(uint8_t* bits, ptrdiff_t bits_stride, const uint8_t* pixels, ptrdiff_t stride, int threshold,
                   int left, int top, int width, int height, int bits_per_pixel, int bits_left, int bits_top,
                   GrayWeights weights, const uint8_t* palette) {
  const bool by_table = bits_per_pixel == 8 && palette;
  ByteTable black_table;
  if (by_table) {
    // With a palette the pixels are indices, so each of its colours is turned to gray and compared
    // once here, and the rows only look up the 0 or 1.
    black_table = CreatePaletteGrayLut(palette, IMG_PALETTE_COLORS, weights);
    for (uint8_t& entry : black_table) entry = entry < static_cast<uint8_t>(threshold);
  }
  // The table is filled only for 8-bit pixels with a palette. In other cases null makes
  // ThresholdRow compare the pixels themselves.
  ThresholdAreaToBits(bits, bits_stride, pixels, stride, threshold, left, top, width, height, bits_per_pixel, bits_left,
                      bits_top, weights, by_table ? black_table.data() : nullptr);
}

// Reads one threshold for each started group of eight: 13 pixels use two, the second for pixels 8
// to 12. A pixel equal to its limit gives 0.
void Line8To1BlockThresholds(uint8_t* bits, const uint8_t* line, int count, const uint8_t* thresholds) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kGatherLowBits = 0x0102040810204080;
  // Each limit is spread over its eight pixels and the answers of a chunk are gathered as bytes, loops that the
  // compiler vectorises, and then packed eight at a time.
  uint8_t limits[kChunkPixels];
  uint8_t answers[kChunkPixels];
  for (int done = 0; done < count; done += kChunkPixels) {
    const int pixels = std::min(kChunkPixels, count - done);
    const int bytes = BytesForBits(pixels);
    const uint8_t* chunk_limits = thresholds + done / 8;
    for (int i = 0; i < bytes; ++i) {
      // The multiplication copies the limit into all eight bytes, 0x50 becoming
      // 0x5050505050505050, so byte order does not matter to the copy.
      const uint64_t spread = chunk_limits[i] * kEachByte;
      std::memcpy(limits + 8 * i, &spread, sizeof spread);
    }
    const uint8_t* chunk = line + done;
    for (int i = 0; i < pixels; ++i) answers[i] = chunk[i] < limits[i];
    std::fill(answers + pixels, answers + 8 * bytes, 0);
    for (int i = 0; i < bytes; ++i)
      bits[done / 8 + i] = static_cast<uint8_t>(LoadPixelWord(answers + 8 * i) * kGatherLowBits >> 56);
  }
}

void PackMaskLine(uint8_t* bits, const uint8_t* line, int count, int bits_per_pixel) {
  if (bits_per_pixel == 8) {
    PackWholeBytes(bits, count, [=](ptrdiff_t i) { return line[i] != 0; });
  } else if (bits_per_pixel == 24) {
    PackWholeBytes(bits, count, [=](ptrdiff_t i) { return (line[3 * i] | line[3 * i + 1] | line[3 * i + 2]) != 0; });
  } else if (count > 0) {
    // The row is already packed, so it is copied, and only the bits after the last pixel need
    // clearing. The two buffers must not overlap here.
    std::memcpy(bits, line, BytesForBits(count));
    ClearTrailingBits(bits, count);
  }
}

void DiffMaskLine(uint8_t* bits, const uint8_t* first, const uint8_t* second, int count, int bits_per_pixel) {
  if (bits_per_pixel == 8) {
    PackWholeBytes(bits, count, [=](ptrdiff_t i) { return first[i] != second[i]; });
  } else if (bits_per_pixel == 24) {
    PackWholeBytes(bits, count, [=](ptrdiff_t i) { return std::memcmp(first + 3 * i, second + 3 * i, 3) != 0; });
  } else if (count > 0) {
    // Exclusive or leaves a 1 just where the rows differ: 1100 and 1010 give 0110. Differences
    // after the last pixel are then cleared.
    for (int i = 0; i < BytesForBits(count); ++i) bits[i] = first[i] ^ second[i];
    ClearTrailingBits(bits, count);
  }
}

}  // namespace velmora
