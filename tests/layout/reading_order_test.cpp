#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "layout/order/reading_order.h"
#include "layout/order/sort_zones.h"
#include "layout/order/zone_keys.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

struct Zone {
  RECT rect;
  ZONETYPE type = ZT_FLOW;
  uint16_t seq = 0;
};

// The zones go onto the page last first.
std::unique_ptr<CPage> PageWithReversed(const std::vector<Zone>& zones, SIZE size = {2400, 3300}) {
  auto page = test::PageOf(test::PagePainter(size.cx, size.cy));
  for (const Zone& given : zones) {
    CZone zone;
    zone.rect = given.rect;
    zone.type = given.type;
    zone.seq = given.seq;
    page->InsertOCRZone(0, zone);
  }
  return page;
}

void ExpectOrder(const CPage& page, const std::vector<Zone>& zones) {
  ASSERT_EQ(page.OCRZoneCount(), std::ssize(zones));
  for (int i = 0; i < page.OCRZoneCount(); ++i)
    EXPECT_TRUE(page.OCRZone(i)->rect == zones[i].rect)
        << "at " << i << ", found the zone at " << page.OCRZone(i)->rect.left << "," << page.OCRZone(i)->rect.top;
}

const Zone kTitle{{200, 300, 2200, 400}};
const Zone kUpperLeft{{200, 500, 1150, 1400}}, kLowerLeft{{200, 1600, 1150, 2800}};
const Zone kUpperRight{{1250, 500, 2200, 1400}}, kLowerRight{{1250, 1600, 2200, 2800}};

TEST(ReadingOrder, SortsZones) {
  const test::StartedLibrary library;
  const std::pair<const char*, std::vector<Zone>> cases[] = {
      {"columns", {kTitle, kUpperLeft, kLowerLeft, kUpperRight, kLowerRight, {{200, 2900, 2200, 3000}}}},
      {"running heads and feet",
       {{{200, 100, 600, 150}}, {{1800, 100, 2200, 150}}, kUpperLeft, kUpperRight, {{200, 3150, 600, 3200}}}},
      // The right leaf of a spread stands a little lower: its running head starts under the bottom of the left
      // one's, and the left leaf is still read first.
      {"two leaves at two heights",
       {{{200, 100, 700, 140}}, {{200, 200, 1150, 3000}}, {{1700, 160, 2200, 200}}, {{1250, 260, 2200, 3000}}}},
      {"captions",
       {{{200, 500, 1150, 1400}, ZT_GRAPHIC},
        {{220, 1440, 600, 1490}},
        {{700, 1440, 1100, 1490}},
        kLowerLeft,
        {{1250, 500, 2200, 2800}}}},
      // Read by the columns, the notes in the left margin came before all the text and those in the right one after
      // it: each is read beside its paragraph, as its row is read across.
      {"side notes in both margins",
       {{{200, 520, 500, 600}},
        {{200, 620, 480, 700}},
        {{540, 500, 2000, 1000}},
        {{540, 1100, 2000, 1600}},
        {{2040, 1150, 2300, 1250}},
        {{540, 1700, 2000, 2200}}}},
      // A note starts on the line it speaks of: one beside a paragraph's last lines, running on past its foot, and one
      // of four lines beside a paragraph of five are read after their paragraphs, before the next, not after all the
      // text.
      {"side notes running on past their paragraph or nearly as high as it",
       {{{540, 500, 2000, 1000}},
        {{2040, 900, 2300, 1150}},
        {{540, 1250, 2000, 1750}},
        {{2040, 1260, 2300, 1690}},
        {{540, 1850, 2000, 2300}}}},
      // Nor does one of more lines than the short paragraph it starts at, running on beside the next.
      {"a side note higher than the paragraph it starts at",
       {{{540, 500, 2000, 800}}, {{2040, 600, 2300, 950}}, {{540, 850, 2000, 1400}}}},
      // The heading set over a framed box in the right column stands beside the left column's lines, as narrow as a
      // side note: it is the right column's own, read after the lines above it there.
      {"a heading over a box in the next column",
       {{{200, 150, 900, 200}},
        {{224, 304, 344, 344}},
        {{220, 384, 1152, 1292}},
        {{1250, 304, 1400, 344}},
        {{1250, 384, 2200, 596}},
        {{1250, 664, 1520, 712}},
        {{1290, 780, 2150, 936}},
        {{1250, 1020, 2200, 1232}},
        {{220, 1404, 2200, 1500}}}},
      // The head over the right column stands a narrow gutter from the left column's first paragraph, as narrow as a
      // side note: the right column right under it makes it that column's head, read after the whole left column.
      {"a head over the next column a narrow gutter away",
       {{{220, 176, 948, 224}},
        {{220, 320, 1260, 536}},
        {{220, 636, 1258, 892}},
        {{220, 956, 1256, 1364}},
        {{1293, 320, 1423, 359}},
        {{1292, 395, 2332, 1384}},
        {{220, 1492, 2272, 1580}}}},
      // Boxed notes beside two paragraphs, the first paragraph reaching over the second one's note: each note is read
      // with its paragraph.
      {"boxed notes beside two paragraphs, one under the first paragraph",
       {{{200, 150, 1550, 380}},
        {{1630, 190, 2150, 330}},
        {{200, 480, 740, 620}},
        {{860, 500, 2300, 900}},
        {{200, 1000, 2300, 1400}}}},
      // The last word of a paragraph of the right column, found as a zone of its own under it, flush with its left
      // edge, stands beside the left column as a note would: it is read with its paragraph.
      {"a paragraph's last word found apart from it, beside the column to its left",
       {{{200, 500, 1150, 2800}}, {{1250, 500, 2200, 1300}}, {{1250, 1320, 1430, 1364}}, {{1250, 1410, 2200, 2800}}}},
      // A credit set turned beside a picture, under a heading, is read with the picture, before the caption under it.
      {"a turned credit beside a picture",
       {kTitle,
        {{600, 700, 1800, 2200}, ZT_GRAPHIC},
        {{1816, 660, 1866, 1450}, ZT_LEFTTEXT},
        {{600, 2250, 1240, 2340}},
        {{200, 2400, 2200, 2900}}}},
      // A narrow credit beside the picture of the left column comes before its caption; the right column, though it
      // ends within the picture's height, is read after the whole left one.
      {"a credit beside a picture in a column",
       {{{200, 500, 1100, 1400}, ZT_GRAPHIC},
        {{1110, 600, 1160, 1380}},
        {{220, 1440, 600, 1490}},
        kLowerLeft,
        {{1250, 500, 2200, 1400}}}},
      // A paragraph on the picture, set beside it within its height, is read before the caption under it.
      {"a paragraph beside a picture",
       {kTitle,
        {{200, 500, 1150, 1400}, ZT_GRAPHIC},
        {{1230, 800, 2200, 1100}},
        {{220, 1440, 600, 1490}},
        {{200, 1600, 2200, 2800}}}},
      // A plate with a caption of two lines, found as two zones, and the column beside it, whose first line stands a
      // little above the plate's top, down to the caption's foot: the column is read before both lines. A column that
      // runs on below the caption is one of its own, read after them.
      {"a column beside a plate with a caption of two lines",
       {kTitle,
        {{200, 500, 1150, 1400}, ZT_GRAPHIC},
        {{1230, 492, 2200, 1548}},
        {{300, 1440, 1050, 1480}},
        {{400, 1500, 950, 1540}},
        {{200, 1650, 2200, 2800}}}},
      // The plate's number set over its picture is a part of the plate: the column beside, which starts level with
      // the number, is read before the caption.
      {"a column beside a plate under its number",
       {kTitle,
        {{520, 540, 830, 580}},
        {{200, 640, 1150, 1400}, ZT_GRAPHIC},
        {{1230, 540, 2200, 1480}},
        {{300, 1440, 1050, 1480}},
        {{200, 1650, 2200, 2800}}}},
      {"a column running on below a plate with a caption of two lines",
       {kTitle,
        {{200, 500, 1150, 1400}, ZT_GRAPHIC},
        {{300, 1440, 1050, 1480}},
        {{400, 1500, 950, 1540}},
        {{1230, 492, 2200, 2800}}}},
      // The right column, cut where the picture of the left one begins, is read after the picture's caption even
      // where a piece of it stands wholly beside the picture.
      {"a column cut beside a picture",
       {{{200, 500, 1150, 650}},
        {{200, 700, 1150, 1400}, ZT_GRAPHIC},
        {{220, 1440, 600, 1490}},
        {{1230, 500, 2200, 900}},
        {{1230, 950, 2200, 1400}}}},
      // A figure across two columns parts them: both upper halves, the figure and its caption, both lower halves.
      {"a figure across two columns",
       {kTitle,
        {{200, 500, 1150, 1200}},
        {{1250, 500, 2200, 1200}},
        {{200, 1300, 2200, 2000}, ZT_GRAPHIC},
        {{700, 2040, 1700, 2090}},
        {{200, 2200, 1150, 2800}},
        {{1250, 2200, 2200, 2800}}}},
      {"a sequence", {{kUpperLeft.rect, ZT_FLOW, 7}, {kLowerRight.rect, ZT_FLOW, 7}, kLowerLeft, kUpperRight}},
      // A table that starts right under the left column, as wide as both, comes after the right one too.
      {"a table under two columns",
       {kTitle, kUpperLeft, {{1250, 500, 2200, 1300}}, {{200, 1400, 2200, 2000}, ZT_TABLE}}},
      // The left column is cut in two at the height where the right one ends; the line across the page under both
      // columns comes after the right one.
      {"a line under two columns, the left one cut where the right one ends",
       {{{300, 477, 2250, 573}},
        {{300, 573, 892, 852}},
        {{300, 872, 1088, 1160}},
        {{1188, 573, 2252, 860}},
        {{300, 1160, 2250, 1202}}}},
      // A line of the left column runs up to the right one, and their zones share a pixel: the right column is not
      // cut short there, and is read after the whole of the left.
      {"a line that touches the next column",
       {{{300, 474, 2250, 519}},
        {{300, 545, 1033, 698}},
        {{300, 708, 1313, 753}},
        {{300, 762, 1249, 1023}},
        {{1312, 545, 2186, 1023}},
        {{300, 1033, 2250, 1078}}}},
      {"vertical text", {{{1800, 500, 2200, 2800}, ZT_VERTTEXT}, {{1000, 500, 1400, 2800}, ZT_VERTTEXT}}},
      // A page shown turned a quarter clockwise: its head is at the right and its foot, with a footnote and the page
      // number, at the left.
      {"text read downward",
       {{{1700, 300, 2200, 3000}, ZT_RIGHTTEXT},
        {{300, 300, 400, 1200}, ZT_RIGHTTEXT},
        {{150, 1600, 200, 1650}, ZT_RIGHTTEXT}}},
      // Turned the other way, with a heading and a narrow flow zone in the body, which keeps its place.
      {"text read upward",
       {{{200, 2200, 300, 3000}, ZT_LEFTTEXT},
        {{400, 300, 1200, 3000}, ZT_LEFTTEXT},
        {{1300, 2500, 1400, 3000}},
        {{1500, 300, 2000, 3000}, ZT_LEFTTEXT},
        {{2100, 2100, 2200, 3000}, ZT_LEFTTEXT},
        {{2250, 1600, 2300, 1650}, ZT_LEFTTEXT}}},
  };
  for (const auto& [name, zones] : cases) {
    SCOPED_TRACE(name);
    const auto page = PageWithReversed(zones);
    DecompSortZones(*page, false);
    ExpectOrder(*page, zones);
  }
}

TEST(ReadingOrder, FollowsRulesAndTheWritingDirection) {
  const test::StartedLibrary library;
  const auto page = PageWithReversed({kUpperLeft, kLowerLeft, kUpperRight, kLowerRight});
  DecompApplyZoneOrder(*page, DecompDetectReadingOrder(*page, false, ReadingMode::kRightToLeft));
  ExpectOrder(*page, {kUpperRight, kLowerRight, kUpperLeft, kLowerLeft});

  RLINE rule{};
  rule.x1 = 200;
  rule.x2 = 2200;
  rule.y1 = rule.y2 = 1500;
  rule.flags = RL_HORIZONTAL;
  page->InsertLine(0, rule);
  DecompSortZones(*page, false);
  ExpectOrder(*page, {kUpperLeft, kUpperRight, kLowerLeft, kLowerRight});
}

// The zone of a plate found too narrow leaves a piece of the plate beside it, under which the plate's foot was taken
// for a rule: that piece takes the text above into its own branch, and the plate, standing above nothing, was read
// first on the page with its caption. They are read after the text above them, the piece beside the plate before the
// caption, as a paragraph beside a picture is.
TEST(ReadingOrder, ReadsAPlateFoundTooNarrowAfterTheTextAboveIt) {
  const test::StartedLibrary library;
  const std::vector<Zone> zones{{{300, 300, 2236, 468}},  {{1228, 524, 1324, 544}},
                                {{300, 652, 2152, 764}},  {{300, 852, 1884, 1940}, ZT_GRAPHIC},
                                {{1888, 852, 2208, 996}}, {{340, 1988, 1884, 2032}},
                                {{296, 2116, 2240, 2888}}};
  const auto page = PageWithReversed(zones, {2550, 3300});
  RLINE foot{};
  foot.x1 = 1779;
  foot.x2 = 2207;
  foot.y1 = foot.y2 = 1937;
  foot.width = 10;
  foot.flags = RL_HORIZONTAL;
  page->InsertLine(0, foot);
  DecompSortZones(*page, false);
  ExpectOrder(*page, zones);
}

// Two facing leaves on one image, 16 by 11 inches: each leaf is read whole, its own running head first and its folio
// last, even where the right leaf stands higher than the left one or the left leaf opens a chapter without a head.
TEST(ReadingOrder, ReadsTheLeavesOfASpreadOneAfterTheOther) {
  const test::StartedLibrary library;
  const std::pair<const char*, std::vector<Zone>> cases[] = {
      {"both leaves with running heads",
       {{{300, 100, 2200, 150}},
        {{300, 300, 2200, 3000}},
        {{1150, 3150, 1300, 3200}},
        {{2600, 130, 4500, 180}},
        {{2600, 330, 4500, 3030}},
        {{3500, 3180, 3650, 3230}}}},
      {"a chapter opening beside a higher leaf",
       {{{800, 500, 1700, 600}},
        {{300, 700, 2200, 3000}},
        {{1150, 3150, 1300, 3200}},
        {{2600, 220, 4500, 270}},
        {{2600, 400, 4500, 3030}}}},
  };
  for (const auto& [name, zones] : cases) {
    SCOPED_TRACE(name);
    const auto page = PageWithReversed(zones, {4800, 3300});
    DecompSortZones(*page, false);
    ExpectOrder(*page, zones);
  }
}

// Zones are ranked by user zone, key and top. The zones that tie are numbered by a selection sort that swaps,
// which is not stable.
TEST(ReadingOrder, RanksZonesByUserZoneKeyAndTop) {
  const struct {
    std::vector<RodZoneRank> ranks;
    std::vector<int> order;
  } kCases[] = {
      {{}, {}},
      {{{-1, 5, 100}, {-1, 2, 300}, {-1, 2, 200}}, {2, 1, 0}},
      {{{1, 0, 0}, {0, 9, 9}, {-1, 9, 9}}, {2, 1, 0}},
      // The first of two ties is swapped out behind the second.
      {{{0, 1, 10}, {0, 1, 10}, {0, 0, 10}}, {2, 1, 0}},
      {{{0, 1, 10}, {0, 1, 10}, {0, 1, 10}}, {0, 1, 2}},
  };
  for (const auto& [ranks, order] : kCases) EXPECT_EQ(RodSortZoneRanks(ranks), order);
}

}  // namespace
}  // namespace velmora
