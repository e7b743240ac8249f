/*
 * Draws a form twice with the same six text blocks, once in its template place and once displaced,
 * lays zones round the template ink on the displaced page, and checks where ImgAutoZonePosition
 * leaves them. The template painter only supplies measurements; the page under test is made from
 * the displaced one. A last test covers a page without ink and the clamping done by
 * ShiftZoneLayouts.
 */
#include "layout/position/auto_zone_position.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/rect.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// Smaller than either component of the nonzero shifts below, so a zone that stays put cuts through
// its displaced ink and the test fails.
constexpr int kZoneMargin = 12;  // pixels of white around the ink of a template's zone

// Six blocks of two or three text lines, in two columns, moved by (dx, dy). Returns the ink box of each block.
std::vector<RECT> DrawBlocks(test::PagePainter& painter, int dx, int dy) {
  static const char* const kLines[] = {"Name of the applicant", "Street and number", "Postal code and town",
                                       "Date of birth",         "Place of birth",    "Nationality"};
  std::vector<RECT> blocks;
  for (int b = 0; b < 6; ++b) {
    // Even blocks stand left and odd ones right: block 3 starts at (1300, 750) before the shift
    // and has three lines, with baselines at 810, 880 and 950.
    const int left = 200 + (b % 2) * 1100 + dx;
    const int top = 300 + (b / 2) * 450 + dy;
    RECT ink = kInvertedRect;
    for (int line = 0; line < 2 + b % 2; ++line) {
      ink = BoundingBox(ink, painter.Line(left, top + 60 + line * 70, kLines[(b + line) % 6], {.points = 14}));
    }
    blocks.push_back(ink);
  }
  return blocks;
}

bool Holds(const RECT& zone, const RECT& ink) { return Inside(zone, ink); }

TEST(AutoZonePosition, MovesTemplateZonesOntoShiftedText) {
  // Declared first so that it outlives the pages made in the loop.
  const test::StartedLibrary library;
  const struct { int dx, dy; } shifts[] = {{25, -18}, {-30, 22}, {0, 0}};
  for (const auto& shift : shifts) {
    test::PagePainter blank(2480, 1800), filled(2480, 1800);
    const std::vector<RECT> template_blocks = DrawBlocks(blank, 0, 0);
    const std::vector<RECT> ink = DrawBlocks(filled, shift.dx, shift.dy);
    const auto page = test::PageOf(filled);
    // Zones are added in block order, so zone z belongs to ink[z] below.
    for (const RECT& block : template_blocks)
      test::AddUserZone(*page, Inflate(block, kZoneMargin, kZoneMargin), ZT_FLOW);

    ASSERT_EQ(ImgAutoZonePosition(*page), REC_OK);
    for (int z = 0; z < 6; ++z) {
      const RECT& zone = page->UserZone(z)->rect;
      EXPECT_TRUE(Holds(zone, ink[z])) << "shift " << shift.dx << ',' << shift.dy << " zone " << z << ": " << zone.left
                                       << ' ' << zone.top << ' ' << zone.right << ' ' << zone.bottom << " ink "
                                       << ink[z].left << ' ' << ink[z].top << ' ' << ink[z].right << ' '
                                       << ink[z].bottom;
    }
  }
}

TEST(AutoZonePosition, MovesOnlyTheZoneAskedFor) {
  const test::StartedLibrary library;
  test::PagePainter blank(2480, 1800), filled(2480, 1800);
  const std::vector<RECT> template_blocks = DrawBlocks(blank, 0, 0);
  DrawBlocks(filled, 25, -18);
  const auto page = test::PageOf(filled);
  for (const RECT& block : template_blocks) test::AddUserZone(*page, Inflate(block, kZoneMargin, kZoneMargin), ZT_FLOW);
  // The index counts from zero: 2 is the left block of the middle row.
  ASSERT_EQ(ImgAutoZonePosition(*page, 2), REC_OK);
  for (int z = 0; z < 6; ++z) {
    const RECT before = Inflate(template_blocks[z], kZoneMargin, kZoneMargin);
    const RECT& after = page->UserZone(z)->rect;
    // Zone 2 passes if either its left or its top changed; the others must keep both.
    EXPECT_EQ(after.left == before.left && after.top == before.top, z != 2) << "zone " << z;
  }
}

TEST(AutoZonePosition, LeavesZonesOnAnEmptyPageAndClampsShiftedOnes) {
  const test::StartedLibrary library;
  test::PagePainter painter(800, 600);
  const auto page = test::PageOf(painter);
  test::AddUserZone(*page, {100, 100, 300, 200}, ZT_FLOW);
  ASSERT_EQ(ImgAutoZonePosition(*page), REC_OK);
  EXPECT_EQ(page->UserZone(0)->rect.left, 100);
  EXPECT_EQ(page->UserZone(0)->rect.top, 100);

  // The plain shift would give {800, -200, 1000, -100}, wholly off the 800 by 600 page; the
  // clamped zone keeps a width and height of one pixel at the top right corner.
  ASSERT_EQ(ShiftZoneLayouts(*page, kAllZones, 700, -300, false), REC_OK);
  const RECT& moved = page->UserZone(0)->rect;
  EXPECT_EQ(moved.left, 798);
  EXPECT_EQ(moved.top, 0);
  EXPECT_EQ(moved.right, 799);
  EXPECT_EQ(moved.bottom, 1);
}

}  // namespace
}  // namespace velmora
