// The candidate regions of the table search: how they are ranked before each is tried as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_table.h"
#include "layout/tables/ng_words.h"
#include "page/table/table.h"

namespace velmora {
namespace {

// A search record over a page of 3000 by 3000 pixels at 300 dots per inch.
struct HandRegions {
  NGTABLE table;
  RegionList list;

  HandRegions() {
    table.resolutionX = table.resolutionY = 300;
    table.imageWidth = table.imageHeight = 3000;
  }

  // Three text blocks side by side in the region, each `height` tall and 99 pixels wide.
  void AddBlocks(const RECT& region, int height) {
    std::vector<int> order = table.YList();
    for (int k = 0; k < 3; ++k) {
      const int index = table.NewItem();
      NGITEM& item = table.Item(index);
      const int left = region.left + 100 + 300 * k;
      item.rect = {left, region.top + 100, left + 99, region.top + 100 + height};
      item.kind = kTextBlock;
      order.push_back(index);
    }
    table.SetYList(order);
    list.regions.push_back(region);
  }
};

// A rule that spans a region's blocks from inside the region raises its score fourfold; a rule that crosses the region
// divides it by eight. Without the rule the taller blocks of the second region would rank first.
TEST(TableRegions, ARuleInsideARegionRaisesItAndARuleAcrossItLowersIt) {
  const RECT ruled{0, 0, 1000, 1000}, plain{2000, 0, 3000, 1000};
  struct Case {
    RECLINE rule;
    RECT first;
  };
  const Case cases[] = {
      {{.x1 = 0, .y1 = 500, .x2 = 1000, .y2 = 500, .width = 2}, ruled},
      {{.x1 = 0, .y1 = 500, .x2 = 2500, .y2 = 500, .width = 2}, plain},
      {{.x1 = 0, .y1 = 1500, .x2 = 1000, .y2 = 1500, .width = 2}, plain},
  };
  for (const Case& c : cases) {
    HandRegions regions;
    regions.AddBlocks(ruled, 200);  // compactness 2 each
    regions.AddBlocks(plain, 300);  // compactness 3 each
    regions.table.hLines = {c.rule};
    RankCandidateRegions(regions.table, regions.list);
    EXPECT_EQ(regions.list.regions.front(), c.first) << c.rule.x2 << "," << c.rule.y1;
  }
}

// A band across the last region cuts it into the piece above and the piece below; the piece above takes the slot that
// the region leaves, so the list holds the two pieces and no dead entry.
TEST(TableRegions, ThePiecesOfTheLastRegionTakeItsSlot) {
  HandRegions regions;
  regions.table.tableRect = {0, 0, 3000, 3000};
  regions.AddBlocks({0, 0, 3000, 1300}, 200);
  regions.AddBlocks({0, 1700, 3000, 3000}, 200);
  regions.list.regions = {{0, 0, 3000, 3000}};
  regions.list.capacity = 8;
  CutRegionsAround(regions.table, 0, regions.list, 0, {0, 1400, 3000, 1600}, 300);
  const std::vector<RECT> pieces = {{0, 0, 3000, 1399}, {0, 1601, 3000, 3000}};
  EXPECT_EQ(regions.list.regions, pieces);
}

// A table's title row holds an obstacle over its first column, and the last column's title has joined its first entry
// in one block. The piece below the obstacle parts that block between its two lines and keeps all three columns; a
// block whose word the piece's edge runs through is still cut around, so that no region keeps part of it.
TEST(TableRegions, APieceCutBelowATitleKeepsTheColumnWhoseTitleJoinedItsFirstEntry) {
  const RECT obstacle{100, 1000, 400, 1060};
  for (const int title_bottom : {1050, 1090}) {
    SCOPED_TRACE(title_bottom);
    HandRegions regions;
    NGTABLE& table = regions.table;
    table.tableRect = {0, 0, 3000, 3000};
    std::vector<int> order;
    // A block of one word on each line.
    const auto add_block = [&](const std::vector<RECT>& lines) {
      const int index = table.NewItem();
      table.Item(index).rect = lines.front();
      for (const RECT& line : lines) {
        const int word = table.NewWord();
        table.Word(word).rect = line;
        table.AppendB(table.Item(index).words, word);
        Widen(table.Item(index).rect, line);
      }
      table.Item(index).kind = kTextBlock;
      table.Item(index).lineCount = static_cast<int>(lines.size());
      order.push_back(index);
      return index;
    };
    add_block({{1100, 1000, 1300, 1050}});
    const int joined = add_block({{2000, 1000, 2200, title_bottom}, {2000, 1100, 2200, 1150}});
    add_block({{100, 1100, 400, 1150}, {100, 1200, 400, 1250}, {100, 1300, 400, 1350}});
    add_block({{1100, 1100, 1300, 1150}, {1100, 1200, 1300, 1250}, {1100, 1300, 1300, 1350}});
    add_block({{2000, 1200, 2200, 1250}, {2000, 1300, 2200, 1350}});
    table.SetYList(order);
    regions.list.regions = {{0, 0, 3000, 3000}};
    regions.list.capacity = 8;
    CutRegionsAround(table, 0, regions.list, 0, obstacle, 300);
    const RECT entries{100, 1100, 2200, 1350};
    const auto holds_entries = [&](const RECT& region) { return region.left >= 0 && Within(entries, region); };
    EXPECT_EQ(std::ranges::any_of(regions.list.regions, holds_entries), title_bottom < obstacle.bottom);
    for (const RECT& region : regions.list.regions) {
      if (region.left < 0 || !Overlapping(region, table.Item(joined).rect)) continue;
      EXPECT_TRUE(Within(table.Item(joined).rect, region) || title_bottom < region.top);
    }
  }
}

// Type 49 pixels high at 300 dpi is no table's: a one-line block of it is running text. A scan read enlarged counts
// the pixels it was scanned in, so that the 12 point entries of a 200 dpi scan read at twice its size stay in their
// table, and so does a coarse scan read as it is; a page drawn finer than 300 dpi, which nothing enlarged, counts the
// size at its own resolution, so that the 10 point entries of a document drawn at 600 dpi stay in their table.
TEST(TableRegions, CharactersAreTooLargeForATableByTheirSizeAsScanned) {
  struct Case {
    int dpi;
    float enlargement;
    int char_size;
    bool running;
  };
  const Case cases[] = {{300, 1, 48, false},   {300, 1, 49, true},  {400, 2, 54, false}, {400, 2, 97, false},
                        {400, 2, 98, true},    {400, 1, 65, false}, {400, 1, 66, true},  {450, 1.5F, 73, false},
                        {450, 1.5F, 74, true}, {600, 1, 97, false}, {600, 1, 98, true},  {200, 1, 48, false},
                        {200, 1, 49, true}};
  for (const Case& c : cases) {
    HandRegions regions;
    NGTABLE& table = regions.table;
    table.resolutionX = table.resolutionY = c.dpi;
    table.enlargement = c.enlargement;
    const int index = table.NewItem();
    table.Item(index) = {.rect = {100, 100, 400, 100 + c.char_size},
                         .kind = kTextBlock,
                         .align = kAlignLeft,
                         .lineCount = 1,
                         .wordCount = 1,
                         .charSize = c.char_size,
                         .textual = 1};
    table.SetYList(std::vector{index});
    NgMarkParagraphs(table);
    EXPECT_EQ(table.Item(index).kind == kRunningText, c.running)
        << c.char_size << " pixels at " << c.dpi << " dpi, enlarged " << c.enlargement << " times";
  }
}

// A zone's text box grows to a rule above it whose first end lies within an inch of the text, even where the rule
// rises so that its middle lies further up.
TEST(TableRegions, ARuleAboveTheTextCountsFromItsFirstEnd) {
  HandRegions regions;
  regions.AddBlocks({1000, 1000, 2000, 1500}, 200);
  const RECT text{1100, 1100, 1799, 1300};
  const RECT zone{0, 0, 3000, 3000};
  EXPECT_EQ(GrowBoxToRuleLines(regions.table, zone), text);
  regions.table.hLines = {{.x1 = 900, .y1 = 800, .x2 = 1900, .y2 = 780, .width = 2}};
  EXPECT_EQ(GrowBoxToRuleLines(regions.table, zone), (RECT{900, 780, 1900, 1300}));
}

// Blocks of one text line in 30-pixel type, each a row of the given depth, for the header search; with the closing row.
struct HeaderBlock {
  RECT rect;
  int depth;
};
std::vector<NGROWSTAT> RowsOfBlocks(NGTABLE& table, std::initializer_list<HeaderBlock> blocks) {
  table.resolutionX = table.resolutionY = 300;
  table.imageWidth = table.imageHeight = 3000;
  std::vector<NGROWSTAT> rows;
  for (const HeaderBlock& block : blocks) {
    const int index = table.NewItem();
    NGITEM& item = table.Item(index);
    item.rect = block.rect;
    item.kind = kTextBlock;
    item.textual = 1;
    item.charSize = 30;
    item.lineCount = 1;
    rows.push_back({.item = index, .depth = block.depth});
  }
  rows.emplace_back();
  return rows;
}

// On a page that is one table, the proposed header bottom stands when it lies under the first text line and above the
// search limit, also when no change of layout comes before that limit: the first line keeps its bottom then.
TEST(TableRegions, AHeaderHintUnderTheFirstLineStandsWithoutAChangeOfLayout) {
  NGTABLE table;
  table.pageIsOneTable = 1;
  table.headerHint = 200;
  const std::vector<NGROWSTAT> rows = RowsOfBlocks(
      table, {{{0, 0, 500, 30}, 1}, {{600, 100, 1000, 130}, 2}, {{1100, 100, 1500, 130}, 3}, {{0, 600, 500, 900}, 1}});
  EXPECT_EQ(CheckHeader(table, rows, {0, 0, 2000, 3000}), 200);
}

// A header rule is judged by the length of the line that started it: a short rule under a title keeps no header
// bottom of its own because a long line a few pixels lower joined it, and the change of layout under the first line
// gives the header bottom.
TEST(TableRegions, AHeaderRuleIsJudgedByItsFirstLinesLength) {
  NGTABLE table;
  const std::vector<NGROWSTAT> rows =
      RowsOfBlocks(table, {{{0, 0, 500, 30}, 1}, {{600, 100, 1000, 400}, 2}, {{1100, 500, 1500, 530}, 3}});
  // The lines lie lowest first.
  table.hLines = {{.x1 = 100, .y1 = 70, .x2 = 1800, .y2 = 70, .width = 2},
                  {.x1 = 0, .y1 = 60, .x2 = 250, .y2 = 60, .width = 2}};
  EXPECT_EQ(CheckHeader(table, rows, {0, 0, 2000, 3000}), 99)
      << "the top of the block that changes the layout, less one";
}

// Titles that stand a row's pitch above their columns join the columns' blocks, so the first line already holds as
// many columns as the rows below it: without a rule under it no header band is found. Titles standing apart over
// fewer columns give the header its bottom above the first row of the new layout.
TEST(TableRegions, ColumnsThatDoNotMultiplyBelowTheFirstLineGiveNoHeaderWithoutARule) {
  for (const bool titles_joined : {true, false}) {
    NGTABLE table;
    const int column_top = titles_joined ? 0 : 80;
    const std::vector<NGROWSTAT> rows = RowsOfBlocks(table, {{{0, 0, 100, 30}, 1},
                                                             {{300, column_top, 700, 330}, 2},
                                                             {{900, column_top, 1000, 330}, 3},
                                                             {{1200, 0, 1300, 30}, 4},
                                                             {{1200, 80, 1300, 330}, 3},
                                                             {{0, 80, 100, 330}, 4}});
    EXPECT_EQ(CheckHeader(table, rows, {0, 0, 1400, 330}), titles_joined ? 0 : 79) << titles_joined;
  }
}

// The row profile of a region tells whether any item, a text block or an obstacle of the page, crosses its border.
TEST(TableRegions, TheRowProfileOfARegionSeesEveryItemThatCrossesItsBorder) {
  const RECT region{0, 0, 1000, 1000};
  for (const NgKind kind : {kTextBlock, kOcrZoneItem}) {
    for (const bool crossing : {false, true}) {
      NGTABLE table;
      table.resolutionX = table.resolutionY = 300;
      table.imageWidth = table.imageHeight = 3000;
      std::vector<int> order;
      for (const RECT& rect :
           {RECT{100, 100, 300, 130}, crossing ? RECT{800, 200, 1200, 260} : RECT{400, 200, 600, 260}}) {
        const int index = table.NewItem();
        NGITEM& item = table.Item(index);
        item.rect = rect;
        item.kind = order.empty() ? kTextBlock : kind;
        item.lineCount = 1;
        order.push_back(index);
      }
      table.SetYList(order);
      std::vector<NGROWSTAT> rows(order.size() + 1);
      LinkItemsBelow(table, rows);
      int density = 0;
      EXPECT_EQ(BuildRowProfile(table, rows, &region, &density), crossing) << kind << " " << crossing;
    }
  }
}

// On a one-table page the rows above the body are looked for from the header bottom up, so the first rows met lie in
// the header band under the table's top: they keep the top where it is, and only a row above it raises it.
TEST(TableRegions, ExtendingATableUpwardNeverLowersItsTop) {
  for (const bool row_above : {false, true}) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    table.imageWidth = table.imageHeight = 3000;
    table.pageIsOneTable = 1;
    table.headerBottom = 700;
    std::vector<RECT> blocks = {{100, 600, 300, 630}, {100, 800, 300, 830}, {600, 800, 800, 830}};
    if (row_above) blocks.insert(blocks.begin(), RECT{100, 400, 300, 430});
    std::vector<NGROWSTAT> rows;
    for (const RECT& rect : blocks) {
      const int index = table.NewItem();
      NGITEM& item = table.Item(index);
      item.rect = rect;
      item.kind = kTextBlock;
      item.textual = 1;
      item.charSize = 30;
      item.lineCount = 1;
      rows.push_back({.item = index, .depth = rect.top < 700 ? 1 : 3});
    }
    rows.emplace_back();
    RECT rect{100, 500, 1500, 1500};
    ExtendTableUpward(table, rows, {}, rect);
    EXPECT_EQ(rect.top, row_above ? 400 : 500) << (row_above ? "a row above" : "only the header band");
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right, 1500);
  }
}

// One row above a four-column table (blocks 400 pixels wide from x 600 on, one clean column start each): it joins
// while it continues the table's columns. A title over the group of columns it is centred on joins, and so does a
// block at the table's left; a title over every column start, a lone block that neither starts at the table's left
// nor is centred, a block off to the side, and a heading set apart by a wide gap or in larger type end the search.
// Only a row of one block need lie near the table.
TEST(TableRegions, ARowAboveATableJoinsItWhileItContinuesTheColumns) {
  struct Case {
    const char* what;
    RECT above;
    int depth, charSize;
    RECT expected;
  };
  const Case cases[] = {
      {"a centred title over one column start", {1300, 880, 1700, 910}, 1, 30, {600, 880, 2400, 2000}},
      {"a block at the left edge", {620, 920, 900, 950}, 1, 30, {600, 920, 2400, 2000}},
      {"a block at the left edge after a wide gap", {620, 850, 900, 880}, 1, 30, {600, 1000, 2400, 2000}},
      {"a block at the left edge in larger type", {620, 920, 900, 980}, 1, 60, {600, 1000, 2400, 2000}},
      {"a wide title over every column start", {600, 880, 2400, 910}, 1, 30, {600, 1000, 2400, 2000}},
      {"a lone block over the last column", {1950, 880, 2300, 910}, 1, 30, {600, 1000, 2400, 2000}},
      {"a lone block beside the table", {2750, 880, 2900, 910}, 1, 30, {600, 1000, 2400, 2000}},
      {"a row of two blocks reaching past the table", {2750, 880, 2900, 910}, 2, 30, {600, 880, 2900, 2000}},
  };
  for (const Case& c : cases) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    table.imageWidth = table.imageHeight = 3000;
    std::vector<NGROWSTAT> rows;
    std::vector<NGCOLSTAT> starts;
    auto add = [&](const RECT& rect, int depth, int char_size) {
      const int index = table.NewItem();
      NGITEM& item = table.Item(index);
      item.rect = rect;
      item.kind = kTextBlock;
      item.textual = 1;
      item.charSize = char_size;
      item.lineCount = 1;
      rows.push_back({.item = index, .depth = depth});
      return index;
    };
    add(c.above, c.depth, c.charSize);
    for (int column = 0; column < 4; ++column) {
      const int left = 600 + 450 * column;
      const int index = add({left, 1000, left + 400, 1030}, 4, 30);
      starts.push_back({.item = index, .depth = 1});
    }
    rows.resize(2);  // the body's first row stands for the whole row of four blocks
    rows.emplace_back();
    RECT rect{600, 1000, 2400, 2000};
    ExtendTableUpward(table, rows, starts, rect);
    EXPECT_EQ(rect.left, c.expected.left) << c.what;
    EXPECT_EQ(rect.top, c.expected.top) << c.what;
    EXPECT_EQ(rect.right, c.expected.right) << c.what;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Two tables side by side under one table area, parted by a long rule in the middle. Where no rule at the edges cuts
// into their text, each half is the extent of its own text; otherwise the halves run from rule to rule.
TEST(TableRegions, ADoubleTableSplitAtItsMiddleRuleHugsItsTextUnlessAnEdgeRuleCutsIn) {
  struct Case {
    std::vector<RECLINE> rules;  // by falling x, as the search keeps them
    RECT left, right;
  };
  const RECLINE middle{.x1 = 1500, .y1 = 100, .x2 = 1500, .y2 = 1100, .width = 2};
  const RECLINE outer_right{.x1 = 2650, .y1 = 100, .x2 = 2650, .y2 = 1100, .width = 2};
  const RECLINE outer_left{.x1 = 150, .y1 = 100, .x2 = 150, .y2 = 1100, .width = 2};
  const Case cases[] = {
      {{middle}, {200, 100, 1301, 1100}, {1600, 100, 2701, 1100}},
      {{middle, outer_left}, {200, 100, 1301, 1100}, {1600, 100, 2701, 1100}},
      {{outer_right, middle}, {100, 100, 1500, 1100}, {1501, 100, 2650, 1100}},
  };
  for (const Case& c : cases) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    table.imageWidth = table.imageHeight = 3000;
    table.tableRect = {100, 100, 2900, 1100};
    table.vLines = c.rules;
    struct Block {
      int left, right, depth, reach;
    };
    std::vector<NGCOLSTAT> events;
    std::vector<int> order;
    for (const Block& block :
         {Block{200, 600, 1, 0}, Block{700, 1300, 2, 600}, Block{1600, 2000, 1, 1300}, Block{2100, 2700, 2, 2000}}) {
      const int index = table.NewItem();
      table.Item(index).rect = {block.left, 150, block.right, 1050};
      order.push_back(index);
      events.push_back({.item = index, .depth = block.depth, .lines = 5, .reach = block.reach});
    }
    table.SetYList(order);
    RECT halves[2];
    ASSERT_TRUE(SplitDoubleTable(table, {}, events, halves));
    EXPECT_EQ(halves[0], c.left) << c.rules.size();
    EXPECT_EQ(halves[1], c.right) << c.rules.size();
  }
}

// Without a middle rule, a long rule over each half parts the table at the gap between the halves' text, and each half
// reaches to the ends of its rule.
TEST(TableRegions, TheRulesOverEachHalfOfADoubleTableWidenTheirHalf) {
  NGTABLE table;
  table.resolutionX = table.resolutionY = 300;
  table.imageWidth = table.imageHeight = 3000;
  table.tableRect = {100, 100, 2900, 1100};
  table.hLines = {{.x1 = 1550, .y1 = 140, .x2 = 2800, .y2 = 140, .width = 2},
                  {.x1 = 150, .y1 = 140, .x2 = 1400, .y2 = 140, .width = 2}};
  std::vector<NGCOLSTAT> events;
  std::vector<int> order;
  const int blocks[][4] = {{200, 600, 1, 0}, {700, 1300, 2, 600}, {1600, 2000, 1, 1300}, {2100, 2700, 2, 2000}};
  for (const auto& [left, right, depth, reach] : blocks) {
    const int index = table.NewItem();
    table.Item(index).rect = {left, 150, right, 1050};
    order.push_back(index);
    events.push_back({.item = index, .depth = depth, .lines = 5, .reach = reach});
  }
  table.SetYList(order);
  RECT halves[2];
  ASSERT_TRUE(SplitDoubleTable(table, {}, events, halves));
  EXPECT_EQ(halves[0], (RECT{100, 100, 1401, 1100}));
  EXPECT_EQ(halves[1], (RECT{1550, 100, 2801, 1100}));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A page that is one table: a title row, a wide gap, and 25 rows at an even pitch of 40 pixels. The header is proposed
// to end where the rows under the gap begin, at the top of the first of them.
TEST(TableRegions, TheHeaderOfAOneTablePageIsProposedAtTheTopOfTheRowsUnderItsGap) {
  NGTABLE table;
  table.resolutionX = table.resolutionY = 300;
  table.imageWidth = 2400, table.imageHeight = 1800;
  table.pageIsOneTable = true;
  std::vector<LETTER> letters(1);
  letters[0].code = u'x';
  table.letters = letters.data();
  table.letterCount = 1;
  std::vector<int> order;
  auto add_row = [&](int baseline) {
    const int w = table.NewWord();
    NGWORD& word = table.Word(w);
    word.rect = {100, baseline - 20, 400, baseline};
    word.baseline = baseline;
    word.letterCount = 1;
    word.flags = NGWORD::kLineEnd;
    const int block = table.NewItem();
    table.Item(block).rect = word.rect;
    table.Item(block).charSize = 20;
    table.AppendB(table.Item(block).words, w);
    order.push_back(block);
  };
  add_row(100);
  constexpr int kFirstBody = 200, kPitch = 40;
  for (int row = 0; row < 25; ++row) add_row(kFirstBody + kPitch * row);
  table.SetYList(order);
  NgBlockStatistics(table);
  EXPECT_EQ(table.rowPitch, kPitch);
  EXPECT_EQ(table.headerHint, kFirstBody - 20);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// One column of one-line blocks whose upper three share their left edge and whose lower two share their right edge.
// The longer, upper run becomes one column chain; the two blocks under it become a chain of their own.
TEST(TableRegions, TheBlocksUnderTheLongestAlignedRunOfAColumnFormAChainOfTheirOwn) {
  NGTABLE table;
  table.resolutionX = table.resolutionY = 300;
  table.imageWidth = table.imageHeight = 3000;
  struct Edges {
    int left, right;
  };
  const Edges edges[] = {{100, 500}, {100, 440}, {100, 380}, {360, 600}, {450, 600}};
  std::vector<LETTER> letters(std::size(edges));
  std::vector<int> order;
  for (size_t k = 0; k < std::size(edges); ++k) {
    const RECT rect{edges[k].left, static_cast<int>(100 + 40 * k), edges[k].right, static_cast<int>(130 + 40 * k)};
    letters[k].code = u'x';
    letters[k].left = static_cast<uint16_t>(rect.left), letters[k].top = static_cast<uint16_t>(rect.top);
    letters[k].width = static_cast<uint16_t>(rect.right - rect.left), letters[k].height = 30;
    const int w = table.NewWord();
    NGWORD& word = table.Word(w);
    word.rect = rect;
    word.firstLetter = static_cast<int>(k);
    word.letterCount = word.alphaCount = 1;
    word.flags = NGWORD::kLineEnd;
    const int block = table.NewItem();
    NGITEM& item = table.Item(block);
    item.rect = rect;
    item.avgLeft = rect.left, item.avgRight = rect.right;
    item.charSize = 20;
    item.lineCount = item.wordCount = item.letterCount = item.alphaCount = 1;
    item.textual = 1;
    table.AppendB(item.words, w);
    order.push_back(block);
  }
  table.letters = letters.data();
  table.letterCount = static_cast<int>(letters.size());
  table.SetYList(order);
  NgLinkVerticalNeighbours(table);
  NgFindColumnChains(table);
  std::vector<int> below;
  for (const int block : order) {
    const int next = table.Item(block).firstBelow;
    below.push_back(next == kNoIndex ? -1 : static_cast<int>(std::ranges::find(order, next) - order.begin()));
  }
  EXPECT_EQ(below, (std::vector<int>{1, 2, -1, 4, -1}));
  EXPECT_EQ(table.Item(order[0]).align, kAlignLeft);
  EXPECT_EQ(table.Item(order[3]).align, kAlignRight);
}

// A page table's final edges, around its text from 1000 to 2000 across and 1000 to 1500 down at 300 dots per inch:
// midway to the nearest block or, where none is, to the edge of the region it was looked for in, but no further than
// a third of an inch out; a thirtieth of an inch where rule lines end near that side; on a long rule beyond the text.
// Text close on both sides of one axis rejects the table.
TEST(TableRegions, APageTablesEdgesLieBetweenItsTextAndWhatSurroundsIt) {
  struct Case {
    const char* what;
    RECT region;
    std::vector<RECT> neighbours;
    std::vector<RECLINE> lines;
    bool kept;
    RECT expected;
  };
  const RECT wide{400, 400, 2600, 2100};
  const Case cases[] = {
      {"nothing around", wide, {}, {}, true, {900, 900, 2100, 1600}},
      {"a close region", {960, 960, 2040, 1540}, {}, {}, true, {980, 980, 2020, 1520}},
      {"a close region and a block beyond it",
       {960, 960, 2040, 1540},
       {{2300, 1200, 2500, 1300}},
       {},
       true,
       {980, 980, 2020, 1520}},
      {"a block to the right", wide, {{2060, 1200, 2300, 1300}}, {}, true, {900, 900, 2030, 1600}},
      {"rules ending at the sides", wide, {}, {{990, 1250, 2010, 1250}}, true, {990, 900, 2010, 1600}},
      {"a rule at the left", wide, {}, {{950, 990, 950, 1510}}, true, {950, 990, 2100, 1510}},
      {"text close on both sides", wide, {{700, 1200, 980, 1300}, {2020, 1200, 2300, 1300}}, {}, false, {}},
  };
  for (const Case& c : cases) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    table.imageWidth = table.imageHeight = 3000;
    std::vector<int> order;
    auto add = [&](const RECT& rect) {
      const int index = table.NewItem();
      NGITEM& item = table.Item(index);
      item.rect = rect;
      item.kind = kTextBlock;
      item.letterCount = 4;
      order.push_back(index);
    };
    add({1000, 1000, 2000, 1500});
    for (const RECT& r : c.neighbours) add(r);
    table.SetYList(order);
    for (const RECLINE& line : c.lines) (line.x1 == line.x2 ? table.vLines : table.hLines).push_back(line);
    RECT rect{995, 995, 2005, 1505};
    auto grid = ImgNewTable({rect.right - rect.left, rect.bottom - rect.top}, {300, 300}, 8);
    ASSERT_EQ(FitTableExtent(table, *grid, c.region, rect), c.kept) << c.what;
    if (!c.kept) continue;
    EXPECT_EQ(rect.left, c.expected.left) << c.what;
    EXPECT_EQ(rect.top, c.expected.top) << c.what;
    EXPECT_EQ(rect.right, c.expected.right) << c.what;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.what;
  }
}

}  // namespace
}  // namespace velmora
