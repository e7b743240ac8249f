// The single-pixel side of the contour interface. Its questions are answered with -1 for yes and 0 for no.
#pragma once

#include <velmora/types.h>

#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_tables.h"
#include "image/kernels/bit_words.h"

namespace velmora {

// The first black (Right0: white) column of [start, bound), or `bound`; Right2 gives the first two black ones.
inline int Right1(const uint8_t* row, int start, int bound) { return FindNextBlackPixel(row, bound, start); }
inline int Right0(const uint8_t* row, int start, int bound) { return FindNextWhitePixel(row, bound, start); }
inline BlackPair Right2(const uint8_t* row, int start, int bound) { return FindNextBlackPair(row, bound, start); }

// Each tells whether the pixel was black before.
inline int pBittest(const uint8_t* row, int x) { return IsBitSet(row, x) ? -1 : 0; }
inline int pBitcomp(uint8_t* row, int x) {
  ToggleRowBit(row, x);
  return ~pBittest(row, x);
}
inline int Bittest(ConstPixelRows bits, int x, int y) { return pBittest(bits[y], x); }
inline int Bitcomp(PixelRows bits, int x, int y) { return pBitcomp(bits[y], x); }
inline int Bitset(PixelRows bits, int x, int y) { return Bittest(bits, x, y) ? -1 : Bitcomp(bits, x, y); }
inline int Bitreset(PixelRows bits, int x, int y) { return Bittest(bits, x, y) ? Bitcomp(bits, x, y) : 0; }

// The Neighbour bits of (x, y), which must lie at least one pixel inside the bitmap.
inline uint8_t NeighbourCode(ConstPixelRows bits, int x, int y) {
  const auto three_pixels = [&](const uint8_t* row) {
    return (row[(x - 1) >> 3] << 8 | row[(x + 1) >> 3]) >> (13 - ((x - 1) & 7)) & 7;
  };
  const int middle = three_pixels(bits[y]);
  return three_pixels(bits[y - 1]) << 5 | (middle & 4) << 2 | (middle & 1) << 3 | three_pixels(bits[y + 1]);
}
// The same for any pixel: what lies outside `clip` is white.
uint8_t NeighbourCode(ConstPixelRows bits, int x, int y, const RECT& clip);

inline constexpr int kCentreIsBlack = 256;
inline int NeighbourCode9Plain(ConstPixelRows bits, int x, int y) {
  return (Bittest(bits, x, y) & kCentreIsBlack) | NeighbourCode(bits, x, y);
}
// The neighbours in ring order, with kCentreIsBlack (BBit9) or 256 times their number (NBit9) added.
inline int BBit9(ConstPixelRows bits, int x, int y) {
  return (Bittest(bits, x, y) & kCentreIsBlack) | NeighbourRingTable[NeighbourCode(bits, x, y)];
}
inline int NBit9(ConstPixelRows bits, int x, int y) {
  const uint8_t code = NeighbourCode(bits, x, y);
  return BitCountTable[code] << 8 | NeighbourRingTable[code];
}

// Copies a block of whole bytes to the top-left corner of `target`.
void ToAMap(PixelRows target, ConstPixelRows source, int byte_column, int row, int byte_count, int row_count);

}  // namespace velmora
