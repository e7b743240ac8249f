/*
 * Draws pages with known ink, hands TestBitmapAnchorArea a loose rectangle around it, and checks
 * the verdict in `usable` and the rectangle shrunk to the ink. A refused area still returns
 * REC_OK, so both results are checked.
 */
#include "imaging/anchors/anchor_area.h"

#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

constexpr double kSurroundings = 2.0;  // inches

// A word in large letters stands for a logo; the frame around the areas leaves room for it.
RECT DrawLogo(test::PagePainter& painter, int left, int baseline) {
  return painter.Line(left, baseline, "ACME", {.points = 40});
}

// Rows are 9 pixels apart and alternate rows shift by 4, so the 2 by 2 dots stagger: from top 400,
// row 400 starts at the left edge, row 409 four pixels in.
void DrawSpecks(test::PagePainter& painter, const RECT& area) {
  for (int y = area.top; y + 2 <= area.bottom; y += 9) {
    for (int x = area.left + (y / 9 % 2) * 4; x + 2 <= area.right; x += 9) painter.Fill({x, y, x + 2, y + 2});
  }
}

TEST(AnchorArea, TakesUniqueMarksAndRefusesNoisyOrRepeatedOnes) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    int twin_offset;  // 0: none
    bool specks;
    // Passed on as an argument; the specks must be refused even with it off.
    bool unique;
    int usable;
  } cases[] = {
      {"logo", 0, false, false, 1},
      {"logo, alone on the page", 0, false, true, 1},
      {"logo printed twice", 200, false, true, 0},
      {"specks", 0, true, false, 0},
  };
  for (const auto& test : cases) {
    test::PagePainter painter(1400, 1400);
    RECT ink;
    if (test.specks) {
      ink = {400, 400, 700, 550};
      DrawSpecks(painter, ink);
    } else {
      ink = DrawLogo(painter, 400, 500);
      if (test.twin_offset) DrawLogo(painter, 400, 500 + test.twin_offset);
    }
    const auto page = test::PageOf(painter);
    // Neither verdict is -1, so a call that leaves this unset fails the check.
    int usable = -1;
    RECT shrunk = {};
    ASSERT_EQ(TestBitmapAnchorArea(page->CreateImage(II_BW), Inflate(ink, 30, 20), &usable, &shrunk, test.unique,
                                   kSurroundings),
              REC_OK)
        << test.name;
    EXPECT_EQ(usable, test.usable) << test.name;
    if (!test.specks) {
      // The outer rectangle comes first: each side of `shrunk` may miss the ink by at most two
      // pixels.
      EXPECT_TRUE(Inside(Inflate(ink, 2, 2), shrunk) && Inside(shrunk, Inflate(ink, -2, -2))) << test.name;
    }
  }
}

TEST(AnchorArea, RefusesAreasTooSmallAfterShrinking) {
  const test::StartedLibrary library;
  test::PagePainter painter(800, 800);
  const RECT word = painter.Line(300, 300, "ok", {.points = 10});
  const auto page = test::PageOf(painter);
  int usable = -1;
  RECT shrunk = {};
  ASSERT_EQ(TestBitmapAnchorArea(page->CreateImage(II_BW), {200, 200, 600, 400}, &usable, &shrunk, true, kSurroundings),
            REC_OK);
  EXPECT_EQ(usable, 0);
  // Shows that the 400-pixel-wide area was shrunk to the word before being refused.
  EXPECT_LE(Width(shrunk), Width(word) + 2);
}

}  // namespace
}  // namespace velmora
