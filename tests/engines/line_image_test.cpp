#include "engines/reader/line_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engines/reader/blobs.h"
#include "engines/reader/lines.h"
#include "image/image.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

// A picture twice as high as wanted: each pixel of the smaller one is the mean of two by two.
TEST(LineImage, AShrunkPictureAveragesTheAreasAndMapsItsColumnsBack) {
  LineImage image(9, 8);
  image.left = 100;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 9; ++x) image.Row(y)[x] = x < 2 ? 0 : x == 2 && y % 2 ? 0 : 255;
  }
  const std::optional<LineImage> small = AtMostHigh(image, 4);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 4);
  EXPECT_FALSE(small->bilevel);
  EXPECT_EQ(small->Row(0)[0], 0);
  EXPECT_EQ(small->Row(3)[1], 191);  // a quarter black
  EXPECT_EQ(small->Row(2)[3], 255);
  EXPECT_EQ(small->PageColumn(1), 102);
  EXPECT_EQ(small->PageColumn(3), 106);
  EXPECT_FALSE(AtMostHigh(image, 8));
}

// A bar of ink keeps its ink and its middle, and its edges turn to a ramp as wide as the blur.
TEST(LineImage, SmoothingSoftensTheEdgesAndKeepsTheInk) {
  LineImage image(24, 9);
  for (int y = 0; y < 9; ++y) std::fill_n(image.Row(y) + 10, 4, 0);
  const LineImage smooth = Smoothed(image, 1.2);
  EXPECT_FALSE(smooth.bilevel);
  const auto ink = [](const LineImage& picture) {
    int64_t sum = 0;
    for (const uint8_t value : picture.pixels) sum += 255 - value;
    return sum;
  };
  EXPECT_NEAR(ink(smooth), ink(image), ink(image) / 100);
  const uint8_t* row = smooth.Row(4);
  EXPECT_LT(row[11], 64);
  EXPECT_EQ(row[11], row[12]);
  EXPECT_GT(row[9], 64);
  EXPECT_LT(row[9], 192);
  EXPECT_EQ(row[9], row[14]);
  EXPECT_EQ(row[4], 255);
  EXPECT_EQ(row[20], 255);
}

// The share of the picture's height that lies above the first row with ink.
double WhiteAbove(const LineImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    if (std::any_of(row, row + image.width, [](uint8_t gray) { return gray < 128; })) return 1.0 * y / image.height;
  }
  return 1;
}

// The recogniser scales every line to the same height, so the white around the ink must grow with the print: with a
// margin of so many pixels, small print came out smaller than large, and lost its full stops.
TEST(LineImage, TheWhiteAboveAndBelowFollowsTheSizeOfThePrint) {
  std::vector<double> shares;
  for (const double points : {6.0, 9.0, 14.0}) {
    test::PagePainter painter(1800, 300);
    painter.Line(60, 200, "Horton stood up, and said: \"Jacob, the 1817 edition.\"", {.points = points});
    const ImagePtr image = test::ToImage(painter.Pixels());
    const ImageReadLock reading(*image);
    const RECT all = {0, 0, 1800, 300};
    const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
    ASSERT_EQ(lines.size(), 1u) << points;
    const std::vector<Stretch> stretches = StretchesOf(lines.front());
    ASSERT_EQ(stretches.size(), 1u) << points;
    shares.push_back(WhiteAbove(RenderLine(lines.front(), stretches.front(), Rendering::kPlain, {})));
  }
  for (const double share : shares) {
    EXPECT_GT(share, 0.1);
    EXPECT_NEAR(share, shares.front(), 0.02);
  }
}

}  // namespace
}  // namespace velmora::reader
