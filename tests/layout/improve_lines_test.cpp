/*
 * Draws a broken rule on a 1-bit page and checks that ImproveLines closes its gaps without
 * thickening it, then checks that other depths are refused with an error.
 */
#include <gtest/gtest.h>

#include <memory>

#include "image/image.h"
#include "layout/lines/improve_lines.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class ImprovedLines : public ::testing::Test {
 protected:
  StartedLibrary library;
};

// A rule 4 pixels thick with gaps in it, as a poor scan leaves one.
TEST_F(ImprovedLines, CloseTheGapsOfABrokenRule) {
  Picture picture(900, 300, 255);
  for (int y = 148; y < 152; ++y) {
    for (int x = 100; x < 800; ++x) {
      // Whitens 3 columns in every 50, such as 150 to 152, through the full thickness of the rule.
      if (x % 50 >= 3) picture.At(x, y) = 0;
    }
  }
  auto page = std::make_unique<CPage>();
  page->Attach(II_ORIGINAL, ToImage(picture, 1));
  ASSERT_EQ(ImproveLines(*page, nullptr), REC_OK);
  ASSERT_GE(page->LineCount(), 1);
  const Picture improved = ToPicture(*page->GetImage(II_CURRENT));
  int gaps = 0;
  // The outer 20 pixels at each end are not judged.
  for (int x = 120; x < 780; ++x) gaps += improved.At(x, 150) != 0;
  EXPECT_EQ(gaps, 0);
  // Column 450 was a gap, so white here shows that the filling stayed near the rule's rows, 148 to
  // 151.
  EXPECT_EQ(improved.At(450, 140), 255);
  EXPECT_EQ(improved.At(450, 160), 255);
}

TEST_F(ImprovedLines, RefuseDepthsWithoutAWriter) {
  for (const int depth : {4, 16, 32}) {
    SCOPED_TRACE(depth);
    auto page = std::make_unique<CPage>();
    page->Attach(II_ORIGINAL, RandomImage({100, 100}, depth));
    EXPECT_EQ(ImproveLinesEx(*page, nullptr), IMG_BITSPERPIXEL_ERR);
    // A refused page must not be left with lines.
    EXPECT_EQ(page->LineCount(), 0);
  }
  auto gray = std::make_unique<CPage>();
  gray->Attach(II_ORIGINAL, RandomImage({100, 100}, 8));
  EXPECT_EQ(ImproveLines(*gray, nullptr), IMG_BITSPERPIXEL_ERR);
}

}  // namespace
}  // namespace velmora::test
