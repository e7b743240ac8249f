/*
 * Moves pixels as packed bits, nibbles or whole bytes. A bit field is split into partial bytes at
 * its ends, which are merged under a mask, and a middle that is shifted bytewise. Mirroring reads
 * the source from its end through a table that reverses the pixels inside a byte, and quarter
 * turns transpose blocks of 8 x 8 bits. Expanding and measuring PackBits data share one walk over
 * the packets, so both report the same length. The only shared state is the constant tables.
 */
#include "image/kernels/line_transfer.h"

#include <algorithm>
#include <cstring>

#include "image/kernels/bit_words.h"
#include "image/kernels/nibbles.h"

namespace velmora {
namespace {

constexpr ByteTable kReversedBits = MakeByteTable([](uint8_t bits) {
  int reversed = 0;
  for (int i = 0; i < 8; ++i) reversed = reversed << 1 | (bits >> i & 1);
  return reversed;
});
constexpr ByteTable kReversedNibbles = MakeByteTable([](uint8_t pair) { return pair << 4 | pair >> 4; });
constexpr ByteTable kSameBytes = MakeByteTable([](uint8_t value) { return value; });

// Copies a field that lies within one byte of the line.
void MergeBits(uint8_t* line, size_t line_bit, const uint8_t* source, size_t source_bit, size_t count) {
  // The field is first moved to the top of a byte of its own, so that one shift brings it to its
  // place in the line.
  uint8_t bits;
  CopyBits(&bits, source, source_bit, count);
  const size_t shift = line_bit % 8;
  // The mask covers just the field: 3 bits at position 2 give 0xE0 >> 2 = 0x38. The field must not
  // cross into the next byte, as its end would be lost.
  const int mask = (0xFF00 >> count & 0xFF) >> shift;
  uint8_t& target = line[line_bit / 8];
  target = static_cast<uint8_t>((target & ~mask) | (bits >> shift & mask));
}

// Mirrors 8 x 8 pixels, a row in each byte from the most significant one down, in their main diagonal.
uint64_t Transpose8x8(uint64_t block) {
  // Swaps the bits under the mask with those `distance` places higher. One row down and one column
  // across is 8 - 1 = 7 places, so the three rounds swap single bits, then 2 x 2 and then 4 x 4
  // squares.
  const auto exchange = [&block](uint64_t mask, int distance) {
    const uint64_t difference = (block ^ block >> distance) & mask;
    block ^= difference | difference << distance;
  };
  exchange(0x00AA00AA00AA00AA, 7);
  exchange(0x0000CCCC0000CCCC, 14);
  exchange(0x00000000F0F0F0F0, 28);
  return block;
}

// Line i receives bit i, counted from the left, of one byte in each of `rows` rows.
void TransposeByteColumn(const uint8_t* column, ptrdiff_t stride, int rows, uint8_t* lines, ptrdiff_t line_stride) {
  const auto transpose = [=](int y, int count) {
    uint64_t block = 0;
    // Rows that are missing from the last block stay zero, which pads the end of each line.
    for (int i = 0; i < count; ++i) block |= uint64_t{column[(y + i) * stride]} << (56 - 8 * i);
    block = Transpose8x8(block);
    for (int i = 0; i < 8; ++i) lines[i * line_stride + y / 8] = static_cast<uint8_t>(block >> (56 - 8 * i));
  };
  int y = 0;
  for (; y + 8 <= rows; y += 8) transpose(y, 8);
  if (y < rows) transpose(y, rows - y);
}

// Calls `emit(position, bytes, length, repeated)` for each run and returns the number of packed bytes.
template <class Emit>
size_t WalkPackedRuns(size_t count, const uint8_t* packed, Emit emit) {
  constexpr int kLastLiteralControl = 128;
  size_t used = 0;
  for (size_t produced = 0; produced < count;) {
    // A control of 2 announces 3 literals, one of 254 announces 257 - 254 = 3 copies of the next
    // byte. A packet that reaches past `count` is cut there, and of cut literals only those taken
    // count as used.
    const int control = packed[used++];
    const bool repeated = control > kLastLiteralControl;
    const size_t length = std::min<size_t>(repeated ? 257 - control : control + 1, count - produced);
    emit(produced, packed + used, length, repeated);
    used += repeated ? 1 : length;
    produced += length;
  }
  return used;
}

}  // namespace

void ShiftCopyBits(uint8_t* line, const uint8_t* source, size_t count, int offset) {
  if (count == 0) return;
  const size_t bytes = (count + 7) / 8;
  if (offset == 0) {
    std::memmove(line, source, bytes);
    return;
  }
  // For 10 bits at offset 7 this is 16 / 8 = 2: both result bytes need a successor, and source[2]
  // is still read. For 4 bits at offset 2 it is 0, and no byte behind the field is touched.
  const size_t followed = (count + offset - 1) / 8;  // source bytes that have a successor within the field
  // Going forward, each source byte is read before it can be overwritten, so the line may start at
  // or before the source.
  for (size_t i = 0; i < followed; ++i) {
    line[i] = static_cast<uint8_t>((source[i] << 8 | source[i + 1]) >> (8 - offset));
  }
  if (followed < bytes) line[followed] = static_cast<uint8_t>(source[followed] << offset);
}

void CopyBitField(uint8_t* line, size_t line_bit, const uint8_t* source, size_t source_bit, size_t count) {
  // The head brings the line to a byte boundary, since the middle is written in whole bytes. With
  // 20 bits at line bit 5 the head takes 3, the middle 16 and the tail 1.
  const size_t head = std::min(count, (8 - line_bit % 8) % 8);
  const size_t tail = (count - head) % 8;
  if (head > 0) MergeBits(line, line_bit, source, source_bit, head);
  CopyBits(line + (line_bit + head) / 8, source, source_bit + head, count - head - tail);
  if (tail > 0) MergeBits(line, line_bit + count - tail, source, source_bit + count - tail, tail);
}

const ByteTable& MakeFlipLUT(int bits_per_pixel) {
  return bits_per_pixel == 1 ? kReversedBits : bits_per_pixel == 4 ? kReversedNibbles : kSameBytes;
}

void MirrorBitsLine(const uint8_t* table, const uint8_t* source, size_t count, uint8_t* line) {
  const size_t whole = count / 8;
  const size_t rest = count % 8;
  if (rest == 0) {
    for (size_t i = 0; i < whole; ++i) line[i] = table[source[whole - 1 - i]];
    return;
  }
  // The source ends inside a byte, so each result byte comes from a window across two. With 12
  // bits, line[0] takes bits 4 to 11, and line[1] takes bits 0 to 3, shifted down so that the
  // reversal puts the zeros last.
  for (size_t i = 0; i < whole; ++i) {
    line[i] = table[(source[whole - 1 - i] << 8 | source[whole - i]) >> (8 - rest) & 0xFF];
  }
  line[whole] = table[source[0] >> (8 - rest)];
}

void MirrorLine(const uint8_t* source, uint8_t* line, int width, int bits_per_pixel) {
  if (bits_per_pixel == 24) {
    Column24ToRow(source, line, width, 3, true);
  } else if (bits_per_pixel == 8) {
    int x = 0;
    // Swapping the bytes of a word reverses eight pixels at once. What is left over are the first
    // pixels of the source, which go to the end of the line.
    for (; x + 8 <= width; x += 8) StorePixelWord(line + x, __builtin_bswap64(LoadPixelWord(source + width - 8 - x)));
    Column8ToRow(source, line + x, width - x, 1, -1);
  } else {
    MirrorBitsLine(MakeFlipLUT(bits_per_pixel).data(), source, static_cast<size_t>(width) * bits_per_pixel, line);
  }
}

void AndLines(uint8_t* line, const uint8_t* source, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) line[i] &= source[i];
}

void OrLines(uint8_t* line, const uint8_t* source, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) line[i] |= source[i];
}

void RotateBits8Left(const uint8_t* source, ptrdiff_t stride, int x, int rows, uint8_t* lines, ptrdiff_t line_stride) {
  // The lines are filled from the last one up, so the rightmost column of the byte becomes the top
  // line.
  TransposeByteColumn(source + x / 8, stride, rows, lines + 7 * line_stride, -line_stride);
}

void RotateBits8Right(const uint8_t* source, ptrdiff_t stride, int x, int rows, uint8_t* lines, ptrdiff_t line_stride) {
  // Reading from the bottom row up makes that row the left end of each line. Without rows there is
  // no last row to point to.
  if (rows > 0) TransposeByteColumn(source + (rows - 1) * stride + x / 8, -stride, rows, lines, line_stride);
}

void Column4ToRow(const uint8_t* source, ptrdiff_t stride, int x, int rows, uint8_t* line, bool reverse) {
  if (rows < 1) return;
  // PackNibbles keeps an unused last nibble, so with an odd number of rows old bits would remain
  // there.
  line[(rows - 1) / 2] = 0;
  PackNibbles(line, rows, [=](int i) { return GetNibble(source + (reverse ? rows - 1 - i : i) * stride, x); });
}

void Column8ToRow(const uint8_t* source, uint8_t* line, int count, ptrdiff_t stride, int step) {
  if (step == 0 || step == 1) {
    for (ptrdiff_t i = 0; i < count; ++i) line[i] = source[i * stride];
    return;
  }
  // Only -1 moves the start to the far end. With any other negative step the bytes go downwards
  // from `line`.
  const ptrdiff_t first = step == -1 ? count - 1 : 0;
  for (ptrdiff_t i = 0; i < count; ++i) line[first + i * step] = source[i * stride];
}

void Column24ToRow(const uint8_t* source, uint8_t* line, int count, ptrdiff_t stride, bool reverse) {
  for (ptrdiff_t i = 0; i < count; ++i) std::memcpy(line + 3 * (reverse ? count - 1 - i : i), source + i * stride, 3);
}

void SwapRedBlueLine(const uint8_t* source, uint8_t* line, int count) {
  for (int x = 0; x < count; ++x, source += 3, line += 3) {
    // In place, the next line overwrites this byte.
    const uint8_t first = source[0];
    line[0] = source[2];
    line[1] = source[1];
    line[2] = first;
  }
}

size_t UnpackBitsLine(uint8_t* line, size_t count, const uint8_t* packed) {
  return WalkPackedRuns(count, packed, [line](size_t position, const uint8_t* bytes, size_t length, bool repeated) {
    if (repeated) {
      std::memset(line + position, *bytes, length);
    } else {
      std::memcpy(line + position, bytes, length);
    }
  });
}

size_t PackBitsSourceLength(size_t count, const uint8_t* packed) {
  // Walks the packets without writing anything.
  return WalkPackedRuns(count, packed, [](size_t, const uint8_t*, size_t, bool) {});
}

}  // namespace velmora
