// Kernels that move the pixels of a line: shifted, mirrored, merged, or gathered from a column.
#pragma once

#include "image/kernels/gray.h"

namespace velmora {

// Copies `count` bits that start `offset` (0..7) bits into the source to the start of the line. What follows them in
// the line's last byte has no meaning.
void ShiftCopyBits(uint8_t* line, const uint8_t* source, size_t count, int offset);
inline void CopyBits(uint8_t* line, const uint8_t* source, size_t offset, size_t count) {
  ShiftCopyBits(line, source + offset / 8, count, static_cast<int>(offset % 8));
}

// Copies `count` bits between any two bit positions and keeps the bits around them. The fields must not overlap.
void CopyBitField(uint8_t* line, size_t line_bit, const uint8_t* source, size_t source_bit, size_t count);

// Zeroes what follows the line's first `count` bits in their last byte.
inline void ClearTrailingBits(uint8_t* line, size_t count) {
  if (count % 8 != 0) line[count / 8] &= static_cast<uint8_t>(0xFF00 >> (count % 8));
}

// Maps a byte to the one with its pixels (of 1, 4 or 8 bits) in reverse order.
const ByteTable& MakeFlipLUT(int bits_per_pixel);
// Mirrors the source's first `count` bits with such a table; the line's last byte is filled up with zeros.
void MirrorBitsLine(const uint8_t* table, const uint8_t* source, size_t count, uint8_t* line);
// Mirrors `width` pixels of 1, 4, 8 or 24 bits into another line.
void MirrorLine(const uint8_t* source, uint8_t* line, int width, int bits_per_pixel);

void AndLines(uint8_t* line, const uint8_t* source, size_t bytes);
void OrLines(uint8_t* line, const uint8_t* source, size_t bytes);

// Turn the eight columns of the byte that holds column `x`, over `rows` rows, into eight lines of `rows` pixels, each
// filled up with zeros to a byte. Left is counter-clockwise.
void RotateBits8Left(const uint8_t* source, ptrdiff_t stride, int x, int rows, uint8_t* lines, ptrdiff_t line_stride);
void RotateBits8Right(const uint8_t* source, ptrdiff_t stride, int x, int rows, uint8_t* lines, ptrdiff_t line_stride);

// Gather a column into a line; `reverse` reads it from the bottom up.
void Column4ToRow(const uint8_t* source, ptrdiff_t stride, int x, int rows, uint8_t* line, bool reverse);
void Column24ToRow(const uint8_t* source, uint8_t* line, int count, ptrdiff_t stride, bool reverse);
// `step` is the distance of the bytes written; -1 reverses, and 0 counts as 1.
void Column8ToRow(const uint8_t* source, uint8_t* line, int count, ptrdiff_t stride, int step);

// Exchanges the first and third byte of 24-bit pixels, in place if need be.
void SwapRedBlueLine(const uint8_t* source, uint8_t* line, int count);

// Expands PackBits data, which must be complete, to `count` bytes and returns how many it has used. A control byte of
// 128 starts 129 literals.
size_t UnpackBitsLine(uint8_t* line, size_t count, const uint8_t* packed);
size_t PackBitsSourceLength(size_t count, const uint8_t* packed);

}  // namespace velmora
