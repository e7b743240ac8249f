// Rules and cell grids on hand-made lines and words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "layout/decomp/builders.h"
#include "layout/decomp/grids/ruled_cells.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/grids/text_cells.h"
#include "layout/decomp/grids/text_columns.h"
#include "layout/decomp/lines/rules.h"
#include "layout/decomp/refine/text_lines.h"
#include "page/table/table.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

RECLINE Line(int x1, int y1, int x2, int y2) { return {.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .width = 3}; }

// Cells of 400 x 100 pixels from (100, 100).
RawLines GridLines(int rows, int columns) {
  RawLines lines;
  for (int i = 1; i <= rows + 1; ++i) lines.horizontal.push_back(Line(100, 100 * i, 100 + 400 * columns, 100 * i));
  for (int i = 0; i <= columns; ++i)
    lines.vertical.push_back(Line(100 + 400 * i, 100, 100 + 400 * i, 100 + 100 * rows));
  return lines;
}

// A page of the painter's drawing whose rules are found, and its ruled tables added to the state's blocks.
std::unique_ptr<CPage> FindRuledTables(DECOMPSTATE& state, const test::PagePainter& painter) {
  auto page = PageOf(painter);
  CImage& image = *page->GetImage(II_CURRENT);
  state.page = page.get();
  state.area = image.Bounds();
  EXPECT_EQ(DecompFindLines(state, image, state.area), 0u);
  DecompFindGriddedTableBlocks(state, image);
  return page;
}

class Grids : public testing::Test {
 protected:
  Grids() { DecompSetGeometry(state_, {2400, 3000}, {300, 300}); }

  // Finds the text columns of a block of `words` afresh, and expects three lists, not a table, cut within a few
  // pixels of `first` and `second`.
  void ExpectThreeListsCutAt(const DECOMPBLOCK& block, const std::vector<RECT>& words, int first, int second) {
    state_.columnCuts.fill(kNoColumnCut);
    EXPECT_FALSE(DecompFindTextColumns(state_, block, words).is_table);
    EXPECT_NEAR(state_.columnCuts[0], first, 7);
    EXPECT_NEAR(state_.columnCuts[1], second, 7);
  }

  test::StartedLibrary library_;
  DECOMPSTATE state_;
};

TEST_F(Grids, RuleEndsSnapOntoNearCrossingRulesAndDoubleRulesJoin) {
  DecompInitLines(state_, {{Line(105, 200, 880, 200), Line(100, 400, 500, 400), Line(100, 410, 500, 410),
                            Line(502, 400, 900, 400), Line(502, 410, 900, 410)},
                           {Line(100, 100, 100, 600), Line(900, 100, 900, 600)}});
  ASSERT_EQ(state_.hLines.size(), 2u);
  EXPECT_EQ(state_.hLines[0].x, 100);
  EXPECT_EQ(state_.hLines[0].length, 780) << "20 pixels are too far to snap";
  EXPECT_EQ(state_.hLines[1].style, DECOMPRULE::kDouble);
  EXPECT_EQ(state_.hLines[1].y, 405);
  EXPECT_EQ(state_.hLines[1].length, 800);
}

TEST_F(Grids, ConfidenceGrowsWithTheGrid) {
  const ImagePtr image = test::ToImage(test::Picture(2400, 3000));
  const struct {
    int rows, columns;
    TableConfidence expected;
  } cases[] = {{1, 1, kNoTable}, {2, 1, kNoTable}, {2, 2, kLikelyTable}, {5, 4, kSureTable}};
  for (const auto& [rows, columns, expected] : cases) {
    DecompInitLines(state_, GridLines(rows, columns));
    const RECT box{100, 100, 100 + 400 * columns, 100 + 100 * rows};
    EXPECT_EQ(DecompTestTableGrid(state_, *image, box, false), expected) << rows << " x " << columns;
  }
}

TEST_F(Grids, ColumnRulesMakeATableOnlyWithRulesThatCloseItsCells) {
  const ImagePtr image = test::ToImage(test::Picture(2400, 3000));
  constexpr RECT kBox{100, 100, 2100, 1100};
  // Seven evenly spaced rules down the box, as the meridians of a map.
  RawLines meridians;
  for (int x = kBox.left; x <= kBox.right; x += 2000 / 6) meridians.vertical.push_back(Line(x, 100, x, 1100));
  DecompInitLines(state_, meridians);
  EXPECT_EQ(DecompTestTableGrid(state_, *image, kBox, false), kNoTable) << "columns alone";

  RawLines labelled = meridians;  // a boxed label in the last column closes a cell of its own
  labelled.horizontal = {Line(1800, 150, 2050, 150), Line(1800, 300, 2050, 300)};
  labelled.vertical.insert(labelled.vertical.end() - 1, {Line(1800, 150, 1800, 300), Line(2050, 150, 2050, 300)});
  DecompInitLines(state_, labelled);
  ASSERT_EQ(DecompCollectGridCells(state_, kBox).size(), 1u);
  EXPECT_EQ(DecompTestTableGrid(state_, *image, kBox, false), kNoTable) << "columns and a boxed label";

  RawLines framed = meridians;
  framed.horizontal = {Line(100, 100, 2100, 100), Line(100, 1100, 2100, 1100)};
  DecompInitLines(state_, framed);
  EXPECT_NE(DecompTestTableGrid(state_, *image, kBox, false), kNoTable) << "closed by their borders";
}

TEST_F(Grids, RulesSplitOnlyTheCellsThatTheyCross) {
  RawLines lines = GridLines(4, 3);
  lines.vertical[1].y1 = 200;    // the first two header cells are one
  lines.horizontal[3].x1 = 500;  // and so are the last two of the first column
  lines.horizontal[2].x2 = 650;  // this rule is only broken
  lines.horizontal.push_back(Line(700, 301, 1300, 301));
  DecompInitLines(state_, lines);
  DECOMPBLOCK block{.rect = {100, 100, 1300, 500}};
  ASSERT_TRUE(DecompMakeRuledTable(state_, block));
  EXPECT_TRUE(block.table->Check());
  EXPECT_EQ(block.table->GetCellNumber(), 10);
  EXPECT_EQ(*block.table->GetCellRect(0), (RECT{0, 0, 800, 100}));
}

// The letter boxes of a text layer span their font's whole height, so in tight rows the lines of two rows join and
// their words reach across the rule between them. A table found from its rules keeps that rule as a row line; a
// block that is only taken for a table keeps the words whole.
TEST_F(Grids, WordsAcrossARowRuleSplitOnlyATableFoundFromItsRules) {
  const struct {
    BlockLevel level;
    int rows;
  } cases[] = {{kLevelLocked, 4}, {kLevelLive, 2}};
  for (const auto& [level, rows] : cases) {
    DecompInitLines(state_, GridLines(4, 3));
    state_.words.clear();
    state_.textLines.clear();
    for (const int top : {105, 305}) {
      const int first = static_cast<int>(state_.words.size());
      for (int x = 110; x < 1300; x += 400) state_.words.push_back({{x, top, x + 200, top + 190}});
      state_.textLines.push_back({0, 3, first, {110, top, 1110, top + 190}});
    }
    DECOMPBLOCK block{.rect = {100, 100, 1300, 500}, .level = level, .lineCount = 2};
    block.table = DecompNewGrid(state_, block);
    DecompMarkBlockLines(state_, block.rect);
    DecompSplitCellsByLines(state_, *block.table, block);
    EXPECT_TRUE(block.table->Check());
    EXPECT_EQ(block.table->GetNumRows(), rows) << "level " << int{level};
    EXPECT_EQ(block.table->GetCellNumber(), 3 * rows) << "level " << int{level};
  }
}

// A gray rule printed or rendered in one bit may break into several pieces along its row. Pieces that each begin
// less than half an inch after the one before still split the row from edge to edge, and none of them is taken for a
// rule that begins inside its cell.
TEST_F(Grids, ARuleBrokenIntoPiecesSplitsTheRowAsOne) {
  RawLines lines = GridLines(4, 3);
  lines.horizontal[1] = Line(100, 200, 200, 200);
  lines.horizontal.insert(lines.horizontal.begin() + 2,
                          {Line(240, 200, 330, 200), Line(370, 200, 460, 200), Line(500, 200, 1300, 200)});
  DecompInitLines(state_, lines);
  DECOMPBLOCK block{.rect = {100, 100, 1300, 500}};
  ASSERT_TRUE(DecompMakeRuledTable(state_, block));
  EXPECT_TRUE(block.table->Check());
  ASSERT_EQ(block.table->GetCellNumber(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(*block.table->GetCellRect(i), (RECT{400 * (i % 3), 100 * (i / 3), 400 * (i % 3 + 1), 100 * (i / 3 + 1)}));
  }
}

// A light rule that a print in one bit dithered into dots comes through in pieces: its dots give out for a stretch
// after each column rule, so that its pieces begin well inside their cells and whole cells have none. A row whose
// pieces make an inch together is a row of the whole table: a cell that spans it is split where its text has a line
// on each side, and a label set across the middle of two rows keeps them one cell.
TEST_F(Grids, ARowRuleFoundInPiecesFarApartSplitsEveryCellThatItsTextAllows) {
  for (const bool label_across_rows : {false, true}) {
    SCOPED_TRACE(testing::Message() << "a label across two rows " << label_across_rows);
    RawLines lines;
    lines.horizontal = {Line(100, 100, 1700, 100),  Line(600, 200, 900, 200), Line(1400, 200, 1700, 200),
                        Line(1000, 300, 1300, 300), Line(200, 400, 500, 400), Line(1000, 400, 1300, 400),
                        Line(100, 500, 1700, 500)};
    for (const int x : {100, 500, 900, 1300, 1700}) lines.vertical.push_back(Line(x, 100, x, 500));
    DecompInitLines(state_, lines);
    state_.words.clear();
    state_.textLines.clear();
    for (const int top : {120, 220, 320, 420}) {
      const int first = static_cast<int>(state_.words.size());
      if (!label_across_rows || top == 120 || top == 420) {
        state_.words.push_back({{120, top, 450, top + 60}});
      } else if (top == 220) {
        state_.words.push_back({{120, 270, 450, 330}});
      }
      for (const int x : {520, 920, 1320}) state_.words.push_back({{x, top, x + 330, top + 60}});
      state_.textLines.push_back({0, static_cast<int>(state_.words.size()) - first, first, {120, top, 1650, top + 60}});
    }
    DECOMPBLOCK block{.rect = {100, 100, 1700, 500}, .lineCount = 4};
    ASSERT_TRUE(DecompMakeRuledTable(state_, block));
    EXPECT_TRUE(block.table->Check());
    EXPECT_EQ(block.table->GetCellNumber(), label_across_rows ? 15 : 16);
    for (int i = 0; i < block.table->GetCellNumber(); ++i) {
      const RECT cell = *block.table->GetCellRect(i);
      if (cell.left > 0) {
        EXPECT_EQ(Height(cell), 100) << "a figure's cell at " << cell.left << ", " << cell.top;
      }
    }
  }
}

// Row rules that begin at the first column's border, whose own rule the scan lost: each label spans two rows of
// figures. The rules still split the figures' cells, the column border stands where they begin, and a label cell
// with a line of text in each row is split between them, unruled, so that each label is read with its row. A label
// set across the middle of its two rows stays one cell.
TEST_F(Grids, RowRulesThatBeginInsideACellSplitItAtTheirStart) {
  const struct {
    bool right_to_left, label_per_row;
    int cells;
  } cases[] = {{false, true, 16}, {false, false, 14}, {true, true, 16}, {true, false, 14}};
  for (const auto& [right_to_left, label_per_row, cells] : cases) {
    SCOPED_TRACE(testing::Message() << "right to left " << right_to_left << ", a label per row " << label_per_row);
    // The labels take the first 400 pixels of the reading order; their column rule is lost.
    const auto at = [&](int x) { return right_to_left ? 1800 - x : x; };
    RawLines lines;
    for (const int y : {100, 200, 300, 400, 500}) {
      const int from = y % 200 ? 100 : 500;
      lines.horizontal.push_back(Line(std::min(at(from), at(1700)), y, std::max(at(from), at(1700)), y));
    }
    for (const int x : {100, 900, 1300, 1700}) lines.vertical.push_back(Line(at(x), 100, at(x), 500));
    std::ranges::sort(lines.vertical, {}, &RECLINE::x1);
    DecompInitLines(state_, lines);
    state_.words.clear();
    state_.textLines.clear();
    const auto word = [&](int x, int top, int bottom) {
      state_.words.push_back({{std::min(at(x), at(x + 330)), top, std::max(at(x), at(x + 330)), bottom}});
    };
    for (const int top : {120, 220, 320, 420}) {
      const int first = static_cast<int>(state_.words.size());
      if (label_per_row) {
        word(120, top, top + 60);
      } else if (top % 200 == 120) {
        word(120, top + 50, top + 110);
      }
      for (const int x : {520, 920, 1320}) word(x, top, top + 60);
      state_.textLines.push_back({0, static_cast<int>(state_.words.size()) - first, first, {120, top, 1680, top + 60}});
    }
    DECOMPBLOCK block{.rect = {100, 100, 1700, 500}, .lineCount = 4};
    ASSERT_TRUE(DecompMakeRuledTable(state_, block));
    EXPECT_TRUE(block.table->Check());
    EXPECT_EQ(block.table->GetCellNumber(), cells);
    for (int i = 0; i < block.table->GetCellNumber(); ++i) {
      const RECT cell = *block.table->GetCellRect(i);
      EXPECT_EQ(cell.left % 400, 0) << cell.left;
      if (cell.left == (right_to_left ? 800 : 400)) {
        EXPECT_EQ(Height(cell), 100) << "a row of figures beside the labels";
      }
    }
  }
}

// Short rules just inside a row are underlines, not row lines. They count again on the sweep that finds the grid
// settled, and only a grid still changing when four have been met is given up.
TEST_F(Grids, ShortRulesNearRowLinesGiveUpOnlyAGridStillChanging) {
  const struct {
    int short_rules;
    bool is_table;
  } cases[] = {{0, true}, {2, true}, {4, false}};
  for (const auto& [short_rules, is_table] : cases) {
    RawLines lines = GridLines(3, 4);
    for (int i = 0; i < short_rules; ++i) lines.horizontal.push_back(Line(150 + 400 * i, 220, 400 + 400 * i, 220));
    DecompInitLines(state_, lines);
    DECOMPBLOCK block{.rect = {100, 100, 1700, 400}};
    EXPECT_EQ(DecompMakeRuledTable(state_, block), is_table) << short_rules << " short rules";
    if (is_table) {
      EXPECT_EQ(block.table->GetCellNumber(), 12) << short_rules << " short rules";
    }
  }
}

TEST_F(Grids, WordProfilesTellTablesFromTextColumnsAndLists) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> columns;
    bool is_table;
    int cut;
    int short_rows_of_three = 0;  // rows of every three that end a third of the way across their column
  } cases[] = {
      {"one column", {{100, 1500}}, false, kNoColumnCut},
      {"table", {{100, 400}, {600, 800}, {1000, 1300}, {1500, 1600}}, true, kNoColumnCut},
      {"text columns", {{100, 900}, {980, 1780}}, false, 940},
      // short paragraphs, each ending its third line early
      {"text columns of short paragraphs", {{100, 900}, {980, 1780}}, false, 940, 1},
      {"two wide columns of short entries", {{100, 900}, {980, 1780}}, true, kNoColumnCut, 2},
      {"list", {{100, 160}, {240, 1800}}, false, kNoColumnCut},
      // Chinese or Japanese on a character grid: a column for each character, at one pitch
      {"characters on a grid",
       {{100, 140}, {156, 196}, {212, 252}, {268, 308}, {324, 364}, {380, 420}, {436, 476}, {492, 532}},
       false,
       kNoColumnCut},
      // where every line leaves the same cell empty, as the word spaces of a short Korean paragraph may
      {"characters on a grid, one cell empty",
       {{100, 140}, {156, 196}, {212, 252}, {324, 364}, {380, 420}, {436, 476}, {492, 532}},
       false,
       kNoColumnCut},
      // characters set as far apart as the grid allows, one gap found a little wider than the others
      {"characters far apart on a grid",
       {{100, 140}, {208, 248}, {316, 356}, {424, 464}, {549, 589}, {657, 697}, {765, 805}},
       false,
       kNoColumnCut},
      // a gutter of two cells is a table's
      {"characters on a grid, two cells empty",
       {{100, 140}, {156, 196}, {212, 252}, {380, 420}, {436, 476}, {492, 532}},
       true,
       kNoColumnCut},
      // one character to a cell, but cells far apart, as in a calendar
      {"cells of one character far apart",
       {{100, 140}, {300, 340}, {500, 540}, {700, 740}, {900, 940}},
       true,
       kNoColumnCut},
  };
  for (const auto& test : cases) {
    std::vector<RECT> words;
    for (int row = 0, y = 0; y < 600; ++row, y += 60) {
      const bool ends_early = row % 3 >= 3 - test.short_rows_of_three;
      for (const auto& [left, right] : test.columns) {
        words.push_back({left, y, ends_early ? left + (right - left) / 3 : right, y + 40});
      }
    }
    state_.columnCuts.fill(kNoColumnCut);
    const TextColumns found = DecompFindTextColumns(state_, {.charHeight = 40, .lineCount = 10}, words);
    EXPECT_EQ(found.gaps.size(), test.columns.size() - 1) << test.name;
    EXPECT_EQ(found.is_table, test.is_table) << test.name;
    EXPECT_NEAR(state_.columnCuts[0], test.cut, 7) << test.name;
  }
}

// The marks of a list, "(a)" or "iii." as wide as two letters, stand apart from their items by the list's indent, a
// white as deep as a table's gap: a short list alone is no table of a column of marks, and beside a paragraph its
// marks stay in the cells of their items, whatever the gutter between the two makes of the block. A column as narrow
// whose entries are wider than the marks stays a column of a table.
TEST_F(Grids, TheIndentOfAListIsNoGapOfATable) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> columns;
    std::optional<bool> is_table;
    size_t table_columns;
  } cases[] = {
      {"a short list", {{100, 170}, {230, 600}}, false, 0},
      {"a paragraph beside a list", {{100, 900}, {1000, 1070}, {1130, 1600}}, std::nullopt, 2},
      {"a table of short codes", {{100, 250}, {300, 600}}, true, 2},
  };
  for (const auto& test : cases) {
    std::vector<RECT> words;
    for (int y = 0; y < 360; y += 60) {
      for (const auto& [left, right] : test.columns) words.push_back({left, y, right, y + 40});
    }
    state_.columnCuts.fill(kNoColumnCut);
    const TextColumns found = DecompFindTextColumns(state_, {.charHeight = 40, .lineCount = 6}, words);
    if (test.is_table) {
      EXPECT_EQ(found.is_table, *test.is_table) << test.name;
    }
    if (found.is_table) {
      EXPECT_EQ(found.gaps.size() + 1, test.table_columns) << test.name;
    }
  }
}

// Lists set side by side, each with its marks, their rows level, are columns of their own: read as a table, row by row
// across, their items would be interleaved. Where the column beside a list holds no marks, or the first column none,
// the block stays a table.
TEST_F(Grids, ListsSideBySideAreColumns) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> columns;
    bool is_table;
    std::vector<int> cuts;
  } cases[] = {
      {"two lists", {{100, 170}, {230, 600}, {1000, 1070}, {1130, 1500}}, false, {800}},
      {"three lists",
       {{100, 170}, {230, 500}, {800, 870}, {930, 1200}, {1500, 1570}, {1630, 1900}},
       false,
       {650, 1350}},
      {"a list beside a table's column", {{100, 170}, {230, 600}, {1000, 1500}}, true, {}},
      {"a table's column beside a list", {{100, 600}, {1000, 1070}, {1130, 1500}}, true, {}},
  };
  for (const auto& test : cases) {
    std::vector<RECT> words;
    for (int y = 0; y < 360; y += 60) {
      for (const auto& [left, right] : test.columns) words.push_back({left, y, right, y + 40});
    }
    state_.columnCuts.fill(kNoColumnCut);
    const TextColumns found = DecompFindTextColumns(state_, {.charHeight = 40, .lineCount = 6}, words);
    EXPECT_EQ(found.is_table, test.is_table) << test.name;
    for (size_t i = 0; i < test.cuts.size(); ++i) EXPECT_NEAR(state_.columnCuts[i], test.cuts[i], 7) << test.name;
  }
  // A list whose items run on into a second column drawn at 200 dpi under a paragraph that the block took in, whose
  // lines run across the gutter, the boxes as the segmentation gave them: the lists are the rows below the paragraph.
  const std::vector<RECT> under_prose{
      {240, 199, 1454, 227}, {200, 236, 1454, 263}, {200, 272, 889, 300}, {201, 331, 242, 357},  {264, 331, 595, 359},
      {868, 331, 895, 358},  {933, 331, 1418, 359}, {201, 368, 235, 393}, {267, 369, 346, 389},  {934, 374, 1075, 389},
      {201, 405, 239, 430},  {267, 405, 774, 431},  {868, 405, 904, 430}, {934, 405, 1151, 432}, {868, 441, 901, 467},
      {934, 441, 1451, 469}, {267, 447, 375, 468},  {201, 478, 239, 503}, {267, 478, 549, 499},  {934, 479, 1096, 499},
      {201, 515, 236, 540},  {267, 515, 735, 541},  {868, 515, 914, 540}, {934, 515, 1243, 536}, {267, 551, 430, 579},
      {868, 551, 908, 577},  {933, 551, 1445, 573}, {201, 588, 234, 613}, {267, 588, 755, 615},  {934, 589, 982, 609},
      {868, 624, 908, 650},  {934, 624, 1021, 646}, {267, 625, 335, 652}, {201, 661, 238, 687},  {267, 661, 778, 689},
      {868, 661, 901, 687},  {934, 661, 1424, 689}, {201, 698, 240, 723}, {267, 698, 402, 719},  {934, 698, 1121, 719},
      {201, 735, 228, 760},  {267, 735, 771, 761},  {267, 771, 327, 793}};
  state_.columnCuts.fill(kNoColumnCut);
  state_.columnTop = state_.columnBottom = kNoColumnCut;
  const TextColumns lists =
      DecompFindTextColumns(state_, {.rect = {200, 196, 1456, 796}, .charHeight = 25, .lineCount = 16}, under_prose);
  EXPECT_FALSE(lists.is_table);
  EXPECT_GT(state_.columnCuts[0], 778);
  EXPECT_LT(state_.columnCuts[0], 868);
  EXPECT_GT(state_.columnTop, 300);
  EXPECT_LT(state_.columnTop, 331);
  // Three lists drawn at 300 dpi, numbered, in roman numerals and lettered, the boxes as the segmentation gave them:
  // the middle list's first three marks are lost to the block, and the white after the others makes no gap of its
  // own. The middle list is still a column.
  const std::vector<RECT> three_lists{
      {444, 1602, 577, 1643},   {1067, 1602, 1126, 1635}, {1698, 1602, 2033, 1643}, {304, 1603, 334, 1635},
      {1554, 1603, 1592, 1635}, {444, 1660, 590, 1693},   {1069, 1660, 1411, 1701}, {1694, 1660, 2004, 1693},
      {302, 1661, 334, 1693},   {1558, 1661, 1590, 1693}, {444, 1718, 724, 1759},   {1071, 1718, 1266, 1759},
      {302, 1719, 334, 1751},   {1556, 1719, 1591, 1751}, {1694, 1719, 1753, 1751}, {929, 1775, 981, 1815},
      {444, 1776, 657, 1809},   {1069, 1776, 1357, 1817}, {1698, 1776, 1831, 1817}, {300, 1777, 334, 1809},
      {1558, 1777, 1594, 1809}, {929, 1833, 969, 1873},   {440, 1834, 577, 1867},   {1696, 1834, 1930, 1875},
      {303, 1835, 334, 1867},   {1069, 1835, 1198, 1868}, {1558, 1835, 1587, 1867}, {929, 1891, 981, 1931},
      {440, 1892, 667, 1933},   {1069, 1892, 1292, 1925}, {1698, 1892, 1975, 1933}, {302, 1893, 334, 1925},
      {1558, 1893, 1583, 1925}};
  ExpectThreeListsCutAt({.charHeight = 40, .lineCount = 6}, three_lists, 825, 1483);
  // Three lists drawn at 150 dpi gray in a face of old-style figures, numbered, numbered in parentheses and lettered,
  // the boxes as the segmentation gave them: the first list's marks, "1." to "5." as high as a small letter, leave
  // too little ink for a valley of their own before its items, and the first gap of the block is the gutter after
  // the list. The block is still three lists.
  const std::vector<RECT> narrow_marks{
      {400, 500, 625, 544},   {928, 501, 973, 540},   {1027, 501, 1271, 544}, {1655, 501, 1883, 534},
      {1555, 502, 1597, 534}, {301, 513, 323, 534},   {400, 559, 649, 592},   {928, 559, 977, 598},
      {1027, 559, 1281, 592}, {1655, 559, 1803, 602}, {1555, 561, 1586, 592}, {301, 571, 327, 592},
      {401, 617, 684, 660},   {928, 617, 973, 657},   {1554, 617, 1584, 650}, {1654, 617, 1776, 650},
      {1028, 618, 1329, 660}, {301, 629, 323, 657},   {400, 675, 479, 708},   {928, 675, 977, 715},
      {1655, 675, 1883, 708}, {1028, 677, 1108, 718}, {1555, 677, 1592, 707}, {301, 688, 327, 714},
      {401, 733, 585, 766},   {928, 733, 974, 773},   {1027, 733, 1098, 766}, {1655, 733, 2012, 776},
      {1555, 734, 1586, 765}, {301, 746, 324, 773}};
  ExpectThreeListsCutAt({.charHeight = 36, .lineCount = 5}, narrow_marks, 804, 1441);
  // Two lists of short items drawn at 150 dpi gray, numbered in parentheses and in roman numerals, the boxes as the
  // segmentation gave them, an item a box: the marks are as many as the items and as narrow as single characters, but
  // the items hold most of the lines' length. The block is two lists, not a paragraph of characters that stand apart.
  const std::vector<RECT> short_items{
      {300, 492, 333, 534}, {400, 492, 780, 522},   {1027, 492, 1453, 534}, {927, 493, 948, 522},
      {400, 547, 450, 578}, {927, 547, 962, 578},   {1026, 547, 1453, 588}, {301, 602, 341, 643},
      {400, 602, 640, 632}, {1027, 613, 1046, 632}, {301, 657, 341, 698},   {399, 657, 616, 688},
      {927, 657, 975, 688}, {1026, 657, 1086, 688}, {301, 712, 339, 753},   {399, 712, 786, 742},
      {927, 713, 973, 742}, {1027, 713, 1266, 754}, {399, 767, 714, 808}};
  state_.columnCuts.fill(kNoColumnCut);
  const TextColumns two_lists =
      DecompFindTextColumns(state_, {.rect = {300, 492, 1456, 808}, .charHeight = 31, .lineCount = 6}, short_items);
  EXPECT_FALSE(two_lists.is_table);
  EXPECT_GT(state_.columnCuts[0], 786);
  EXPECT_LT(state_.columnCuts[0], 927);
}

// Three lists side by side drawn at 300 dpi, lettered, in roman numerals and numbered in roman capitals, their items
// of one to three lines, the boxes as the segmentation gave them: the marks and the gutters stand at distances that
// may pass for the channels of a grid of characters, and the last list has more rows under its items' first words
// than rows with a mark. The block is three lists. A list whose items run on from a first column into a second under
// a paragraph across both shows no gutter but its marks' whites in the block's profile: it is cut at the gutter of
// the rows of its two columns, below the paragraph.
TEST_F(Grids, ListsOfItemsOfSeveralLinesAreColumns) {
  const std::vector<RECT> three_lists{
      {302, 1588, 350, 1626},   {929, 1588, 958, 1626},   {404, 1589, 534, 1620},   {1027, 1589, 1157, 1620},
      {1658, 1589, 2078, 1620}, {302, 1643, 348, 1681},   {929, 1643, 968, 1681},   {402, 1644, 545, 1675},
      {1027, 1644, 1250, 1675}, {1657, 1644, 2088, 1682}, {302, 1698, 348, 1736},   {929, 1698, 978, 1736},
      {404, 1699, 683, 1730},   {1029, 1699, 1285, 1730}, {1558, 1699, 1586, 1730}, {1656, 1699, 2068, 1737},
      {302, 1753, 352, 1791},   {929, 1753, 979, 1791},   {404, 1754, 744, 1792},   {1031, 1754, 1143, 1792},
      {1657, 1754, 1986, 1792}, {929, 1808, 968, 1846},   {401, 1809, 813, 1840},   {1027, 1809, 1369, 1840},
      {1558, 1809, 1597, 1840}, {1656, 1809, 1932, 1847}, {1028, 1864, 1446, 1895}, {1656, 1864, 2001, 1895},
      {403, 1873, 479, 1895},   {302, 1918, 345, 1956},   {404, 1919, 824, 1957},   {1028, 1919, 1118, 1950},
      {1655, 1928, 1847, 1957}, {302, 1973, 345, 2011},   {929, 1973, 979, 2011},   {404, 1974, 618, 2005},
      {1027, 1974, 1423, 2012}, {1558, 1974, 1599, 2005}, {1656, 1974, 2018, 2005}, {1030, 2029, 1437, 2067},
      {1655, 2029, 1984, 2067}, {1554, 2084, 1587, 2115}, {1656, 2084, 2047, 2115}, {1657, 2139, 2014, 2170},
      {1554, 2194, 1602, 2225}, {1656, 2194, 1733, 2225}};
  ExpectThreeListsCutAt({.charHeight = 33, .lineCount = 12}, three_lists, 875, 1501);
  EXPECT_TRUE(state_.columnsAreLists);

  const std::vector<RECT> run_on{
      {362, 299, 2180, 339},  {301, 354, 2179, 394},   {301, 409, 2179, 449},  {301, 464, 1610, 504},
      {303, 552, 348, 592},   {401, 552, 580, 584},    {1303, 552, 1334, 592}, {1403, 552, 2003, 592},
      {303, 607, 348, 647},   {401, 607, 1169, 647},   {1303, 607, 1359, 647}, {1403, 607, 2146, 647},
      {402, 662, 616, 702},   {1402, 662, 1680, 702},  {303, 717, 346, 757},   {403, 717, 692, 749},
      {1303, 717, 1348, 757}, {1404, 717, 2110, 757},  {303, 772, 348, 812},   {403, 772, 970, 804},
      {1402, 780, 1546, 812}, {303, 827, 347, 867},    {403, 827, 769, 859},   {1303, 827, 1347, 867},
      {1403, 827, 1731, 859}, {303, 882, 337, 922},    {402, 882, 722, 922},   {1303, 882, 1348, 922},
      {1404, 882, 1751, 922}, {303, 937, 348, 977},    {402, 937, 1095, 977},  {303, 992, 348, 1032},
      {402, 992, 1130, 1032}, {401, 1047, 558, 1087},  {303, 1102, 334, 1142}, {403, 1102, 730, 1142},
      {303, 1157, 335, 1197}, {402, 1157, 1141, 1197}, {401, 1212, 906, 1252}, {303, 1267, 347, 1307},
      {401, 1267, 948, 1307}};
  state_.columnCuts.fill(kNoColumnCut);
  state_.columnTop = state_.columnBottom = kNoColumnCut;
  const DECOMPBLOCK block{.rect = {300, 296, 2180, 1308}, .charHeight = 39, .lineCount = 18};
  TextColumns found = DecompFindTextColumns(state_, block, run_on);
  EXPECT_FALSE(found.is_table);
  EXPECT_GT(state_.columnCuts[0], 1169);
  EXPECT_LT(state_.columnCuts[0], 1303);
  EXPECT_EQ(state_.columnCuts[1], kNoColumnCut);
  EXPECT_GT(state_.columnTop, 504);
  EXPECT_LT(state_.columnTop, 552);

  // Two lists of short items side by side between two paragraphs, in one block: no gap runs down the whole block, and
  // the short items leave most of each list's width white, as a table's cells would. Both sides open their rows with
  // marks: the lists are two columns between the paragraphs.
  std::vector<RECT> between_prose;
  int y = 300;
  const auto paragraph = [&] {
    for (int row = 0; row < 3; ++row, y += 55) {
      for (int x = 300; x + 200 <= 2180; x += 230) between_prose.push_back({x, y, x + 200, y + 40});
    }
  };
  paragraph();
  y += 30;
  const int list_top = y;
  constexpr int kItemWidths[] = {220, 150, 300, 180, 260};
  for (const int width : kItemWidths) {
    between_prose.push_back({300, y, 335, y + 40});
    between_prose.push_back({400, y, 400 + width, y + 40});
    between_prose.push_back({1240, y, 1290, y + 40});
    between_prose.push_back({1340, y, 1640 - width / 2, y + 40});
    y += 55;
  }
  const int list_bottom = y - 15;
  y += 30;
  paragraph();
  state_.columnCuts.fill(kNoColumnCut);
  state_.columnTop = state_.columnBottom = kNoColumnCut;
  found =
      DecompFindTextColumns(state_, {.rect = {300, 300, 2180, y}, .charHeight = 40, .lineCount = 11}, between_prose);
  EXPECT_FALSE(found.is_table);
  EXPECT_GT(state_.columnCuts[0], 700);
  EXPECT_LT(state_.columnCuts[0], 1240);
  EXPECT_EQ(state_.columnCuts[1], kNoColumnCut);
  EXPECT_GT(state_.columnTop, list_top - 30);
  EXPECT_LE(state_.columnTop, list_top);
  EXPECT_GE(state_.columnBottom, list_bottom);
  EXPECT_LT(state_.columnBottom, list_bottom + 30);
}

// Rows of type whose letters all have one width, set from `lines` at 22 pixels a letter: a box for each run of letters
// between spaces, as the segmentation gives them.
std::vector<RECT> MonospacedWords(std::span<const std::string_view> lines) {
  constexpr int kLetter = 22, kPitch = 60, kHeight = 40;
  std::vector<RECT> words;
  for (int row = 0; row < std::ssize(lines); ++row) {
    const std::string_view line = lines[row];
    for (size_t start = line.find_first_not_of(' '); start != std::string_view::npos;) {
      const size_t end = std::min(line.find(' ', start), line.size());
      words.push_back({100 + kLetter * static_cast<int>(start), 100 + row * kPitch,
                       100 + kLetter * static_cast<int>(end), 100 + row * kPitch + kHeight});
      start = line.find_first_not_of(' ', end);
    }
  }
  return words;
}

// A listing with comments at a tab stop after some of its lines, in one block: the white before the comments is as
// wide as a table's gap, and the space after each comment's opening mark lines up with the others into a narrow one.
// It is text, read line by line, not a table whose narrow column of opening marks loses them. The boxes are those
// that the segmentation gave for ten lines of a scanned listing at 300 dpi, in type whose letters all have one width.
// Two columns of entries in the same type, the second filled on every row, stay a table.
TEST_F(Grids, AListingWithItsCommentsIsNoTable) {
  const std::vector<RECT> listing{
      {479, 845, 538, 873},     {613, 845, 695, 873},     {724, 845, 870, 880},     {1199, 845, 1325, 881},
      {1422, 845, 1483, 873},   {1129, 846, 1166, 873},   {1353, 846, 1394, 873},   {1511, 846, 1596, 881},
      {1626, 846, 1638, 858},   {1646, 846, 1663, 873},   {433, 847, 447, 872},     {320, 852, 403, 873},
      {319, 887, 359, 915},     {390, 887, 471, 921},     {634, 887, 737, 922},     {1129, 888, 1166, 915},
      {1198, 888, 1326, 916},   {1354, 888, 1439, 922},   {1468, 888, 1618, 916},   {1649, 888, 1661, 901},
      {1669, 888, 1686, 915},   {543, 889, 607, 915},     {498, 893, 517, 910},     {589, 932, 735, 963},
      {411, 933, 538, 958},     {322, 971, 448, 1000},    {521, 972, 741, 1006},    {815, 972, 870, 1007},
      {1713, 972, 1730, 1000},  {1128, 973, 1165, 1000},  {1308, 973, 1371, 1000},  {1401, 973, 1461, 1000},
      {1489, 973, 1550, 1001},  {1578, 973, 1662, 1001},  {1694, 973, 1705, 985},   {769, 977, 787, 995},
      {1199, 979, 1282, 1000},  {318, 1015, 359, 1043},   {390, 1015, 580, 1050},   {1129, 1058, 1166, 1085},
      {1286, 1058, 1326, 1085}, {1514, 1058, 1526, 1070}, {1534, 1058, 1551, 1085}, {411, 1059, 538, 1085},
      {589, 1059, 735, 1090},   {1196, 1060, 1257, 1085}, {1352, 1064, 1484, 1092}, {318, 1100, 620, 1135},
      {839, 1100, 937, 1135},   {1310, 1100, 1371, 1128}, {1399, 1100, 1484, 1135}, {1129, 1101, 1166, 1128},
      {1514, 1101, 1526, 1113}, {1534, 1101, 1551, 1128}, {659, 1106, 800, 1133},   {1196, 1107, 1282, 1136},
      {322, 1142, 556, 1178},   {1285, 1142, 1370, 1170}, {1128, 1143, 1165, 1170}, {1196, 1143, 1257, 1170},
      {1401, 1143, 1413, 1155}, {1421, 1143, 1437, 1170}, {633, 1144, 667, 1175},   {546, 1185, 622, 1218},
      {1129, 1186, 1166, 1213}, {1491, 1186, 1503, 1198}, {1511, 1186, 1528, 1213}, {1422, 1187, 1459, 1213},
      {1196, 1188, 1280, 1221}, {1309, 1188, 1391, 1220}, {321, 1191, 447, 1212},   {476, 1191, 516, 1209},
      {611, 1227, 937, 1262},   {1196, 1227, 1325, 1255}, {1354, 1227, 1485, 1255}, {1128, 1228, 1165, 1255},
      {1514, 1228, 1526, 1240}, {1534, 1228, 1550, 1255}, {321, 1230, 448, 1255},   {477, 1234, 583, 1262}};
  constexpr std::string_view kEntries[] = {
      "cp          copy files",       "mv          move or rename", "rm          remove files",
      "mkdir       make a folder",    "ln          link files",     "chmod       change the mode",
      "touch       change the times", "du          disk usage",     "df          free space",
      "tar         archive files",
  };
  const std::vector<RECT> entries = MonospacedWords(kEntries);
  const struct {
    const char* name;
    const std::vector<RECT>& words;
    int char_height, lines;
    bool is_table;
  } cases[] = {{"listing", listing, 30, 10, false}, {"entries", entries, 40, std::ssize(kEntries), true}};
  for (const auto& [name, words, char_height, lines, is_table] : cases) {
    state_.columnCuts.fill(kNoColumnCut);
    const DECOMPBLOCK block{.charHeight = char_height, .lineCount = lines, .markFlags = kTextFixedPitch};
    EXPECT_EQ(DecompFindTextColumns(state_, block, words).is_table, is_table) << name;
  }
}

// Two columns 240 pixels wide at 300 dpi, far narrower than text columns usually are, a gutter of 50 pixels between
// them. Their rows of words tell running text, cut into its columns, from a table's entries.
TEST_F(Grids, NarrowColumnsAreTextOnlyWhereTheirRowsReadAsRunningText) {
  static constexpr int kWidth = 240, kGutter = 50, kSpace = 14, kRows = 20;
  using Row = std::vector<std::pair<int, int>>;  // the spans of its words from the column's left
  // Three words of 45 to 84 pixels, or on every third row four of 35 to 59, spread over the whole width.
  static constexpr auto LooseJustifiedRow = [](int row) {
    const int count = row % 3 == 0 ? 4 : 3;
    std::vector<int> widths;
    for (int k = 0; k < count; ++k)
      widths.push_back(count == 4 ? 35 + (row * 29 + k * 17) % 25 : 45 + (row * 29 + k * 17) % 40);
    const double space = static_cast<double>(kWidth - std::accumulate(widths.begin(), widths.end(), 0)) / (count - 1);
    Row spans;
    double x = 0;
    for (const int width : widths) {
      const int left = static_cast<int>(std::lround(x));
      spans.emplace_back(left, left + width);
      x += width + space;
    }
    spans.back() = {kWidth - widths.back(), kWidth};
    return spans;
  };
  static constexpr auto FlushRight = [](Row row) {
    const int shift = kWidth - row.back().second;
    for (auto& [left, right] : row) left += shift, right += shift;
    return row;
  };
  // Running text: as many words as fit on each row, of widths one after the other at random.
  std::minstd_rand random(7);
  std::uniform_int_distribution<int> word_width(35, 120);
  std::vector<Row> prose(2 * kRows);
  int width = word_width(random);
  for (Row& row : prose) {
    for (int x = 0; row.empty() || x + width <= kWidth; x += width + kSpace, width = word_width(random)) {
      row.emplace_back(x, x + width);
    }
  }
  // Phrases of two or three words, far shorter than the column.
  std::uniform_int_distribution<int> short_width(35, 70), phrase_words(2, 3);
  std::vector<Row> phrases(2 * kRows);
  for (Row& phrase : phrases) {
    for (int word = 0, x = 0, count = phrase_words(random); word < count; ++word, x += width + kSpace) {
      width = short_width(random);
      phrase.emplace_back(x, x + width);
    }
  }
  const struct {
    const char* name;
    std::function<Row(int column, int row)> row;
    bool is_table;
  } cases[] = {
      {"running text", [&](int column, int row) { return prose[column * kRows + row]; }, false},
      // as Arabic or Hebrew is set: its lines start on the right and end ragged on the left
      {"running text set flush right", [&](int column, int row) { return FlushRight(prose[column * kRows + row]); },
       false},
      // phrases of a few words, each ending where it will, set against the column's right edge; a long one now and
      // then keeps the gutter narrow
      {"short phrases set flush right",
       [&](int column, int row) {
         return FlushRight(row % 4 == 0 ? prose[column * kRows + row] : phrases[column * kRows + row]);
       },
       true},
      {"one word to an entry",
       [](int, int row) {
         return Row{{0, 200 + row % 3 * 20}};
       },
       true},
      // amounts with their digits grouped, right-aligned
      {"spaces in line",
       [](int, int row) {
         return Row{{60 - row % 3 * 20, 120}, {124, kWidth - row % 2 * 10}};
       },
       true},
      // numbers with their units set flush left after them: the spaces line up and the units start level
      {"units in line",
       [](int, int row) {
         return Row{{0, 60 + row % 3 * 20}, {124, kWidth - row % 2 * 10}};
       },
       true},
      // loose justified lines of three or four words, whose spaces stand near the same places on most rows while the
      // words beside them start and end where they will
      {"loose justified lines", [](int, int row) { return LooseJustifiedRow(row); }, false},
      // entries of two short words, with room left after them for the next entry's first
      // names of two words, which fill their column as lines of text would
      {"entries of one form",
       [](int, int row) {
         const int first = 40 + row * 37 % 60;
         return Row{{0, first}, {first + kSpace, kWidth - row % 3 * 8}};
       },
       true},
      // entries of two short words, and now and then a long one: the next entry's first word would have fitted after
      // most of them
      {"rows that end early",
       [](int, int row) {
         const int first = 30 + row % 4 * 12;
         return row % 4 == 0 ? Row{{0, 110}, {124, kWidth}} : Row{{0, first}, {first + kSpace, first + kSpace + 50}};
       },
       true},
  };
  for (const auto& test : cases) {
    std::vector<RECT> words;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < 2; ++column) {
        const int left = 100 + column * (kWidth + kGutter);
        for (const auto& [x1, x2] : test.row(column, row))
          words.push_back({left + x1, row * 60, left + x2, row * 60 + 40});
      }
    }
    state_.columnCuts.fill(kNoColumnCut);
    const TextColumns found = DecompFindTextColumns(state_, {.charHeight = 40, .lineCount = kRows}, words);
    EXPECT_EQ(found.is_table, test.is_table) << test.name;
    if (test.is_table) {
      EXPECT_EQ(state_.columnCuts[0], kNoColumnCut) << test.name;
    } else {
      EXPECT_NEAR(state_.columnCuts[0], 100 + kWidth + kGutter / 2, kGutter) << test.name;
    }
  }
}

// The first of three narrow justified columns at 300 dpi, cut from the others and judged alone: the loose spaces of
// six of its eight lines stand over each other in a narrow river, which the other lines cross, and the words beside it
// start and end where they will, as the lines of prose fill their measure. It is no table. Entries of two columns
// that start level after the same gap, under a heading that spans it, stay a table's.
TEST_F(Grids, ARiverOfLooseSpacesThroughANarrowColumnIsNoTable) {
  const std::vector<RECT> column{{0, 0, 70, 32},       {124, 0, 207, 32},    {262, 0, 383, 32},    {1, 65, 134, 106},
                                 {172, 65, 325, 107},  {366, 76, 384, 97},   {1, 130, 110, 162},   {140, 130, 178, 162},
                                 {316, 130, 383, 162}, {205, 141, 286, 171}, {0, 195, 86, 227},    {139, 195, 271, 227},
                                 {324, 195, 383, 227}, {1, 260, 96, 302},    {148, 260, 202, 292}, {253, 260, 384, 292},
                                 {1, 325, 110, 357},   {282, 325, 383, 367}, {162, 329, 231, 357}, {0, 390, 68, 422},
                                 {126, 390, 266, 422}, {324, 390, 383, 422}, {1, 458, 203, 487}};
  std::vector<RECT> entries{{0, 0, 300, 32}};
  for (int row = 1; row < 8; ++row) {
    const int top = row * 65;
    entries.push_back({0, top, 60 + row * 37 % 70, top + 32});
    entries.push_back({150, top, 230 + row * 53 % 150, top + 32});
  }
  const struct {
    const char* name;
    const std::vector<RECT>& words;
    bool is_table;
  } cases[] = {{"a column of prose", column, false}, {"entries under a heading", entries, true}};
  for (const auto& [name, words, is_table] : cases) {
    std::vector<RECT> placed;
    for (const RECT& word : words)
      placed.push_back({word.left + 600, word.top + 600, word.right + 600, word.bottom + 600});
    state_.columnCuts.fill(kNoColumnCut);
    EXPECT_EQ(DecompFindTextColumns(state_, {.charHeight = 32, .lineCount = 8}, placed).is_table, is_table) << name;
  }
}

// Ragged columns with narrow gutters, whose lines leave white and level edges by chance. Three of seven lines, read at
// 400 dpi: the words after the spaces of four of the third column's lines start within a few pixels of each other,
// while its other lines run on across them, which no table's column of entries does, as they start level on nearly
// all of its rows. Two of six lines over two lines that run across them, at 200 dpi: the short lines of the right
// column end beside the spaces of its long ones, which leaves a white channel through its lines as narrow as a word
// space, with no column's edge beside it. The columns are cut at their gutters alone.
TEST_F(Grids, RaggedColumnsAreCutAtTheirGuttersAlone) {
  const std::vector<RECT> three_columns{
      {101, 100, 176, 134},   {192, 100, 337, 134},   {352, 100, 382, 134},   {397, 100, 481, 134},
      {498, 100, 546, 134},   {676, 100, 823, 143},   {837, 100, 902, 143},   {916, 100, 1075, 143},
      {1089, 100, 1156, 143}, {1250, 100, 1323, 143}, {1337, 100, 1448, 143}, {1463, 100, 1535, 143},
      {1550, 100, 1701, 143}, {101, 172, 324, 215},   {338, 172, 448, 215},   {675, 172, 695, 206},
      {710, 172, 877, 206},   {890, 172, 1014, 206},  {1027, 172, 1160, 206}, {1249, 172, 1312, 215},
      {1328, 172, 1546, 215}, {1562, 172, 1673, 215}, {102, 244, 262, 287},   {276, 244, 387, 287},
      {400, 244, 542, 287},   {675, 244, 784, 287},   {798, 244, 838, 287},   {852, 244, 1019, 287},
      {1033, 244, 1105, 287}, {1249, 244, 1362, 287}, {1375, 244, 1449, 287}, {1463, 244, 1571, 287},
      {1586, 244, 1693, 287}, {101, 316, 225, 359},   {237, 316, 311, 359},   {324, 316, 418, 359},
      {434, 316, 533, 359},   {1250, 316, 1391, 359}, {1406, 316, 1454, 359}, {1468, 316, 1532, 359},
      {1544, 316, 1630, 359}, {675, 320, 784, 360},   {798, 320, 836, 360},   {850, 320, 994, 360},
      {1008, 320, 1037, 360}, {101, 388, 164, 432},   {179, 388, 350, 432},   {364, 388, 483, 432},
      {497, 388, 560, 432},   {676, 388, 823, 422},   {838, 388, 931, 422},   {943, 388, 1046, 422},
      {1062, 388, 1159, 422}, {1250, 388, 1357, 432}, {1370, 388, 1434, 432}, {1447, 388, 1511, 432},
      {1526, 388, 1568, 432}, {1579, 388, 1642, 432}, {102, 460, 212, 494},   {227, 460, 290, 494},
      {306, 460, 512, 494},   {675, 460, 738, 501},   {754, 460, 905, 501},   {919, 460, 958, 501},
      {971, 460, 1036, 501},  {1050, 460, 1144, 501}, {1249, 460, 1365, 494}, {1380, 460, 1450, 494},
      {1464, 460, 1534, 494}, {1548, 460, 1608, 494}, {1623, 460, 1686, 494}, {674, 532, 798, 575},
      {813, 532, 876, 575},   {890, 532, 982, 575},   {997, 532, 1097, 575},  {1112, 532, 1150, 575},
      {1248, 532, 1368, 576}, {1384, 532, 1424, 576}, {1435, 532, 1498, 576}, {1513, 532, 1614, 576},
      {1629, 532, 1668, 576}, {100, 543, 196, 566}};
  const std::vector<RECT> two_columns{
      {580, 401, 672, 427},   {690, 401, 727, 421},   {746, 401, 840, 421},   {912, 401, 948, 421},
      {972, 401, 1015, 421},  {1037, 401, 1063, 421}, {1083, 401, 1120, 421}, {860, 402, 889, 421},
      {580, 440, 620, 460},   {630, 440, 643, 460},   {653, 440, 754, 460},   {763, 440, 839, 460},
      {860, 440, 934, 466},   {978, 440, 1015, 460},  {1060, 440, 1121, 460}, {579, 479, 658, 499},
      {861, 479, 952, 503},   {1037, 479, 1120, 499}, {705, 485, 769, 505},   {816, 486, 840, 499},
      {974, 486, 1017, 499},  {580, 518, 677, 544},   {688, 518, 732, 544},   {741, 518, 806, 544},
      {816, 518, 840, 544},   {950, 518, 1018, 538},  {1083, 518, 1120, 538}, {1038, 521, 1061, 538},
      {861, 524, 928, 544},   {702, 557, 747, 577},   {785, 557, 840, 577},   {861, 557, 922, 577},
      {1075, 557, 1120, 577}, {579, 560, 660, 577},   {580, 596, 657, 616},   {754, 596, 840, 622},
      {861, 596, 1021, 616},  {580, 635, 678, 661},   {728, 635, 797, 655},   {816, 635, 842, 655},
      {861, 635, 953, 661},   {965, 635, 991, 661},   {1003, 635, 1016, 661}, {1028, 635, 1120, 661},
      {696, 642, 709, 655},   {580, 674, 631, 700},   {640, 674, 685, 700},   {693, 674, 747, 700},
      {861, 681, 884, 694}};
  const struct {
    const char* name;
    int dpi, char_height, lines;
    const std::vector<RECT>& words;
    std::vector<int> cuts;
  } cases[] = {{"words that meet by chance", 400, 42, 7, three_columns, {610, 1194}},
               {"a white channel", 200, 21, 8, two_columns, {850}}};
  for (const auto& [name, dpi, char_height, lines, words, cuts] : cases) {
    DecompSetGeometry(state_, {dpi * 17 / 2, dpi * 11}, {dpi, dpi});
    state_.columnCuts.fill(kNoColumnCut);
    EXPECT_FALSE(DecompFindTextColumns(state_, {.charHeight = char_height, .lineCount = lines}, words).is_table)
        << name;
    for (size_t c = 0; c < state_.columnCuts.size(); ++c) {
      if (c < cuts.size()) {
        EXPECT_NEAR(state_.columnCuts[c], cuts[c], 20) << name;
      } else {
        EXPECT_EQ(state_.columnCuts[c], kNoColumnCut) << name;
      }
    }
  }
}

// Passages of two columns between lines that run across their gutter. Six lines of two justified columns at 300 dpi:
// the spaces of four lines of the right column stand over each other by chance, as white as the gutter, and the first
// and last lines run across that channel, and were read across the gutter. Four lines of two columns of fixed pitch
// three cells apart at 200 dpi, under seventeen lines of paragraphs, which leave no valley in the profile of the whole
// block: they were read row by row. Lines of fixed pitch whose spaces stand in one column of the character grid, a
// river through each paragraph, are not cut.
TEST_F(Grids, PassagesOfColumnsAreCutAtTheirGutterOnAllTheirRows) {
  const std::vector<RECT> two_columns{
      {301, 2271, 412, 2303},   {1293, 2271, 1364, 2303}, {441, 2272, 496, 2303},   {860, 2272, 984, 2303},
      {1199, 2272, 1254, 2303}, {1391, 2272, 1529, 2303}, {1556, 2272, 1761, 2303}, {1789, 2272, 2156, 2303},
      {2185, 2272, 2246, 2303}, {615, 2273, 757, 2313},   {1013, 2273, 1109, 2303}, {1138, 2276, 1172, 2303},
      {524, 2282, 586, 2303},   {785, 2283, 833, 2303},   {1095, 2339, 1245, 2371}, {303, 2340, 405, 2371},
      {522, 2340, 880, 2371},   {906, 2340, 1069, 2371},  {1295, 2340, 1384, 2371}, {1588, 2340, 1657, 2371},
      {1688, 2340, 1772, 2382}, {1803, 2340, 1890, 2381}, {1998, 2340, 2109, 2382}, {432, 2341, 496, 2371},
      {1492, 2341, 1556, 2371}, {1922, 2350, 1965, 2371}, {2141, 2350, 2234, 2371}, {1418, 2351, 1461, 2381},
      {300, 2407, 371, 2439},   {1293, 2407, 1364, 2439}, {1768, 2407, 1961, 2449}, {2114, 2407, 2247, 2439},
      {414, 2408, 522, 2449},   {748, 2408, 865, 2439},   {910, 2408, 1056, 2439},  {1098, 2408, 1252, 2444},
      {1395, 2408, 1516, 2439}, {1596, 2408, 1668, 2439}, {1990, 2408, 2085, 2439}, {562, 2410, 707, 2439},
      {1697, 2418, 1740, 2439}, {1544, 2419, 1566, 2439}, {415, 2475, 564, 2507},   {968, 2475, 1031, 2507},
      {1067, 2475, 1132, 2507}, {1904, 2475, 1986, 2507}, {1412, 2476, 1540, 2512}, {1570, 2476, 1768, 2517},
      {1795, 2476, 1877, 2507}, {2013, 2476, 2069, 2507}, {2096, 2476, 2234, 2517}, {770, 2477, 883, 2507},
      {1296, 2477, 1385, 2518}, {304, 2480, 389, 2507},   {1160, 2480, 1255, 2517}, {593, 2486, 742, 2507},
      {913, 2486, 939, 2506},   {1220, 2543, 1258, 2575}, {1293, 2543, 1364, 2575}, {1638, 2543, 1787, 2575},
      {2213, 2543, 2251, 2575}, {301, 2544, 356, 2575},   {639, 2544, 694, 2575},   {728, 2544, 788, 2580},
      {826, 2544, 971, 2586},   {1951, 2544, 2038, 2575}, {565, 2545, 606, 2585},   {1399, 2545, 1507, 2585},
      {1824, 2545, 1865, 2585}, {1074, 2546, 1185, 2575}, {1005, 2548, 1039, 2575}, {391, 2554, 529, 2586},
      {2074, 2554, 2178, 2586}, {1539, 2555, 1604, 2575}, {1899, 2555, 1917, 2575}, {301, 2611, 908, 2654},
      {1297, 2611, 1858, 2643}};
  const std::vector<RECT> under_paragraphs{
      {202, 212, 257, 232},     {281, 212, 376, 238},     {481, 212, 615, 232},     {637, 212, 673, 238},
      {738, 212, 831, 232},     {1013, 212, 1107, 232},   {1131, 212, 1187, 232},   {1213, 212, 1347, 232},
      {1370, 212, 1425, 232},   {399, 218, 454, 232},     {697, 218, 713, 232},     {855, 218, 950, 237},
      {974, 218, 990, 232},     {202, 255, 259, 275},     {281, 255, 417, 275},     {440, 255, 494, 275},
      {518, 255, 614, 275},     {1016, 255, 1090, 275},   {1113, 255, 1167, 275},   {1193, 255, 1346, 275},
      {1429, 255, 1484, 275},   {655, 256, 674, 275},     {837, 256, 931, 275},     {1370, 256, 1405, 275},
      {697, 261, 813, 275},     {955, 261, 990, 275},     {201, 298, 296, 318},     {321, 298, 375, 318},
      {399, 298, 493, 318},     {519, 298, 594, 323},     {838, 298, 930, 318},     {1014, 298, 1148, 318},
      {1311, 298, 1387, 318},   {1171, 299, 1287, 318},   {619, 304, 654, 318},     {677, 304, 713, 318},
      {737, 304, 812, 323},     {974, 304, 990, 318},     {1410, 304, 1443, 318},   {281, 341, 375, 366},
      {400, 341, 457, 361},     {480, 341, 615, 361},     {202, 342, 258, 361},     {202, 405, 257, 425},
      {281, 405, 416, 425},     {578, 405, 655, 425},     {677, 405, 732, 425},     {756, 405, 830, 425},
      {855, 405, 910, 425},     {935, 405, 1068, 425},    {1093, 405, 1149, 425},   {1173, 405, 1288, 425},
      {1370, 405, 1427, 425},   {439, 406, 555, 425},     {1311, 411, 1346, 430},   {203, 448, 296, 473},
      {322, 448, 414, 473},     {500, 448, 614, 473},     {855, 448, 910, 468},     {933, 448, 1068, 473},
      {755, 449, 832, 468},     {440, 454, 474, 468},     {639, 454, 712, 468},     {1093, 454, 1109, 468},
      {1133, 454, 1247, 473},   {1272, 454, 1364, 468},   {1390, 454, 1485, 473},   {203, 491, 295, 511},
      {321, 491, 377, 511},     {402, 491, 493, 511},     {557, 491, 633, 516},     {756, 491, 811, 511},
      {837, 491, 990, 511},     {1013, 491, 1108, 511},   {1251, 491, 1306, 511},   {1329, 491, 1464, 516},
      {1151, 492, 1228, 511},   {519, 497, 535, 511},     {657, 497, 733, 516},     {202, 534, 257, 554},
      {281, 534, 376, 560},     {202, 598, 257, 618},     {280, 598, 394, 618},     {479, 598, 556, 618},
      {638, 598, 823, 624},     {917, 598, 1047, 618},    {1072, 598, 1168, 623},   {1193, 598, 1318, 623},
      {1350, 598, 1445, 624},   {421, 604, 454, 618},     {578, 604, 614, 618},     {854, 604, 890, 618},
      {201, 641, 276, 661},     {303, 641, 377, 661},     {400, 641, 455, 661},     {479, 641, 612, 666},
      {717, 641, 771, 661},     {796, 641, 853, 661},     {915, 641, 969, 661},     {993, 641, 1109, 667},
      {1132, 641, 1187, 661},   {1212, 641, 1307, 661},   {1330, 641, 1476, 666},   {655, 642, 691, 661},
      {875, 647, 891, 661},     {201, 684, 317, 704},     {459, 684, 555, 704},     {638, 684, 692, 704},
      {718, 684, 810, 704},     {974, 684, 1029, 704},    {1053, 684, 1228, 704},   {578, 685, 613, 704},
      {1292, 685, 1387, 704},   {341, 690, 436, 709},     {856, 690, 889, 704},     {916, 690, 950, 704},
      {1251, 690, 1267, 704},   {1411, 690, 1484, 704},   {301, 727, 356, 747},     {379, 727, 514, 752},
      {201, 728, 277, 747},     {539, 733, 555, 747},     {579, 733, 693, 752},     {261, 791, 316, 811},
      {500, 791, 635, 811},     {657, 791, 712, 811},     {737, 791, 791, 811},     {816, 791, 870, 811},
      {894, 791, 971, 811},     {994, 791, 1050, 811},    {1073, 791, 1209, 816},   {1231, 791, 1288, 811},
      {1311, 791, 1365, 811},   {202, 792, 238, 817},     {341, 792, 415, 811},     {439, 797, 474, 811},
      {1391, 797, 1445, 811},   {203, 834, 278, 854},     {301, 834, 358, 854},     {379, 834, 493, 859},
      {716, 834, 792, 854},     {817, 834, 909, 854},     {936, 834, 1011, 854},    {1033, 834, 1088, 854},
      {1114, 834, 1267, 854},   {1350, 834, 1405, 854},   {537, 835, 556, 854},     {1291, 835, 1326, 854},
      {578, 840, 694, 854},     {201, 877, 296, 897},     {321, 877, 375, 897},     {399, 877, 493, 897},
      {519, 877, 594, 902},     {739, 877, 792, 897},     {818, 877, 910, 897},     {1014, 877, 1068, 897},
      {1232, 877, 1344, 897},   {956, 878, 990, 897},     {619, 883, 654, 897},     {677, 883, 713, 897},
      {1094, 883, 1207, 902},   {1370, 883, 1386, 897},   {203, 920, 318, 940},     {340, 920, 416, 940},
      {438, 920, 495, 940},     {519, 920, 575, 940},     {599, 920, 711, 940},     {797, 920, 932, 940},
      {953, 920, 990, 946},     {1052, 920, 1167, 940},   {1191, 920, 1268, 940},   {1311, 920, 1365, 940},
      {738, 926, 772, 940},     {1014, 926, 1030, 940},   {202, 963, 257, 983},     {281, 963, 394, 983},
      {419, 969, 475, 988},     {200, 1027, 297, 1052},   {321, 1027, 375, 1047},   {401, 1027, 494, 1047},
      {519, 1027, 573, 1047},   {596, 1027, 753, 1047},   {954, 1027, 1048, 1052},  {1073, 1027, 1130, 1047},
      {1153, 1027, 1288, 1047}, {1311, 1027, 1365, 1047}, {875, 1028, 931, 1047},   {301, 1070, 436, 1096},
      {458, 1070, 594, 1095},   {618, 1070, 713, 1090},   {1291, 1070, 1347, 1090}, {1370, 1070, 1446, 1090},
      {737, 1071, 810, 1090},   {874, 1071, 1047, 1090},  {1172, 1071, 1265, 1090}, {201, 1076, 276, 1090},
      {1072, 1076, 1148, 1096}, {201, 1113, 316, 1133},   {341, 1113, 395, 1133},   {420, 1113, 575, 1138},
      {597, 1113, 691, 1133},   {995, 1113, 1129, 1133},  {1212, 1113, 1266, 1133}, {735, 1114, 770, 1133},
      {1388, 1114, 1407, 1133}, {875, 1119, 970, 1139},   {1152, 1119, 1188, 1133}, {1290, 1119, 1346, 1139},
      {202, 1156, 257, 1176},   {281, 1156, 338, 1176},   {360, 1156, 396, 1176},   {420, 1156, 474, 1176},
      {498, 1156, 614, 1182},   {638, 1156, 692, 1176},   {717, 1156, 812, 1176},   {1133, 1156, 1226, 1176},
      {1253, 1156, 1328, 1176}, {1350, 1156, 1405, 1176}, {1015, 1157, 1109, 1176}, {875, 1162, 991, 1176}};
  // The first three paragraphs above the columns, ten lines.
  std::vector<RECT> rivers;
  std::ranges::copy_if(under_paragraphs, std::back_inserter(rivers), [](const RECT& word) { return word.top < 530; });

  const struct {
    const char* name;
    int dpi, char_height, lines, flags;
    const std::vector<RECT>& words;
    int cut, top, bottom;  // the cut, and the rows between which it runs
  } cases[] = {{"a chance channel beside the gutter", 300, 33, 6, 0, two_columns, 1273, 2271, 2650},
               {"under paragraphs", 200, 20, 21, kTextFixedPitch, under_paragraphs, 842, 1020, 1180},
               {"rivers on the character grid", 200, 20, 10, kTextFixedPitch, rivers, kNoColumnCut, 0, 0}};
  for (const auto& [name, dpi, char_height, lines, flags, words, cut, top, bottom] : cases) {
    DecompSetGeometry(state_, {dpi * 17 / 2, dpi * 11}, {dpi, dpi});
    state_.columnCuts.fill(kNoColumnCut);
    state_.columnTop = state_.columnBottom = kNoColumnCut;
    RECT rect = words.front();
    for (const RECT& word : words) rect = BoundingBox(rect, word);
    const DECOMPBLOCK block{.rect = rect, .charHeight = char_height, .lineCount = lines, .markFlags = flags};
    EXPECT_FALSE(DecompFindTextColumns(state_, block, words).is_table) << name;
    if (cut == kNoColumnCut) {
      EXPECT_EQ(state_.columnCuts[0], kNoColumnCut) << name;
      continue;
    }
    EXPECT_NEAR(state_.columnCuts[0], cut, 20) << name;
    EXPECT_EQ(state_.columnCuts[1], kNoColumnCut) << name;
    EXPECT_LE(state_.columnTop, top) << name;
    EXPECT_GE(state_.columnBottom, bottom) << name;
  }
}

// Two columns a sixth of an inch apart at 300 dpi, ten lines each, on a dusty page: specks that fell in the white
// between two of the lines were chained into a line of their own, whose boxes, no taller than a small letter, run
// across the gutter. The page was cut into bands of two columns above and below that line, read across the gutter. A
// line of print across the gutter, a word of small letters over it, still stands above the columns.
TEST_F(Grids, LinesOfDustDoNotRunAcrossAGutter) {
  constexpr int kRows = 10, kPitch = 68, kTop = 300, kGutterLeft = 1180, kGutterRight = 1230, kSpace = 14;
  for (const bool line_across : {false, true}) {
    std::mt19937 random(27);
    std::uniform_int_distribution<int> word_width(40, 220);
    std::vector<RECT> words;
    state_.textLines.clear();
    state_.words.clear();
    const auto add_line = [&](std::vector<RECT> line) {
      state_.textLines.push_back({.wordCount = static_cast<int>(line.size()),
                                  .firstWord = static_cast<int>(state_.words.size()),
                                  .rect = line.front()});
      for (const RECT& word : line) {
        state_.textLines.back().rect = BoundingBox(state_.textLines.back().rect, word);
        state_.words.push_back({.rect = word});
        words.push_back(word);
      }
    };
    // Small letters only, an ascender or a capital, or a descender.
    const auto word_at = [](int x, int y, int width, int shape) {
      return RECT{x, shape == 1 ? y + 10 : y, x + width, shape == 2 ? y + 42 : y + 33};
    };
    const int first_row = line_across ? kTop + kPitch : kTop;
    if (line_across) {
      add_line({word_at(300, kTop, 700, 0), word_at(1000 + kSpace, kTop, 150, 0), word_at(1164 + kSpace, kTop, 80, 1),
                word_at(1258 + kSpace, kTop, 600, 2)});
    }
    for (int row = 0, k = 0; row < kRows; ++row) {
      const int y = first_row + row * kPitch;
      std::vector<RECT> line;
      for (const auto& [left, right] : {std::pair{300, kGutterLeft}, std::pair{kGutterRight, 2110}}) {
        for (int x = left; x < right; ++k) {
          const int width = std::min(word_width(random), right - x);
          line.push_back(word_at(x, y, width, k % 3));
          x += width + kSpace;
        }
      }
      add_line(std::move(line));
      if (row == 4) add_line({{610, y + 46, 650, y + 58}, {1150, y + 47, 1262, y + 61}, {1700, y + 45, 1745, y + 57}});
    }
    RECT rect = words.front();
    for (const RECT& word : words) rect = BoundingBox(rect, word);
    const DECOMPBLOCK block{.rect = rect, .charHeight = 33, .lineCount = static_cast<int>(state_.textLines.size())};
    state_.columnCuts.fill(kNoColumnCut);
    state_.columnTop = state_.columnBottom = kNoColumnCut;
    EXPECT_FALSE(DecompFindTextColumns(state_, block, words).is_table) << line_across;
    EXPECT_GT(state_.columnCuts[0], kGutterLeft) << line_across;
    EXPECT_LT(state_.columnCuts[0], kGutterRight) << line_across;
    EXPECT_EQ(state_.columnCuts[1], kNoColumnCut) << line_across;
    if (line_across) {
      EXPECT_GT(state_.columnTop, kTop + 42);
      EXPECT_LE(state_.columnTop, first_row);
    } else {
      EXPECT_TRUE(state_.columnTop == kNoColumnCut || state_.columnTop <= kTop);
    }
    EXPECT_TRUE(state_.columnBottom == kNoColumnCut || state_.columnBottom >= rect.bottom) << line_across;
  }
}

// The rows of a damaged table whose dotted rules a 1-bit print broke: the specks of the rules and of the damage cross
// the white between some of its cells, and a run of its rows leaves a white at one place only, with its figures
// starting level beside it. Its cells' entries cover a part of their columns' width, as the lines of a passage of two
// columns do not: the table stays a table, read row by row, no longer cut into two columns of two.
TEST_F(Grids, TableRowsWithAWhiteAreNoPassageOfColumns) {
  const std::vector<RECT> words{
      {235, 376, 364, 416},     {611, 376, 728, 410},     {996, 376, 1116, 410},    {1368, 376, 1478, 410},
      {233, 379, 238, 408},     {611, 410, 616, 419},     {1368, 411, 1372, 420},   {1494, 414, 1750, 428},
      {372, 419, 617, 430},     {1140, 420, 1385, 428},   {1367, 428, 1372, 442},   {233, 473, 238, 518},
      {611, 474, 724, 522},     {240, 478, 350, 512},     {996, 481, 1102, 519},    {1368, 484, 1496, 522},
      {233, 558, 238, 608},     {1372, 579, 1492, 624},   {240, 580, 363, 624},     {996, 582, 1080, 623},
      {1368, 586, 1372, 618},   {618, 592, 735, 614},     {611, 593, 616, 622},     {1364, 620, 1458, 634},
      {233, 621, 245, 635},     {532, 624, 949, 647},     {605, 675, 726, 730},     {233, 677, 238, 718},
      {240, 682, 364, 716},     {1368, 682, 1497, 725},   {996, 686, 1073, 724},    {234, 719, 248, 736},
      {1363, 724, 1380, 740},   {1093, 728, 1355, 733},   {1368, 778, 1488, 826},   {233, 783, 377, 827},
      {611, 783, 744, 817},     {997, 785, 1080, 825},    {597, 816, 625, 839},     {233, 877, 502, 918},
      {611, 880, 742, 927},     {997, 888, 1099, 927},    {1373, 893, 1481, 927},   {1368, 895, 1372, 922},
      {519, 922, 616, 942},     {1102, 923, 1384, 936},   {1495, 926, 1750, 938},   {617, 931, 659, 936},
      {758, 931, 808, 936},     {809, 931, 837, 936},     {1368, 931, 1405, 946},   {1368, 980, 1494, 1020},
      {233, 985, 345, 1030},    {611, 986, 773, 1031},    {996, 989, 1096, 1028},   {1368, 1030, 1375, 1043},
      {233, 1031, 266, 1038},   {377, 1032, 772, 1048},   {303, 1033, 372, 1038},   {1071, 1033, 1368, 1038},
      {1376, 1033, 1418, 1038}, {773, 1034, 1098, 1037},  {233, 1070, 238, 1083},   {1373, 1088, 1529, 1132},
      {240, 1089, 367, 1122},   {233, 1095, 238, 1120},   {989, 1098, 994, 1125},   {1368, 1098, 1372, 1124},
      {611, 1100, 736, 1131},   {644, 1100, 1750, 1151},  {611, 1187, 744, 1223},   {233, 1189, 488, 1223},
      {989, 1190, 1088, 1232},  {1368, 1196, 1481, 1235}, {234, 1231, 248, 1248},   {233, 1287, 238, 1323},
      {617, 1291, 737, 1325},   {1373, 1291, 1479, 1334}, {240, 1292, 487, 1334},   {989, 1293, 1104, 1334},
      {611, 1297, 616, 1326},   {1368, 1300, 1372, 1322}, {989, 1324, 1383, 1352},  {233, 1325, 523, 1347},
      {552, 1328, 971, 1351},   {987, 1334, 1016, 1342},  {1368, 1388, 1499, 1427}, {233, 1389, 238, 1432},
      {611, 1392, 726, 1432},   {240, 1393, 381, 1426},   {992, 1394, 1109, 1435},  {232, 1433, 399, 1451},
      {599, 1434, 621, 1454},   {1360, 1435, 1389, 1450}, {407, 1440, 429, 1444},   {675, 1440, 763, 1442},
      {791, 1440, 813, 1444},   {1175, 1440, 1197, 1444}, {1239, 1440, 1261, 1444}, {1303, 1440, 1325, 1444},
      {233, 1496, 381, 1531},   {611, 1498, 735, 1548},   {997, 1498, 1073, 1536},  {1375, 1506, 1491, 1528},
      {233, 1582, 238, 1595},   {611, 1584, 725, 1635},   {240, 1596, 509, 1630},   {1374, 1605, 1496, 1640},
      {233, 1607, 238, 1632},   {996, 1609, 1096, 1638},  {1711, 1630, 1750, 1635}, {496, 1642, 557, 1647},
      {559, 1642, 594, 1647},   {595, 1642, 621, 1647},   {744, 1642, 786, 1647},   {787, 1642, 813, 1647},
      {815, 1642, 850, 1647},   {851, 1642, 877, 1647},   {1072, 1642, 1133, 1647}, {1135, 1642, 1170, 1647},
      {1171, 1642, 1197, 1647}, {1199, 1642, 1234, 1647}, {1235, 1642, 1261, 1647}, {1512, 1642, 1554, 1647},
      {1555, 1642, 1581, 1647}, {1583, 1642, 1618, 1647}, {1619, 1642, 1645, 1647}, {1647, 1642, 1682, 1647},
      {1683, 1642, 1709, 1647}, {1744, 1647, 1750, 1663}, {611, 1690, 716, 1735},   {1368, 1691, 1488, 1732},
      {233, 1697, 356, 1734},   {992, 1701, 1069, 1738},  {1343, 1738, 1411, 1754}, {580, 1741, 633, 1752},
      {383, 1744, 422, 1749},   {422, 1744, 441, 1749},   {447, 1744, 486, 1749},   {486, 1744, 505, 1749},
      {511, 1744, 550, 1749},   {550, 1744, 569, 1749},   {737, 1744, 953, 1749},   {1028, 1744, 1126, 1749},
      {1126, 1744, 1145, 1749}, {1151, 1744, 1190, 1749}, {1190, 1744, 1209, 1749}, {1215, 1744, 1254, 1749},
      {1254, 1744, 1273, 1749}, {1279, 1744, 1318, 1749}, {1318, 1744, 1337, 1749}, {575, 1745, 579, 1748},
      {233, 1774, 238, 1787},   {611, 1776, 616, 1799},   {1368, 1798, 1478, 1834}, {233, 1799, 238, 1835},
      {240, 1799, 361, 1833},   {611, 1799, 724, 1842},   {979, 1802, 1106, 1850},  {1736, 1822, 1750, 1855},
      {1360, 1836, 1384, 1850}, {233, 1837, 239, 1849},   {600, 1840, 618, 1863},   {611, 1891, 727, 1934},
      {1368, 1900, 1480, 1946}, {233, 1901, 363, 1934},   {1067, 1901, 1085, 1934}, {989, 1904, 1033, 1934},
      {989, 1912, 1101, 1942},  {980, 1939, 1016, 1957},  {233, 1999, 238, 2040},   {611, 2001, 737, 2036},
      {240, 2002, 523, 2046},   {1408, 2002, 1499, 2036}, {989, 2005, 1058, 2045},  {1368, 2011, 1407, 2042},
      {606, 2032, 629, 2055},   {976, 2045, 998, 2057},   {728, 2048, 806, 2053},   {807, 2048, 821, 2053},
      {846, 2048, 870, 2053},   {871, 2048, 885, 2053},   {910, 2048, 934, 2053},   {935, 2048, 949, 2053},
      {233, 2093, 238, 2136},   {611, 2096, 744, 2137},   {1373, 2103, 1482, 2137}, {240, 2104, 370, 2137},
      {989, 2104, 1076, 2146},  {1368, 2111, 1372, 2138}, {1367, 2139, 1372, 2148}, {1734, 2142, 1750, 2175},
      {597, 2147, 994, 2183},   {1359, 2148, 1373, 2155}, {994, 2150, 1050, 2155},  {233, 2201, 408, 2256},
      {989, 2208, 1101, 2249},  {611, 2211, 741, 2249},   {1368, 2212, 1492, 2248}, {233, 2299, 481, 2341},
      {1368, 2307, 1499, 2346}, {996, 2309, 1103, 2350},  {989, 2314, 994, 2341},   {618, 2320, 735, 2341},
      {611, 2321, 616, 2350},   {1511, 2334, 1750, 2367}, {519, 2353, 594, 2358},   {614, 2353, 770, 2358},
      {1137, 2353, 1362, 2358}, {600, 2355, 616, 2375},   {611, 2403, 724, 2460},   {233, 2405, 490, 2452},
      {995, 2411, 1070, 2450},  {1368, 2412, 1491, 2442}, {989, 2416, 994, 2441}};
  DecompSetGeometry(state_, {2481, 3508}, {300, 300});
  state_.columnCuts.fill(kNoColumnCut);
  state_.columnTop = state_.columnBottom = kNoColumnCut;
  RECT rect = words.front();
  for (const RECT& word : words) rect = BoundingBox(rect, word);
  const DECOMPBLOCK block{.rect = rect, .charHeight = 37, .lineCount = 41};
  EXPECT_TRUE(DecompFindTextColumns(state_, block, words).is_table);
  EXPECT_EQ(state_.columnCuts[0], kNoColumnCut);
}

// Two columns three inches wide at 300 dpi, each row of words half as long as its column or less, so that the gutter
// between the rows is far wider than a third of an inch. Lines of running text set flush right, as those of Arabic or
// Hebrew are, or flush left, are cut into their columns, though they stack so few words at any x that the profile
// stands low against its white gutter; rows of entries of a word or two stay together.
TEST_F(Grids, ShortLinesOfTextColumnsAreCutAtTheirWideGutter) {
  static constexpr int kWidth = 900, kGutter = 120, kSpace = 16, kRows = 10, kCharHeight = 48;
  const struct {
    const char* name;
    bool flush_right;
    int fewest_words, most_words;
    bool cut;
  } cases[] = {
      {"lines flush right", true, 2, 5, true},
      {"lines flush left", false, 2, 5, true},
      {"entries of a word or two", true, 1, 2, false},
  };
  for (const auto& test : cases) {
    std::minstd_rand random(11);
    std::uniform_int_distribution<int> word_width(50, 110), words_of_row(test.fewest_words, test.most_words);
    // Words with and without tall letters, on one baseline.
    std::uniform_int_distribution<int> word_height(kCharHeight * 2 / 3, kCharHeight);
    std::vector<RECT> words;
    int white_left = 0, white_right = INT32_MAX;  // the white between the columns' words
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < 2; ++column) {
        std::vector<int> widths(static_cast<size_t>(words_of_row(random)));
        int length = -kSpace;
        for (int& width : widths) length += (width = word_width(random)) + kSpace;
        const int left = 100 + column * (kWidth + kGutter);
        int x = test.flush_right ? left + kWidth - length : left;
        if (column == 0) {
          white_left = std::max(white_left, x + length);
        } else {
          white_right = std::min(white_right, x);
        }
        for (const int width : widths) {
          const int baseline = row * 80 + kCharHeight;
          words.push_back({x, baseline - word_height(random), x + width, baseline});
          x += width + kSpace;
        }
      }
    }
    state_.columnCuts.fill(kNoColumnCut);
    const TextColumns found = DecompFindTextColumns(state_, {.charHeight = kCharHeight, .lineCount = kRows}, words);
    if (test.cut) {
      EXPECT_FALSE(found.is_table) << test.name;
      EXPECT_GT(state_.columnCuts[0], white_left) << test.name;
      EXPECT_LT(state_.columnCuts[0], white_right) << test.name;
    } else {
      EXPECT_EQ(state_.columnCuts[0], kNoColumnCut) << test.name;
    }
  }
}

// Two columns of short entries three inches wide, as an index sets them, the gutter between their rows far wider than
// a third of an inch. Where the rows of the right column stand level with those of the left they are a table's; where
// a heading in the right column pushes its rows half a line down, the columns run at their own pitch and are cut at
// their gutter.
TEST_F(Grids, ColumnsOfEntriesWhoseRowsFallBetweenEachOtherAreCut) {
  static constexpr int kWidth = 900, kGutter = 120, kSpace = 16, kRows = 14, kCharHeight = 40, kPitch = 60;
  const struct {
    const char* name;
    int shift;  // of the right column's rows below its heading
    bool cut;
  } cases[] = {{"rows level", 0, false}, {"rows half a line apart", kPitch / 2, true}};
  for (const auto& test : cases) {
    std::minstd_rand random(5);
    std::uniform_int_distribution<int> word_width(50, 110), words_of_row(1, 3);
    std::vector<RECT> words;
    int white_left = 0, white_right = INT32_MAX;
    for (int column = 0; column < 2; ++column) {
      const int left = 100 + column * (kWidth + kGutter);
      for (int row = 0; row < kRows; ++row) {
        const int top = row * kPitch + (column == 1 && row >= 2 ? test.shift : 0);
        int x = left + (row % 4 == 3 ? 40 : 0);  // a sub-entry now and then
        for (int word = 0, count = words_of_row(random); word < count; ++word) {
          const int width = word_width(random);
          words.push_back({x, top, x + width, top + kCharHeight});
          x += width + kSpace;
        }
        if (column == 0) white_left = std::max(white_left, x - kSpace);
        if (column == 1) white_right = std::min(white_right, left);
      }
    }
    state_.columnCuts.fill(kNoColumnCut);
    const TextColumns found = DecompFindTextColumns(state_, {.charHeight = kCharHeight, .lineCount = kRows}, words);
    EXPECT_EQ(found.is_table, !test.cut) << test.name;
    if (test.cut) {
      EXPECT_GT(state_.columnCuts[0], white_left) << test.name;
      EXPECT_LT(state_.columnCuts[0], white_right) << test.name;
    } else {
      EXPECT_EQ(state_.columnCuts[0], kNoColumnCut) << test.name;
    }
  }
}

// The same columns of entries, with page numbers set off from the right column's entries by a narrow white that a few
// long entries run across: their words cross that dip of the right column's profile, where no cut is made, while the
// gutter between the columns stays white.
TEST_F(Grids, ColumnsOfEntriesAreCutAtTheirGutterThoughLongEntriesCrossADipBesideIt) {
  static constexpr int kRows = 14, kCharHeight = 40, kPitch = 60, kLeftEnd = 460, kRightLeft = 860;
  static constexpr int kEntryEnd = 400, kNumbersStart = 470;  // from the right column's left
  std::vector<RECT> words;
  for (int row = 0; row < kRows; ++row) {
    const int top = row * kPitch;
    words.push_back({100, top, kLeftEnd - 40 * (row % 5), top + kCharHeight});
    const int shifted = top + (row >= 2 ? kPitch / 2 : 0);  // a heading pushes the right column's rows down
    words.push_back({kRightLeft, shifted, kRightLeft + kEntryEnd - 20 * (row % 3), shifted + kCharHeight});
    const int numbers = row % 5 == 1 ? kEntryEnd - 20 : kNumbersStart;  // a long entry runs on across the white
    words.push_back({kRightLeft + numbers, shifted, kRightLeft + kNumbersStart + 90, shifted + kCharHeight});
  }
  state_.columnCuts.fill(kNoColumnCut);
  const TextColumns found = DecompFindTextColumns(state_, {.charHeight = kCharHeight, .lineCount = kRows}, words);
  EXPECT_FALSE(found.is_table);
  EXPECT_GT(state_.columnCuts[0], kLeftEnd);
  EXPECT_LT(state_.columnCuts[0], kRightLeft);
  EXPECT_EQ(state_.columnCuts[1], kNoColumnCut);
}

// The ink at each corner of a ruled table is followed from the ends of its corner rules: at the top corners and the
// bottom left one the window of the level rule reaches down from the rule, at the bottom right one up.
TEST_F(Grids, CornerInkIsFollowedDownFromTheBottomRuleOnTheLeft) {
  test::PagePainter painter(2400, 3000);
  const RawLines lines = GridLines(2, 2);
  for (const RECLINE& line : lines.horizontal) painter.Fill({line.x1, line.y1, line.x2 + 3, line.y1 + 3});
  for (const RECLINE& line : lines.vertical) painter.Fill({line.x1, line.y1, line.x1 + 3, line.y2 + 3});
  // Under the bottom rule's left end, out of reach above it: a stub down, and a hook to the left of the table.
  painter.Fill({103, 303, 107, 322});
  painter.Fill({70, 312, 107, 322});
  const ImagePtr image = test::ToImage(painter.Pixels());
  DecompInitLines(state_, lines);
  for (DECOMPRULE& rule : state_.hLines) rule.flags |= kRuleInGroup;
  for (DECOMPRULE& rule : state_.vLines) rule.flags |= kRuleInGroup;

  RECT box{100, 100, 900, 300};
  DecompRefineTableCorners(state_, *image, box);
  EXPECT_EQ(box.left, 70);
  EXPECT_EQ(box.top, 100);
  EXPECT_EQ(box.right, 900);
}

TEST_F(Grids, AnUnframedTableIsFoundByItsCrossingRules) {
  constexpr RECT kTable{200, 200, 2000, 800};
  test::PagePainter painter(2400, 3000);
  test::DrawTable(painter, kTable, 5, 4, false);
  for (int y = kTable.top; y <= kTable.bottom; y += 120) painter.Fill({kTable.left, y, kTable.right, y + 3});
  for (int x = kTable.left + 450; x < kTable.right; x += 450) painter.Fill({x, kTable.top, x + 3, kTable.bottom});
  const auto page = FindRuledTables(state_, painter);
  ASSERT_EQ(state_.fixedCount, 1);
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, false), 0u);
  ASSERT_EQ(DecompBlocksToZones(state_), 0u);
  ASSERT_EQ(page->OCRZoneCount(), 1);
  EXPECT_TRUE(Inside(Inflate(kTable, 5, 5), page->OCRZone(0)->rect));
  EXPECT_EQ(page->OCRZone(0)->table->GetCellNumber(), 20);
}

// A comb: the only rules are the one under the head and the column rules that hang from it. Cells on rows across the
// rules make it a table; columns of prose, whose lines fill their columns, stand on rows too and stay prose.
TEST_F(Grids, ACombOfColumnRulesIsATableWhereItsCellsStandInRows) {
  constexpr RECT kArea{200, 200, 2200, 1700};
  const auto found_tables = [&](const test::PagePainter& painter) {
    DECOMPSTATE state;
    DecompSetGeometry(state, {2400, 3000}, {300, 300});
    const auto page = FindRuledTables(state, painter);
    return state.fixedCount;
  };
  const auto comb = [&](test::PagePainter& painter, int columns, int head_bottom) {
    painter.Fill({kArea.left, head_bottom, kArea.right, head_bottom + 3});
    for (int column = 1; column < columns; ++column) {
      const int x = kArea.left + column * Width(kArea) / columns - 20;
      painter.Fill({x, kArea.top, x + 3, kArea.bottom});
    }
  };

  test::PagePainter table(2400, 3000);
  test::DrawTable(table, kArea, 15, 4, false);
  comb(table, 4, kArea.top + Height(kArea) / 15);
  EXPECT_EQ(found_tables(table), 1) << "cells on rows";

  test::PagePainter prose(2400, 3000);
  prose.Columns({kArea.left, kArea.top + 150, kArea.right, kArea.bottom}, 2, 120, test::Prose(600));
  comb(prose, 2, kArea.top + 100);
  EXPECT_EQ(found_tables(prose), 0) << "prose columns";

  test::PagePainter labels(2400, 3000);
  for (int column = 0; column < 4; ++column) labels.Line(kArea.left + column * 500 + 60, kArea.top + 200, "N 12");
  comb(labels, 4, kArea.top + 100);
  EXPECT_EQ(found_tables(labels), 0) << "labels of a chart";
}

TEST_F(Grids, TextAloneGivesRowsAndColumnsButSparesASpanningHeader) {
  for (int row = 0; row < 8; ++row) {
    const int first = static_cast<int>(state_.words.size()), y = 110 + 70 * row;
    if (row == 0) state_.words.push_back({{110, y, 800, y + 40}});
    for (int x = row == 0 ? 1110 : 110; x < 2000; x += 500) state_.words.push_back({{x, y, x + 250, y + 40}});
    state_.textLines.push_back({0, static_cast<int>(state_.words.size()) - first, first, {110, y, 1860, y + 40}});
  }
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {100, 100, 1870, 650}, .type = BlockKind::kPlain, .charHeight = 40, .lineCount = 8};
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, false), 0u);
  ASSERT_EQ(block.type, BlockKind::kTable);
  EXPECT_EQ(block.table->GetNumRows(), 8);
  EXPECT_EQ(block.table->GetCellNumber(), 31);
}

// The letters of each line come as two pieces, parted where a band crosses them: the pieces' boxes touch, and the rows
// are the lines, not the pieces.
TEST_F(Grids, PiecesOfLettersWhoseBoxesTouchStayInOneRow) {
  constexpr int kRows = 6, kPieceHeight = 20;
  for (int row = 0; row < kRows; ++row) {
    const int first = static_cast<int>(state_.words.size()), y = 110 + 70 * row;
    for (int x = 110; x < 2000; x += 500) {
      state_.words.push_back({{x, y, x + 250, y + kPieceHeight}});
      state_.words.push_back({{x, y + kPieceHeight, x + 250, y + 2 * kPieceHeight}});
    }
    state_.textLines.push_back({0, static_cast<int>(state_.words.size()) - first, first, {110, y, 1860, y + 40}});
  }
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {100, 100, 1870, 100 + 70 * kRows},
           .type = BlockKind::kPlain,
           .charHeight = kPieceHeight,
           .lineCount = kRows};
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, true), 0u);
  ASSERT_EQ(block.type, BlockKind::kTable);
  EXPECT_EQ(block.table->GetNumRows(), kRows);
}

// A table whose dashed rules the line search left among its words: the dashes of a column rule stand between the rows,
// as narrow as the rule and lower than the letters, a dashed rule runs under the head across the whole row, or the
// pieces of a dashed rule under each row, as wide as a few letters, touch its descenders. The rows are the lines of
// words still: no rule ties two rows together or stands as a row of its own.
TEST_F(Grids, DashesOfRulesLeftAmongTheWordsTieNoRows) {
  constexpr int kRows = 8, kPitch = 70, kLetters = 40, kDash = 18, kPieceWidth = 70, kPieceHeight = 16;
  enum class Rules { kDashedColumns, kDashedRowsUnderTheLetters };
  for (const Rules rules : {Rules::kDashedColumns, Rules::kDashedRowsUnderTheLetters}) {
    SCOPED_TRACE(static_cast<int>(rules));
    DECOMPSTATE state;
    DecompSetGeometry(state, {2400, 3000}, {300, 300});
    for (int row = 0; row < kRows; ++row) {
      const int first = static_cast<int>(state.words.size()), y = 110 + kPitch * row;
      for (int x = 110; x < 2000; x += 500) state.words.push_back({{x, y, x + 250, y + kLetters}});
      if (rules == Rules::kDashedColumns) {
        for (int x = 590; x < 2000; x += 500) {
          for (int dash = y - kDash; dash < y + kPitch - kDash; dash += 2 * kDash) {
            state.words.push_back({{x, dash, x + 4, dash + kDash}});
          }
        }
        if (row == 0) state.words.push_back({{105, y + kLetters + 5, 1865, y + kLetters + 5 + kDash}});
      } else if (row + 1 < kRows) {
        const int top = y + kLetters - 4;
        for (int x = 105; x < 1860; x += 2 * kPieceWidth) {
          state.words.push_back({{x, top, x + kPieceWidth, top + kPieceHeight}});
        }
      }
      state.textLines.push_back({0, static_cast<int>(state.words.size()) - first, first, {110, y, 1860, y + kLetters}});
    }
    DECOMPBLOCK& block = state.blocks[state.blockCount++];
    block = {.rect = {100, 100, 1870, 100 + kPitch * kRows},
             .type = BlockKind::kPlain,
             .charHeight = kLetters,
             .lineCount = kRows};
    ASSERT_EQ(DecompBuildTableGrids(state, GridScope::kOneZone, true), 0u);
    ASSERT_EQ(block.type, BlockKind::kTable);
    EXPECT_EQ(block.table->GetNumRows(), kRows);
  }
}

// An items list whose descriptions wrap onto two or three lines: the lines that carry on a description stay in its
// row, while a line whose first word would have fitted on the line above, or a code alone in its narrow column,
// starts a row of its own.
TEST_F(Grids, WrappedCellsKeepTheirRow) {
  constexpr int kPitch = 70, kHeight = 40, kSpace = 20, kDescriptionLeft = 400;
  struct Line {
    bool code;
    std::vector<int> description;  // word widths from the column's left
    bool figures;
  };
  const std::vector<Line> lines = {
      {true, {170}, true},                 // the header
      {true, {230, 150, 310, 170}, true},  // a description that wraps
      {false, {190, 120}, false},          // ... onto a second line
      {true, {200}, true},                 // a short one
      {false, {150}, false},               // a line that would have fitted after it
      {true, {180, 260, 140, 250}, true},  // a description over three lines
      {false, {280, 110, 200, 240}, false},
      {false, {130}, false},
      {true, {}, false},  // a code alone
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const int first = static_cast<int>(state_.words.size()), y = 110 + kPitch * static_cast<int>(i);
    if (lines[i].code) state_.words.push_back({{110, y, 250, y + kHeight}});
    for (int x = kDescriptionLeft; const int width : lines[i].description) {
      state_.words.push_back({{x, y, x + width, y + kHeight}});
      x += width + kSpace;
    }
    if (lines[i].figures) {
      state_.words.push_back({{1500, y, 1600, y + kHeight}});
      state_.words.push_back({{1800, y, 2000, y + kHeight}});
    }
    state_.textLines.push_back({0, static_cast<int>(state_.words.size()) - first, first, {110, y, 2000, y + kHeight}});
  }
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {100, 100, 2010, 100 + kPitch * static_cast<int>(lines.size())},
           .type = BlockKind::kPlain,
           .charHeight = kHeight,
           .lineCount = static_cast<int>(lines.size())};
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, true), 0u);
  ASSERT_EQ(block.type, BlockKind::kTable);
  EXPECT_EQ(block.table->GetNumRows(), 6);
}

// A ruled table whose entries are set on two lines each: the second line of a cell starts a row of its own where
// its first word would have fitted before the column's rule, though not within the column's longest line, while a
// cell whose text runs up to its rule and wraps keeps its row.
TEST_F(Grids, LinesOfARuledCellThatWouldHaveFittedBeforeItsRuleAreRowsOfTheirOwn) {
  constexpr int kHeight = 40, kSpace = 20;
  constexpr int kColumnLefts[] = {120, 720, 1120};
  // Of each column, the widths of its words; a 0 ends its first line.
  const std::vector<std::vector<std::vector<int>>> rows = {
      {{130}, {130}, {130}},                               // the heads
      {{220, 200, 0, 90, 150}, {200, 0, 60, 140}, {100}},  // fits before the rules
      {{150, 100, 0, 90, 200}, {160, 0, 60, 150}, {100}},  // fits anyhow
      {{250, 260, 0, 90, 120}, {200, 0, 170}, {100}},      // runs up to the rules and wraps
      {{150, 100, 0, 90, 200}, {160, 0, 60, 150}, {100}},
  };
  RawLines rules;
  int top = 100;
  rules.horizontal.push_back(Line(100, top, 1500, top));
  int line_count = 0;
  for (const auto& row : rows) {
    for (int line = 0; line < 2; ++line) {
      const int first = static_cast<int>(state_.words.size()), y = top + 20 + 50 * line;
      for (size_t column = 0; column < row.size(); ++column) {
        int x = kColumnLefts[column], at = 0;
        for (const int width : row[column]) {
          if (width == 0) {
            ++at;
          } else if (at == line) {
            state_.words.push_back({{x, y, x + width, y + kHeight}});
            x += width + kSpace;
          }
        }
      }
      const int words = static_cast<int>(state_.words.size()) - first;
      if (words == 0) continue;
      state_.textLines.push_back({0, words, first, {120, y, 1400, y + kHeight}});
      ++line_count;
    }
    top += &row == &rows.front() ? 100 : 130;
    rules.horizontal.push_back(Line(100, top, 1500, top));
  }
  for (const int x : {100, 700, 1100, 1500}) rules.vertical.push_back(Line(x, 100, x, top));
  DecompInitLines(state_, rules);
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {100, 100, 1500, top}, .type = BlockKind::kTable, .charHeight = kHeight, .lineCount = line_count};
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, true), 0u);
  ASSERT_EQ(block.type, BlockKind::kTable);
  EXPECT_TRUE(block.table->Check());
  const std::vector<int> expected = {100, 165, 230, 295, 360, 490, 555};
  EXPECT_EQ(block.table->GetHSplitters(), expected);
}

// A ruled table whose print lost the rules between some of its rows: a ruled row whose every cell holds two lines at
// the same heights, a row's height apart, is two rows, while a cell that wraps beside cells of one line, lines that
// stand at other heights from cell to cell, and column heads of two lines set at their leading keep their row.
TEST_F(Grids, ARuledRowWhoseCellsShareTheirLinesARowApartIsCutBetweenThem) {
  constexpr int kCharHeight = 30, kColumns = 3;
  struct Row {
    int height;
    std::vector<std::vector<int>> line_tops;  // of each cell, from the row's top
  };
  const std::vector<Row> rows = {
      {80, {{10, 42}, {10, 42}, {10, 42}}},   // column heads of two lines
      {50, {{10}, {10}, {10}}},               // a row of one line
      {100, {{10, 60}, {10, 60}, {10, 60}}},  // two rows under one rule
      {80, {{10}, {10}, {10, 42}}},           // a wrapped cell
      {100, {{5, 50}, {22, 67}, {5, 50}}},    // two lines a cell, but at other heights
      {100, {{10, 60}, {12, 62}, {10, 60}}},  // two rows again
      {50, {{10}, {10}, {10}}},
      {50, {{10}, {10}, {10}}},
      {50, {{10}, {10}, {10}}},
  };
  RawLines rules;
  int bottom = 100;
  rules.horizontal.push_back(Line(100, bottom, 100 + 400 * kColumns, bottom));
  int line_count = 0;
  for (const Row& row : rows) {
    for (size_t line = 0; line < 2; ++line) {
      const int first = static_cast<int>(state_.words.size());
      for (int column = 0; column < kColumns; ++column) {
        if (line >= row.line_tops[column].size()) continue;
        const int x = 120 + 400 * column, y = bottom + row.line_tops[column][line];
        state_.words.push_back({{x, y, x + 200, y + kCharHeight}});
      }
      const int words = static_cast<int>(state_.words.size()) - first;
      if (words == 0) continue;
      const int y = state_.words[first].rect.top;
      state_.textLines.push_back({0, words, first, {120, y, 1220, y + kCharHeight}});
      ++line_count;
    }
    bottom += row.height;
    rules.horizontal.push_back(Line(100, bottom, 100 + 400 * kColumns, bottom));
  }
  for (int i = 0; i <= kColumns; ++i) rules.vertical.push_back(Line(100 + 400 * i, 100, 100 + 400 * i, bottom));
  DecompInitLines(state_, rules);
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {100, 100, 100 + 400 * kColumns, bottom},
           .type = BlockKind::kTable,
           .charHeight = kCharHeight,
           .lineCount = line_count};
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, true), 0u);
  ASSERT_EQ(block.type, BlockKind::kTable);
  EXPECT_TRUE(block.table->Check());
  EXPECT_EQ(block.table->GetNumRows(), 11);
  EXPECT_EQ(block.table->GetCellNumber(), 33);
  const std::vector<int> expected = {80, 130, 180, 230, 310, 410, 461, 510, 560, 610};
  EXPECT_EQ(block.table->GetHSplitters(), expected);
}

// A ruled table whose light rules a print in one bit dithered came through over some columns only: a row whose rule
// below was found over two of its three cells is still a ruled row, and where each of its cells holds two lines a
// row's height apart it is two rows, while a cell that wraps beside cells of one line keeps its row however its rules
// came through.
TEST_F(Grids, ARowRuleFoundOverSomeCellsOnlyStillRulesARowWhoseCellsShareTheirLines) {
  constexpr int kCharHeight = 30, kColumns = 3, kLeft = 100, kColumnWidth = 400;
  struct Row {
    int height;
    std::vector<std::vector<int>> line_tops;  // of each cell, from the row's top
    bool rule_below_whole;                    // or over the first and last cells alone
  };
  const std::vector<Row> rows = {
      {50, {{10}, {10}, {10}}, true},                // column heads
      {100, {{10, 60}, {10, 60}, {10, 60}}, false},  // two rows under one rule
      {50, {{10}, {10}, {10}}, true},
      {80, {{10}, {10}, {10, 42}}, false},  // a wrapped cell
      {50, {{10}, {10}, {10}}, true},
      {50, {{10}, {10}, {10}}, true},
      {50, {{10}, {10}, {10}}, true},
  };
  const int right = kLeft + kColumnWidth * kColumns;
  RawLines rules;
  int bottom = 100;
  rules.horizontal.push_back(Line(kLeft, bottom, right, bottom));
  int line_count = 0;
  for (const Row& row : rows) {
    for (size_t line = 0; line < 2; ++line) {
      const int first = static_cast<int>(state_.words.size());
      for (int column = 0; column < kColumns; ++column) {
        if (line >= row.line_tops[column].size()) continue;
        const int x = kLeft + 20 + kColumnWidth * column, y = bottom + row.line_tops[column][line];
        state_.words.push_back({{x, y, x + 200, y + kCharHeight}});
      }
      const int words = static_cast<int>(state_.words.size()) - first;
      if (words == 0) continue;
      const int y = state_.words[first].rect.top;
      state_.textLines.push_back({0, words, first, {kLeft + 20, y, right - 180, y + kCharHeight}});
      ++line_count;
    }
    bottom += row.height;
    if (row.rule_below_whole) {
      rules.horizontal.push_back(Line(kLeft, bottom, right, bottom));
    } else {
      rules.horizontal.push_back(Line(kLeft, bottom, kLeft + kColumnWidth, bottom));
      rules.horizontal.push_back(Line(right - kColumnWidth, bottom, right, bottom));
    }
  }
  for (int i = 0; i <= kColumns; ++i)
    rules.vertical.push_back(Line(kLeft + kColumnWidth * i, 100, kLeft + kColumnWidth * i, bottom));
  DecompInitLines(state_, rules);
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {kLeft, 100, right, bottom},
           .type = BlockKind::kTable,
           .charHeight = kCharHeight,
           .lineCount = line_count};
  ASSERT_EQ(DecompBuildTableGrids(state_, GridScope::kOneZone, true), 0u);
  ASSERT_EQ(block.type, BlockKind::kTable);
  EXPECT_TRUE(block.table->Check());
  const std::vector<int> expected = {50, 100, 150, 200, 280, 330, 380};
  EXPECT_EQ(block.table->GetHSplitters(), expected);
  EXPECT_EQ(block.table->GetCellNumber(), 24);
}

// The grid of a table whose dithered row rules came through in pieces a pixel apart in height from column to column:
// its rows of one line still give the pitch of its rows, and a row whose cells each hold two lines that pitch apart
// is two rows.
TEST_F(Grids, RowEdgesAPixelApartFromColumnToColumnAreOneRowEdge) {
  constexpr int kCharHeight = 30, kColumns = 3, kColumnWidth = 400;
  struct Row {
    int height;
    std::vector<int> line_tops;  // the same in every cell, from the row's top
    bool ruled_below = true;     // or cut between text lines, where the rule was lost over every column
    int ruled_at = 0;            // a rule found this far down over the first cell alone, which it splits
  };
  const std::vector<Row> rows = {{50, {10}},
                                 {100, {10, 60}},
                                 {100, {10, 60}, false},
                                 {100, {10, 60}, false},
                                 {100, {10, 60}, true, 45},
                                 {50, {10}},
                                 {50, {10}},
                                 {50, {10}}};
  const int height =
      std::accumulate(rows.begin(), rows.end(), 0, [](int sum, const Row& row) { return sum + row.height; });
  std::vector<CTableCell> cells;
  int top = 0, line_count = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const int bottom = top + rows[r].height;
    for (int column = 0; column < kColumns; ++column) {
      // The middle column's edges inside the table stand a pixel lower, and only the first column's are ruled.
      const auto lower = [&](int y) { return column == 1 && y > 0 && y < height ? y + 1 : y; };
      CTableCell cell;
      cell.rect = {kColumnWidth * column, lower(top), kColumnWidth * (column + 1), lower(bottom)};
      if (column == 0 && r > 0 && rows[r - 1].ruled_below) cell.borderWidth[kTopSide] = 3;
      if (column == 0 && r + 1 < rows.size() && rows[r].ruled_below) cell.borderWidth[kBottomSide] = 3;
      if (column == 0 && rows[r].ruled_at > 0) {
        CTableCell lower_part = cell;
        cell.rect.bottom = lower_part.rect.top = top + rows[r].ruled_at;
        cell.borderWidth[kBottomSide] = lower_part.borderWidth[kTopSide] = 3;
        cells.push_back(lower_part);
      }
      cells.push_back(cell);
    }
    for (const int line_top : rows[r].line_tops) {
      const int first = static_cast<int>(state_.words.size()), y = 100 + top + line_top;
      for (int column = 0; column < kColumns; ++column) {
        const int x = 120 + kColumnWidth * column;
        state_.words.push_back({{x, y, x + 200, y + kCharHeight}});
      }
      state_.textLines.push_back({0, kColumns, first, {120, y, 1120, y + kCharHeight}});
      ++line_count;
    }
    top = bottom;
  }
  DECOMPBLOCK& block = state_.blocks[state_.blockCount++];
  block = {.rect = {100, 100, 100 + kColumnWidth * kColumns, 100 + top},
           .type = BlockKind::kTable,
           .charHeight = kCharHeight,
           .lineCount = line_count};
  block.table = std::make_shared<CTable>(SIZE{kColumnWidth * kColumns, top}, SIZE{300, 300}, std::move(cells));
  ASSERT_EQ(DecompTextTableGrid(state_, block, true), 0u);
  ASSERT_TRUE(block.table);
  // Each row of two lines is cut between them, onto the rule found over the first cell where there is one, and the
  // middle column's edges are those of the others: the table is read row by row.
  const std::vector<int> expected = {50, 100, 150, 200, 250, 300, 350, 395, 450, 500, 550};
  EXPECT_EQ(block.table->GetHSplitters(), expected);
  EXPECT_TRUE(block.table->Check());
  EXPECT_EQ(block.table->GetCellNumber(), 36);
}

}  // namespace
}  // namespace velmora
