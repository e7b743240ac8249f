#include "imaging/warp/warp.h"

#include <gtest/gtest.h>

#include <array>

#include "core/tunables/tunable.h"
#include "image/image.h"
#include "support/settings/setting.h"
#include "tests/image/pixel_model.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Sixteen colours in stripes, so that a warp through any depth can keep them all; `shift` turns the palette round.
ImagePtr Stripes(SIZE size, int depth, int shift) {
  ImagePtr image = ImageOf(MakeTable(size, [](int x, int y) { return (x / 4 % 4) + 4 * (y / 4 % 4); }), depth);
  std::array<uint8_t, IMG_PALETTE_BYTES> palette = {};
  for (int entry = 0; entry < 16; ++entry) {
    const int colour = (entry + shift) % 16;
    palette[3 * entry] = static_cast<uint8_t>(colour * 15);
    palette[3 * entry + 1] = static_cast<uint8_t>(255 - colour * 15);
    palette[3 * entry + 2] = static_cast<uint8_t>(colour % 3 * 100);
  }
  EXPECT_TRUE(image->SetPalette(palette.data()));
  return image;
}

// Colour and four-bit images are warped at another depth and must come back at their own, with their colours, however
// the interpolation is set.
TEST(Warp, KeepsThePaletteImageAtItsDepthAndColours) {
  const StartedLibrary library;
  const SIZE size = {40, 32};
  for (const int depth : {4, 8}) {
    for (const int forced : {0, 1}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, forced interpolation " << forced);
      const ScopedSetting interpolation(*INT_THRESHOLD::find_by_name("img_3d_forceinterpol"), forced);
      const ImagePtr source = Stripes(size, depth, 0);
      // The target's own palette differs; the warp must not read the source's indexes through it.
      const ImagePtr target = Stripes(size, depth, 5);
      ASSERT_TRUE(Image3DTransform(*source, *target, nullptr, CTransform()));
      ASSERT_EQ(target->GetBitsPerPixel(), depth);
      const PixelTable seen = ColorsOf(*target), drawn = ColorsOf(*source);
      // The bilinear warp leaves the last column and row as the target had them.
      for (int y = 0; y + 1 < size.cy; ++y) {
        for (int x = 0; x + 1 < size.cx; ++x) ASSERT_EQ(seen[y][x], drawn[y][x]) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
