/*
 * Moves the bits of a 1-bit bitmap in place, so the loops are ordered to read a byte before
 * writing over it. Column moves start at the end the column moves towards; row moves take 64-bit
 * words first and finish byte by byte. ShiftLineBits handles shifts of the whole width or more
 * itself, because its two helpers need a distance from 1 to width - 1.
 */
#include "image/kernels/shear.h"

#include <algorithm>
#include <cstdlib>

#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

// Runs from the last byte to the first, since the sources lie to the left of their targets.
void ShiftRight(uint8_t* row, int bytes, int distance, uint8_t fill) {
  const int whole = distance / 8;
  const int part = distance % 8;
  const auto source = [&](int byte) { return byte >= whole ? row[byte - whole] : fill; };
  int end = bytes;
  for (; end - 8 > whole; end -= 8) {
    const uint8_t* from = row + end - 8 - whole;
    // Two shifts, because a single one by 64 would be undefined when `part` is 0; this way the
    // neighbour's bits simply drop out.
    StorePixelWord(row + end - 8, LoadPixelWord(from) >> part | uint64_t{from[-1]} << 56 << (8 - part));
  }
  for (int byte = end - 1; byte > whole; --byte) row[byte] = (source(byte - 1) << 8 | source(byte)) >> part;
  // For a distance of 11, byte 1 gets three bits of `fill` and then the first five pixels of byte
  // 0, which must still be unchanged.
  row[whole] = (fill & ~PixelsFrom(part)) | row[0] >> part;
  std::fill_n(row, whole, fill);
}

void ShiftLeft(uint8_t* row, int width, int distance, uint8_t fill) {
  const int bytes = BytesForBits(width);
  const int whole = distance / 8;
  const int part = distance % 8;
  int byte = 0;
  for (; byte + whole + 8 < bytes; byte += 8) {
    const uint8_t* from = row + byte + whole;
    StorePixelWord(row + byte, LoadPixelWord(from) << part | from[8] >> (8 - part));
  }
  for (; byte + whole < bytes; ++byte) {
    const uint8_t* from = row + byte + whole;
    row[byte] = from[0] << part | (byte + whole + 1 < bytes ? from[1] >> (8 - part) : 0);
  }
  // The fill starts where the last pixel went, so that the row's padding is not moved into the picture.
  const int vacated = width - distance;
  // With width 20 and distance 3, byte 2 keeps its first pixel and takes the other seven bits from
  // `fill`.
  row[vacated >> 3] ^= (row[vacated >> 3] ^ fill) & PixelsFrom(vacated);
  std::fill(row + (vacated >> 3) + 1, row + bytes, fill);
}

}  // namespace

void ShiftColumnBytes(uint8_t* bits, ptrdiff_t stride, int column, int rows, int shift, uint8_t fill) {
  ShiftColumnBitsMasked(bits, stride, column, rows, shift, 0, fill);
}

void ShiftColumnBitsMasked(uint8_t* bits, ptrdiff_t stride, int column, int rows, int shift, uint8_t mask,
                           uint8_t fill) {
  if (shift == 0 || rows < 1) return;
  // Seen from the end that the column moves towards, both directions are a move to lower indexes.
  const PixelRows cells =
      shift < 0 ? PixelRows{bits + column, stride} : PixelRows{bits + column + (rows - 1) * stride, -stride};
  const int distance = std::abs(shift);
  const auto source = [&](int i) { return i < rows ? *cells[i] : fill; };
  uint8_t nearer = source(distance - 1);
  for (int i = 0; i < rows; ++i) {
    // Read before cell i is written. The bits of `mask` use the value one cell nearer, so at
    // distance 1 they stay in place.
    const uint8_t farther = source(i + distance);
    *cells[i] = (nearer & mask) | (farther & ~mask);
    nearer = farther;
  }
}

void ShiftLineBits(uint8_t* bits, ptrdiff_t stride, int y, int width, int shift, uint8_t fill) {
  if (shift == 0 || width < 1) return;
  uint8_t* row = bits + y * stride;
  if (std::abs(shift) >= width) {
    std::fill_n(row, BytesForBits(width), fill);
  } else if (shift > 0) {
    ShiftRight(row, BytesForBits(width), shift, fill);
  } else {
    ShiftLeft(row, width, -shift, fill);
  }
}

}  // namespace velmora
