// An image as a plain table of pixel values, for the naive models of the image tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "tests/support/images.h"

namespace velmora::test {

using PixelTable = std::vector<std::vector<uint32_t>>;  // [y][x]

// The callback takes the column first, although the table is indexed by row first.
template <class ValueAt>
PixelTable MakeTable(SIZE size, ValueAt value_at) {
  PixelTable table(size.cy, std::vector<uint32_t>(size.cx));
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) table[y][x] = value_at(x, y);
  }
  return table;
}

inline PixelTable TableOf(const CImage& image) {
  return MakeTable(image.GetSize(), [&](int x, int y) { return image.GetPixel(x, y); });
}

// The width comes from the first row, so the table needs at least one row and all rows must be
// equally long.
inline ImagePtr ImageOf(const PixelTable& table, int bits_per_pixel, SIZE resolution = kDefaultResolution) {
  auto image = std::make_unique<CImage>();
  EXPECT_TRUE(image->CreateCleared({int(table[0].size()), int(table.size())}, resolution, bits_per_pixel));
  for (int y = 0; y < image->Height(); ++y) {
    for (int x = 0; x < image->Width(); ++x) image->SetPixel(x, y, table[y][x]);
  }
  return image;
}

inline ImagePtr WithRandomPalette(ImagePtr image) {
  // One line of 24-bit pixels has three bytes per pixel, the same layout as the palette, so it can
  // be passed as one. The fixed seed keeps the colours the same for each call.
  const ImagePtr colors = RandomImage({IMG_PALETTE_COLORS, 1}, 24, 77);
  EXPECT_TRUE(image->SetPalette(colors->GetLineAddress(0)));
  return image;
}

// Index 0 is the lowest byte: channel 1 of 0x112233 is 0x22.
constexpr uint32_t Channel(uint32_t pixel, int index) { return pixel >> 8 * index & 0xFF; }
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }
// The weights add up to 256, so white stays 255 after the shift. Pure red gives 77 * 255 >> 8 =
// 76.
constexpr uint32_t GrayOf(uint32_t rgb) {
  return (77 * Channel(rgb, 0) + 150 * Channel(rgb, 1) + 29 * Channel(rgb, 2)) >> 8;
}

// What each pixel looks like, as 0x00BBGGRR.
inline PixelTable ColorsOf(const CImage& image) {
  return MakeTable(image.GetSize(), [&](int x, int y) {
    const uint32_t value = image.GetPixel(x, y);
    // A palette takes precedence over the depth, since the pixel value is then just an index.
    if (const uint8_t* palette = image.GetPaletteAddress()) {
      return Rgb(palette[3 * value], palette[3 * value + 1], palette[3 * value + 2]);
    }
    switch (image.GetBitsPerPixel()) {
      // Without a palette a set bit is black.
      case 1: return value ? 0 : 0xFFFFFFu;
      // Repeats the 4-bit value in all six hex digits, so 0xA becomes 0xAAAAAA.
      case 4: return value * 0x111111;
      case 8: return value * 0x010101;
      default:
        // Red and blue trade places in images that store blue first. Either way the fourth byte of
        // a 32-bit pixel is dropped.
        return image.IsBlueFirst() ? Rgb(Channel(value, 2), Channel(value, 1), Channel(value, 0)) : value & 0xFFFFFF;
    }
  });
}

// The rectangle must lie within the table, as the indexing is unchecked.
inline PixelTable Cropped(const PixelTable& table, const RECT& rect) {
  return MakeTable(SizeOf(rect), [&](int x, int y) { return table[rect.top + y][rect.left + x]; });
}

}  // namespace velmora::test
