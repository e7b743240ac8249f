#include "layout/decomp/rend/zone_entries.h"

#include <algorithm>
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
  page.FreeOCRZoneBuffer();
  for (const CZone& zone : zones) page.InsertOCRZone(page.OCRZoneCount(), zone);

  std::vector<LETTER> letters = page.GetLetters().Detach();
  for (uint16_t previous = LETTER_NO_ZONE; LETTER & letter : letters) {
    const RECT centre = RectOfSize({}, Center(Box(letter)));
    const auto home = std::ranges::find_if(zones, [&](const CZone& zone) { return Contains(zone.rect, centre); });
    letter.zone = from_text_layer && IsSpace(letter) ? previous : uint16_t{LETTER_NO_ZONE};
    if (home != zones.end()) letter.zone = static_cast<uint16_t>(home - zones.begin());
    previous = letter.zone;
  }
  std::erase_if(letters, [](const LETTER& letter) { return letter.zone == LETTER_NO_ZONE; });
  page.GetLetters().Attach(std::move(letters));
  if (from_text_layer) page.GetLetters().StableSortByZone();
}

// Plain zones that follow each other down a column make one block.
std::vector<DECOMPBLOCK> StackedBlocks(const ZoneVector& zones) {
  std::vector<DECOMPBLOCK> blocks;
  for (auto first = zones.begin(), end = first; first != zones.end(); first = end) {
    for (const RECT& rect : (*first)->Rects()) blocks.push_back(BlockOf(rect, BlockKind::kJoined, 0));
    for (++end; end != zones.end() && (*first)->RectCount() == 1 && (*end)->RectCount() == 1; ++end) {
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

bool ReadsBefore(const CZone& a, const CZone& b) {
  return HorizontalMatch(a.rect, b.rect) ? a.rect.left <= b.rect.left : a.rect.top < b.rect.top;
}

}  // namespace

void DecompRendRayZones(CPage& page) {
  if (page.OCRZones().empty() || page.OCRZones().size() >= kMostBlocks) return;
  std::vector<DECOMPBLOCK> blocks;
  for (const auto& zone : page.OCRZones()) {
    const BlockKind kind = zone->type == ZT_TABLE     ? BlockKind::kTable
                           : zone->type == ZT_GRAPHIC ? BlockKind::kGraphic
                                                      : BlockKind::kJoined;
    blocks.push_back(BlockOf(zone->rect, kind, static_cast<int>(blocks.size())));
  }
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
    if (zones.emplace_back(*page.OCRZone(block.zoneIndex)).rect != block.rect) zones.back().SetRects({&block.rect, 1});
  }
  ReplaceZones(page, zones, false);
}

void DecompRendPDFZones(CPage& page) {
  std::vector<DECOMPBLOCK> blocks = StackedBlocks(page.OCRZones());
  if (blocks.empty() || blocks.size() > kMostBlocks) return;
  Order(page, blocks);

  const auto rank = [&](const CZone& zone) {
    return std::ranges::find_if(blocks, [&](const DECOMPBLOCK& block) { return Contains(block.rect, zone.rect); });
  };
  std::vector<CZone> zones;
  for (const auto& zone : page.OCRZones()) zones.push_back(*zone);
  // By selection, since the order of places is not transitive.
  for (auto place = zones.begin(); place != zones.end(); ++place) {
    auto best = place;
    for (auto zone = place + 1; zone != zones.end(); ++zone) {
      if (rank(*zone) == rank(*best) ? ReadsBefore(*zone, *best) : rank(*zone) < rank(*best)) best = zone;
    }
    if (best != place) std::iter_swap(place, best);
  }
  ReplaceZones(page, zones, true);
}

}  // namespace velmora
