#include "layout/order/sort_zones.h"

#include <algorithm>
#include <optional>

#include "core/tunables/tunable.h"
#include "layout/order/footnote_order.h"
#include "layout/order/margin_note_order.h"
#include "layout/order/reading_order.h"
#include "layout/order/turned_page.h"
#include "page/characters/page_scripts.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

INT_THRESHOLD decomp_rod_enable("decomp_rod_enable", 1);
INT_THRESHOLD decomp_rod_drawzones("decomp_rod_drawzones", 0);
INT_THRESHOLD decomp_displayrows("decomp_displayrows", 0);

// Whether the zone was found, rather than given by the host.
bool IsAutomatic(const CPage& page, const CZone& zone) {
  const CZone* user_zone = page.UserZone(zone.u_zone_ind);
  return zone.u_zone_ind < 0 || (user_zone && user_zone->type == ZT_AUTO);
}

// Reads by columns while vertical text or pictures come next, and by rows through the horizontal text in between.
// Both orders go through the user zones one by one, so their first entries always belong to the same.
std::vector<int> MergeOrders(const CPage& page, std::vector<int> by_columns, std::vector<int> by_rows) {
  std::vector<int> merged;
  const auto take = [&](int zone) {
    merged.push_back(zone);
    std::erase(by_columns, zone);
    std::erase(by_rows, zone);
  };
  bool vertical = true;
  int user_zone = CZone::kNoZone;
  while (!by_columns.empty()) {
    const CZone& next_by_columns = *page.OCRZone(by_columns.front());
    const bool row_is_vertical = page.OCRZone(by_rows.front())->type == ZT_VERTTEXT;
    if (std::exchange(user_zone, next_by_columns.u_zone_ind) != next_by_columns.u_zone_ind) vertical = true;
    if (vertical) {
      vertical = next_by_columns.type != ZT_FLOW;
      if (vertical || row_is_vertical) take(by_columns.front());
    } else if (row_is_vertical) {
      vertical = true;
    } else {
      take(by_rows.front());
    }
  }
  return merged;
}

}  // namespace

void DecompSortZones(CPage& page, bool engine_frames) {
  if (decomp_rod_enable != 1 || page.OCRZoneCount() < 2) return;
  bool has_automatic = false, has_vertical = false;
  for (const auto& zone : page.OCRZones()) {
    if (!IsAutomatic(page, *zone)) continue;
    has_automatic = true;
    has_vertical |= zone->type == ZT_VERTTEXT;
  }
  if (!has_automatic) return;

  const auto detect = [&](ReadingMode mode) { return DecompDetectReadingOrder(page, engine_frames, mode); };
  if (has_vertical) {
    DecompApplyZoneOrder(page, MergeOrders(page, detect(ReadingMode::kVertical), detect(ReadingMode::kLeftToRight)));
  } else {
    const ReadingMode mode = ReadsRightToLeft(page) ? ReadingMode::kRightToLeft : ReadingMode::kLeftToRight;
    // A page shown turned, as a PDF page turned a quarter, is read as it stands with its text upright: in the
    // frame it is shown in, its first line of text is at one side and its head and foot at the others.
    const std::optional<IMG_ROTATE> turn = UprightTurn(page);
    if (turn) {
      DecompApplyZoneOrder(page, DecompDetectTurnedReadingOrder(page, engine_frames, mode, *turn));
    } else {
      std::vector<int> order = detect(mode);
      ReadFootnotesAfterColumns(page, order);
      ReadMarginNotesBesideText(page, order);
      DecompApplyZoneOrder(page, order);
    }
  }
}

}  // namespace velmora
