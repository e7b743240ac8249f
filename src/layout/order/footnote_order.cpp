#include "layout/order/footnote_order.h"

#include <algorithm>
#include <span>

#include "geometry/rect.h"
#include "layout/pdfzones/stray_text.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// A footnote is set in smaller print than the text above it: its letters are at most this share as high.
constexpr double kSmallPrintShare = 0.95;

constexpr int kNone = -1;

// The median height of `letters` whose middle lies in one of `areas`; 0 when there is none.
int PrintIn(std::span<const RECT> areas, std::span<const LETTER> letters) {
  std::vector<int> heights;
  for (const LETTER& letter : letters) {
    const POINT middle = Center(Box(letter));
    if (std::ranges::any_of(areas, [&](const RECT& area) { return Contains(area, middle); })) {
      heights.push_back(letter.height);
    }
  }
  if (heights.empty()) return 0;
  std::ranges::nth_element(heights, heights.begin() + static_cast<ptrdiff_t>(heights.size() / 2));
  return heights[heights.size() / 2];
}

bool IsFoundText(const CZone& zone) { return zone.type == ZT_FLOW && !(zone.zflags & kZoneFromUser); }

// The zone of `over` that stands nearest above `area`: the one whose bottom is lowest.
const RECT& NearestAbove(std::span<const RECT> over) { return *std::ranges::max_element(over, {}, &RECT::bottom); }

// The print that a footnote is smaller than: that of the zone right above it, and that of its column, the zones over it
// that reach over none of the columns beside it. A pull quote or a heading set large inside the column, right above a
// paragraph in the column's own print, does not make that paragraph small print.
int PrintAbove(std::span<const RECT> over, std::span<const RECT> beside, std::span<const LETTER> letters) {
  const int nearest = PrintIn({&NearestAbove(over), 1}, letters);
  std::vector<RECT> column;
  for (const RECT& zone : over) {
    if (std::ranges::none_of(beside, [&](const RECT& other) { return OverlapWidth(zone, other) > 0; })) {
      column.push_back(zone);
    }
  }
  const int own = PrintIn(column, letters);
  return own == 0 ? nearest : std::min(nearest, own);
}

// The text layer that the page's zones were found in. A page loaded without pixels is read from its layer alone, though
// without a background layer it is not counted as a page of text.
const CLetterCont* LayerOf(const CPage& page) {
  if (const CLetterCont* letters = page.GetPdfLetters()) return letters;
  return page.GetPreprocFlags(Preproc::kNoPixels) ? page.GetPdMergeLetters() : nullptr;
}

}  // namespace

// The order of zones reads a zone that stands under some of the columns only, lower than all of them, after the
// column above it and before the columns beside that one, as the end of that column. A footnote, set in smaller print
// than the text right above it, is read after all the columns; a paragraph in the print of the column it goes on
// below keeps its place at the end of that column. Large print higher up (a heading, a wide paragraph over the
// columns) does not make a column's own print small, nor does large print right above it inside the column (a pull
// quote). Zones moved behind the same columns keep their order: a caption is read before the footnote under it.
void ReadFootnotesAfterColumns(const CPage& page, std::vector<int>& order) {
  const CLetterCont* text = LayerOf(page);
  if (!text) return;
  CLetterCont mapped;
  const CLetterCont* layer = page.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *text);
  std::vector<LETTER> letters;
  for (int i = 0; i < layer->Count(); ++i) {
    if (IsUprightLayerText((*layer)[i])) letters.push_back((*layer)[i]);
  }
  const int count = static_cast<int>(order.size());
  const auto zone_at = [&](int place) -> const CZone& { return *page.OCRZone(order[place]); };
  std::vector<int> moved;  // the zones already read after the columns beside them
  const auto was_moved = [&](int place) { return std::ranges::find(moved, order[place]) != moved.end(); };
  for (int note = 0; note < count; ++note) {
    const CZone& footnote = zone_at(note);
    if (!IsFoundText(footnote) || was_moved(note)) continue;
    const RECT area = footnote.rect;
    const auto higher = [&](const CZone& zone) {
      return IsFoundText(zone) && zone.u_zone_ind == footnote.u_zone_ind && zone.rect.bottom <= area.top;
    };
    std::vector<RECT> over;  // the zones read before it that stand over it
    for (int i = 0; i < note; ++i) {
      if (higher(zone_at(i)) && OverlapWidth(zone_at(i).rect, area) > 0) over.push_back(zone_at(i).rect);
    }
    // The last zone read after it that stands beside one of those, above it.
    int last_beside = kNone;
    std::vector<RECT> beside_zones;
    for (int i = note + 1; i < count && !over.empty(); ++i) {
      const CZone& zone = zone_at(i);
      if (zone.u_zone_ind != footnote.u_zone_ind) break;
      const auto beside = [&](const RECT& column) {
        return OverlapHeight(column, zone.rect) > 0 && OverlapWidth(column, zone.rect) <= 0;
      };
      if (higher(zone) && OverlapWidth(zone.rect, area) <= 0 && std::ranges::any_of(over, beside)) {
        last_beside = i;
        beside_zones.push_back(zone.rect);
      }
    }
    if (last_beside == kNone) continue;
    const int print = PrintIn({&area, 1}, letters);
    if (print == 0 || print > kSmallPrintShare * PrintAbove(over, beside_zones, letters)) continue;
    int behind = last_beside;
    while (behind + 1 < count && was_moved(behind + 1)) ++behind;
    moved.push_back(order[note]);
    std::rotate(order.begin() + note, order.begin() + note + 1, order.begin() + behind + 1);
    --note;  // the zone that now stands at `note` has not been looked at
  }
}

}  // namespace velmora
