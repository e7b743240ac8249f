/*
 * Computes two tables by value: the gray of each palette entry, and a palette that rises evenly
 * from black to white.
 */
#include "image/kernels/gray.h"

#include <algorithm>

namespace velmora {

ByteTable CreatePaletteGrayLut(const uint8_t* palette, int count, GrayWeights weights) {
  ByteTable table{};
  for (int i = 0; i < std::min<int>(count, IMG_PALETTE_COLORS); ++i) table[i] = weights.ClampedGray(palette + 3 * i);
  return table;
}

Palette GrayRampPalette(int bits_per_pixel) {
  const int steps = bits_per_pixel == 4 ? 15 : 255;
  Palette palette{};
  // With 4 bits level 5 becomes 5 * 255 / 15 = 85, and the entries above 15 stay black.
  for (int i = 0; i <= steps; ++i) std::fill_n(&palette[3 * i], 3, static_cast<uint8_t>(i * 255 / steps));
  return palette;
}

}  // namespace velmora
