/*
 * Lets a page's tables be read cell by cell. For the lifetime of a CellSplit, each table cell
 * stands on the page as a flow zone of its own, and the OCR image takes the place of the
 * black-and-white one. MapBack turns the letters' zone numbers back into table and cell, and the
 * destructor restores zones and image.
 */
#include "recognition/run/cell_split.h"

#include <algorithm>

#include "core/settings/keys/layout.h"
#include "engine/zoning_services.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"

namespace velmora {
namespace {

bool HasCells(const CZone& zone) { return zone.type == ZT_TABLE && zone.table; }

}  // namespace

bool CellSplit::IsWanted(const CPage& page) {
  constexpr int kRecognizeCellByCell = 0x8;
  return sts_DecompTableFlags & kRecognizeCellByCell && page.GetImage(II_OCR) &&
         std::ranges::any_of(page.OCRZones(), [](const auto& zone) { return HasCells(*zone); });
}

CellSplit::CellSplit(CPage& page) : page_(page) {
  for (const auto& zone : page.OCRZones()) saved_zones_.emplace_back(*zone).region = nullptr;
  // Ignored zones go last; the others keep their order. Positions in this list are the zone
  // numbers that MapBack gives out.
  std::ranges::stable_partition(saved_zones_, [](const CZone& zone) { return zone.type != ZT_IGNORE; });
  page.FreeOCRZoneBuffer();

  for (int index = 0; const CZone& zone : saved_zones_) {
    if (HasCells(zone)) {
      CZone flow = zone;
      flow.type = ZT_FLOW;
      flow.table.reset();
      for (int cell = 0; cell < zone.table->GetCellNumber(); ++cell) {
        // Cell rectangles are relative to the table: a cell at (0, 0) in a table at (100, 200)
        // starts at (100, 200) on the page.
        const RECT box = Offset(*zone.table->GetCellRect(cell), zone.rect.left, zone.rect.top);
        flow.AssignRects({&box, 1});
        AddZone(flow, {index, cell});
      }
    } else if (zone.type != ZT_IGNORE) {
      AddZone(zone, {index, kWholeZone});
    }
    ++index;
  }

  std::unique_ptr<CImage> without_lines = page.Detach(II_OCR);
  page.SeparateImage(II_BW);
  // The original has to be taken off before the other image is attached in its place.
  black_and_white_ = page.Detach(II_BW);
  page.Attach(II_BW, std::move(without_lines));
  ZeltoFreePageData(page);
}

CellSplit::~CellSplit() {
  page_.FreeOCRZoneBuffer();
  for (CZone& zone : saved_zones_) {
    const int index = page_.OCRZoneCount();
    const ZONETYPE type = zone.type;
    if (zone.table) zone.Set(kZoneFromUser);
    if (type == ZT_IGNORE) zone.type = ZT_FLOW;  // the list takes none
    if (page_.InsertOCRZone(index, zone)) page_.OCRZone(index)->type = type;
  }
  // An OCR image present by now is set aside while the original returns, then attached again.
  std::unique_ptr<CImage> ocr_image = page_.Detach(II_OCR);
  page_.Attach(II_BW, std::move(black_and_white_));
  if (ocr_image) page_.Attach(II_OCR, std::move(ocr_image));
}

void CellSplit::AddZone(const CZone& zone, Source source) {
  // Recorded only after a successful insertion, so that sources_ stays in step with the page's
  // zone numbers.
  if (page_.InsertOCRZone(page_.OCRZoneCount(), zone)) sources_.push_back(source);
}

// With text zone 0 and a two-cell table as zone 1, split zone 2 maps to zone 1, cell 1. Call it
// once, as mapped numbers would be translated again.
void CellSplit::MapBack(CLetterCont& letters) const {
  const auto source_of = [&](int i) {
    return i < letters.Count() && letters[i].zone < sources_.size() ? &sources_[letters[i].zone] : nullptr;
  };
  for (int i = 0; i < letters.Count(); ++i) {
    const Source* source = source_of(i);
    if (!source) continue;
    LETTER& letter = letters[i];
    letter.zone = static_cast<uint16_t>(source->zone);
    if (source->cell == kWholeZone) continue;

    letter.cellIndex = static_cast<uint16_t>(source->cell);
    SetLayout(letter, POS_IN_TABLE);
    if (EndsZone(letter)) {
      SetLayout(letter, POS_CELL_END);
      // The next letter still has its split number, so the loop must run forwards. The zone's end
      // remains only where the table's letters stop.
      if (const Source* next = source_of(i + 1); next && next->zone == source->zone) ClearLayout(letter, POS_ZONE_END);
    }
    const CZone& table = saved_zones_[source->zone];
    const bool in_last_column = table.table->GetCellRect(source->cell)->right == Width(table.rect);
    if (EndsLine(letter) && in_last_column) SetLayout(letter, POS_ROW_END);
  }
}

}  // namespace velmora
