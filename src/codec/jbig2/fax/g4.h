// T.6 (Group 4, MMR) coding of packed bitmaps: rows of native 32-bit words with the first pixel in bit 31. The MMR
// parts of JBIG2 streams use it; the line codes are those of the codec layer's CCITT coder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/bytes.h"

namespace velmora::jbig2 {

// Appends the code of `height` rows of `width` pixels, each `words_per_row` words after the one before, to `coded`,
// closed by an end-of-block code when `end_of_block` is set. The last byte is completed with 0 bits.
int g4Encode(const uint32_t* rows, uint32_t width, int32_t height, int32_t words_per_row, Bytes* coded,
             bool end_of_block);

// Where decoded pixels go: pixel x of a line is ORed into bit `x_offset + x` of its row; only columns up to
// `last_column` of the row and rows up to `last_row` are written.
struct G4Target {
  uint32_t* rows;
  int32_t words_per_row;
  uint32_t x_offset;
  uint32_t last_column;
  uint32_t last_row;
};

// Decodes `height` lines of `width` pixels. Black runs are ORed into the target. With `end_of_block`, an end-of-block
// code after the lines is consumed. `consumed` receives the bytes read, a byte read in part counted whole. Data that
// ends early decodes as white lines; an unusable code that is not followed by an end of line fails with 107.
int g4Decode(ByteSpan coded, uint32_t width, int32_t height, const G4Target& target, bool end_of_block,
             size_t* consumed);

}  // namespace velmora::jbig2
