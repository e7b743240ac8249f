/*
 * Paints black rectangles on small pages and compares the row and column counts, the content box,
 * the centre of gravity, border clearing and the box search with numbers worked out by hand. The
 * EroDil and Erosion1x1 tests instead build the expected picture pixel by pixel with Extreme. They
 * copy the picture before the call, because both filters change the image in place.
 */
#include "imaging/measure/profiles.h"

#include <gmock/gmock.h>

#include "imaging/filters/ero_dil.h"
#include "tests/support/bit_grid.h"

namespace velmora::test {
namespace {

ImagePtr PageWith(std::initializer_list<RECT> black) {
  PagePainter painter(300, 600);
  for (const RECT& rect : black) painter.Fill(rect);
  return ToImage(painter.Pixels());
}

TEST(Profiles, CountRowsAndColumnsAndFindTheContent) {
  const ImagePtr page = PageWith({{31, 10, 270, 590}});
  // The black starts at column 31, so the four columns from 29 count 0, 0, 580 and 580, and rows
  // 10 to 589 hold two black pixels each.
  const RECT area = {29, 0, 33, 600};
  std::vector<uint32_t> counts(600);
  ASSERT_TRUE(ImageProfileV(page.get(), counts.data(), &area));
  EXPECT_EQ(std::ranges::count(counts, 2), 580);
  ASSERT_TRUE(ImageProfileH(page.get(), counts.data(), &area));
  EXPECT_THAT(std::vector(counts.begin(), counts.begin() + 4), testing::ElementsAre(0, 0, 580, 580));
  // The returned box names the last black column and row, 269 and 589, while the painted rectangle
  // excludes its right and bottom.
  EXPECT_EQ(GetPixelArea(page.get(), 50), (RECT{31, 10, 269, 589}));

  const BlackCentre centre = CenterOfGravity(PageWith({{0, 3, 1, 4}, {10, 3, 11, 4}}).get());
  EXPECT_TRUE(centre.mean == (POINT{5, 3}) && centre.spread == (SIZE{5, 0}));
  // A page without black yields its middle, half of 300 by 600.
  EXPECT_EQ(CenterOfGravity(PageWith({}).get()).mean, (POINT{150, 300}));
}

TEST(Profiles, OnlyAWideBorderIsCleared) {
  RECT kept = {};
  EXPECT_FALSE(ClearBlackPixelArea(PageWith({{0, 0, 10, 600}}).get(), &kept, false));
  EXPECT_FALSE(ClearBlackPixelArea(PageWith({{0, 0, 40, 600}, {60, 60, 260, 400}}).get(), &kept, true));
  const ImagePtr page = PageWith({{0, 0, 40, 600}, {100, 100, 120, 120}});
  EXPECT_TRUE(ClearBlackPixelArea(page.get(), &kept, true));
  EXPECT_EQ(kept, (RECT{46, 11, 289, 589}));
  EXPECT_EQ(AsPnm(*page), AsPnm(*PageWith({{100, 100, 120, 120}})));
}

TEST(Profiles, ABoxStandsFreeUnlessSomethingReachesIntoIt) {
  const RECT search = {0, 0, 300, 100};
  const RECT nothing = {};
  RECT box;
  EXPECT_TRUE(FindOriginalRect(PageWith({{10, 10, 50, 12}, {10, 10, 12, 50}}).get(), &search, &nothing, &box));
  EXPECT_EQ(box, (RECT{10, 10, 50, 50}));
  // The third bar starts inside the 10 to 50 box and runs out through its right side.
  const ImagePtr crossed = PageWith({{10, 10, 50, 12}, {10, 10, 12, 50}, {30, 30, 90, 32}});
  EXPECT_FALSE(FindOriginalRect(crossed.get(), &search, &nothing, &box));
}

// The darkest or lightest pixel around (x, y), with or without that pixel.
int Extreme(const Picture& picture, int x, int y, int reach, bool lightest, bool with_centre = true) {
  int extreme = lightest ? 0 : 255;
  for (int row = y - reach; row <= y + reach; ++row) {
    for (int column = x - reach; column <= x + reach; ++column) {
      if (!picture.Contains(column, row) || (!with_centre && column == x && row == y)) continue;
      // For the darkest pixel the test also accepts equal values, which changes nothing.
      if ((picture.At(column, row) > extreme) == lightest) extreme = picture.At(column, row);
    }
  }
  return extreme;
}

TEST(EroDil, TakesTheExtremeOfTheWindow) {
  // Size 2 must leave the image alone; size 10 reaches five pixels each way, so its window is
  // eleven wide.
  for (const int size : {2, 3, 7, 10}) {
    for (const bool erode : {false, true}) {
      const ImagePtr image = RandomImage({37, 20}, 8);
      const Picture before = ToPicture(*image);
      Picture expected = before;
      for (int i = 0; size > 2 && i < 37 * 20; ++i)
        expected.pixels[i] = Extreme(before, i % 37, i / 37, size / 2, erode);
      ASSERT_EQ(EroDil(image.get(), erode, size), REC_OK);
      EXPECT_EQ(ToPicture(*image).pixels, expected.pixels) << size;
    }
  }
}

TEST(EroDil, Erosion1x1RemovesOnlyIsolatedDots) {
  const ImagePtr image = BitGrid::Random(37, 40, 15, 1).Image();
  const Picture before = ToPicture(*image);
  Picture expected = before;
  // OR with a darkest neighbour of 0 keeps the pixel, while 255 turns it white, so a dot survives
  // if one neighbour is black.
  for (int i = 0; i < 37 * 40; ++i) expected.pixels[i] |= Extreme(before, i % 37, i / 37, 1, false, false);
  ASSERT_EQ(Erosion1x1(image.get()), REC_OK);
  EXPECT_EQ(ToPicture(*image).pixels, expected.pixels);
}

}  // namespace
}  // namespace velmora::test
