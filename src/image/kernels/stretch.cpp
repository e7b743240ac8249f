/*
 * Resizes rows of pixels in two ways. The StretchLine functions write the target row at once, by
 * copying chosen source columns or, for 1-bit rows, by combining groups of them.
 * ShrinkLineAccumulate instead adds groups of source columns to per-cell sums, over as many rows
 * as the caller likes, and one of the FlushAccRow functions then turns the sums into bytes and
 * clears them for the next target row. EvenDistribution supplies the group sizes in both, one per
 * call of Next, so it has to be asked in order from left to right.
 */
#include "image/kernels/stretch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/kernels/bit_tables.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/nibbles.h"

namespace velmora {
namespace {

// Writes `width` bits from column x, each one the answer of `next_bit`, a byte at a time.
template <class NextBit>
void ImgWriteLineAdaptor(uint8_t* row, int x, int width, NextBit next_bit) {
  // From x = 5 with width 10, the first round writes 3 bits with shift 0 and the second 7 bits
  // with shift 1, leaving the last bit of that byte alone.
  for (const int end = x + width; x < end;) {
    const int count = std::min(8 - x % 8, end - x);
    const int shift = 8 - x % 8 - count;
    unsigned bits = 0;
    for (int i = 0; i < count; ++i) bits = bits << 1 | next_bit();
    // A partly covered byte keeps its other pixels; a fully covered one need not be read.
    const unsigned kept = count == 8 ? 0 : row[x / 8] & ~(((1u << count) - 1) << shift);
    row[x / 8] = static_cast<uint8_t>(kept | bits << shift);
    x += count;
  }
}

// `kSwap` exchanges the first and third byte of a pixel after the copy; a fourth byte stays where
// it is.
template <int kBytes, bool kSwap, class NextColumn>
void PickBytes(uint8_t* row, int x, int width, const uint8_t* source, NextColumn next_column) {
  uint8_t* pixel = row + ptrdiff_t{x} * kBytes;
  for (int i = 0; i < width; ++i, pixel += kBytes) {
    std::memcpy(pixel, source + ptrdiff_t{next_column()} * kBytes, kBytes);
    if constexpr (kSwap) std::swap(pixel[0], pixel[2]);
  }
}

// Writes `width` pixels from column x, each a copy of the source column that `next_column` names.
template <class NextColumn>
void PickPixels(uint8_t* row, int x, int width, const uint8_t* source, int depth_code, NextColumn next_column) {
  // `next_column` has a state that advances with each call, so a case must call it exactly once
  // per pixel. An unknown depth code leaves the row untouched.
  switch (depth_code) {
    case 1: ImgWriteLineAdaptor(row, x, width, [=]() mutable { return IsBitSet(source, next_column()); }); break;
    case 4:
      for (int i = 0; i < width; ++i) SetNibble(row, x + i, GetNibble(source, next_column()));
      break;
    case 8: PickBytes<1, false>(row, x, width, source, next_column); break;
    case 24: PickBytes<3, false>(row, x, width, source, next_column); break;
    case kDepth24Swapped: PickBytes<3, true>(row, x, width, source, next_column); break;
    case 32: PickBytes<4, false>(row, x, width, source, next_column); break;
    case kDepth32Swapped: PickBytes<4, true>(row, x, width, source, next_column); break;
    default: break;
  }
}

// The black pixels among the `count`, at least one, from column x.
int CountBlack(const uint8_t* row, int x, int count) {
  // Taken from the last pixel rather than the end, so that a span ending on a byte boundary does
  // not read the byte after it. For x = 6 and count 12, two bits of byte 0, the whole of byte 1
  // and two bits of byte 2 are counted.
  const int last = (x + count - 1) >> 3;
  int black = 0;
  int bits = row[x >> 3] & PixelsFrom(x);
  for (int byte = x >> 3; byte < last; bits = row[++byte]) black += BitCountTable[bits];
  return black + BitCountTable[bits & PixelsBefore(x + count)];
}

// `sample(x, channel)` is what source column x adds to that channel of its cell.
template <int kChannels, class Sample>
void AccumulateCells(uint32_t* sums, int width, int x, int source_width, Sample sample) {
  // The groups follow one another without gaps, x running on from cell to cell; an empty group
  // adds nothing.
  EvenDistribution groups(source_width, width);
  for (int cell = 0; cell < width; ++cell, sums += kChannels) {
    uint32_t group[kChannels] = {};
    for (const int end = x + groups.Next(); x < end; ++x) {
      for (int channel = 0; channel < kChannels; ++channel) group[channel] += sample(x, channel);
    }
    for (int channel = 0; channel < kChannels; ++channel) sums[channel] += group[channel];
  }
}

// `finish(sum, cell)` gives a channel's byte.
template <int kChannels, class Finish>
void FlushCells(uint8_t* row, uint32_t* sums, int width, bool swap, Finish finish) {
  // The results of `finish` are cut to 8 bits, not clamped, so it has to stay within 0 to 255.
  for (ptrdiff_t cell = 0; cell < width; ++cell) {
    uint8_t* pixel = row + cell * kChannels;
    for (int channel = 0; channel < kChannels; ++channel) {
      pixel[channel] = static_cast<uint8_t>(finish(sums[cell * kChannels + channel], cell));
    }
    if constexpr (kChannels >= 3) {
      if (swap) std::swap(pixel[0], pixel[2]);
    }
  }
  // Clearing here lets the next band of rows start accumulating straight away.
  std::fill_n(sums, ptrdiff_t{width} * kChannels, 0);
}

// `factor` is a multiplier in 256ths: a sum of 600 over 4 pixels with factor 256 gives 38400 >> 8
// = 150. The product has to fit into 32 bits, which at factor 256 limits a sum to less than 2^24,
// and no count may be 0.
auto ScaledMean(const uint32_t* counts, uint32_t factor) {
  return [=](uint32_t sum, ptrdiff_t cell) { return sum * factor / counts[cell] >> 8; };
}

// A mean without a division, for cells of 2^shift pixels: 4 x 4 pixels need a shift of 4. Shifting
// 32 bits by 32 or more would be undefined, hence the test.
auto Shifted(int shift) {
  return [=](uint32_t sum, ptrdiff_t) { return shift < 32 ? sum >> shift : 0; };
}

// Each pixel of a byte twice over, as the sixteen pixels of two bytes.
constexpr std::array<uint16_t, 256> kDoubledPixels = [] {
  std::array<uint16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      // Bit b becomes the bits 2b and 2b + 1, so 0x05 turns into 0x33.
      if (byte & (1 << bit)) table[byte] = static_cast<uint16_t>(table[byte] | 3 << (2 * bit));
    }
  }
  return table;
}();

// A 1-bit row enlarged to twice its width from the first pixel of a byte, a byte of the source at a time: the
// enlargement of every low-resolution scan, which pixel by pixel took a dozen instructions for each pixel of the page.
// The pixels of the last byte beyond `width` stay as they were.
void DoubleBits(uint8_t* row, int width, const uint8_t* source) {
  // The left half of the doubled pixels is in the high byte, so even target bytes take that one.
  const auto half = [&](int byte) {
    const uint16_t both = kDoubledPixels[source[byte / 2]];
    return static_cast<uint8_t>(byte % 2 ? both : both >> 8);
  };
  const int whole = width / 8;
  for (int byte = 0; byte < whole; ++byte) row[byte] = half(byte);
  // With no pixels left over, the byte after the row is neither read nor written.
  if (width % 8 == 0) return;
  const uint8_t kept = PixelsBefore(width);
  row[whole] = static_cast<uint8_t>((row[whole] & ~kept) | (half(whole) & kept));
}

}  // namespace

// Starts half a step in, to pick from the middle of the groups: from 100 columns to 25 the step is
// 4 and the columns are 2, 6, 10 and so on up to 98.
void StretchLineSample(uint8_t* row, int x, int width, const uint8_t* source, int source_x, int source_width,
                       int depth_code) {
  if (width < 1) return;
  EvenDistribution steps(source_width, width);
  PickPixels(row, x, width, source, depth_code, [steps, column = source_x + steps.Quotient() / 2]() mutable {
    const int picked = column;
    column += steps.Next();
    return picked;
  });
}

// Here the source columns share out the target pixels, the reverse of StretchLineSample: 2 columns
// stretched to 6 pixels give three copies of each.
void StretchLineReplicate(uint8_t* row, int x, int width, const uint8_t* source, int source_x, int source_width,
                          int depth_code) {
  if (source_width < 1) return;
  // DoubleBits works on whole source bytes, so both rows have to start on a byte boundary.
  if (depth_code == 1 && width == 2 * source_width && x % 8 == 0 && source_x % 8 == 0) {
    return DoubleBits(row + x / 8, width, source + source_x / 8);
  }
  EvenDistribution repeats(width, source_width);
  PickPixels(row, x, width, source, depth_code, [repeats, column = source_x - 1, copies_left = 0]() mutable {
    // A loop, not a single test, because a column may get no copies when the target is narrower
    // than the source; such columns are passed over.
    while (copies_left == 0) {
      copies_left = repeats.Next();
      ++column;
    }
    --copies_left;
    return column;
  });
}

// A target pixel is black if its group has a black pixel; with `invert` only if the whole group is
// black, so that white details survive instead. CountBlack needs at least one pixel, so
// `source_width` must not be less than `width`.
void StretchLineOr1(uint8_t* row, int x, int width, const uint8_t* source, int source_x, int source_width,
                    bool invert) {
  if (width < 1) return;
  EvenDistribution groups(source_width, width);
  ImgWriteLineAdaptor(row, x, width, [&] {
    const int count = groups.Next();
    const int black = CountBlack(source, source_x, count);
    source_x += count;
    return invert ? black == count : black > 0;
  });
}

// Adds to `sums` without clearing them. A cell takes one entry for gray and 1-bit rows, three for
// 24 bits or a palette and four for 32 bits, and the flush must use the same layout.
void ShrinkLineAccumulate(uint32_t* sums, int width, const uint8_t* source, int source_x, int source_width,
                          int bits_per_pixel, const uint8_t* palette) {
  if (width < 1) return;
  if (bits_per_pixel == 1) {
    EvenDistribution groups(source_width, width);
    for (int cell = 0; cell < width; ++cell) {
      const int count = groups.Next();
      // Counts black pixels, not brightness, so these sums belong to FlushAccRowCount or
      // FlushAccRowLut.
      sums[cell] += CountBlack(source, source_x, count);
      source_x += count;
    }
  } else if (bits_per_pixel == 4) {
    AccumulateCells<1>(sums, width, source_x, source_width,
                       [=](int x, int) { return GetNibble(source, x) * kNibbleToByte; });
  } else if (bits_per_pixel == 8 && palette) {
    // Colours are looked up before summing, since the mean of palette indexes would mean nothing.
    AccumulateCells<3>(sums, width, source_x, source_width,
                       [=](int x, int channel) { return palette[3 * source[x] + channel]; });
  } else if (bits_per_pixel == 8) {
    AccumulateCells<1>(sums, width, source_x, source_width, [=](int x, int) { return source[x]; });
  } else if (bits_per_pixel == 24) {
    AccumulateCells<3>(sums, width, source_x, source_width,
                       [=](ptrdiff_t x, int channel) { return source[3 * x + channel]; });
  } else if (bits_per_pixel == 32) {
    AccumulateCells<4>(sums, width, source_x, source_width,
                       [=](ptrdiff_t x, int channel) { return source[4 * x + channel]; });
  }
}

void FlushAccRow8(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor) {
  FlushCells<1>(row, sums, width, false, ScaledMean(counts, factor));
}

void FlushAccRow24(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor, bool swap) {
  FlushCells<3>(row, sums, width, swap, ScaledMean(counts, factor));
}

// The fourth channel is averaged like the other three, and `swap` does not move it.
void FlushAccRow32(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor, bool swap) {
  FlushCells<4>(row, sums, width, swap, ScaledMean(counts, factor));
}

void FlushAccRow8Shift(uint8_t* row, uint32_t* sums, int shift, int width) {
  FlushCells<1>(row, sums, width, false, Shifted(shift));
}

void FlushAccRow24Shift(uint8_t* row, uint32_t* sums, int shift, int width, bool swap) {
  FlushCells<3>(row, sums, width, swap, Shifted(shift));
}

// Scales the white share of a cell: with 4 black pixels of 16 and factor 255 the result is 12 *
// 255 / 16 = 191. Unlike in ScaledMean no shift follows, so a factor above 255 could overflow the
// byte.
void FlushAccRowCount(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor) {
  FlushCells<1>(row, sums, width, false,
                [=](uint32_t black, ptrdiff_t cell) { return (counts[cell] - black) * factor / counts[cell]; });
}

// The black count is the index, so a cell's table needs an entry for each count from 0 up to the
// number of pixels gathered there.
void FlushAccRowLut(uint8_t* row, uint32_t* sums, const uint8_t* const* tables, int width) {
  FlushCells<1>(row, sums, width, false, [=](uint32_t black, ptrdiff_t cell) { return tables[cell][black]; });
}

}  // namespace velmora
