/*
 * Paints a grid, has ZeltoLineRemoval take its rules out of the page's image in place, and
 * compares the black pixels counted before and after.
 */
#include "engine/line_removal.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/entries.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// The right and bottom edges of the area are excluded, and the read lock is held until the count
// is done.
int BlackIn(const CImage& image, const RECT& area) {
  const ImageReadLock reading(image);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += IsBlackPixel(image, x, y);
  }
  return count;
}

// The flag words that callers pass all remove the rules of the area from the image, and report them.
TEST(LineRemoval, RemovesTheRulesOfTheAreaWhateverTheCallersFlags) {
  const test::StartedLibrary library;
  for (const unsigned flags : {0u, kLinesOfArea | kCombTeeth, 25u}) {
    SCOPED_TRACE(flags);
    // Each flag word needs a freshly painted page, since the removal before it has changed the
    // image.
    test::PagePainter painter(1200, 900);
    painter.Grid({200, 200, 1000, 700}, 2, 4, 4);
    const auto page = test::PageOf(painter);
    CImage& image = *page->CreateImage(II_BW);
    const RECT area = {150, 150, 1050, 750};
    const int before = BlackIn(image, area);
    ASSERT_GT(before, 0);
    std::vector<RLINE> found;
    ASSERT_EQ(ZeltoLineRemoval(image, area, flags, {}, found), REC_OK);
    // A lower bound, so a rule reported in several pieces still passes.
    EXPECT_GE(found.size(), 8u);
    EXPECT_LT(BlackIn(image, area), before / 10);
  }
}

}  // namespace
}  // namespace velmora
