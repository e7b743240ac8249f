// Kernels that scale one row to another width. Each takes `source_width` pixels from column `source_x` and makes
// `width` of them; those that write pixels start at column `x` and keep the bits around what they write.
#pragma once

#include <cstdint>

namespace velmora {

// Deals `units` out over `slots`: each gets the quotient or one more, the larger shares spread evenly.
class EvenDistribution {
 public:
  constexpr EvenDistribution(int units, int slots)
      : quotient_(units / slots), rise_(2 * int64_t{units % slots}), fall_(2 * int64_t{slots}), error_(-slots) {}

  constexpr int Quotient() const { return quotient_; }

  // The share of the next slot.
  constexpr int Next() {
    error_ += rise_;
    if (error_ < 0) return quotient_;
    error_ -= fall_;
    return quotient_ + 1;
  }

 private:
  int quotient_;
  int64_t rise_, fall_, error_;
};

// A depth code is the bits per pixel (1, 4, 8, 24 or 32), or one of these two, which exchange red and blue.
inline constexpr int kDepth24Swapped = 25;
inline constexpr int kDepth32Swapped = 33;

// Shrinks by picking the middle pixel of each group.
void StretchLineSample(uint8_t* row, int x, int width, const uint8_t* source, int source_x, int source_width,
                       int depth_code);
// Enlarges by repeating pixels.
void StretchLineReplicate(uint8_t* row, int x, int width, const uint8_t* source, int source_x, int source_width,
                          int depth_code);
// Shrinks a 1-bit row: black when any pixel of the group is, or with `invert` when all are.
void StretchLineOr1(uint8_t* row, int x, int width, const uint8_t* source, int source_x, int source_width, bool invert);

// Adds each group of source pixels to the sums of its cell: one sum for gray (4-bit pixels count 17 times), three for
// 24 bits and for an 8-bit `palette`, four for 32 bits. A 1-bit row adds the number of its black pixels.
void ShrinkLineAccumulate(uint32_t* sums, int width, const uint8_t* source, int source_x, int source_width,
                          int bits_per_pixel, const uint8_t* palette);

// The finishers turn the sums of `width` cells into pixels and clear them for the next row. `counts` holds the number
// of pixels summed in each cell.

// (sum * factor / count) / 256 for each channel: the factor 256 gives the mean. `swap` exchanges red and blue.
void FlushAccRow8(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor);
void FlushAccRow24(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor, bool swap);
void FlushAccRow32(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor, bool swap);
// For cells of 2^shift pixels.
void FlushAccRow8Shift(uint8_t* row, uint32_t* sums, int shift, int width);
void FlushAccRow24Shift(uint8_t* row, uint32_t* sums, int shift, int width, bool swap);
// From numbers of black pixels: the white share of `factor`, or the entry of the cell's own table.
void FlushAccRowCount(uint8_t* row, uint32_t* sums, const uint32_t* counts, int width, uint32_t factor);
void FlushAccRowLut(uint8_t* row, uint32_t* sums, const uint8_t* const* tables, int width);

}  // namespace velmora
