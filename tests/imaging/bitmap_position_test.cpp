/*
 * Checks the bit-level matching that places a small black-and-white pattern on a page image.
 * Random rows compare the row difference count with a plain pixel loop, then a word cut from a
 * painted page must be found again, first by testing single positions and then by a window search.
 */
#include "imaging/anchors/bitmap_position.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// Pixels are packed with the leftmost in the highest bit: x = 10 reads byte 1 shifted right by 5.
bool Bit(const uint8_t* row, unsigned x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

TEST(BitmapPosition, RowDiffBitsAgreesWithAPixelByPixelCount) {
  std::mt19937 random(7);
  // The last image bit counted is 7 + 55 = 62, so both buffers cover every offset and length.
  std::vector<uint8_t> pattern(8), image(9);
  for (int trial = 0; trial < 200; ++trial) {
    for (uint8_t& byte : pattern) byte = static_cast<uint8_t>(random());
    for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
    for (unsigned offset = 0; offset < 8; ++offset) {
      for (unsigned n = 1; n <= 56; ++n) {
        unsigned naive = 0;
        for (unsigned x = 0; x < n; ++x) naive += Bit(pattern.data(), x) != Bit(image.data(), offset + x);
        ASSERT_EQ(RowDiffBits(pattern.data(), image.data(), n, offset), naive) << "n " << n << " offset " << offset;
      }
    }
  }
}

// A pattern cut out of a drawn page at (x, y).
ImagePtr Cut(const CImage& page, const RECT& area) {
  auto pattern = std::make_unique<CImage>();
  EXPECT_TRUE(pattern->Create(SizeOf(area), page.GetResolution(), 1));
  // The loop below only ORs black bits in, so the pattern has to start out white.
  pattern->ClearRect(nullptr);
  const ImageReadLock reading(page);
  const ImageWriteLock writing(*pattern);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const int px = x - area.left;
      if (IsBlackPixel(page, x, y)) pattern->Row(y - area.top)[px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
    }
  }
  return pattern;
}

TEST(BitmapPosition, FindsACutOutPatternWhereItWasTaken) {
  const test::StartedLibrary library;
  test::PagePainter painter(900, 700);
  const RECT word = painter.Line(300, 330, "Invoice number", {.points = 16});
  // Shares its first word with the target, giving the search a similar but wrong candidate.
  painter.Line(120, 500, "Invoice date", {.points = 16});
  const auto page = test::PageOf(painter);
  CImage& image = *page->CreateImage(II_BW);
  ImagePtr pattern = Cut(image, word);

  // The starting best loses to any real count, and diff starts nonzero so that the zero expected
  // below must come from the call.
  unsigned best = UINT32_MAX, diff = 1;
  SIZE best_position = {};
  Mtestpos(&image, pattern.get(), {word.left, word.top}, &best, &best_position, &diff);
  EXPECT_EQ(diff, 0u);
  EXPECT_EQ(best_position.cx, word.left);
  Mtestpos(&image, pattern.get(), {word.left + 5, word.top}, &best, &best_position, &diff);
  EXPECT_GT(diff, 0u);
  EXPECT_EQ(best_position.cx, word.left) << "a worse position replaced the best";
  // One pixel too far right for the pattern to fit: diff comes back 0 and the earlier best stays
  // 0.
  Mtestpos(&image, pattern.get(), {image.Width() - pattern->Width() + 1, 0}, &best, &best_position, &diff);
  EXPECT_EQ(diff, 0u);
  EXPECT_EQ(best, 0u);

  // Searched at every second pixel, from an expected place 30 pixels off.
  unsigned found_diff = 0;
  POINT found = {};
  ASSERT_EQ(SearchAnchorWindowParallel(image, *pattern, {word.left - 30, word.top + 30}, false, 2.0, found_diff, found),
            REC_OK);
  // A two-pixel step can straddle the true place, so one pixel off on either axis passes.
  EXPECT_LE(std::abs(found.x - word.left), 1);
  EXPECT_LE(std::abs(found.y - word.top), 1);
}

}  // namespace
}  // namespace velmora
