/*
 * Despeckles 1-bit pages, first as a whole and then by level within rectangles, and counts the
 * black pixels that are left. It also checks what a run leaves behind: the noise map and flags on
 * the page, and the caller's rectangles, which are rewritten. The last test measures splittiness
 * on tiny hand-drawn grids.
 */
#include "preprocess/despeckle/page_despeckle.h"

#include <gtest/gtest.h>

#include "imaging/despeckle/work_images.h"
#include "page/page.h"
#include "preprocess/despeckle/splittiness.h"
#include "tests/support/bit_grid.h"
#include "tests/support/library.h"
#include "tests/support/specks.h"

namespace velmora::test {
namespace {

class PageDespeckle : public testing::Test {
 protected:
  // Asks the page anew at each call, so it also finds an image that has replaced the former one.
  // An image must be attached first.
  CImage& Current() { return *page_.GetImage(II_CURRENT); }

  StartedLibrary library_;
  CPage page_;
};

TEST_F(PageDespeckle, LeavesItsMapAndVerdictOnThePage) {
  ASSERT_TRUE(page_.Attach(II_CURRENT, ToImage(WithPepper(Picture(500, 400), 0.01))));
  ASSERT_EQ(DespecklePage(&page_), REC_OK);
  EXPECT_TRUE(page_.GetNoiseMap());
  EXPECT_EQ(page_.GetPreprocFlags(Preproc::kDespeckleMask), Preproc::kSpecksRemoved);
  EXPECT_LT(CountBlack(Current(), Current().Bounds()), 100);
}

TEST_F(PageDespeckle, ADitheredPageKeepsItsToneAndIsDescreened) {
  PagePainter painter(600, 400);
  painter.Fill({0, 0, 600, 400}, 192);
  const RECT box = painter.Line(50, 200, "Dithered", {"LiberationSans-Bold", 24});
  ASSERT_TRUE(page_.Attach(II_CURRENT, ToImage(painter.Pixels(), 8)));
  ASSERT_EQ(Dither(&page_), REC_OK);
  // Gray 192 is about a quarter black: of these 600 x 100 pixels some 15000. Despeckling must
  // bring that below 1500, yet leave over a quarter of the text box black.
  EXPECT_NEAR(CountBlack(Current(), {0, 300, 600, 400}), 15000, 500);
  ASSERT_EQ(DespecklePage(&page_), REC_OK);
  EXPECT_TRUE(page_.Has(PageFlag::kDespeckled));
  EXPECT_LT(CountBlack(Current(), {0, 300, 600, 400}), 1500);
  EXPECT_GT(CountBlack(Current(), box), Area(box) / 4);
}

TEST_F(PageDespeckle, ByLevelKeepsToItsRectangles) {
  ASSERT_TRUE(page_.Attach(II_CURRENT, BitGrid{"..........", ".#.....#..", ".........."}.Image()));
  // The image is 10 wide, so the second rectangle ends one column outside. It fails the whole
  // call: both specks remain, even the one in the valid first rectangle.
  RECT rects[] = {{0, 0, 5, 3}, {5, 0, 11, 3}};
  EXPECT_EQ(Despeckle(&page_, 1, rects, 2, II_BW, false, II_CURRENT), IMG_RECT_ERR);
  EXPECT_EQ(Despeckle(&page_, 5, rects, 1, II_BW, true, II_CURRENT), API_PARAMETER_ERR);
  EXPECT_EQ(CountBlack(Current(), Current().Bounds()), 2);
  EXPECT_EQ(Despeckle(&page_, 1, rects, 1, II_BW, false, II_CURRENT), REC_OK);
  EXPECT_EQ(AsPnm(Current()), AsPnm(*BitGrid{"..........", ".......#..", ".........."}.Image()));
}

TEST_F(PageDespeckle, ByLevelHandsBackEveryRectangleConvertedAfterAFailure) {
  const auto blank = [](SIZE size, int dpi) {
    auto image = std::make_unique<CImage>();
    EXPECT_TRUE(image->CreateWhite(size, {dpi, dpi}, 1));
    return image;
  };
  ASSERT_TRUE(page_.Attach(II_CURRENT, blank({200, 100}, 200)));
  ASSERT_TRUE(page_.Attach(II_BW, blank({300, 150}, 300)));
  // Given on the current image, whose black-and-white image is half as large again: the first leaves it.
  RECT rects[] = {{190, 0, 210, 10}, {10, 20, 30, 40}};
  // The rectangles are scaled by 1.5 in the caller's own array. The right edge 210 becomes 315,
  // beyond the width of 300, but the second rectangle is converted all the same.
  EXPECT_EQ(Despeckle(&page_, 1, rects, 2, II_CURRENT, false, II_BW), IMG_RECT_ERR);
  EXPECT_EQ(rects[0], (RECT{285, 0, 315, 15}));
  EXPECT_EQ(rects[1], (RECT{15, 30, 45, 60}));
}

TEST_F(PageDespeckle, SplittinessCountsDiagonalJoins) {
  // Two diagonal joins among three black pixels give 2/3, in millionths. In the next grid the
  // diagonal neighbours are also joined along sides, so nothing counts.
  EXPECT_EQ(CheckSplittinessOnZone(&page_, BitGrid{"#..", ".#.", "..#"}.Image().get()), 2'000'000 / 3);
  EXPECT_EQ(CheckSplittinessOnZone(&page_, BitGrid{"##..", "###.", ".###", "..##"}.Image().get()), 0);
  EXPECT_EQ(CheckSplittinessOnZone(&page_, BitGrid(9, 9).Image().get()), kSplittinessUnknown);
}

}  // namespace
}  // namespace velmora::test
