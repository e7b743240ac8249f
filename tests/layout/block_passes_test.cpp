// The passes of the block analysis on hand-made blocks, at 300 pixels to the unit.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <span>
#include <sstream>

#include "image/image.h"
#include "layout/decomp/analysis.h"
#include "layout/decomp/passes/object_shapes.h"
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"
#include "layout/decomp/scan/scan.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using enum BlockKind;

struct Block {
  RECT rect;
  BlockKind type = kPlain;

  bool operator==(const Block&) const = default;
};
using Blocks = std::vector<Block>;

void PrintTo(const Block& block, std::ostream* out) {
  const auto [left, top, right, bottom] = block.rect;
  *out << static_cast<char>(block.type) << '(' << left << ' ' << top << ' ' << right << ' ' << bottom << ')';
}

// Fills the state of a drawn page at 300 dpi with plain live blocks, given as the scan would have made them, and the
// page's ink at hand for the passes that look at it.
void FillWithDrawnBlocks(DECOMPSTATE& state, CImage& image, const SIZE& page, std::initializer_list<RECT> blocks,
                         int dpi = 300) {
  DecompSetGeometry(state, page, {dpi, dpi});
  state.area = RectOfSize(page);
  state.layoutMode = kLayoutNone;
  DecompBuildReducedImage(state, image);
  DecompAllocWorkImages(state);
  std::ranges::copy(state.redImageBase, state.copyImageBase.begin());
  state.passImage = &image;
  for (const RECT& rect : blocks) {
    DECOMPBLOCK& block = state.blocks[state.blockCount++];
    block.rect = block.rect2 = rect;
    block.type = kPlain;
    block.level = kLevelLive;
  }
  DecompGroupFixedBlocks(state);
}

class BlockPasses : public testing::Test {
 protected:
  static constexpr SIZE kPage{2400, 3300};

  void Fill(const Blocks& blocks) {
    DecompSetGeometry(state, kPage, {300, 300});
    state.area = RectOfSize(kPage);
    state.layoutMode = kLayoutNone;
    state.stop = false;
    DecompBuildReducedImage(state, image);
    DecompAllocWorkImages(state);
    for (const auto& [rect, type] : blocks) {
      DECOMPBLOCK& block = state.blocks[state.blockCount++];
      block.rect = block.rect2 = rect;
      block.type = type;
      block.level = kLevelLive;
      if (type == kRule) block.subKind = Width(rect) > Height(rect) ? kSubHorizontal : kSubVertical;
    }
    DecompGroupFixedBlocks(state);
  }

  Blocks Survivors() {
    Blocks blocks;
    for (auto [i, block] : PresentBlocks(state)) blocks.push_back({block.rect, block.type});
    return blocks;
  }

  test::StartedLibrary library;
  std::unique_ptr<CPage> page = test::PageOf(test::PagePainter(kPage.cx, kPage.cy));
  CImage& image = *page->CreateImage(II_BW);
  DECOMPSTATE state;
};

// The result of a pass that must leave the blocks it is given as they stand.
const Blocks kUnchanged{{{-1, -1, -1, -1}}};

TEST_F(BlockPasses, JoinSplitAndClassify) {
  const struct {
    const char* name;
    void (*pass)(DECOMPSTATE&);
    Blocks before, after;
  } cases[] = {
      {"pieces of a rule",
       DecompJoinLineSegments,
       {{{100, 500, 600, 502}, kRule}, {{630, 501, 900, 503}, kRule}},
       {{{100, 500, 900, 502}, kRule}}},
      {"a speck between two words goes right",
       DecompDropSmallBlocks,
       {{{300, 500, 500, 540}}, {{520, 510, 530, 520}}, {{550, 500, 800, 540}}},
       {{{300, 500, 500, 540}}, {{520, 500, 800, 540}}}},
      {"a bullet joins the first word of its item, whose padded box overlaps the next word",
       DecompDropSmallBlocks,
       {{{320, 510, 340, 530}}, {{380, 500, 500, 540}}, {{492, 500, 700, 540}}},
       {{{320, 500, 500, 540}}, {{492, 500, 700, 540}}}},
      {"a page number at the end of the running head stays",
       DecompDropSmallBlocks,
       {{{900, 100, 1300, 150}}, {{2070, 100, 2100, 152}}, {{200, 300, 2100, 3000}}},
       kUnchanged},
      {"a page number under the text stays",
       DecompDropSmallBlocks,
       {{{200, 200, 2100, 2900}}, {{1145, 3050, 1175, 3100}}},
       kUnchanged},
      {"specks beside the text at the head and the foot, and a dot under it, are dropped",
       DecompDropSmallBlocks,
       {{{200, 200, 2100, 2900}}, {{2250, 3050, 2280, 3100}}, {{2250, 100, 2280, 150}}, {{1130, 3050, 1145, 3065}}},
       {{{200, 200, 2100, 2900}}}},
      {"on a page blank but for them, a page number in the middle of the foot stays and a speck beside it goes",
       DecompDropSmallBlocks,
       {{{1185, 3050, 1215, 3100}}, {{300, 3050, 330, 3100}}},
       {{{1185, 3050, 1215, 3100}}}},
      {"the dots of a letter over a line and a short last line under it join the line",
       DecompDropSmallBlocks,
       {{{300, 500, 900, 540}}, {{400, 490, 410, 497}}, {{300, 548, 330, 584}}},
       {{{300, 490, 900, 584}}}},
      {"a speck further under a line than half its height is dropped",
       DecompDropSmallBlocks,
       {{{300, 500, 900, 540}}, {{400, 565, 410, 575}}},
       {{{300, 500, 900, 540}}}},
      {"a brace alone on its line of a code listing stays, flush with the line over it",
       DecompDropSmallBlocks,
       {{{300, 500, 900, 540}}, {{300, 560, 315, 600}}, {{360, 620, 800, 660}}, {{300, 740, 315, 780}}},
       kUnchanged},
      {"a spot flush with a line but lower than its letters is dropped",
       DecompDropSmallBlocks,
       {{{300, 500, 900, 540}}, {{300, 565, 312, 577}}},
       {{{300, 500, 900, 540}}}},
      {"the page numbers of a short group of a contents list stay beside its lines, which bar their fold",
       DecompDropSmallBlocks,
       {{{460, 1437, 1800, 1473}}, {{650, 1498, 1977, 1543}}, {{650, 1559, 1977, 1604}}, {{2010, 1437, 2040, 1604}}},
       kUnchanged},
      {"the page numbers of short groups, far beyond their leaders, go with the lines they end, in the column of "
       "the numbers above",
       DecompDropSmallBlocks,
       {{{460, 1160, 2076, 1264}},
        {{460, 1340, 1944, 1528}},
        {{2040, 1340, 2072, 1520}},
        {{460, 1580, 1800, 1620}},
        {{1300, 1640, 1944, 1680}},
        {{2040, 1580, 2072, 1680}}},
       {{{460, 1160, 2076, 1264}},
        {{460, 1340, 2072, 1528}},
        {{460, 1580, 1800, 1620}},
        {{1300, 1640, 1944, 1680}},
        {{2040, 1580, 2072, 1680}}}},
      {"the number of a one-line list item goes with its line, as those of the wrapped items around it went with "
       "theirs, though their grown boxes leave it in the column of no line-high entry",
       DecompDropSmallBlocks,
       {{{400, 860, 2072, 984}},
        {{400, 992, 430, 1048}},
        {{488, 992, 2072, 1116}},
        {{400, 1124, 430, 1180}},
        {{488, 1124, 1800, 1180}},
        {{400, 1196, 2076, 1320}}},
       {{{400, 860, 2072, 984}}, {{400, 992, 2072, 1116}}, {{400, 1124, 1800, 1180}}, {{400, 1196, 2076, 1320}}}},
      {"the numbers of the first items of a list indented from the text above go with their lines, judged once the "
       "items below have taken in theirs",
       DecompDropSmallBlocks,
       {{{300, 860, 2072, 984}},
        {{400, 992, 430, 1032}},
        {{488, 992, 2072, 1160}},
        {{400, 1176, 430, 1216}},
        {{488, 1176, 2072, 1344}},
        {{410, 1360, 440, 1400}},
        {{488, 1360, 1800, 1400}}},
       {{{300, 860, 2072, 984}}, {{400, 992, 2072, 1160}}, {{400, 1176, 2072, 1344}}, {{410, 1360, 1800, 1400}}}},
      {"a spot beside a paragraph, in the column of no text above or below, is dropped",
       DecompDropSmallBlocks,
       {{{460, 1160, 1900, 1264}}, {{460, 1340, 1944, 1528}}, {{2040, 1340, 2072, 1520}}},
       {{{460, 1160, 1900, 1264}}, {{460, 1340, 1944, 1528}}}},
      {"a spot between the ends of two lines, whose fold either bars, is dropped",
       DecompDropSmallBlocks,
       {{{650, 1498, 1977, 1543}}, {{650, 1559, 1977, 1604}}, {{1990, 1535, 2000, 1565}}},
       {{{650, 1498, 1977, 1543}}, {{650, 1559, 1977, 1604}}}},
      {"the bullets of a list, a quarter of an inch from their items, go with them",
       DecompDropSmallBlocks,
       {{{300, 515, 318, 533}}, {{396, 500, 1500, 540}}, {{300, 575, 318, 593}}, {{396, 560, 1400, 600}}},
       {{{300, 500, 1500, 540}}, {{300, 560, 1400, 600}}}},
      {"a speck as far from a line, with nothing at its x over or under it, is dropped",
       DecompDropSmallBlocks,
       {{{300, 515, 318, 533}}, {{396, 500, 1500, 540}}},
       {{{396, 500, 1500, 540}}}},
      {"specks at one x beside lines that start at different x are dropped",
       DecompDropSmallBlocks,
       {{{300, 515, 318, 533}}, {{396, 500, 1500, 540}}, {{300, 575, 318, 593}}, {{480, 560, 1400, 600}}},
       {{{396, 500, 1500, 540}}, {{480, 560, 1400, 600}}}},
      {"a large block in a corner",
       DecompAbsorbContained,
       {{{100, 100, 2000, 2000}}, {{100, 100, 1000, 1000}}},
       {{{100, 1000, 2000, 2000}}, {{100, 100, 1000, 1000}}, {{1000, 100, 2000, 1000}}}},
      {"a large block as wide as the outer one",
       DecompAbsorbContained,
       {{{100, 100, 1000, 2000}}, {{100, 100, 1000, 1000}}},
       {{{100, 1000, 1000, 2000}}, {{100, 100, 1000, 1000}}}},
      {"a rule through a block",
       DecompSplitAtLines,
       {{{50, 500, 900, 502}, kRule}, {{100, 100, 1000, 1000}}},
       {{{50, 500, 900, 502}, kRule}, {{100, 100, 1000, 498}}, {{100, 504, 1000, 1000}}}},
      {"an underline of part of a block joins it",
       DecompJoinRuleUnder,
       {{{300, 205, 800, 207}, kRule}, {{100, 100, 1000, 200}}},
       {{{100, 100, 1000, 207}}}},
      {"a rule under the whole block, reaching a tenth of a unit past it, stays apart",
       DecompJoinRuleUnder,
       {{{70, 205, 1000, 207}, kRule}, {{100, 100, 1000, 200}}},
       kUnchanged},
      {"stacked blocks join or even out",
       DecompJoinStackedBlocks,
       {{{100, 100, 900, 300}}, {{100, 305, 905, 500}}, {{100, 515, 910, 700}}},
       {{{100, 100, 910, 500}}, {{100, 515, 910, 700}}}},
      {"a caption",
       DecompFindGraphicCaptions,
       {{{100, 100, 900, 700}, kGraphic}, {{200, 720, 600, 760}}},
       {{{100, 100, 900, 700}, kGraphic}, {{100, 720, 900, 760}, kCaption}}},
      {"four rules line a table",
       DecompMergeRuledStacks,
       {{{100, 100, 900, 102}, kRule},
        {{100, 200, 900, 202}, kRule},
        {{100, 300, 900, 302}, kRule},
        {{100, 400, 900, 402}, kRule},
        {{120, 120, 500, 160}}},
       {{{100, 100, 900, 402}, kTable}}},
      {"narrow columns of cells",
       DecompFindCellTables,
       {{{100, 100, 160, 500}}, {{500, 100, 650, 500}}, {{1000, 100, 1050, 500}}},
       {{{100, 100, 1050, 500}, kTable}}},
      {"labelled text",
       DecompLabelledTables,
       {{{100, 100, 300, 140}}, {{400, 100, 1400, 400}}},
       {{{100, 100, 1400, 400}, kTable}}},
      {"a boxed note of three lines beside a paragraph is no label of it",
       DecompLabelledTables,
       {{{220, 788, 856, 1024}}, {{944, 752, 2328, 1260}}},
       kUnchanged},
      {"runs of unequal width make rows",
       [](DECOMPSTATE& state) {
         DecompSetNeighbourEdges(state);
         DecompFindTextAreaEdges(state);
         DecompJoinColumnRuns(state);
       },
       {{{100, 100, 300, 400}}, {{500, 100, 1200, 400}}, {{100, 800, 300, 1100}}, {{500, 800, 1200, 1100}}},
       {{{100, 100, 1200, 400}, kTable}, {{100, 800, 1200, 1100}, kTable}}},
      {"boxed notes of three lines left of paragraphs are no column of labels",
       [](DECOMPSTATE& state) {
         DecompSetNeighbourEdges(state);
         DecompFindTextAreaEdges(state);
         DecompJoinColumnRuns(state);
       },
       {{{220, 788, 856, 1024}}, {{944, 752, 2328, 1260}}, {{220, 1364, 840, 1600}}, {{940, 1384, 2324, 1776}}},
       {{{220, 788, 856, 1024}}, {{944, 752, 2328, 1260}}, {{220, 1364, 840, 1600}}, {{940, 1384, 2324, 1776}}}},
      {"the words of a justified line join across their even gaps",
       DecompJoinJustifiedLines,
       {{{100, 500, 300, 540}}, {{370, 500, 500, 540}}, {{570, 506, 800, 540}}, {{875, 500, 1000, 546}}},
       {{{100, 500, 1000, 546}}}},
      {"a word beside a heading joins it across a wide space",
       DecompJoinFlatNeighbours,
       {{{100, 500, 1000, 620}}, {{1055, 510, 1300, 610}}},
       {{{100, 500, 1300, 620}}}},
      {"a box of three lines beside a paragraph of five stays apart across its gutter",
       DecompJoinFlatNeighbours,
       {{{200, 312, 1388, 604}}, {{1548, 392, 2276, 536}}},
       kUnchanged},
      // A gutter of 3 mm between justified columns: the right column holds three lines over a box whose text lies
      // apart, and two under it. Its first and last lines are no pieces of the left column's lines level with them.
      {"lines of two columns stay apart where the right one is short above and below a box",
       DecompChainLineFragments,
       {{{212, 384, 908, 428}},
        {{212, 432, 908, 476}},
        {{212, 480, 908, 524}},
        {{212, 528, 908, 572}},
        {{212, 576, 908, 620}},
        {{212, 624, 908, 668}},
        {{212, 1092, 908, 1136}},
        {{212, 1140, 908, 1184}},
        {{928, 384, 1624, 428}},
        {{928, 432, 1624, 476}},
        {{928, 480, 1624, 524}},
        {{928, 1092, 1624, 1136}},
        {{928, 1140, 1624, 1184}}},
       kUnchanged},
      {"the two pieces of a line split at a wide word space join between the lines that cross it",
       DecompChainLineFragments,
       {{{200, 300, 1500, 344}}, {{200, 348, 800, 392}}, {{830, 348, 1500, 392}}, {{200, 396, 1500, 440}}},
       {{{200, 300, 1500, 344}}, {{200, 348, 1500, 392}}, {{200, 396, 1500, 440}}}},
      {"only rows of small objects remain",
       DecompMergeNRuns,
       {{{100, 100, 200, 200}, kSmall},
        {{230, 100, 330, 200}, kSmall},
        {{360, 100, 460, 200}, kSmall},
        {{100, 900, 200, 1000}, kSmall}},
       {{{100, 100, 460, 200}, kSmall}}},
  };
  for (const auto& test : cases) {
    Fill(test.before);
    test.pass(state);
    EXPECT_EQ(Survivors(), test.after == kUnchanged ? test.before : test.after) << test.name;
  }
}

// Boxes that still carry the coarse scan's dilation: a foxing spot 1.5 mm across has a box wider than an eighth of a
// unit, and only its ink tells it from a word.
TEST_F(BlockPasses, SpecksInPaddedBoxesAreMeasuredByTheirInk) {
  constexpr int kDilation = 12;
  const RECT upper{200, 400, 2100, 1000}, lower{200, 1100, 2100, 2900};
  const struct {
    const char* name;
    Blocks before, after;
  } cases[] = {
      {"a spot between two paragraphs is dropped", {{upper}, {lower}, {{1000, 1030, 1050, 1070}}}, {{upper}, {lower}}},
      {"a spot in the margin beside the text is dropped",
       {{upper}, {lower}, {{2200, 1500, 2250, 1550}}},
       {{upper}, {lower}}},
      {"a page number over the text stays, measured whole",
       {{upper}, {lower}, {{1130, 100, 1180, 150}}},
       {{upper}, {lower}, {{1130, 100, 1180, 150}}}},
      {"a signature mark under the text stays, measured whole",
       {{upper}, {lower}, {{1800, 3050, 1850, 3100}}},
       {{upper}, {lower}, {{1800, 3050, 1850, 3100}}}},
      {"a short word beside its line joins it and is not lost",
       {{upper}, {lower}, {{300, 1020, 600, 1070}}, {{615, 1020, 665, 1070}}},
       {{upper}, {lower}, {{300, 1020, 665, 1070}}}},
  };
  for (const auto& test : cases) {
    Fill(test.before);
    DecompDropSmallBlocks(state, kDilation);
    EXPECT_EQ(Survivors(), test.after) << test.name;
  }
}

TEST_F(BlockPasses, GuttersAndTableColumnsAreNotTakenForWordGaps) {
  const struct {
    const char* name;
    Blocks blocks;
  } cases[] = {
      {"one gap wider than the others parts columns",
       {{{100, 500, 400, 540}}, {{460, 500, 700, 540}}, {{760, 500, 1000, 540}}, {{1300, 500, 1600, 540}}}},
      {"gaps as wide as the text between them are gutters",
       {{{100, 500, 200, 540}}, {{350, 500, 450, 540}}, {{600, 500, 700, 540}}, {{850, 500, 950, 540}}}},
      {"evenly spaced cells that stand over those of the next row are a table",
       {{{100, 500, 300, 540}},
        {{370, 500, 500, 540}},
        {{570, 500, 800, 540}},
        {{870, 500, 1000, 540}},
        {{100, 580, 280, 620}},
        {{370, 580, 490, 620}},
        {{570, 580, 780, 620}},
        {{870, 580, 990, 620}}}},
  };
  for (const auto& test : cases) {
    Fill(test.blocks);
    DecompJoinJustifiedLines(state);
    EXPECT_EQ(Survivors(), test.blocks) << test.name;
  }
}

TEST_F(BlockPasses, ColumnsAreFoundAndReadInOrder) {
  const Block title{{200, 200, 2200, 300}}, footer{{200, 3000, 2200, 3050}};
  const RECT upper_left{200, 500, 1150, 1500}, lower_left{200, 1600, 1150, 2800};
  const RECT upper_right{1250, 500, 2200, 1200}, lower_right{1250, 1300, 2200, 2800};
  Fill({footer, {upper_right}, {lower_left}, {lower_right}, title, {upper_left}});
  DecompResolveOverlaps(state, image);
  EXPECT_EQ(state.layoutMode, kLayoutColumns);
  DecompOrderBySeparators(state);
  EXPECT_EQ(Survivors(), (Blocks{title,
                                 {upper_left, kColumnText},
                                 {lower_left, kColumnText},
                                 {upper_right, kColumnText},
                                 {lower_right, kColumnText},
                                 footer}));
}

// A block takes in the pieces flush above and below it, and with them every other block in their band: the marks
// that earlier passes leave on the blocks must not hide one, or the merged block grows over it and its lines are read
// twice. The blocks are those of a Chinese paragraph whose rows were cut into pieces.
TEST_F(BlockPasses, AStackTakesInEveryBlockOfItsBand) {
  const Blocks rows{{{148, 156, 1440, 192}}, {{148, 192, 872, 204}},  {{1480, 156, 1596, 204}},
                    {{148, 204, 1596, 244}}, {{884, 256, 1596, 344}}, {{148, 244, 872, 344}}};
  for (const int left_mark : {0, 1}) {
    Fill(rows);
    for (DECOMPBLOCK& block : state.OpenBlocks()) block.ruledTable = left_mark;
    DecompLinkColumnChains(state);
    EXPECT_EQ(Survivors(), (Blocks{{{148, 156, 1596, 344}}})) << left_mark;
  }
}

// Three columns under two of another width: a rule just under the upper ones sends the reading through them first.
// A block in the gap that reaches down to the lower columns, but not into them, does not close the gap.
TEST_F(BlockPasses, StackedColumnGroupsAreSeparatedByARule) {
  const Blocks upper{{{200, 300, 1100, 1300}}, {{1200, 300, 2100, 1300}}};
  const Blocks lower{{{200, 1500, 800, 2500}}, {{900, 1500, 1500, 2500}}, {{1600, 1500, 2200, 2500}}};
  for (const int gap_block_bottom : {0, 1500, 1501}) {
    Blocks blocks = upper;
    blocks.insert(blocks.end(), lower.begin(), lower.end());
    if (gap_block_bottom != 0) blocks.push_back({{1000, 1302, 1200, gap_block_bottom}});
    Fill(blocks);
    DecompFindColumnLayout(state);
    ASSERT_EQ(state.headerCount, 2) << gap_block_bottom;
    EXPECT_EQ(state.colGroups[0].rect, (RECT{200, 300, 2100, 1300}));
    const bool separated = gap_block_bottom != 1501;
    ASSERT_EQ(state.fixedCount, separated ? 1 : 0) << gap_block_bottom;
    if (separated) {
      EXPECT_EQ(state.blocks[0].rect, (RECT{200, 1303, 2100, 1305}));
      EXPECT_TRUE(IsHorizontalRule(state.blocks[0]));
    }
  }
}

// The words of a short last line in a group of one column join up, but not with the line of a column beyond the
// group's right edge, however near it stands: on a page at 150 dpi the group held only the left column, and whole rows
// of the two columns were read as one line.
TEST_F(BlockPasses, ARowOfAColumnEndsAtTheGroupsEdge) {
  const Block first{{200, 800, 600, 840}}, second{{650, 800, 1000, 840}}, beyond{{1250, 800, 2200, 840}};
  Fill({first, second, beyond});
  state.layoutMode = kLayoutColumns;
  state.headerCount = 1;
  state.colGroups[0] = {.rect = {200, 500, 1150, 2800}, .columnCount = 1, .firstColumn = 0, .endColumn = 1};
  state.columns[0] = {.rect = {200, 500, 1150, 2800}, .leftDeviation = 10, .rightDeviation = 10};
  DecompJoinTemplateRows(state);
  EXPECT_EQ(Survivors(), (Blocks{{Union(first.rect, second.rect)}, beyond}));
}

// The runs right of the first bound a row by their free space, and one that an earlier row took away has none.
TEST_F(BlockPasses, ARowOfRunsIsBoundedByTheRunsStillThere) {
  const RECT left{100, 1000, 400, 1400}, right{600, 820, 900, 1500};
  Fill({{left}, {right}});
  state.blockLimit = kMaxBlocks - 3;
  state.blocks[999] = {
      .rect = left, .rect2 = left, .group = 0, .scratch = 998, .type = kColumnRun, .level = kLevelLive};
  state.blocks[998] = {.rect = {600, 300, 900, 700}, .rect2 = {0, 0, 2400, 3300}, .group = kChainEnd, .scratch = 997};
  state.blocks[997] = {.rect = right,
                       .rect2 = {0, 950, 2400, 1450},
                       .group = 1,
                       .scratch = kChainEnd,
                       .type = kColumnRun,
                       .level = kLevelLive};
  for (const int member : {0, 1}) state.blocks[member].group = kChainEnd;

  EXPECT_TRUE(DecompJoinColumnRow(state, 999));
  EXPECT_EQ(Survivors(), (Blocks{{Union(left, right), kTable}}));
}

// A heading set across two columns takes in the text just under it, but not a block of the fixed part there.
TEST_F(BlockPasses, AStraddlingHeadingTakesInOnlyOpenTextUnderIt) {
  const RECT left_column{200, 500, 1150, 2800}, right_column{1250, 500, 2200, 2800};
  const RECT heading{600, 1000, 1800, 1100}, piece{700, 1145, 1700, 1180};
  for (const bool open : {true, false}) {
    Fill({{piece, open ? kPlain : kGraphic}, {{200, 1000, 550, 1100}, kColumnText}, {heading}});
    state.blocks[0].type = kPlain;  // as graphics are demoted on a page of too many
    state.layoutMode = kLayoutColumns;
    state.headerCount = 1;
    state.colGroups[0] = {.rect = Union(left_column, right_column), .columnCount = 2, .firstColumn = 0, .endColumn = 2};
    state.columns[0].rect = left_column;
    state.columns[1].rect = right_column;
    DECOMPBLOCK& straddler = state.blocks[2];
    straddler.mark = 1;

    DecompResolveStraddlers(state);
    EXPECT_EQ(straddler.level, kLevelStraddler) << open;
    EXPECT_EQ(straddler.rect, open ? Union(heading, piece) : heading) << open;
    EXPECT_EQ(state.blocks[0].IsDead(), open) << open;
  }
}

TEST_F(BlockPasses, OutlinesGiveRulesAndBoxes) {
  for (const int bottom : {110, 700}) {
    Fill({});
    state.segList = {{{100, bottom, 100, 100}, 0},
                     {{100, 100, 900, 100}, 1},
                     {{900, 100, 900, bottom}, 2},
                     {{900, bottom, 100, bottom}, 3}};
    const bool box = bottom == 700;
    EXPECT_EQ(DecompOutlineShapes(state, true), box);
    EXPECT_EQ(Survivors(), (box ? Blocks{{{100, 100, 900, 700}, kGraphic}} : Blocks{{{100, 104, 900, 106}, kRule}}));
  }
}

TEST_F(BlockPasses, ManyRunsAreOrderedAndNeverOverwriteBlocks) {
  const auto row_of = [](int count) {
    Blocks row;
    for (int i = 0; i < count; ++i) row.push_back({{2 * i, 100, 2 * i + 1, 200}});
    return row;
  };
  const Blocks row = row_of(300);
  Fill({row.rbegin(), row.rend()});
  DecompOrderBySeparators(state);
  EXPECT_EQ(Survivors(), row);

  Fill(row_of(kMaxBlocks));
  DecompSetNeighbourEdges(state);
  EXPECT_TRUE(state.stop);
  EXPECT_EQ(DecompAppendBlock(state, state.blocks[0]), nullptr);
  EXPECT_EQ(Survivors(), row_of(kMaxBlocks));
}

// A wide heading over a narrow paragraph, a line set further right under it, and the paragraph's next lines: the
// stack that starts at the heading takes over the paragraph's stack, and the line on the right, which the heading's
// wider span reaches, comes next in it. The paragraph's next lines must not be left without a run, or ordering the
// runs loses them.
TEST_F(BlockPasses, EveryBlockStaysInARunWhenAStackTakesOverAnother) {
  const Block paragraph{{200, 500, 600, 600}}, right_line{{700, 700, 1100, 800}}, next_lines{{200, 900, 600, 1000}};
  const Block heading{{200, 200, 1100, 300}};
  Fill({paragraph, right_line, next_lines, heading});
  DecompSetNeighbourEdges(state);
  std::vector<int> runs_of(state.blockCount, 0);
  for (auto [r, run] : PresentRuns(state)) {
    for (const int member : RunMembers(state, run)) ++runs_of[member];
  }
  EXPECT_EQ(runs_of, std::vector<int>(state.blockCount, 1));

  DecompOrderBySeparators(state);
  Blocks survivors = Survivors();
  const auto top_left = [](const Block& block) { return std::pair(block.rect.top, block.rect.left); };
  std::ranges::sort(survivors, {}, top_left);
  EXPECT_EQ(survivors, (Blocks{heading, paragraph, right_line, next_lines}));
}

// Ordering rearranges the blocks and never loses or repeats one.
TEST_F(BlockPasses, OrderingKeepsEveryBlockOnce) {
  std::mt19937 random(2);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  const auto top_left = [](const Block& block) {
    return std::tuple(block.rect.top, block.rect.left, block.rect.right);
  };
  for (int round = 0; round < 300; ++round) {
    // Lines of text, each of one to three pieces, as a page of headings, columns and indented lines has them.
    Blocks blocks;
    for (int top = 100 + below(100); top < kPage.cy - 200; top += 120 + below(200)) {
      for (int left = 100 + below(800); left < kPage.cx - 300 && blocks.size() < 60; left += 200 + below(900)) {
        const int right = std::min<int>(left + 100 + below(1000), kPage.cx - 100);
        blocks.push_back({{left, top, right, top + 60 + below(60)}});
        left = right;
      }
    }
    std::ranges::shuffle(blocks, random);
    Fill(blocks);
    DecompOrderBySeparators(state);
    Blocks survivors = Survivors();
    std::ranges::sort(survivors, {}, top_left);
    std::ranges::sort(blocks, {}, top_left);
    ASSERT_EQ(survivors, blocks) << round;
  }
}

TEST_F(BlockPasses, RandomTablesEndInsideThePage) {
  std::mt19937 random(1);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  for (int round = 0; round < 200; ++round) {
    const int max_size = 50 << below(6);
    Blocks blocks(1 + below(120));
    for (Block& block : blocks) {
      block.type = below(8) == 0 ? kRule : below(20) == 0 ? kGraphic : kPlain;
      const SIZE size{8 + below(max_size), block.type == kRule ? 2 : 8 + below(max_size / 2)};
      block.rect = RectOfSize(size, {below(kPage.cx - size.cx), below(kPage.cy - size.cy)});
    }
    Fill(blocks);
    DecompRunPipeline(state, image, 1);
    for (const Block& block : Survivors()) ASSERT_TRUE(Contains(state.area, block.rect)) << round;
  }
}

// A block that joined a mark outside a frame to the lines inside it is cut at the frame; the lines stay a block.
TEST(FrameCuts, ABlockAcrossAFramesEdgeKeepsThePrintInsideTheFrame) {
  constexpr SIZE kPage{2400, 3300};
  constexpr RECT kInside{363, 803, 2097, 1697}, kLines{400, 1000, 2000, 1190}, kJoined{320, 1000, 2000, 1190};
  const test::StartedLibrary library;
  test::PagePainter painter(kPage.cx, kPage.cy);
  painter.Grid(Inflate(kInside, 3, 3), 1, 1);
  painter.Paragraph(kLines, "these lines of print are read inside the frame around them");
  painter.Fill({320, 1000, 350, 1190});
  const auto page = test::PageOf(painter);
  CImage& image = *page->CreateImage(II_BW);
  DECOMPSTATE state;
  DecompSetGeometry(state, kPage, {300, 300});
  state.area = RectOfSize(kPage);
  DecompBuildReducedImage(state, image);
  DecompAllocWorkImages(state);
  std::ranges::copy(state.redImageBase, state.copyImageBase.begin());
  DECOMPBLOCK& frame = state.blocks[state.blockCount++];
  frame.rect = Inflate(kInside, 3, 3);
  frame.rect2 = kInside;
  frame.type = kFrameSide;
  frame.subKind = kSubTop;
  frame.level = kLevelLive;
  DECOMPBLOCK& joined = state.blocks[state.blockCount++];
  joined.rect = kJoined;
  joined.type = kPlain;
  joined.level = kLevelLive;
  DecompGroupFixedBlocks(state);
  DecompCutAtFrames(state);
  std::vector<RECT> inside, outside;
  for (auto [i, block] : LiveOpen(state)) (Contains(kInside, block.rect) ? inside : outside).push_back(block.rect);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0], (RECT{kInside.left, kJoined.top, kJoined.right, kJoined.bottom}));
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_LE(outside[0].right, kInside.left);
}

// The lines in a frame lower than an inch become one block, which holds them and not the frame's rules: read with
// them, a thick rule or the arcs of round corners came out as letters.
TEST(FrameCuts, TheLinesOfASmallFrameAreOneBlockInsideItsRules) {
  constexpr SIZE kPage{2400, 3300};
  constexpr RECT kFrame{200, 300, 850, 580}, kFirst{236, 350, 780, 400}, kSecond{236, 480, 700, 530};
  DECOMPSTATE state;
  DecompSetGeometry(state, kPage, {300, 300});
  state.area = RectOfSize(kPage);
  DECOMPBLOCK& frame = state.blocks[state.blockCount++];
  frame.rect = {kFrame.left, kFrame.top, kFrame.right - 2, kFrame.top + 2};
  frame.rect2 = kFrame;
  frame.type = kFrameSide;
  frame.subKind = kSubTop;
  frame.level = kLevelLive;
  for (const RECT& rect : {kFirst, kSecond}) {
    DECOMPBLOCK& block = state.blocks[state.blockCount++];
    block.rect = block.rect2 = rect;
    block.type = kPlain;
    block.level = kLevelLive;
  }
  DecompGroupFixedBlocks(state);
  DecompFillSmallFrames(state);
  std::vector<RECT> live;
  for (auto [i, block] : LiveOpen(state)) live.push_back(block.rect);
  EXPECT_EQ(live, (std::vector<RECT>{Union(kFirst, kSecond)}));
}

// The heading and the paragraph of a box framed on its four sides are one block, read together; pieces that stand
// side by side in a frame, or text that reaches out of it, are left to the other passes, and so is the text of a
// border round the page.
TEST(FrameCuts, TheTextOfAFramedBoxIsOneBlock) {
  constexpr SIZE kPage{2400, 3300};
  constexpr RECT kBox{1300, 500, 2300, 820}, kBorder{100, 100, 2300, 3200};
  constexpr RECT kHeading{1330, 530, 1550, 570}, kParagraph{1330, 590, 2270, 790};
  const struct {
    const char* name;
    RECT frame;
    std::vector<RECT> blocks;
    size_t after;
  } cases[] = {
      {"a heading over a paragraph", kBox, {kHeading, kParagraph}, 1},
      {"two pieces side by side", kBox, {{1330, 530, 1750, 790}, {1800, 530, 2270, 790}}, 2},
      {"a paragraph that reaches out of the frame", kBox, {kHeading, {1330, 590, 2270, 900}}, 2},
      {"a border round the page", kBorder, {kHeading, kParagraph}, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    DECOMPSTATE state;
    DecompSetGeometry(state, kPage, {300, 300});
    state.area = RectOfSize(kPage);
    DECOMPBLOCK& frame = state.blocks[state.blockCount++];
    frame.rect = {test.frame.left, test.frame.top, test.frame.right - 2, test.frame.top + 2};
    frame.rect2 = test.frame;
    frame.type = kFrameSide;
    frame.subKind = kSubTop;
    frame.level = kLevelLive;
    for (const RECT& rect : test.blocks) {
      DECOMPBLOCK& block = state.blocks[state.blockCount++];
      block.rect = block.rect2 = rect;
      block.type = kPlain;
      block.level = kLevelLive;
    }
    DecompGroupFixedBlocks(state);
    DecompJoinFramedText(state);
    size_t live = 0;
    for (auto [i, block] : LiveOpen(state)) ++live;
    EXPECT_EQ(live, test.after);
  }
}

// A side note in small italic a gutter beside a paragraph, its lines off the text's baselines, stays a block of its
// own; the label of a table's row across the same gutter stands on the text's first baseline and makes it a table. A
// note of one line whose baseline falls on a line of the text stays apart by its smaller type, where words in the
// text's own type on that baseline are a piece of the line; so does a note whose two lines fall on two of the text's,
// and one set beside the last line whose second line runs on into the white under the paragraph.
TEST(MarginNotes, ANoteOffTheTextsBaselinesStaysApartAndALabelOnThemJoins) {
  constexpr SIZE kPage{2480, 2000};
  constexpr int kLeft = 700, kTop = 500, kPitch = 54, kLines = 5, kNotePitch = 38;
  const test::TextStyle body{.points = 10}, small{.font = "LiberationSerif-Italic", .points = 8};
  enum class Piece { kNote, kLabel, kNoteOnALine, kWordsOnALine, kNoteOnTwoLines, kNoteUnderTheText };
  // The joins beside a paragraph ask whether what stands beside it is a note of it.
  const auto join_unless_note = +[](DECOMPSTATE& state) {
    if (!DecompIsMarginNote(state, 0, 1)) DecompMergePair(state, 0, 1);
  };
  const struct {
    const char* name;
    void (*pass)(DECOMPSTATE&);
    Piece piece;
    int gutter;
    bool joined;
  } cases[] = {
      {"a note of two lines is no label of the paragraph", DecompLabelledTables, Piece::kNote, 40, false},
      {"a note of two lines is no piece of the paragraph's lines", DecompJoinFlatNeighbours, Piece::kNote, 40, false},
      {"a note a wide gutter off is no label either", DecompLabelledTables, Piece::kNote, 120, false},
      {"a label on the first baseline labels the rows", DecompLabelledTables, Piece::kLabel, 100, true},
      {"a note of one line on a baseline is no piece of the line", DecompJoinFlatNeighbours, Piece::kNoteOnALine, 40,
       false},
      {"words in the text's type on a baseline are", DecompJoinFlatNeighbours, Piece::kWordsOnALine, 40, true},
      {"a note of two lines on two baselines is no label", DecompLabelledTables, Piece::kNoteOnTwoLines, 40, false},
      {"a note running on under the paragraph is a note of it", join_unless_note, Piece::kNoteUnderTheText, 40, false},
      {"so is one beside its lines", join_unless_note, Piece::kNote, 40, false},
      {"the words of a line are none", join_unless_note, Piece::kWordsOnALine, 40, true},
  };
  const test::StartedLibrary library;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::PagePainter painter(kPage.cx, kPage.cy);
    RECT text{};
    for (int line = 0; line < kLines; ++line) {
      const RECT box =
          painter.Line(kLeft, kTop + line * kPitch, "the mill stood by the river and its wheel turned", body);
      text = line == 0 ? box : Union(text, box);
    }
    RECT piece{};
    const bool on_lines = test.piece == Piece::kNoteOnTwoLines, under = test.piece == Piece::kNoteUnderTheText;
    const bool note = test.piece == Piece::kNote || on_lines || under;
    const bool small_type = note || test.piece == Piece::kNoteOnALine;
    for (int line = 0; line < (note ? 2 : 1); ++line) {
      const std::string_view word = note                                ? (line == 0 ? "Rents of" : "tithes paid")
                                    : test.piece == Piece::kLabel       ? "Rents"
                                    : test.piece == Piece::kNoteOnALine ? "Cf. chap. II"
                                                                        : "Rents of the";
      const test::TextStyle& style = small_type ? small : body;
      const int baseline = on_lines                      ? kTop + (line + 1) * kPitch
                           : under                       ? kTop + (kLines - 1) * kPitch + kPitch / 2 + line * kNotePitch
                           : note                        ? kTop + kPitch / 2 + line * kNotePitch
                           : test.piece == Piece::kLabel ? kTop
                                                         : kTop + 2 * kPitch;
      const RECT box = painter.Line(kLeft - test.gutter - painter.TextWidth(word, style), baseline, word, style);
      piece = line == 0 ? box : Union(piece, box);
    }
    const auto page = test::PageOf(painter);
    CImage& image = *page->CreateImage(II_BW);
    DECOMPSTATE state;
    FillWithDrawnBlocks(state, image, kPage, {text, piece});
    test.pass(state);
    int live = 0;
    for (auto [i, block] : LiveOpen(state)) ++live;
    EXPECT_EQ(live, test.joined ? 1 : 2);
  }
}

// The last words of a line, a word space off the rest, are told from a note on that line by the height of their
// letters, not by the densest rows alone: in a face whose serifs weigh more than its stems those are the rows of serifs
// alone, and the end of the line came out as a side note read after the paragraph. A note a point or two smaller on
// the same baseline stays apart, as does one rich in capitals, whose rows fill as the text's do; capitals, figures and
// small letters alone in the text's type stay on their line.
TEST(MarginNotes, TheEndOfALineStaysOnItsLineAndANoteInSmallerTypeStaysApart) {
  constexpr SIZE kPage{2480, 1400};
  constexpr int kLeft = 300, kTop = 400, kPitch = 54, kLines = 4, kGap = 40, kPoints = 10;
  const std::string goudy = "/usr/share/fonts/opentype/sortsmill/GoudyBookletter1911.otf",
                    accanthis = "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf",
                    romande = "/usr/share/fonts/truetype/adf/RomandeADFStd-Regular.otf",
                    romande_italic = "/usr/share/fonts/truetype/adf/RomandeADFStd-Italic.otf";
  const struct {
    const std::string& face;
    const std::string& note_face;
    const char* words;
    int points;
  } cases[] = {{goudy, goudy, "not morning", kPoints},
               {goudy, goudy, "been", kPoints},
               {goudy, goudy, "in minimum", kPoints},
               {goudy, goudy, "Rents of the", kPoints},
               {goudy, goudy, "tithes paid", 8},
               {goudy, goudy, "Leases renewed", 8},
               {accanthis, accanthis, "See plate IV", 9},
               {accanthis, accanthis, "Cf. chap. II", 9},
               {accanthis, accanthis, "See plate IV", kPoints},
               {accanthis, accanthis, "in 1740", kPoints},
               {accanthis, accanthis, "CHAP. III", kPoints},
               {accanthis, accanthis, "not morning", kPoints},
               {romande, romande_italic, "See plate IV", 9},
               {romande, romande, "Cited above", kPoints},
               {romande, romande, "been", kPoints}};
  const test::StartedLibrary library;
  for (const auto& test : cases) {
    const bool in_the_texts_type = test.points == kPoints;
    SCOPED_TRACE(test.note_face + ": " + test.words + (in_the_texts_type ? "" : " (smaller)"));
    const test::TextStyle body{.font = test.face, .points = kPoints},
        piece_style{.font = test.note_face, .points = static_cast<double>(test.points)};
    test::PagePainter painter(kPage.cx, kPage.cy);
    RECT text{};
    for (int line = 0; line < kLines; ++line) {
      const RECT box = painter.Line(kLeft, kTop + line * kPitch, "the mill stood by the river and its wheel", body);
      text = line == 0 ? box : Union(text, box);
    }
    const RECT piece = painter.Line(text.right + kGap, kTop + kPitch, test.words, piece_style);
    const auto page = test::PageOf(painter);
    CImage& image = *page->CreateImage(II_BW);
    DECOMPSTATE state;
    FillWithDrawnBlocks(state, image, kPage, {text, piece});
    EXPECT_EQ(DecompIsMarginNote(state, 0, 1), !in_the_texts_type);
  }
}

// A drop capital two lines high joins the first two lines of its paragraph into one band of rows: the last word of the
// first line, a word space off the rest, is measured against the bodies of that line alone, not of both, and stays on
// it, so the capital opens the first line and the second keeps its letters. A note in smaller type on that line stays
// apart.
TEST(MarginNotes, TheEndOfALineBesideADropCapitalStaysOnItsLine) {
  constexpr SIZE kPage{2480, 1400};
  constexpr int kLeft = 300, kTop = 400, kPitch = 54, kGap = 40, kPoints = 10, kCapitalPoints = 30;
  const std::string face = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
  const struct {
    const char* capital;
    const char* words;
    int points;
  } cases[] = {
      {"T", "reading", kPoints}, {"W", "in the morning", kPoints}, {"I", "reading", kPoints}, {"T", "Rents of the", 8}};
  const test::StartedLibrary library;
  for (const auto& test : cases) {
    const bool in_the_texts_type = test.points == kPoints;
    SCOPED_TRACE(std::string(test.capital) + " " + test.words + (in_the_texts_type ? "" : " (smaller)"));
    const test::TextStyle body{.font = face, .points = kPoints}, capital{.font = face, .points = kCapitalPoints},
        piece_style{.font = face, .points = static_cast<double>(test.points)};
    test::PagePainter painter(kPage.cx, kPage.cy);
    RECT text = painter.Line(kLeft, kTop + kPitch, test.capital, capital);
    const int indent = text.right + kGap / 2;
    const char* const lines[] = {"he gauges were checked every morning before the boat left", "was written down twice",
                                 "by different observers on the quay, and the wind from the", "southwest raised it"};
    for (int line = 0; line < std::ssize(lines); ++line)
      text = Union(text, painter.Line(line < 2 ? indent : kLeft, kTop + line * kPitch, lines[line], body));
    const RECT piece = painter.Line(text.right + kGap, kTop, test.words, piece_style);
    const auto page = test::PageOf(painter);
    CImage& image = *page->CreateImage(II_BW);
    DECOMPSTATE state;
    FillWithDrawnBlocks(state, image, kPage, {text, piece});
    EXPECT_EQ(DecompIsMarginNote(state, 0, 1), !in_the_texts_type);
  }
}

// A note a millimetre or a millimetre and a half off a paragraph at 200 dpi, taken into the paragraph's block by the
// scan, holds no white column of cells between them: the white columns of the print tell the gutter, and the note is
// split off. Words in the text's type as far off the end of a line are the rest of that line.
TEST(MarginNotes, ANoteAMillimetreOffTheTextIsSplitOffItsBlock) {
  constexpr int kDpi = 200, kLeft = 200, kTop = 300, kPitch = 36;
  constexpr SIZE kPage{1654, 800};
  const std::string face = "/usr/share/fonts/truetype/adf/RomandeADFStd-Regular.otf";
  const test::TextStyle body{.font = face, .points = 10},
      small{.font = "/usr/share/fonts/truetype/adf/RomandeADFStd-Italic.otf", .points = 8};
  const struct {
    int gutter;  // pixels
    bool note;
  } cases[] = {{8, true}, {12, true}, {8, false}};
  const test::StartedLibrary library;
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.gutter << (test.note ? " note" : " end of a line"));
    test::PagePainter painter(kPage.cx, kPage.cy, kDpi);
    RECT block{};
    const char* const lines[] = {"the mill stood by the river and its wheel turned all day,", "grinding the corn of",
                                 "the manor and of the village farms; in winter the water ran",
                                 "high over the weir and",
                                 "the miller kept his sluices open from the evening to morning"};
    for (int line = 0; line < std::ssize(lines); ++line) {
      const RECT box = painter.Line(kLeft, kTop + line * kPitch, lines[line], body);
      block = line == 0 ? box : Union(block, box);
    }
    const int text_right = block.right;
    if (test.note) {
      for (int line = 0; line < 2; ++line) {
        const char* words = line == 0 ? "Rents of" : "the manor";
        block = Union(block, painter.Line(text_right + test.gutter, kTop + kPitch + kPitch / 2 + line * kPitch * 3 / 4,
                                          words, small));
      }
    } else {
      block = Union(block, painter.Line(text_right + test.gutter, kTop, "and night", body));
    }
    const auto page = test::PageOf(painter);
    CImage& image = *page->CreateImage(II_BW);
    DECOMPSTATE state;
    FillWithDrawnBlocks(state, image, kPage, {block}, kDpi);
    DecompSplitMarginNotes(state);
    std::vector<RECT> live;
    for (auto [i, piece] : LiveOpen(state)) live.push_back(piece.rect);
    ASSERT_EQ(live.size(), test.note ? 2u : 1u);
    if (test.note) {
      EXPECT_LE(live[0].right, live[1].left);
    }
  }
}

// Paragraphs drawn in small print; the blocks are given as the scan would have made them, and the pass is run with the
// page's ink at hand.
class DrawnBlocks : public testing::Test {
 protected:
  static constexpr SIZE kPage{2400, 3300};
  static constexpr int kProseRight = 1450, kGutter = 60;
  const test::TextStyle style_{.font = "LiberationSans-Regular", .points = 9};

  // Prose, a sidebar across a white gutter and a paragraph under both that spans the gutter.
  void DrawSidebarAboveAParagraph() {
    const test::TextStyle& style = style_;
    prose_ = Drawn([&] { painter_.Paragraph({200, 300, kProseRight, 700}, test::Prose(120, 3), style); });
    side_ = Drawn([&] { painter_.Paragraph({kProseRight + kGutter, 330, 2100, 500}, test::Prose(20, 5), style); });
    below_ = Drawn([&] { painter_.Paragraph({300, 780, 2200, 880}, test::Prose(40, 7), style); });
  }

  // The box of the words that `draw` adds.
  RECT Drawn(const std::function<void()>& draw) {
    const size_t first = painter_.Words().size();
    draw();
    RECT box = painter_.Words()[first].box;
    for (size_t i = first; i < painter_.Words().size(); ++i) box = Union(box, painter_.Words()[i].box);
    return box;
  }

  Blocks Run(const std::vector<RECT>& blocks, const std::function<void(DECOMPSTATE&, CImage&)>& pass) {
    page_ = test::PageOf(painter_);
    CImage& image = *page_->CreateImage(II_BW);
    state_ = std::make_unique<DECOMPSTATE>();
    DECOMPSTATE& state = *state_;
    DecompSetGeometry(state, kPage, {300, 300});
    state.area = state.textArea = RectOfSize(kPage);
    DecompBuildReducedImage(state, image);
    DecompAllocWorkImages(state);
    std::ranges::copy(state.redImageBase, state.copyImageBase.begin());
    for (const RECT& rect : blocks) {
      DECOMPBLOCK& block = state.blocks[state.blockCount++];
      block.rect = block.rect2 = rect;
      block.type = kPlain;
      block.level = kLevelLive;
    }
    pass(state, image);
    Blocks live;
    for (auto [i, block] : LiveOpen(state)) live.push_back({block.rect, block.type});
    std::ranges::sort(live, {}, [](const Block& block) { return std::pair(block.rect.top, block.rect.left); });
    return live;
  }

  const test::StartedLibrary library_;
  test::PagePainter painter_{kPage.cx, kPage.cy};
  RECT prose_{}, side_{}, below_{};
  std::unique_ptr<CPage> page_;
  std::unique_ptr<DECOMPSTATE> state_;
};

// Side by side over the paragraph below, the two stand as the cells of a table's row would; they are columns.
TEST_F(DrawnBlocks, ColumnsStandingOverARunStayApart) {
  DrawSidebarAboveAParagraph();
  const Blocks after = Run({prose_, side_, below_}, [](DECOMPSTATE& state, CImage&) {
    DecompSetNeighbourEdges(state);
    DecompJoinColumnRuns(state);
  });
  EXPECT_EQ(after, (Blocks{{prose_}, {side_}, {below_}}));
}

// The scan joined the prose to the paragraph close under it; the sidebar stood inside that block's box, and the two
// were resolved into one.
TEST_F(DrawnBlocks, ABlockOfProseAndTheParagraphBelowPartsAtTheGutter) {
  DrawSidebarAboveAParagraph();
  const Blocks after = Run({Union(prose_, below_), side_}, [](DECOMPSTATE& state, CImage& image) {
    DecompPartColumnsAboveSpans(state);
    DecompResolveOverlaps(state, image);
  });
  ASSERT_EQ(after.size(), 3u);
  // The pieces are cut on the cells of the reduced page.
  constexpr int kCell = 4;
  EXPECT_NEAR(after[0].rect.right, prose_.right, kCell);
  EXPECT_NEAR(after[1].rect.left, side_.left, kCell);
  EXPECT_GE(after[2].rect.top, prose_.bottom);
}

// A boxed note of three lines of small print, lower than half an inch, left of a paragraph: neither a label of it, as
// one block, nor a column of labels beside it, as a run.
TEST_F(DrawnBlocks, ThreeLinesOfSmallPrintBesideAParagraphAreNoLabels) {
  const RECT note = Drawn([&] { painter_.Paragraph({200, 320, 760, 460}, test::Prose(22, 5), style_); });
  const RECT text = Drawn([&] { painter_.Paragraph({900, 300, 2300, 700}, test::Prose(120, 3), style_); });
  ASSERT_LT(Height(note), 150);
  const auto blocks_after = [&](void (*pass)(DECOMPSTATE&)) {
    return Run({note, text}, [&](DECOMPSTATE& state, CImage&) { pass(state); });
  };
  EXPECT_EQ(blocks_after(DecompLabelledTables), (Blocks{{text}, {note}}));
  EXPECT_EQ(blocks_after([](DECOMPSTATE& state) {
              DecompSetNeighbourEdges(state);
              DecompJoinColumnRuns(state);
            }),
            (Blocks{{text}, {note}}));
}

// A paragraph lower than an inch counts as a flat block, whose neighbours on its band may be the rest of its lines; a
// sidebar of three lines beside it, across a gutter narrower than three fifths of their height, is a paragraph of its
// own.
TEST_F(DrawnBlocks, ThreeLinesBesideAShortParagraphAreNoPieceOfItsLines) {
  const RECT text = Drawn([&] { painter_.Paragraph({200, 300, 1450, 560}, test::Prose(90, 3), style_); });
  const RECT side = Drawn([&] { painter_.Paragraph({text.right + 60, 330, 2300, 500}, test::Prose(36, 5), style_); });
  ASSERT_LT(Height(text), 300);
  EXPECT_EQ(Run({text, side}, [](DECOMPSTATE& state, CImage&) { DecompJoinFlatNeighbours(state); }),
            (Blocks{{text}, {side}}));
}

// A boxed note framed on its own beside a short paragraph, its lines set on the paragraph's, is no piece of them
// either.
TEST_F(DrawnBlocks, AFramedNoteBesideAShortParagraphIsNoPieceOfItsLines) {
  const RECT text = Drawn([&] { painter_.Paragraph({200, 300, 1450, 560}, test::Prose(90, 3), style_); });
  const RECT frame{text.right + 40, 330, 2300, 520};
  painter_.Grid(frame, 1, 1);
  // One line's pitch under the paragraph's first line, as the paragraph's second line.
  const int pitch = static_cast<int>(style_.points * 300 / 72 * style_.line_spacing);
  painter_.Paragraph({frame.left + 30, 300 + pitch, frame.right - 30, frame.bottom - 10}, test::Prose(30, 5), style_);
  EXPECT_EQ(Run({text, frame}, [](DECOMPSTATE& state, CImage&) { DecompJoinFlatNeighbours(state); }),
            (Blocks{{text}, {frame}}));
}

// A pull quote of two lines in larger type left of a paragraph starts within its first lines, as a label of a table's
// row would; but its lines are taller than the paragraph's and fall between them, so they label no rows. A label set
// on the paragraph's first line still makes the two a table.
TEST_F(DrawnBlocks, APullQuoteInLargerTypeIsNoLabelOfTheLinesBesideIt) {
  const test::TextStyle quote{.font = "LiberationSans-Regular", .points = 14};
  // Leaded as book prose is, the paragraph's lines stand apart on the reduced page.
  const test::TextStyle prose{.font = style_.font, .points = style_.points, .line_spacing = 1.5};
  const RECT text = Drawn([&] { painter_.Paragraph({900, 300, 2300, 700}, test::Prose(120, 3), prose); });
  const int first_baseline = painter_.Words().front().baseline;
  const RECT first = painter_.Line(200, first_baseline + 40, "the water came down", quote);
  const RECT second = painter_.Line(200, first_baseline + 40 + 75, "faster than we thought", quote);
  EXPECT_EQ(Run({text, first, second}, [](DECOMPSTATE& state, CImage&) { DecompLabelledTables(state); }),
            (Blocks{{text}, {first}, {second}}));
}

// A pull quote of two lines beside a paragraph whose lines end raggedly, across a gutter not much wider than its
// lines are high: the paragraph's longer lines reach into the white beside its shorter ones, but never across the
// gutter, as the lines around a river of word spaces cross it.
TEST_F(DrawnBlocks, APullQuoteAGutterBesideARaggedParagraphIsNoPieceOfIt) {
  const test::TextStyle quote{.font = "LiberationSans-Regular", .points = 13};
  const RECT text = Drawn([&] { painter_.Paragraph({200, 300, 1450, 900}, test::Prose(120, 5), style_); });
  const int left = text.right + 45, first_baseline = painter_.Words().front().baseline;
  const RECT side = Drawn([&] {
    painter_.Line(left, first_baseline + 30, "the water came down the valley", quote);
    painter_.Line(left, first_baseline + 30 + 70, "faster than any of us thought", quote);
  });
  ASSERT_LT(Height(side), 150);
  EXPECT_EQ(Run({text, side}, [](DECOMPSTATE& state, CImage&) { DecompJoinBesideParagraph(state); }),
            (Blocks{{text}, {side}}));
}

// Lines justified so loosely that their word spaces are wider than the lines are high, one space of each line
// standing under the other's by chance down the paragraph: the two sides of that river are one paragraph. Two
// columns as far apart, each of whose lines starts flush at the gutter, stay two.
TEST_F(DrawnBlocks, TheSidesOfAWideRiverOfWordSpacesAreOneParagraph) {
  const test::TextStyle serif{.font = "LiberationSerif-Regular", .points = 10};
  const std::vector<std::vector<std::string_view>> lines = {{"the", "mill", "stood", "by", "its"},
                                                            {"wheel", "and", "turned", "all", "day"},
                                                            {"while", "the", "village", "slept", "on"},
                                                            {"a", "market", "of", "the", "harbour"}};
  // Where each line's left side ends: the river wanders by a few letters.
  const int river_ends[] = {1000, 980, 965, 990};
  constexpr int kLeft = 300, kTop = 400, kPitch = 60, kSpace = 90, kRiverAfter = 3;
  for (const bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "columns" : "river");
    painter_ = test::PagePainter{kPage.cx, kPage.cy};
    RECT left{}, right{};
    for (size_t k = 0; k < lines.size(); ++k) {
      const int baseline = kTop + static_cast<int>(k) * kPitch;
      int ink = 0;
      for (int w = 0; w < kRiverAfter; ++w) ink += painter_.TextWidth(lines[k][w], serif);
      const int spread = (river_ends[k] - kLeft - ink) / (kRiverAfter - 1);
      for (int x = kLeft, w = 0; w < kRiverAfter; ++w) {
        const RECT box = painter_.Line(x, baseline, lines[k][w], serif);
        left = IsEmpty(left) ? box : Union(left, box);
        x = box.right + spread;
      }
      // A river's right side starts a word space past each line's left side, a column flush at its gutter.
      int x = (flush ? *std::ranges::max_element(river_ends) : river_ends[k]) + kSpace;
      for (size_t w = kRiverAfter; w < lines[k].size(); ++w) {
        const RECT box = painter_.Line(x, baseline, lines[k][w], serif);
        right = IsEmpty(right) ? box : Union(right, box);
        x = box.right + kSpace;
      }
    }
    ASSERT_GT(right.left - left.right, kPitch * 3 / 4);
    const Blocks after =
        Run({left, right}, [](DECOMPSTATE& state, CImage& image) { DecompJoinRiverSides(state, image); });
    EXPECT_EQ(after.size(), flush ? 2u : 1u);
  }
}

// Two columns of newspaper prose a narrow gutter apart, which the scan took for one block: the lines of the left one
// justified, flush at the gutter, and the right one's starting flush at it. The block is parted at the gutter. The
// same columns with the left one's lines ragged, as a table's text columns are, stay one block, and so do the marks
// of a list beside its items.
TEST_F(DrawnBlocks, ColumnsOfJustifiedLinesANarrowGutterApartArePartedAtTheGutter) {
  const test::TextStyle serif{.font = "LiberationSerif-Regular", .points = 9};
  constexpr int kTop = 400, kPitch = 50, kLines = 14, kMeasure = 620, kNarrowGutter = 32;
  // Lines of words from `words` filling the measure, each spread to fill it exactly when justified; the box of them.
  const auto column = [&](int left, std::span<const std::string> words, bool justified) {
    RECT ink{};
    const int space = painter_.TextWidth(" ", serif);
    size_t next = 0;
    for (int k = 0; k < kLines && next < words.size(); ++k) {
      std::vector<std::string_view> line;
      int width = 0;
      for (; next < words.size(); ++next) {
        const int word = painter_.TextWidth(words[next], serif);
        if (!line.empty() && width + space + word > kMeasure) break;
        width += (line.empty() ? 0 : space) + word;
        line.push_back(words[next]);
      }
      const int gaps = static_cast<int>(line.size()) - 1;
      const int slack = justified && gaps > 0 && k + 1 < kLines ? kMeasure - width : 0;
      for (int x = left, w = 0; w <= gaps; ++w) {
        const RECT box = painter_.Line(x, kTop + k * kPitch, line[w], serif);
        ink = IsEmpty(ink) ? box : Union(ink, box);
        x = box.right + space + (gaps > 0 ? slack * (w + 1) / gaps - slack * w / gaps : 0);
      }
    }
    return ink;
  };
  const auto words_of = [](int count, unsigned seed) {
    std::vector<std::string> words;
    std::istringstream text(test::Prose(count, seed));
    for (std::string word; text >> word;) words.push_back(word);
    return words;
  };
  const std::vector<std::string> left_words = words_of(160, 1), right_words = words_of(160, 2);
  for (const bool justified : {true, false}) {
    SCOPED_TRACE(justified ? "justified" : "ragged");
    painter_ = test::PagePainter{kPage.cx, kPage.cy};
    const RECT left = column(300, left_words, justified);
    const RECT right = column(300 + kMeasure + kNarrowGutter, right_words, true);
    const Blocks after =
        Run({Union(left, right)}, [](DECOMPSTATE& state, CImage& image) { DecompSplitAtFlushGutters(state, image); });
    EXPECT_EQ(after.size(), justified ? 2u : 1u);
  }
  // A list: a figure and a full stop at each item, its lines justified.
  painter_ = test::PagePainter{kPage.cx, kPage.cy};
  RECT marks{};
  for (int k = 0; k < kLines; ++k) {
    const RECT mark = painter_.Line(300, kTop + k * kPitch, std::to_string(k % 9 + 1) + ".", serif);
    marks = IsEmpty(marks) ? mark : Union(marks, mark);
  }
  const RECT items = column(marks.right + kNarrowGutter, left_words, true);
  EXPECT_EQ(
      Run({Union(marks, items)}, [](DECOMPSTATE& state, CImage& image) { DecompSplitAtFlushGutters(state, image); })
          .size(),
      1u);
}

}  // namespace
}  // namespace velmora
