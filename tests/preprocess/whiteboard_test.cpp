/*
 * Paints boards pixel by pixel, runs kRecEnhanceWhiteboardImg on a page holding them and reads the
 * current image back. The first test keeps its two pen drawings as masks, which decide both what
 * is painted and how each result pixel is judged. The second covers a refused depth, a size left
 * alone and a board without contrast.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <array>
#include <cmath>
#include <memory>

#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

using Color = std::array<int, 3>;

class Whiteboard : public ::testing::Test {
 protected:
  static Color At(const CImage& image, int x, int y) {
    const auto rgb = RgbAt(image, x, y);
    return {rgb[0], rgb[1], rgb[2]};
  }
  static void Put(CImage& image, int x, int y, Color c) {
    PutRgb(image, x, y, {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])});
  }

  // Built with the fixture, which gtest makes anew for each test, so it exists before the body
  // runs and outlives the pages made there.
  StartedLibrary library;
};

// A board lit from the left, with a bluish cast and a shadow in one corner, written on with a blue and a black pen.
TEST_F(Whiteboard, WhitensAShadedBoardAndKeepsThePens) {
  constexpr int kWidth = 900, kHeight = 500;
  PagePainter blue(kWidth, kHeight), black(kWidth, kHeight);
  blue.Line(60, 150, "Meeting at ten", {.points = 28});
  black.Line(60, 330, "Bring the drawings", {.points = 28});
  auto image = std::make_unique<CImage>();
  ASSERT_TRUE(image->Create({kWidth, kHeight}, {150, 150}, 24));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Light falls from about 1.0 at the left to 0.45 in the bottom right corner, where the board
      // is painted 101, 103, 108.
      const double light = 1.0 - 0.35 * x / kWidth - 0.2 * std::exp(-std::hypot(x - kWidth, y - kHeight) / 200.0);
      Color board = {static_cast<int>(225 * light), static_cast<int>(228 * light), static_cast<int>(240 * light)};
      if (blue.Pixels().At(x, y) < 128) board = {40, 50, static_cast<int>(170 * light)};
      if (black.Pixels().At(x, y) < 128) board = {35, 35, 40};
      Put(*image, x, y, board);
    }
  }
  const auto page = PageWith(std::move(image));
  ASSERT_EQ(kRecEnhanceWhiteboardImg(page.get()), REC_OK);
  const CImage& result = *page->GetImage(II_CURRENT);

  int64_t board = 0, whitened = 0, blue_ink = 0, blue_kept = 0, black_ink = 0, black_kept = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Color c = At(result, x, y);
      // Mask values from 128 to 249 were painted as board but lie at the edge of a stroke, so they
      // count neither as ink nor as board.
      const bool near_ink = blue.Pixels().At(x, y) < 250 || black.Pixels().At(x, y) < 250;
      if (blue.Pixels().At(x, y) < 128) {
        // The whole condition adds 0 or 1. Blue must lead red by more than 40, so ink turned gray
        // fails.
        ++blue_ink, blue_kept += c[2] > c[0] + 40 && c[0] < 128;
      } else if (black.Pixels().At(x, y) < 128) {
        ++black_ink, black_kept += c[0] < 100 && c[1] < 100 && c[2] < 100;
      } else if (!near_ink) {
        ++board, whitened += c[0] >= 245 && c[1] >= 245 && c[2] >= 245;
      }
    }
  }
  EXPECT_GE(whitened, board * 95 / 100) << whitened << " of " << board;
  EXPECT_GE(blue_kept, blue_ink * 80 / 100) << blue_kept << " of " << blue_ink;
  EXPECT_GE(black_kept, black_ink * 80 / 100) << black_kept << " of " << black_ink;
  EXPECT_EQ(page->GetImage(II_BW), nullptr);
}

TEST_F(Whiteboard, RefusesOtherDepthsAndLeavesSmallImages) {
  const auto gray = PageWith(RandomImage({100, 100}, 8));
  EXPECT_EQ(kRecEnhanceWhiteboardImg(gray.get()), IMG_BITSPERPIXEL_ERR);
  // One side of 47 is enough for the image to stay unchanged, and the call still succeeds.
  const auto narrow = PageWith(RandomImage({47, 1000}, 24));
  const uint64_t before = ImgPixelByteSum(narrow->GetImage(II_CURRENT));
  EXPECT_EQ(kRecEnhanceWhiteboardImg(narrow.get()), REC_OK);
  EXPECT_EQ(ImgPixelByteSum(narrow->GetImage(II_CURRENT)), before);

  // An evenly gray board has flat windows, which turn white.
  auto even = std::make_unique<CImage>();
  ASSERT_TRUE(even->Create({100, 80}, kDefaultResolution, 24));
  for (int y = 0; y < 80; ++y) std::fill_n(even->Row(y), 300, 200);
  const auto page = PageWith(std::move(even));
  ASSERT_EQ(kRecEnhanceWhiteboardImg(page.get()), REC_OK);
  // 100 x 80 pixels of three bytes at 255 sum to 6,120,000; left at 200 they would give 4,800,000.
  EXPECT_EQ(ImgPixelByteSum(page->GetImage(II_CURRENT)), uint64_t{100} * 80 * 3 * 255);
}

}  // namespace
}  // namespace velmora::test
