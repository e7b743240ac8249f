#include "engines/reader/line_image.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora::reader
