/*
 * Checks a table's grid of cells under splitting, merging, dragging, turning and resizing. Most
 * tests start from Grid, change it and compare cell rectangles or border lines with values worked
 * out by hand. The rule behind them is that the cells tile the table without gap or overlap, which
 * TilesExactly proves pixel by pixel after random edits. A line between two cells is kept on both
 * of them, so tests often change it from one side and read it from the other. A selection limits
 * the edits that follow, so it has to be ended before an edit that is meant for the whole table.
 */
#include "page/table/table.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <random>

#include "geometry/rect.h"

namespace velmora {
namespace {

constexpr SIZE kDpi = {300, 300};
constexpr CellLine kSolid = {2, LS_SOLID, 0x0000FF};

// Cells of 100 by 100 pixels.
CTable Grid(int rows, int columns, CellLine line = kSolid, SIZE dpi = kDpi) {
  CTable table({100 * columns, 100 * rows}, dpi, 1);
  for (int i = 1; i < columns; ++i) table.SplitCells(true, 100 * i, line);
  for (int i = 1; i < rows; ++i) table.SplitCells(false, 100 * i, line);
  return table;
}

// The result is that of the merge. The selection is ended in either case, since it would otherwise
// limit the next edit of the same table.
RECERR Merge(CTable& table, const RECT& area) {
  table.SelectCells(area, false);
  const RECERR result = table.MergeCells();
  table.EndSelection();
  return result;
}

std::vector<RECT> RectsOf(const CTable& table) {
  std::vector<RECT> rects;
  for (const CTableCell& cell : table.Cells()) rects.push_back(cell.rect);
  return rects;
}

// Paints every cell and counts the coats.
bool TilesExactly(const CTable& table) {
  const SIZE size = table.GetTableSize();
  std::vector<uint8_t> coats(size.cx * size.cy);
  for (const RECT& rect : RectsOf(table)) {
    if (IsEmpty(rect) || !Inside(RectOfSize(size), rect)) return false;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) ++coats[y * size.cx + x];
    }
  }
  return std::ranges::count(coats, 1) == std::ssize(coats);
}

TEST(Table, RandomEditsKeepTheTiling) {
  int splits = 0, merges = 0, moves = 0;
  for (unsigned seed = 0; seed < 20; ++seed) {
    std::mt19937 random(seed);
    // Drawing from the generator directly, rather than through a standard distribution, gives the
    // same numbers with any library, so a seed and step in a failure message can be replayed.
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    CTable table({160, 120}, {64, 64}, 1);
    for (int step = 0; step < 150; ++step) {
      // Read anew in each step, because a turn may have swapped width and height.
      const SIZE size = table.GetTableSize();
      table.EndSelection();
      // About one step in three goes on without a selection and so edits the table as a whole.
      if (below(3) != 0)
        table.SelectCells(RectOfSize({below(40) + 1, below(30) + 1}, {below(size.cx), below(size.cy)}), false);
      const int cell = below(table.GetCellNumber());
      const auto border = static_cast<BORDERINDEX>(1 + below(4));
      BorderDrag drag;
      bool done = false;
      // Nine steps in ten split, merge or move. The purges, deletions and turns are kept rare
      // because they would undo the grid faster than it grows.
      switch (below(20) < 18 ? below(3) : 3 + below(4)) {
        case 0:
          splits += table.SplitCells(below(2) != 0, below(160), {1, static_cast<RLSTYLE>(below(3))}) == REC_OK;
          break;
        case 1: merges += table.MergeCells() == REC_OK; break;
        case 2:
          ASSERT_EQ(table.DragBorder(cell, border, &drag), REC_OK);
          // Aims from two pixels below the allowed range to two above it, so both accepted and
          // refused moves occur: for 38 to 162 the positions are 36 to 164. The max keeps the
          // limit of below positive when a border has no room to move.
          moves += table.MoveBorder(cell, border, drag.min - 2 + below(std::max(drag.max - drag.min, 0) + 5)) == REC_OK;
          break;
        case 3: table.DeleteHSplitter(table.GetCellRect(cell)->top, done); break;
        case 4: table.DeleteVSplitter(table.GetCellRect(cell)->right, 0, below(size.cy)); break;
        case 5: table.PurgeNonLineSplitters(false); break;
        default: table.Rotate(static_cast<IMG_ROTATE>(1 + below(4) + 128 * below(2)));
      }
      ASSERT_TRUE(TilesExactly(table)) << "seed " << seed << ", step " << step;
    }
  }
  // Guards against a run in which nearly all edits were refused and the tiling held for that
  // reason alone.
  EXPECT_GT(std::min({splits, merges, moves}), 200);
}

TEST(Table, InsertedCellsMustTile) {
  // In turn: cells that tile but come in the wrong order, an overlap from 50 to 60, a gap on the
  // right, and an empty cell inside a full one.
  const std::pair<std::vector<RECT>, bool> cases[] = {
      {{{50, 0, 100, 100}, {0, 0, 50, 100}}, true},
      {{{0, 0, 60, 100}, {50, 0, 90, 100}}, false},
      {{{0, 0, 50, 100}}, false},
      {{{0, 0, 100, 100}, {10, 10, 10, 20}}, false},
  };
  for (const auto& [rects, valid] : cases) {
    // The 0 makes a table without a first cell, unlike the 1 elsewhere, so that the inserted cells
    // are all it has.
    CTable table({100, 100}, kDpi, 0);
    for (const RECT& rect : rects) {
      CTableCell cell;
      cell.rect = rect;
      cell.SetBorder(kLeftSide, {0, LS_DOUBLE, 5});
      ASSERT_EQ(table.InsertCell(cell), REC_OK);
    }
    EXPECT_EQ(table.Sort(), valid ? REC_OK : API_PARAMETER_ERR);
    // A line of width 0 is no line: the style and colour given with it are dropped.
    EXPECT_EQ(table.Cells()[0].Border(kLeftSide), CellLine{});
  }
}

TEST(Table, SplitDrawsItsLineAndHandsOnReferences) {
  CTable table({400, 200}, kDpi, 1);
  table.SetCellReference(0, 5);
  table.SetCellName(0, "first");
  // The callback makes the new cell's reference out of the old one, 5 to 105, while the name stays
  // with the first cell. The width of 100 asked for is cut to 60 at this resolution.
  ASSERT_EQ(table.SplitCells(true, 150, {100, LS_DASHED, 7}, [](int reference) { return reference + 100; }), REC_OK);
  EXPECT_EQ(RectsOf(table), (std::vector<RECT>{{0, 0, 150, 200}, {150, 0, 400, 200}}));
  EXPECT_EQ(table.Cells()[0].Border(kRightSide), (CellLine{60, LS_DASHED, 7}));
  EXPECT_EQ(table.Cells()[1].reference, 105);
  EXPECT_EQ(table.GetCellName(1), nullptr);

  // Close to a border, a line splits nothing and can only strengthen it.
  for (const auto& [drawn, left] :
       {std::pair{LS_DOTTED, LS_DASHED}, {LS_SOLID, LS_SOLID}, {LS_DOUBLE, LS_DOUBLE}, {LS_SOLID, LS_DOUBLE}}) {
    EXPECT_EQ(table.SplitCells(true, 170, {3, drawn}), IMG_NOMORE_WARN);
    EXPECT_EQ(table.Cells()[1].borderStyle[kLeftSide], left);
  }
}

TEST(Table, LineWidthsSurviveHighResolutions) {
  CTable table({2000, 2000}, {1300, 1300}, 1);
  table.SplitCells(true, 1000, {10, LS_SOLID});
  EXPECT_EQ(table.Cells()[0].borderWidth[kRightSide], 10);
  EXPECT_EQ(table.SetBorderWidth(0, BORDER_RIGHT, 255, LS_SOLID), REC_OK);
  EXPECT_EQ(table.Cells()[1].borderWidth[kLeftSide], 255);
}

TEST(Table, WalksLinesAroundAMergedCell) {
  CTable table = Grid(2, 3);
  int rows = 0, columns = 0;
  EXPECT_EQ(table.GetDimensions(&rows, &columns), 6);
  EXPECT_EQ(std::pair(rows, columns), std::pair(2, 3));
  // Merging the middle column leaves five cells that no longer form full rows and columns, so the
  // dimensions come back as 0 while the cell count is still returned.
  ASSERT_EQ(Merge(table, {100, 0, 200, 200}), REC_OK);
  EXPECT_EQ(table.GetDimensions(&rows, &columns), 5);
  EXPECT_EQ(rows, 0);
  // The area touches the first cell and the tall one, which together do not make a rectangle.
  EXPECT_EQ(Merge(table, {0, 0, 200, 100}), IMG_NOMORE_WARN);

  std::vector<RECT> lines;
  HSplitterSegment segment;
  for (table.StartNextHSplitter(); table.GetNextHSplitter(segment) == REC_OK;)
    lines.push_back({segment.x1, segment.y, segment.x2, segment.y});
  for (table.StartPrevHSplitter(); table.GetPrevHSplitter(segment) == REC_OK;)
    lines.push_back({segment.x1, segment.y, segment.x2, segment.y});
  // The tall cell interrupts the line at 100, so it comes in two pieces. The walk forward gives
  // those two; the walk back gives them in reverse and then the table's top edge as well.
  EXPECT_EQ(lines,
            (std::vector<RECT>{
                {0, 100, 100, 100}, {200, 100, 300, 100}, {200, 100, 300, 100}, {0, 100, 100, 100}, {0, 0, 300, 0}}));

  POINT from, to;
  uint8_t width = 0;
  int length = 0;
  for (table.StartNextBorder(); table.GetNextBorder(&from, &to, &width) == REC_OK;)
    length += to.x - from.x + to.y - from.y;
  // Two inner columns lines of height 200 and two row pieces of length 100, each counted once
  // although two cells share it. The outer edge is not part of the walk.
  EXPECT_EQ(length, 2 * 200 + 2 * 100);

  // The tall neighbour reaches past the end of this border.
  EXPECT_EQ(table.SetBorderWidth(0, BORDER_RIGHT, 1, LS_DOTTED), API_PARAMETER_ERR);
  EXPECT_EQ(table.SetBorderColor(0, BORDER_RIGHT, 9), API_PARAMETER_ERR);
  // Seen from the tall cell the border is complete, so the change is allowed and reaches both
  // neighbours on the left, including cell 3 in the lower row.
  EXPECT_EQ(table.SetBorderColor(1, BORDER_LEFT, 9), REC_OK);
  EXPECT_EQ(table.Cells()[3].borderColor[kRightSide], 9u);
}

TEST(Table, ADragEndsWithTheSelection) {
  CTable table = Grid(3, 3);
  BorderDrag drag;
  table.DragBorder(4, BORDER_LEFT, &drag);
  // Without a selection the whole line moves, from 0 to 300. It has to stay 38 pixels away from
  // the next lines at 0 and 200, hence 38 to 162.
  EXPECT_EQ(std::tuple(drag.xy, drag.from, drag.to, drag.min, drag.max), std::tuple(100, 0, 300, 38, 162));
  table.SelectCell(4);
  table.DragBorder(4, BORDER_BOTTOM, &drag);
  // With cell 4 selected just its own stretch, 100 to 200, moves. Rows may be thinner than
  // columns: the margin here is 17, giving 117 to 283, so 116 below is refused.
  EXPECT_EQ(std::tuple(drag.xy, drag.from, drag.to, drag.min, drag.max), std::tuple(200, 100, 200, 117, 283));
  EXPECT_EQ(table.MoveBorder(4, BORDER_BOTTOM, 116), API_PARAMETER_ERR);
  EXPECT_EQ(table.MoveBorder(0, BORDER_LEFT, 20), API_PARAMETER_ERR);
  // Only the four sides of a cell are borders to drag.
  for (const BORDERINDEX none : {BORDER_NONE, BORDERINDEX{7}, BORDERINDEX{-2}}) {
    EXPECT_EQ(table.DragBorder(4, none, &drag), API_PARAMETER_ERR) << none;
  }
}

TEST(Table, HitTestFindsTheNearestBorder) {
  CTable table = Grid(1, 1);
  // A point 3 pixels outside still hits the border, but one 5 outside misses the table. In the
  // corner at (2, 2) both sides are equally near and the left one wins; at (3, 98) the bottom is
  // nearer, 2 against 3.
  const std::tuple<POINT, RECERR, BORDERINDEX> cases[] = {
      {{-3, 40}, REC_OK, BORDER_LEFT}, {{103, 40}, REC_OK, BORDER_RIGHT}, {{105, 40}, IMG_NOMORE_WARN, BORDER_NONE},
      {{2, 2}, REC_OK, BORDER_LEFT},   {{3, 98}, REC_OK, BORDER_BOTTOM},  {{50, 50}, REC_OK, BORDER_NONE}};
  for (const auto& [point, result, expected] : cases) {
    int cell = -1;
    BORDERINDEX border = BORDER_TOP;
    EXPECT_EQ(table.GetPointInfo(point, 5, 5, &cell, &border), result);
    EXPECT_EQ(border, expected) << point.x << "," << point.y;
  }
}

TEST(Table, PurgeMergesWhatNoLineSeparates) {
  CTable bare = Grid(3, 3, {});
  CTable ruled = Grid(3, 3);
  bare.PurgeNonLineSplitters(false);
  ruled.PurgeNonLineSplitters(false);
  EXPECT_EQ(bare.GetCellNumber(), 1);
  EXPECT_EQ(ruled.GetCellNumber(), 9);
}

TEST(Table, BordersTurnWithTheirCells) {
  for (const int turn : {2, 3, 4, 129, 130, 131, 132}) {
    CTable table = Grid(2, 3);
    table.Rotate(static_cast<IMG_ROTATE>(turn));
    const SIZE size = table.GetTableSize();
    for (const CTableCell& cell : table.Cells()) {
      // Whatever the turn, a side that touches the table's edge must have no line, and an inner
      // one must have the solid line with its width and colour.
      const bool inner[] = {cell.rect.left > 0, cell.rect.top > 0, cell.rect.right < size.cx,
                            cell.rect.bottom < size.cy};
      for (int side = 0; side < kCellSides; ++side)
        EXPECT_EQ(cell.Border(side), inner[side] ? kSolid : CellLine{}) << turn;
    }
  }
}

TEST(Table, FollowsItsZone) {
  CTable table = Grid(1, 3);
  // The new area starts 70 pixels further right, so the lines at 100 and 200 move to 30 and 130.
  // The first column would be 30 wide, too thin to keep, and joins its neighbour. The last cell
  // stretches to the new width of 250.
  ASSERT_EQ(table.Resize({70, 0}, {250, 80}), REC_OK);
  EXPECT_EQ(RectsOf(table), (std::vector<RECT>{{0, 0, 130, 80}, {130, 0, 250, 80}}));
  // A resolution of 0 across leaves the widths alone, while down the page 100 to 150 dpi turns 80
  // into 120.
  table.SetResolution({0, 100});
  table.RescaleDPI({300, 150});
  EXPECT_EQ(RectsOf(table), (std::vector<RECT>{{0, 0, 130, 120}, {130, 0, 250, 120}}));

  // A thin column becomes a row that is too thin to keep.
  table.Cells()[0].rect.right = table.Cells()[1].rect.left = 5;
  ASSERT_EQ(table.Rotate(ROT_RIGHT), REC_OK);
  EXPECT_EQ(RectsOf(table), (std::vector<RECT>{{0, 0, 120, 250}}));
}

}  // namespace
}  // namespace velmora
