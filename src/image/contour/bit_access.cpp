/*
 * Reads neighbourhoods that may cross the edge of the clip, and copies blocks of whole bytes
 * without shifting bits.
 */
#include "image/contour/bit_access.h"

#include "image/contour/outline_walk.h"

namespace velmora {

uint8_t NeighbourCode(ConstPixelRows bits, int x, int y, const RECT& clip) {
  // Two opposite corners inside the clip mean that all nine pixels are.
  if (Contains(clip, POINT{x - 1, y - 1}) && Contains(clip, POINT{x + 1, y + 1})) return NeighbourCode(bits, x, y);
  const BlackRegion black = {bits, clip};
  int code = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // Raster order fills the code from bit 7 down, so a lone black left neighbour gives 16.
      if (dx != 0 || dy != 0) code = code << 1 | black.Holds({x + dx, y + dy});
    }
  }
  return static_cast<uint8_t>(code);
}

void ToAMap(PixelRows target, ConstPixelRows source, int byte_column, int row, int byte_count, int row_count) {
  for (int y = 0; y < row_count; ++y) std::copy_n(source[row + y] + byte_column, byte_count, target[y]);
}

}  // namespace velmora
