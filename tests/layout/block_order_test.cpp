// The engine that orders blocks, on hand-made blocks and zones at 300 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "layout/decomp/rend/rend.h"
#include "layout/decomp/rend/rend_state.h"
#include "layout/decomp/rend/zone_entries.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using enum BlockKind;

struct Given {
  RECT rect;
  BlockKind type = kPlain;
};

// Each block remembers its place in the input as its zone index.
std::vector<DECOMPBLOCK> Ordered(const std::vector<Given>& given) {
  std::vector<DECOMPBLOCK> blocks(given.size());
  for (int i = 0; const auto& [rect, type] : given) {
    DECOMPBLOCK& block = blocks[i];
    block.rect = rect;
    block.type = type;
    block.zoneIndex = i++;
    if (type == kRule) block.subKind = Width(rect) > Height(rect) ? kSubHorizontal : kSubVertical;
    if (type == kFrameSide) block.subKind = i % 2 ? kSubTop : kSubBottom;
  }
  blocks.resize(RendBlocks({60, 75, 2400, 3300}, blocks, static_cast<int>(blocks.size())));
  std::ranges::stable_sort(blocks, {}, &DECOMPBLOCK::group);
  return blocks;
}

// A block over some of `count` equal columns.
Given InColumns(int count, int first, int last, int top, int bottom) {
  const int pitch = 2100 / count;
  return {{200 + first * pitch, top, 100 + (last + 1) * pitch, bottom}};
}

std::vector<Given> TwoArticles(int columns) {
  std::vector<Given> blocks;
  for (const int top : {200, 1700}) {
    blocks.push_back(InColumns(columns, 0, columns - 1, top, top + 100));
    for (int i = 0; i < columns; ++i) blocks.push_back(InColumns(columns, i, i, top + 150, top + 1300));
  }
  return blocks;
}

TEST(BlockOrder, ReadsLayoutsAsAReaderWould) {
  const std::pair<const char*, std::vector<Given>> layouts[] = {
      {"two articles of two columns", TwoArticles(2)},
      {"of three", TwoArticles(3)},
      {"of four", TwoArticles(4)},
      {"of five", TwoArticles(5)},
      {"columns above a head",
       {InColumns(2, 0, 0, 200, 1000), InColumns(2, 1, 1, 200, 1000), InColumns(2, 0, 1, 1200, 1300),
        InColumns(2, 0, 0, 1350, 2900), InColumns(2, 1, 1, 1350, 2900)}},
      {"a first column that ends early",
       {InColumns(2, 0, 1, 200, 300), InColumns(2, 0, 0, 350, 900), InColumns(2, 1, 1, 350, 1500),
        InColumns(2, 1, 1, 1600, 2900)}},
      {"a footer", {InColumns(2, 0, 0, 200, 2800), InColumns(2, 1, 1, 200, 2800), {{200, 3000, 600, 3050}}}},
      {"pictures and their captions",
       {{{200, 200, 2200, 800}},
        {{1300, 1000, 2200, 1600}, kGraphic},
        {{1300, 920, 2200, 980}, kCaption},
        {{200, 1000, 1100, 1600}, kPhoto},
        {{200, 1620, 1100, 1680}, kCaption}}},
  };
  for (const auto& [name, blocks] : layouts) {
    // Pictures keep the order in which they come; all else is handed over backwards.
    std::vector<Given> shuffled = blocks;
    std::ranges::reverse(std::ranges::stable_partition(
        shuffled, [](const Given& block) { return block.type == kGraphic || block.type == kPhoto; }));
    const std::vector<DECOMPBLOCK> ordered = Ordered(shuffled);
    std::vector<RECT> found, expected;
    for (const Given& block : blocks) expected.push_back(block.rect);
    for (const DECOMPBLOCK& block : ordered) found.push_back(block.rect);
    EXPECT_TRUE(found == expected) << name;
  }
}

TEST(BlockOrder, JoinsARunningHeadAndDropsSlivers) {
  const auto ordered = Ordered({{{200, 100, 500, 150}},
                                {{1250, 100, 1600, 150}},
                                InColumns(2, 0, 0, 600, 2900),
                                InColumns(2, 1, 1, 600, 2900),
                                {{200, 3100, 900, 3111}}});
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].rect, (RECT{200, 100, 1600, 150}));
  EXPECT_EQ(ordered[0].type, kHeader);
}

// A page number far right of a running head is one line with it over the columns of one page, however far apart the
// two stand; over two facing pages, whose texts a wide gutter parts, the heads of the pages stay apart.
TEST(BlockOrder, JoinsTheRunningHeadOfOnePageOnly) {
  const struct {
    const char* name;
    int gutter;  // between the two texts
    bool joined;
  } cases[] = {{"two columns", 100, true}, {"two facing pages", 400, false}};
  for (const auto& [name, gutter, joined] : cases) {
    const int middle = 1200, left_end = middle - gutter / 2, right_start = middle + gutter / 2;
    const auto ordered = Ordered({{{200, 100, 700, 150}},
                                  {{2100, 100, 2200, 150}},
                                  {{200, 300, left_end, 2900}},
                                  {{right_start, 300, 2200, 2900}}});
    EXPECT_EQ(ordered.size(), joined ? 3u : 4u) << name;
    EXPECT_EQ(ordered[0].rect.right, joined ? 2200 : 700) << name;
  }
}

// A plate on the left leaf of a spread, its title over it level with the running head of the right leaf: the plate is
// the left leaf's text, and the two heads stay apart.
TEST(BlockOrder, KeepsAPlatesTitleApartFromTheHeadOfTheFacingPage) {
  const auto ordered = Ordered({{{560, 128, 680, 148}},
                                {{180, 170, 1070, 960}, kGraphic},
                                {{930, 1020, 1070, 1050}},
                                {{1660, 116, 2230, 140}},
                                {{1280, 180, 2230, 1590}}});
  ASSERT_FALSE(ordered.empty());
  EXPECT_EQ(ordered[0].rect, (RECT{560, 128, 680, 148}));
  EXPECT_TRUE(std::ranges::any_of(ordered, [](const DECOMPBLOCK& block) {
    return block.rect == RECT{1660, 116, 2230, 140};
  }));
}

// The first few lines of two columns, split off the rest of each: they are no row of short blocks, such as a running
// head, but the heads of the columns, whether the lines start on the left or, as Arabic and Hebrew do, on the right.
TEST(BlockOrder, KeepsTheFirstLinesOfTwoColumnsApart) {
  for (const bool flush_right : {false, true}) {
    // Three lines of each column, then the rest; the ragged side of the head and the body differ.
    const auto column = [&](int left, int right) {
      return std::vector<Given>{{{flush_right ? left + 150 : left, 100, flush_right ? right : right - 150, 330}},
                                {{left, 380, right, 2900}}};
    };
    std::vector<Given> blocks = column(200, 1000);
    std::ranges::copy(column(1200, 2000), std::back_inserter(blocks));
    const auto ordered = Ordered(blocks);
    EXPECT_EQ(ordered.size(), 4u) << flush_right;
    for (const DECOMPBLOCK& block : ordered)
      EXPECT_TRUE(block.rect.right < 1100 || block.rect.left > 1100) << flush_right;
  }
}

TEST(BlockOrder, LosesNothingOfACrowdedPage) {
  std::mt19937 random(3);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  constexpr BlockKind kKinds[] = {kPlain,   kPlain,       kColumnText, kTable,    kGraphic,
                                  kCaption, kCrossColumn, kRule,       kFrameSide};
  for (int round = 0; round < 300; ++round) {
    std::vector<Given> given(round == 0 ? 400 : 1 + below(30));
    for (Given& block : given) {
      const int columns = 2 + round % 5, first = below(columns), top = 150 * below(20);
      block = InColumns(columns, first, first + below(columns - first) * below(2), top, top + 100 + 150 * below(3));
      block.type = kKinds[below(std::size(kKinds))];
    }
    const auto ordered = Ordered(given);
    for (const auto& [rect, type] : given) {
      if (type == kRule || type == kFrameSide) continue;
      ASSERT_TRUE(std::ranges::any_of(ordered, [&](const DECOMPBLOCK& block) { return Contains(block.rect, rect); }))
          << "round " << round;
    }
  }
}

TEST(BlockOrder, ReordersTheZonesOfAPage) {
  const test::StartedLibrary library;
  const std::vector<Given> article = TwoArticles(2);
  for (const auto reorder : {DecompRendRayZones, DecompRendPDFZones}) {
    const auto page = test::PageOf(test::PagePainter::A4());
    constexpr int kGiven[] = {5, 1, 3, 2, 4, 0};
    std::vector<LETTER> letters;
    for (const int i : kGiven) {
      CZone zone;
      zone.SetRects({&article[i].rect, 1});
      page->InsertOCRZone(page->OCRZoneCount(), zone);
      LETTER& letter = letters.emplace_back(MakeLetter(u'x'));
      letter.left = static_cast<uint16_t>(Center(article[i].rect).x);
      letter.top = static_cast<uint16_t>(Center(article[i].rect).y);
      letter.width = letter.height = 2;
    }
    page->GetLetters().Attach(std::move(letters));
    reorder(*page);
    ASSERT_EQ(page->OCRZoneCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page->OCRZone(i)->rect, article[i].rect) << i;
    // Only the zones of a text layer take their letters along into the new order.
    const bool grouped = reorder == DecompRendPDFZones;
    ASSERT_EQ(page->GetLetters().Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page->GetLetters()[i].zone, grouped ? i : kGiven[i]) << i;
  }
}

// An engine state at 300 dpi holding the given blocks, their output rectangles as they are.
RENDSTATE StateOf(const std::vector<Given>& given) {
  RENDSTATE rend;
  static_cast<RendOptions&>(rend) = {60, 75, 2400, 3300};
  for (const auto& [rect, type] : given) {
    DECOMPBLOCK& block = rend.blocks.emplace_back();
    block.rect = block.rect2 = rect;
    block.type = type;
  }
  return rend;
}

TEST(BlockOrder, AlignsTheEdgesOfNeighbours) {
  {
    // Over a block set across the columns, of two blocks with nearly one left edge the narrower takes the wider
    // one's right edge, even where that pulls it in.
    RENDSTATE rend = StateOf({{{250, 100, 1000, 400}}, {{200, 400, 980, 700}}, {{985, 150, 1500, 300}, kCrossColumn}});
    RendPrepass(rend);
    ASSERT_EQ(rend.blocks.size(), 2u);
    EXPECT_EQ(rend.blocks[0].rect, (RECT{200, 100, 980, 400}));
    EXPECT_EQ(rend.blocks[0].rect2, (RECT{250, 100, 1000, 400}));
  }
  {
    // Two blocks starting in one row: the shorter one is held by the block below it, and the taller one keeps its
    // bottom rather than being pulled up to the shorter one's.
    RENDSTATE rend = StateOf({{{200, 100, 1000, 400}}, {{1200, 100, 2000, 600}}, {{200, 450, 1000, 800}}});
    RendPrepass(rend);
    EXPECT_EQ(rend.blocks[0].rect.bottom, 400);
    EXPECT_EQ(rend.blocks[1].rect.bottom, 600);
  }
  {
    // Free below, the shorter one reaches down to the other.
    RENDSTATE rend = StateOf({{{200, 100, 1000, 400}}, {{1200, 100, 2000, 600}}});
    RendPrepass(rend);
    EXPECT_EQ(rend.blocks[0].rect.bottom, 600);
    EXPECT_EQ(rend.blocks[1].rect.bottom, 600);
  }
}

// After joining a block of a row, the walk goes on below it: a block above it in its column that only lines up with
// the joined block is not taken as well.
TEST(BlockOrder, JoinsATopRowOnlyOnward) {
  RENDSTATE rend = StateOf({{{200, 100, 600, 180}}, {{760, 40, 1000, 100}}, {{750, 110, 1000, 170}}});
  rend.minLeft = 200;
  rend.maxRight = 1000;
  rend.columns = {{&rend.blocks[0]}, {&rend.blocks[1], &rend.blocks[2]}};
  RendRepairColumns(rend);
  EXPECT_EQ(rend.blocks[0].rect2, (RECT{200, 100, 1000, 180}));
  EXPECT_EQ(rend.blocks[1].level, kRendLive);
  EXPECT_EQ(rend.blocks[2].level, kRendGone);
  EXPECT_EQ(rend.ColumnCount(), 2);
}

// The lowest block, returned to its column after being stretched, closes the page at full width, but only where the
// first column holds a block to read the page's rows from: not where it holds a rule alone.
TEST(BlockOrder, WidensAReturnedLastBlockUnderAFirstColumnOfText) {
  for (const auto& [first, widened] :
       {std::pair{Given{{200, 100, 1000, 400}}, true}, std::pair{Given{{200, 100, 2200, 104}, kRule}, false}}) {
    RENDSTATE rend = StateOf({first, {{250, 2800, 2150, 2900}}});
    rend.blocks[0].subKind = kSubHorizontal;
    rend.blocks[1].level = kRendReturned;
    rend.minLeft = 200;
    rend.maxRight = 2200;
    rend.columns = {{&rend.blocks[0]}, {&rend.blocks[1]}};
    RendRepairColumns(rend);
    EXPECT_EQ(rend.blocks[1].rect.left, widened ? 200 : 250) << widened;
    EXPECT_EQ(rend.ColumnCount(), widened ? 1 : 2) << widened;
  }
}

// Three zones of one rank whose places form a cycle: a reads before b (same rows, further left), b before c, and c
// before a (wholly above it). The order within the rank then depends on where ranking the zones left them.
TEST(BlockOrder, OrdersZonesByRankThenByPlace) {
  constexpr RECT a = {200, 800, 500, 1000}, b = {600, 700, 900, 900}, c = {1000, 500, 1300, 750};
  constexpr RECT top = {200, 100, 1200, 300}, bottom = {200, 2000, 1200, 2100};
  const struct {
    std::vector<RECT> rects;
    std::vector<int> ranks;
    std::vector<size_t> order;
  } cases[] = {
      // Ranking moves the two zones of rank 0 ahead, leaving c, a, b; reading order then picks b, c, a.
      {{a, b, c, bottom, top}, {1, 1, 1, 0, 0}, {4, 3, 1, 2, 0}},
      {{a, c, b, bottom, top}, {1, 1, 1, 0, 0}, {4, 3, 1, 0, 2}},
      // Zones in no result block come last, in reading order.
      {{bottom, a, top}, {kUnranked, kUnranked, 0}, {2, 1, 0}},
  };
  for (const auto& [rects, ranks, order] : cases) {
    EXPECT_EQ(RankedReadingOrder(rects, ranks), order) << rects[1].left;
  }
  EXPECT_TRUE(ReadsBefore(a, b) && ReadsBefore(b, c) && ReadsBefore(c, a));
}

TEST(BlockOrder, KeepsAStackOfZonesFromTopToBottom) {
  const test::StartedLibrary library;
  const RECT stack[] = {{400, 200, 1200, 300}, {300, 400, 1200, 500}, {200, 600, 1200, 700}};
  const auto page = test::PageOf(test::PagePainter::A4());
  for (const RECT& rect : stack) {
    CZone zone;
    zone.SetRects({&rect, 1});
    page->InsertOCRZone(page->OCRZoneCount(), zone);
  }
  DecompRendPDFZones(*page);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page->OCRZone(i)->rect, stack[i]) << i;
}

}  // namespace
}  // namespace velmora
