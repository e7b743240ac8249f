// From the final blocks to OCR zones.
#include <algorithm>

#include "layout/decomp/builders.h"
#include "layout/decomp/picture_credits.h"
#include "page/page.h"
#include "page/table/zone_tables.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// What the new zones have in common: a user zone hands its attributes down.
CZone TemplateZone(const DECOMPSTATE& state) {
  const CZone* user_zone = state.page->UserZone(state.userZone);
  if (!user_zone) return {};
  CZone zone = *user_zone;
  // A grid fits one zone only, so the user zone's grid is not handed down; AppendZones gives a
  // table zone its own.
  zone.table.reset();
  zone.zorder = zone.u_zone_ind = state.userZone;
  zone.Set(kZoneFromUser, user_zone->type != ZT_AUTO);
  return zone;
}

bool LiesInOneRect(const RECT& rect, std::span<const RECT> bounds) {
  const auto meets = [&](const RECT& bound) { return IsOverlapRects(bound, rect); };
  // A rectangle that overlaps two bounds fails even if one of them contains it. The count comes
  // first, so find_if has a bound to return when it is dereferenced.
  return std::ranges::count_if(bounds, meets) == 1 && Inside(*std::ranges::find_if(bounds, meets), rect);
}

bool ContinuesBelow(const RECT& upper, const RECT& lower) {
  return lower.top == upper.bottom && VerticalMatch(upper, lower);
}

// The grid was made for the block, whose edges may have moved since.
std::unique_ptr<CTable> GridFor(const DECOMPBLOCK& block, const RECT& rect) {
  if (block.type != BlockKind::kTable || !block.table) return nullptr;
  auto grid = std::make_unique<CTable>(*block.table);
  if (rect != block.rect || grid->GetTableSize() != SizeOf(rect)) {
    // The grid is moved by the shift of its corner: a block at left 100 that is cut to left 120
    // gives an offset of 20.
    grid->Resize({rect.left - block.rect.left, rect.top - block.rect.top}, SizeOf(rect));
  }
  return grid;
}

// Rectangles that stack exactly make one zone.
RECERR AppendZones(CPage& page, CZone zone, const DECOMPBLOCK& first, std::span<const RECT> rects) {
  zone.type = first.IsGraphic() ? ZT_GRAPHIC : first.type == BlockKind::kTable ? ZT_TABLE : ZT_FLOW;
  if (first.IsGraphic()) zone.fm = FM_NO_OCR;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int count = page.OCRZoneCount();
    // At i = 0 the last zone on the page belongs to an earlier group, so nothing may be joined to
    // it. If the page refuses the added rectangle, it becomes a zone of its own below.
    const bool stacks = i > 0 && zone.type != ZT_TABLE && ContinuesBelow(rects[i - 1], rects[i]);
    if (stacks && page.AddOCRZoneRect(count - 1, rects[i])) continue;
    zone.AssignRects(rects.subspan(i, 1));
    // Only the first rectangle can take the block's grid; the closing loop of DecompBlocksToZones
    // provides for table zones left without one.
    zone.table = i == 0 ? GridFor(first, rects[i]) : nullptr;
    if (!page.InsertOCRZone(count, zone)) return Failed(LastError()) ? LastError() : SetError(API_INTERNAL_ERR);
  }
  return REC_OK;
}

}  // namespace

RECERR DecompBlocksToZones(DECOMPSTATE& state) {
  if (state.blockCount == 0) return REC_OK;
  CPage& page = *state.page;
  const CZone model = TemplateZone(state);
  const RECT area = Offset(state.area, state.originX, state.originY);
  const std::span<const RECT> bounds = state.userZone >= 0 ? model.Rects() : std::span(&area, 1);

  const std::span<DECOMPBLOCK> blocks = state.UsedBlocks();
  for (DECOMPBLOCK& block : blocks) {
    // Blocks are moved to page coordinates in place, so a second run on the same state would shift
    // them twice.
    block.rect = Offset(block.rect, state.originX, state.originY);
    if (block.type != BlockKind::kTable) continue;
    if (!state.fullAnalysis && !block.ruledTable) {
      DecompDemoteTable(block);
    } else if (bounds.size() > 1 && !LiesInOneRect(block.rect, bounds)) {
      DecompDemoteTable(block, BlockKind::kJoined);
    }
  }

  const int first_zone = page.OCRZoneCount();
  for (size_t i = 0; i < blocks.size();) {
    const DECOMPBLOCK& first = blocks[i];
    std::vector<RECT> rects;
    // A group is a run of neighbouring blocks; equal group numbers further down the list would
    // start separate zones.
    for (; i < blocks.size() && blocks[i].group == first.group; ++i) {
      for (const RECT& bound : bounds) {
        // A block across two bounds gives two rectangles, and one outside the bounds gives none.
        if (IsOverlapRects(blocks[i].rect, bound)) rects.push_back(Intersection(blocks[i].rect, bound));
      }
    }
    RETURN_IF_FAILED(AppendZones(page, model, first, rects));
  }
  if (state.fullAnalysis) RETURN_IF_FAILED(DecompSeparateTurnedCredits(page, first_zone, model));

  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->type == ZT_TABLE && !page.OCRZone(i)->table) TableCreateTableInfoInOCRZone(page, i);
  }
  return REC_OK;
}

}  // namespace velmora
