#include <gtest/gtest.h>
#include <velmora/lines.h>
#include <velmora/settings.h>

#include <random>

#include "geometry/rect.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class BlankPage : public testing::Test {
 protected:
  static bool IsBlank(const Picture& picture, int bits = 1) {
    CPage page;
    INTBOOL blank = false;
    EXPECT_TRUE(page.Attach(II_CURRENT, ToImage(picture, bits)));
    EXPECT_EQ(kRecDetectBlankPage(0, &page, &blank), REC_OK);
    return blank;
  }

  // What a scanner makes of an empty sheet.
  static PagePainter DirtySheet() {
    PagePainter sheet = PagePainter::A4();
    std::mt19937 random(5);
    for (int i = 0; i < 400; ++i)
      sheet.Fill(RectOfSize({1 + i % 4, 1 + i % 3}, {int(random() % 2470), int(random() % 3500)}));
    sheet.Fill({0, 0, 25, 3508});
    sheet.Fill({2365, 200, 2370, 3300});
    sheet.Fill({200, 140, 2200, 144});
    return sheet;
  }

 private:
  StartedLibrary library_;
};

TEST_F(BlankPage, SpecksAndEdgeLinesAreNoContentButAParagraphIs) {
  PagePainter sheet = DirtySheet();
  EXPECT_TRUE(IsBlank(sheet.Pixels()));
  sheet.Paragraph({400, 1000, 2000, 1300}, Prose(50));
  EXPECT_FALSE(IsBlank(sheet.Pixels()));
}

TEST_F(BlankPage, ANoteNearTheEdgeCountsUnlessTheMarginHidesIt) {
  PagePainter sheet = DirtySheet();
  sheet.Line(1000, 3470, "Continued overleaf");
  EXPECT_FALSE(IsBlank(sheet.Pixels()));
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Img.BlankPage.Margin.Bottom", 90), REC_OK);
  EXPECT_TRUE(IsBlank(sheet.Pixels()));
}

TEST_F(BlankPage, PagesWithoutStructure) {
  for (const Picture& picture : {Picture(900, 900), Picture(900, 900, 0), Picture(1, 1), Picture(3, 400, 0)}) {
    EXPECT_TRUE(IsBlank(picture));
  }
  EXPECT_FALSE(IsBlank(WithNoise(Picture(900, 900, 128), 60), 8));
}

// The smallest object that counts is a whole part of an inch: at sensitivity 51 a thirtieth, ten pixels at 300 dpi. On
// a page of an inch a side the budget is a few pixels, so a few such squares decide.
TEST_F(BlankPage, TheSmallestObjectIsAWholePartOfAnInch) {
  struct Case {
    int sensitivity, square;
    bool blank;
  };
  for (const auto [sensitivity, square, blank] :
       {Case{50, 9, true}, Case{50, 10, false}, Case{51, 9, true}, Case{51, 10, false}}) {
    ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Img.BlankPage.Sensitivity", sensitivity), REC_OK);
    PagePainter sheet(300, 300);
    for (const int x : {60, 120, 180}) sheet.Fill(RectOfSize({square, square}, {x, 140}));
    EXPECT_EQ(IsBlank(sheet.Pixels()), blank) << sensitivity << " " << square;
  }
}

TEST_F(BlankPage, TheQuickTestCountsPaper) {
  PagePainter sheet(400, 400);
  sheet.Fill({0, 0, 400, 40});
  const RECT clean = {0, 40, 400, 400}, outside = {0, 0, 401, 400};
  for (const int bits : {1, 4, 8, 24}) {
    CPage page;
    ASSERT_TRUE(page.Attach(II_CURRENT, ToImage(sheet.Pixels(), bits)));
    const auto is_blank = [&](int percent, const RECT* rect, RECERR expected = REC_OK) {
      INTBOOL blank = true;
      EXPECT_EQ(kRecDetectBlankPageEx(0, &page, percent, rect, &blank), expected) << bits;
      return blank != 0;
    };
    EXPECT_TRUE(is_blank(90, nullptr) && is_blank(100, &clean)) << bits;
    EXPECT_FALSE(is_blank(91, nullptr) || is_blank(79, nullptr, API_PARAMETER_ERR)) << bits;
    if (bits > 1) is_blank(90, &outside, API_PARAMETER_ERR);
  }
}

// An invalid page handle leaves the thorough answer blank and the quick one not blank. A page that cannot be tested is
// never called blank, so a host that overlooks the error keeps the sheet.
TEST_F(BlankPage, AFailedTestKeepsTheSheet) {
  int not_a_page = 0;
  INTBOOL blank = false;
  EXPECT_EQ(kRecDetectBlankPage(0, reinterpret_cast<HPAGE>(&not_a_page), &blank), API_PARAMETER_ERR);
  EXPECT_TRUE(blank);
  blank = true;
  EXPECT_EQ(kRecDetectBlankPageEx(0, reinterpret_cast<HPAGE>(&not_a_page), 90, nullptr, &blank), API_PARAMETER_ERR);
  EXPECT_FALSE(blank);
  CPage without_image;
  blank = true;
  EXPECT_TRUE(Failed(kRecDetectBlankPage(0, &without_image, &blank)));
  EXPECT_FALSE(blank);
}

}  // namespace
}  // namespace velmora::test
