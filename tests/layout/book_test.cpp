// Spreads of two drawn pages, whose gutter is known.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Paints spreads with a known gutter, then checks where kRecDetectBook puts the cut and how
// kRecCreateBookPages splits a page at a given cut. The Books fixture starts the library for each
// test. The page size that a cut yields depends on sts_ImgBookSizeX and sts_ImgBookSizeY, which
// carry over from call to call, so the order of the cuts within a test matters.
constexpr int kWidth = 2600, kHeight = 1800;
constexpr int kGutterLeft = 1200, kGutterRight = 1400;

// Two pages of text beside each other; the binding may cast a shadow down the gutter.
std::unique_ptr<CPage> Spread(bool shadow, bool right_page = true) {
  PagePainter painter(kWidth, kHeight);
  // The text stops 50 pixels short of the gutter on either side, so the blank band runs from 1150
  // to 1450, wider than the bounds the tests hold the cut to.
  painter.Paragraph({150, 150, kGutterLeft - 50, kHeight - 150}, Prose(400));
  if (right_page) painter.Paragraph({kGutterRight + 50, 150, kWidth - 150, kHeight - 150}, Prose(400, 5));
  if (shadow) painter.Fill({1280, 100, 1330, kHeight - 100});
  return PageOf(painter);
}

class Books : public testing::Test {
 protected:
  // Members are constructed before this body runs, so the library is already started when the
  // timeout is set.
  Books() { kRecSetTimeOut(0, -1); }
  StartedLibrary library_;
};

TEST_F(Books, TheCutFallsInsideTheGutter) {
  for (const bool shadow : {false, true}) {
    auto page = Spread(shadow);
    CUT_INFO cut{};
    ASSERT_EQ(kRecDetectBook(0, page.get(), &cut), REC_OK);
    // With a shadow the cut must land in the dark band itself, 1280 to 1330; without one, anywhere
    // between 1200 and 1400 will do.
    EXPECT_GT(cut.x, shadow ? 1280 : kGutterLeft) << shadow;
    EXPECT_LT(cut.x, shadow ? 1330 : kGutterRight) << shadow;
    EXPECT_EQ(cut.info, CUT_BOTH_PAGES);
    EXPECT_EQ(cut.resolution, 300);
    EXPECT_LT(cut.first_x, 200);
    // The text box ends at 2450; the limit of 2350 leaves 100 pixels for lines that end short.
    EXPECT_GT(cut.last_x, kWidth - 250);
  }
}

TEST_F(Books, AnEmptyHalfIsNamedAndAnUprightPageIsNoSpread) {
  auto page = Spread(false, false);
  CUT_INFO cut{};
  ASSERT_EQ(kRecDetectBook(0, page.get(), &cut), REC_OK);
  // Nothing on the right bounds the gutter here, so only a lower limit holds: 1140, just inside
  // the text box's edge at 1150.
  ASSERT_GE(cut.x, kGutterLeft - 60);
  EXPECT_EQ(cut.info, CUT_FIRST_PAGE);

  PagePainter upright(1700, 2400);
  upright.Paragraph({300, 200, 1400, 2200}, Prose(500));
  auto single = PageOf(upright);
  ASSERT_EQ(kRecDetectBook(0, single.get(), &cut), REC_OK);
  // Finding no spread is still REC_OK. The struct holds the previous cut, so the -1 must have been
  // written by this call.
  EXPECT_EQ(cut.x, -1);
}

TEST_F(Books, TheGutterIsLookedForInsideANarrowImage) {
  PagePainter painter(450, 300);
  painter.Paragraph({20, 40, 240, 280}, Prose(40));
  auto page = PageOf(painter);
  CUT_INFO cut{};
  ASSERT_EQ(kRecDetectBook(0, page.get(), &cut), REC_OK);
  EXPECT_LT(cut.x, 450);
}

TEST_F(Books, CutsIntoPagesOfTheHalvesOrOfTheBooksSize) {
  auto page = Spread(false);
  const CUT_INFO cut = {1300, CUT_BOTH_PAGES, 150, kWidth - 150, 300};
  HPAGE left = nullptr, right = nullptr;
  sts_ImgBookSizeX = -1;
  sts_ImgBookSizeY = -1;
  ASSERT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &cut), REC_OK);
  EXPECT_EQ(static_cast<CPage*>(left)->GetImage(II_ORIGINAL)->GetSize(), (SIZE{1300, kHeight}));
  EXPECT_EQ(static_cast<CPage*>(right)->GetImage(II_ORIGINAL)->GetSize(), (SIZE{kWidth - 1300, kHeight}));
  // The caller owns both pages and frees them before the handles are reused for the next cut.
  kRecFreeImg(left);
  kRecFreeImg(right);

  // The first sized cut learns the page width; a narrower spread is padded to it.
  ASSERT_EQ(kRecResetBookSize(0), REC_OK);
  ASSERT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &cut), REC_OK);
  const SIZE learned = static_cast<CPage*>(left)->GetImage(II_ORIGINAL)->GetSize();
  EXPECT_EQ(learned.cx, kWidth - 1300);
  EXPECT_EQ(static_cast<CPage*>(right)->GetImage(II_ORIGINAL)->GetSize(), learned);
  kRecFreeImg(left);
  kRecFreeImg(right);
  const CUT_INFO narrow = {1000, CUT_BOTH_PAGES, 150, 2000, 300};
  ASSERT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &narrow), REC_OK);
  // The left half is only 1000 pixels wide, yet its page comes out at the learned 1300.
  EXPECT_EQ(static_cast<CPage*>(left)->GetImage(II_ORIGINAL)->GetSize(), learned);
  kRecFreeImg(left);
  kRecFreeImg(right);

  const CUT_INFO no_resolution = {1300, CUT_BOTH_PAGES, 150, 2000, 0};
  EXPECT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &no_resolution), API_PARAMETER_ERR);
  // A size of -1 was accepted above for both sides; paired with 0 it is refused.
  sts_ImgBookSizeX = -1;
  sts_ImgBookSizeY = 0;
  EXPECT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &cut), API_PARAMETER_ERR);

  // A handle that is no page is refused before a cut that is missing.
  RECPAGESTRUCT foreign{};
  const CUT_INFO no_cut = {-1, CUT_BOTH_PAGES, 150, kWidth - 150, 300};
  // Both handle and cut are bad here, so the error code shows which is checked first.
  EXPECT_EQ(kRecCreateBookPages(0, &foreign, &left, &right, &no_cut), PAGE_HANDLE_ERR);
  EXPECT_EQ(kRecCreateBookPages(0, &foreign, nullptr, &right, &cut), PAGE_HANDLE_ERR);
  EXPECT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &no_cut), API_PARAMETER_ERR);
}

TEST_F(Books, AnImageWithoutResolutionHasNoBookSize) {
  auto page = Spread(false);
  for (const IMAGEINDEX ii : {II_ORIGINAL, II_CURRENT}) {
    // Both images lose their resolution; the 300 in the cut does not stand in for it.
    if (CImage* image = page->GetImage(ii)) image->SetResolution({0, 0});
  }
  const CUT_INFO cut = {1300, CUT_BOTH_PAGES, 150, kWidth - 150, 300};
  HPAGE left = nullptr, right = nullptr;
  ASSERT_EQ(kRecResetBookSize(0), REC_OK);
  EXPECT_EQ(kRecCreateBookPages(0, page.get(), &left, &right, &cut), API_PARAMETER_ERR);
  EXPECT_EQ(left, nullptr);
  EXPECT_EQ(right, nullptr);
}

}  // namespace
}  // namespace velmora::test
