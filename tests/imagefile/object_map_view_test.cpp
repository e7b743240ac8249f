// The false-colour picture of an object map and the folding of a count into a range.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "imagefile/pdf/pdf_file.h"

namespace velmora::test {
namespace {

std::array<uint8_t, 3> PixelAt(const CImage& image, int x, int y) {
  const uint8_t* pixel = image.Row(y) + 3 * x;
  return {pixel[0], pixel[1], pixel[2]};
}

TEST(ObjectMapView, EachRangeHasItsOwnColoursAndTheRestIsBlack) {
  constexpr int kWidth = 300;
  std::vector<uint32_t> map(2 * kWidth);
  for (int x = 0; x < kWidth; ++x) {
    map[x] = 1000 + x;                    // the first range: 1000 to 1199, then outside
    map[kWidth + x] = 0x10000 + 200 * x;  // the second range
  }
  ImagePtr image;
  ASSERT_EQ(CPDF::MapToHimg(map.data(), {kWidth, 2}, &image, {1000, 1199}, {0x10000, 0x10000 + 200 * 250}), REC_OK);
  ASSERT_EQ(image->GetBitsPerPixel(), 24);
  ASSERT_EQ(image->GetSize().cx, kWidth);
  const ImageReadLock reading(*image);
  std::set<std::array<uint8_t, 3>> first_colours;
  for (int x = 0; x < 200; ++x) {
    const auto colour = PixelAt(*image, x, 0);
    EXPECT_GE(colour[1], 48) << x;  // the green of the first range is never dark
    EXPECT_LE(colour[1], 111) << x;
    first_colours.insert(colour);
  }
  EXPECT_GT(first_colours.size(), 190u);  // neighbours are told apart
  for (int x = 200; x < kWidth; ++x) EXPECT_EQ(PixelAt(*image, x, 0), (std::array<uint8_t, 3>{0, 0, 0})) << x;
  EXPECT_NE(PixelAt(*image, 1, 1), PixelAt(*image, 2, 1));
  EXPECT_EQ(PixelAt(*image, 299, 1), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(ObjectMapView, AnEmptyMapGivesAnImageWithoutPixels) {
  ImagePtr image;
  ASSERT_EQ(CPDF::MapToHimg(nullptr, {0, 0}, &image, {0, 10}, {11, 20}), REC_OK);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 0);
}

TEST(ObjectMapView, FoldingRunsUpAndBackDown) {
  constexpr std::array kFolded = {0, 1, 2, 2, 1, 0, 0, 1, 2, 2};
  for (int x = 0; x < static_cast<int>(kFolded.size()); ++x) EXPECT_EQ(CPDF::mod1(x, 3), kFolded[x]) << x;
  EXPECT_EQ(CPDF::mod1(-1, 3), -1);  // a negative count keeps its sign, as the remainder does
}

}  // namespace
}  // namespace velmora::test
