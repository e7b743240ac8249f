// Specks in the gap between two columns of text, as the gutter of a spread holds: they are not labels of the column
// on their right, and its lines are read without them.
#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <algorithm>
#include <string>

#include "geometry/rect.h"
#include "layout/decomp/decomp.h"
#include "layout/decomp/scan/scan.h"
#include "layout/decomp/state.h"
#include "layout/page_description.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using namespace test;

constexpr char kFace[] = "/usr/share/fonts/truetype/fonts-georgewilliams/Caliban.ttf";

class ColumnGapSpecks : public testing::Test {
 protected:
  StartedLibrary library_;
};

// A cluster of specks with two slivers of ink as high as a letter, at 300 dpi, 56 pixels wide and 92 high.
void DrawSpeckCluster(PagePainter& painter, POINT at) {
  for (int y = 0; y < 92; y += 10) {
    for (int x = (y / 10) % 3 * 6; x < 50; x += 16) painter.Fill({at.x + x, at.y + y, at.x + x + 7, at.y + y + 6});
  }
  painter.Fill({at.x + 22, at.y + 20, at.x + 28, at.y + 66});
  painter.Fill({at.x + 40, at.y + 40, at.x + 46, at.y + 86});
}

TEST_F(ColumnGapSpecks, SpecksBetweenColumnsAreNoLabelsOfTheRightOne) {
  constexpr RECT kLeft{150, 300, 1130, 2600}, kRight{1400, 300, 2380, 2600};
  constexpr POINT kClusters[] = {{1212, 900}, {1212, 2000}};
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph(kLeft, Prose(260, 31), {.font = kFace});
  painter.Paragraph(kRight, Prose(260, 37), {.font = kFace});
  for (const POINT cluster : kClusters) DrawSpeckCluster(painter, cluster);
  auto page = PageOf(painter);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);

  for (const CZone* zone : ZonesOfType(*page, ZT_FLOW)) {
    if (zone->IntersectRect(Inflate(kRight, -50, -50))) {
      EXPECT_GT(zone->rect.left, kClusters[0].x + 56);
    }
  }
}

// On a page thick with dust, the pieces of a column that took in specks of the gutter beside them end where the
// letters of their lines do, a line's closing mark and the dilation's margin past them; at the end of the scan only
// the columns, as high as half the page, are trimmed, and a head across the gutter never is.
TEST(GutterTrim, PiecesOfAColumnThatTookInSpecksOfTheGutterEndAtItsLetters) {
  constexpr int kCell = 4, kGutterFirst = 300, kGutterLast = 311, kDilate = 2, kLetter = 8;
  constexpr int kReach = kDilate + kLetter / 4;
  constexpr RECT kLeftPiece{240, 1000, 1240, 1600}, kRightPiece{1228 - 3 * kCell, 1000, 2240, 1600};
  constexpr RECT kHead{240, 500, 2240, 560};
  for (const GutterTrim which : {GutterTrim::kColumns, GutterTrim::kAllBlocks}) {
    SCOPED_TRACE(which == GutterTrim::kColumns ? "the columns" : "all blocks");
    DECOMPSTATE state;
    DecompSetGeometry(state, {2550, 3300}, {300, 300});
    state.dilate = kDilate;
    state.letterCells = kLetter;
    state.gutterCells = {{kGutterFirst, kGutterLast}};
    state.lineLetterCells.assign(static_cast<size_t>(state.redWidth) * state.redHeight, 0);
    for (int y = 0; y < state.redHeight; ++y) {
      for (int x = 60; x < state.redWidth - 60; ++x) {
        if (x < kGutterFirst || x >= kGutterLast)
          state.lineLetterCells[static_cast<size_t>(y) * state.redWidth + x] = 1;
      }
    }
    for (const RECT& rect : {kLeftPiece, kRightPiece, kHead}) {
      DECOMPBLOCK& block = state.blocks[state.blockCount++];
      block.rect = rect;
      block.type = BlockKind::kPlain;
      block.level = kLevelLive;
    }
    DecompTrimColumnsAtGutters(state, which);
    const bool trimmed = which == GutterTrim::kAllBlocks;
    EXPECT_EQ(state.blocks[0].rect.right, trimmed ? (kGutterFirst + kReach) * kCell : kLeftPiece.right);
    EXPECT_EQ(state.blocks[1].rect.left, trimmed ? (kGutterLast - kReach) * kCell : kRightPiece.left);
    EXPECT_EQ(state.blocks[2].rect, kHead);
  }
}

}  // namespace
}  // namespace velmora
