// Gray from colour.
#pragma once

#include <velmora/image_types.h>

#include <array>

#include "image/kernels/bit_tables.h"

namespace velmora {

// Weights that sum to about 256. Those that drop a colour out can be negative.
struct GrayWeights {
  int red = 77;
  int green = 150;
  int blue = 29;

  // Of three bytes in the order red, green, blue.
  constexpr int Sum(const uint8_t* rgb) const { return rgb[0] * red + rgb[1] * green + rgb[2] * blue; }
  constexpr uint8_t ClampedGray(const uint8_t* rgb) const {
    const int sum = Sum(rgb);
    return static_cast<uint8_t>(sum < 0 ? 0 : sum > 0xFFFF ? 255 : sum >> 8);
  }
  constexpr bool AnyNegative() const { return red < 0 || green < 0 || blue < 0; }
  // The same weights for pixels that are stored blue first.
  constexpr GrayWeights Reversed() const { return {blue, green, red}; }

  friend constexpr bool operator==(const GrayWeights&, const GrayWeights&) = default;
};

// A level cut to the range of a byte.
constexpr uint8_t ClampToByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// The neutral weights.
constexpr GrayWeights GetRGB() { return {}; }

using Palette = std::array<uint8_t, IMG_PALETTE_BYTES>;

// The sum of the differences of two colours' three bytes.
constexpr int ColorDistance(const uint8_t* a, const uint8_t* b) {
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
  return sum;
}

// The gray of each of the palette's first `count` entries; the rest of the table is zero.
ByteTable CreatePaletteGrayLut(const uint8_t* palette, int count = IMG_PALETTE_COLORS, GrayWeights weights = {});

// From black to white in the 16 or 256 steps of the depth.
Palette GrayRampPalette(int bits_per_pixel);

}  // namespace velmora
