/*
 * Reorders a page's OCR zones by turning them into blocks for RendBlocks and reading the order
 * back. One entry point maps blocks to zones by index and takes over changed rectangles; the other
 * stacks zones into larger blocks, uses their order only as ranks, and settles the order within a
 * block by position. Both build copies of the zones before ReplaceZones frees the page's own, and
 * that step then assigns the letters anew, since a letter refers to its zone by position.
 */
#include "layout/decomp/rend/zone_entries.h"

#include <algorithm>
#include <numeric>
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "layout/decomp/records.h"
#include "layout/decomp/rend/rend.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Threshold files may name these; there is no display to draw on.
INT_THRESHOLD decomp_draw_rend("decomp_draw_rend", 0);
INT_THRESHOLD decomp_draw_rendrects("decomp_draw_rendrects", 0);

constexpr size_t kMostBlocks = 128;

DECOMPBLOCK BlockOf(const RECT& rect, BlockKind kind, int zone) {
  DECOMPBLOCK block;
  block.rect = rect;
  block.type = kind;
  block.zoneIndex = zone;
  return block;
}

// The tolerances follow the horizontal resolution: at 300 dpi, also the fallback, blocks align
// within 60 pixels and rows join within 75. Without an image size the page counts as unbounded.
// The table shrinks to the blocks that the engine returns.
void Order(const CPage& page, std::vector<DECOMPBLOCK>& blocks) {
  SIZE size, resolution;
  if (GetImgSize(page, II_BW, size) != 0) size = {INT32_MAX, INT32_MAX};
  if (GetImgDPI(page, II_BW, resolution) != 0) resolution = {300, 300};
  blocks.resize(
      RendBlocks({resolution.cx / 5, resolution.cx / 4, size.cx, size.cy}, blocks, static_cast<int>(blocks.size())));
}

// Letters go to the first zone that holds their centre. A PDF's text layer wants its letters grouped by zone, and a
// space that falls between zones stays with the word before it; otherwise the letters keep their order.
void ReplaceZones(CPage& page, const std::vector<CZone>& zones, bool from_text_layer) {
  // `zones` must not refer to the page's own zones, which are gone after this call.
  page.FreeOCRZoneBuffer();
  for (const CZone& zone : zones) page.InsertOCRZone(page.OCRZoneCount(), zone);

  std::vector<LETTER> letters = page.GetLetters().Detach();
  for (uint16_t previous = LETTER_NO_ZONE; LETTER & letter : letters) {
    const RECT centre = RectOfSize({}, Center(Box(letter)));
    const auto home = std::ranges::find_if(zones, [&](const CZone& zone) { return Contains(zone.rect, centre); });
    // A space outside the zones after a letter of zone 2 gets zone 2. After a letter without a
    // zone, or at the very start, it has none either and is erased below.
    letter.zone = from_text_layer && IsSpace(letter) ? previous : uint16_t{LETTER_NO_ZONE};
    if (home != zones.end()) letter.zone = static_cast<uint16_t>(home - zones.begin());
    previous = letter.zone;
  }
  std::erase_if(letters, [](const LETTER& letter) { return letter.zone == LETTER_NO_ZONE; });
  page.GetLetters().Attach(std::move(letters));
  // The sort must be stable, as it is the order of the text layer that keeps the letters of a zone
  // readable.
  if (from_text_layer) page.GetLetters().StableSortByZone();
}

// Plain zones that follow each other down a column make one block.
std::vector<DECOMPBLOCK> StackedBlocks(const ZoneVector& zones) {
  std::vector<DECOMPBLOCK> blocks;
  for (auto first = zones.begin(), end = first; first != zones.end(); first = end) {
    // A zone with several rectangles gives one block for each and is never stacked. The index 0 is
    // a mere filler, as the caller finds zones again by containment.
    for (const RECT& rect : (*first)->Rects()) blocks.push_back(BlockOf(rect, BlockKind::kJoined, 0));
    for (++end; end != zones.end() && (*first)->RectCount() == 1 && (*end)->RectCount() == 1; ++end) {
      // The stack may grow only while it overlaps no zone outside it. Zones at rows 0-50 and 60-90
      // of one column become a block of rows 0-90, unless that box would also cover part of a
      // neighbour.
      const RECT stack = BoundingBox(blocks.back().rect, (*end)->rect);
      const auto is_hit = [&](const auto& zone) { return IsOverlapRects(stack, zone->rect); };
      if ((*end)->rect.top < (*first)->rect.bottom || std::any_of(zones.begin(), first, is_hit) ||
          std::any_of(end + 1, zones.end(), is_hit))
        break;
      blocks.back().rect = stack;
    }
  }
  return blocks;
}

}  // namespace

// Whether zone `candidate` reads before `chosen`: a zone wholly above comes first, and of zones that share rows the
// one further left.
bool ReadsBefore(const RECT& candidate, const RECT& chosen) {
  // A zone that starts exactly at the other's bottom edge counts as below it.
  if (candidate.top >= chosen.bottom) return false;
  if (chosen.top >= candidate.bottom) return true;
  // With equal left edges this holds both ways round, so in a selection the later candidate wins.
  return chosen.left >= candidate.left;
}

// Returns indices into `rects`, lowest rank first; `ranks` must hold one entry for each rectangle.
std::vector<size_t> RankedReadingOrder(std::span<const RECT> rects, std::span<const int> ranks) {
  std::vector<size_t> order(rects.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // By selection in two rounds, as reading before is not transitive: the outcome depends on the order that the
  // first round leaves within each rank.
  const auto select = [&](auto begin, auto end, auto wins) {
    for (auto place = begin; place != end; ++place) {
      auto best = place;
      for (auto candidate = place + 1; candidate != end; ++candidate) {
        if (wins(*candidate, *best)) best = candidate;
      }
      std::iter_swap(place, best);
    }
  };
  // The swaps may reverse equal ranks: ranks 2, 2, 1 give the indices 2, 1, 0. A stable sort here
  // would change what the second round starts from.
  select(order.begin(), order.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
  for (auto run = order.begin(); run != order.end();) {
    const auto end = std::find_if(run, order.end(), [&](size_t index) { return ranks[index] != ranks[*run]; });
    // Take A at rows 0-10, left 100; B at rows 5-25, left 50; C at rows 20-30, left 0. A reads
    // before C, C before B, and B before A. Starting from A, B, C the selection gives C, B, A, but
    // from B, C, A it gives A, C, B.
    select(run, end, [&](size_t a, size_t b) { return ReadsBefore(rects[a], rects[b]); });
    run = end;
  }
  return order;
}

void DecompRendRayZones(CPage& page) {
  if (page.OCRZones().empty() || page.OCRZones().size() >= kMostBlocks) return;
  std::vector<DECOMPBLOCK> blocks;
  for (const auto& zone : page.OCRZones()) {
    const BlockKind kind = zone->type == ZT_TABLE     ? BlockKind::kTable
                           : zone->type == ZT_GRAPHIC ? BlockKind::kGraphic
                                                      : BlockKind::kJoined;
    // The index equals the zone's position on the page, which holds because the rules are appended
    // only afterwards.
    blocks.push_back(BlockOf(zone->rect, kind, static_cast<int>(blocks.size())));
  }
  // Horizontal rules take part only to steer the order. Their index -1 names no zone, so the loop
  // over the result depends on RendFinish leaving rules out. A line at y 500 with width 5 covers
  // 498 to 502.
  for (const RLINE& line : page.Lines()) {
    if ((line.flags & RL_DIRECTION_MASK) != RL_HORIZONTAL) continue;
    blocks
        .emplace_back(
            BlockOf({line.x1, line.y1 - line.width / 2, line.x2, line.y1 + line.width / 2}, BlockKind::kRule, -1))
        .subKind = kSubHorizontal;
  }
  Order(page, blocks);

  std::vector<CZone> zones;
  for (const DECOMPBLOCK& block : blocks) {
    // A zone whose rectangle came back unchanged keeps its own shape; otherwise the block's single
    // rectangle replaces it.
    if (zones.emplace_back(*page.OCRZone(block.zoneIndex)).rect != block.rect) zones.back().SetRects({&block.rect, 1});
  }
  ReplaceZones(page, zones, false);
}

void DecompRendPDFZones(CPage& page) {
  std::vector<DECOMPBLOCK> blocks = StackedBlocks(page.OCRZones());
  if (blocks.empty() || blocks.size() > kMostBlocks) return;
  Order(page, blocks);

  std::vector<CZone> zones;
  std::vector<RECT> rects;
  std::vector<int> ranks;
  for (const auto& zone : page.OCRZones()) {
    const auto home =
        std::ranges::find_if(blocks, [&](const DECOMPBLOCK& block) { return Contains(block.rect, zone->rect); });
    // The rank is the place of the first ordered block that holds the whole zone, so zones stacked
    // into one block share a rank and are told apart by position.
    ranks.push_back(home == blocks.end() ? kUnranked : static_cast<int>(home - blocks.begin()));
    rects.push_back(zone->rect);
    zones.push_back(*zone);
  }
  std::vector<CZone> ordered;
  // Each index occurs once in the order, so no zone is moved from twice.
  for (const size_t index : RankedReadingOrder(rects, ranks)) ordered.push_back(std::move(zones[index]));
  zones = std::move(ordered);
  ReplaceZones(page, zones, true);
}

}  // namespace velmora
