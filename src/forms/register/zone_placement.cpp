/*
 * Turns the anchor matches of a template search into zone rectangles. One entry point takes the
 * words found on the page back through the transform and stores them in the page's anchor zones.
 * The other places a single zone relative to its reference anchors, reading where those anchors
 * lie from the page's user zones, so what these hold at the time of the call decides the outcome.
 * Offsets are measured on the template, passed through the transform and stretched by a
 * print-width ratio before being added to the anchor points on the page.
 */
#include "forms/register/zone_placement.h"

#include <vector>

#include "forms/match/match_template.h"
#include "forms/match/planar.h"
#include "forms/register/zone_rect_limits.h"
#include "forms/template/form_template.h"
#include "geometry/transform/transform.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// The zone of the template anchor numbered `anchor` in the result's template.
int ZoneOfAnchor(const CMatchTemplate& result, int anchor) {
  // Without a collection, an entry, a valid number or anchor data the answer is -1, which
  // StoreMapped then ignores.
  const CFormTemplateMatching* entry = result.collection ? result.collection->Template(result.templateIndex) : nullptr;
  if (!entry || anchor < 0 || anchor >= entry->AnchorCount()) return -1;
  const ANCHORDATA* data = entry->anchorZones[anchor]->GetAnchorInfo()->data.get();
  return data ? data->zoneIndex : -1;
}

// The rectangle comes by value, so mapping it leaves the match result as it was.
void StoreMapped(CPage& page, int zone_index, RECT rect, const CTransform& transform) {
  if (zone_index < 0 || zone_index >= page.UserZoneCount()) return;
  MapRectToTemplate(transform, &rect);
  page.SetUserZoneRect(zone_index, rect);
}

int Width(const RECT& rect) { return rect.right - rect.left; }

// How much wider the page prints than the template, measured on the exactly read texts of the reference anchors;
// only a page placed by reference anchors alone is measured.
double WidthRatio(const CPage& page, const CMatchTemplate& result) {
  // A ratio of 1.0 means no correction; it is also the answer when no word qualifies below.
  if (result.anchorsUsed != 0 || result.altCount <= 0) return 1.0;
  double sum = 0;
  int count = 0;
  // The count and the two lists may differ in length, so the shortest bounds the loop.
  const int entries = std::min<int>({result.altCount, static_cast<int>(result.altPageWords.size()),
                                     static_cast<int>(result.altTemplateWords.size())});
  for (int k = 0; k < entries; ++k) {
    const CRecWord& found = result.altPageWords[k];
    const CZone* zone = page.UserZone(found.tag);
    const CAnchor* anchor = zone ? zone->GetAnchorInfo() : nullptr;
    // A regular expression can match texts of different lengths, so the widths would not tell how
    // the print is scaled.
    if (anchor && anchor->GetFlag(AnchorFlag::kHasRegExp)) continue;
    // A misread word may have a wrong box, and a template word of zero width cannot be divided by.
    if (found.textQuality != 1.0 || Width(result.altTemplateWords[k].rect) == 0) continue;
    sum += static_cast<double>(Width(found.rect)) / Width(result.altTemplateWords[k].rect);
    ++count;
  }
  // The mean of the ratios, not the ratio of the summed widths: 210 over 200 and 330 over 300 give
  // (1.05 + 1.10) / 2 = 1.075.
  return count > 0 ? sum / count : 1.0;
}

// The entry of a reference anchor's zone among the found reference anchors: the first or the last that carries it.
int EntryOf(const CMatchTemplate& result, int zone_index, bool last) {
  int found = -1;
  for (int k = 0; k < static_cast<int>(result.altPageWords.size()); ++k) {
    if (result.altPageWords[k].tag != zone_index) continue;
    found = k;
    if (!last) break;
  }
  return found;
}

// The anchor's point on the template (P) and where the page's zone of that anchor puts it (Q).
struct AnchorPoints {
  PointD onTemplate;
  PointD onPage;
  bool found = true;
};

AnchorPoints PointsOf(const CPage& page, const CMatchTemplate& result, int zone_index, bool last) {
  const int k = EntryOf(result, zone_index, last);
  if (k < 0 || k >= static_cast<int>(result.altTemplateWords.size())) return {};
  const CRecWord& page_word = result.altPageWords[k];
  const CZone* zone = page.UserZone(zone_index);
  AnchorPoints points;
  // An entry can exist for an anchor that was not found; its zero flag tells so.
  points.found = page_word.flag != 0;
  const int anchor = page_word.index;
  // Both points come from the same function with the same anchor number, so they mark the same
  // spot of the anchor and their difference is its displacement.
  points.onTemplate = AnchorRefPoint(result.altTemplateWords[k].rect, *result.collection, result.templateIndex, anchor);
  if (zone) points.onPage = AnchorRefPoint(zone->rect, *result.collection, result.templateIndex, anchor);
  return points;
}

CTVector Scaled(CTVector vector, double by) { return {vector.x * by, vector.y * by}; }

// Cuts toward zero, 12.9 to 12 and -12.9 to -12, unlike the rounding used when whole rectangles
// are mapped.
int Truncated(double value) { return static_cast<int>(value); }

// A zone keeps its size, scaled, and its offset from the anchor points.
RECT OffsetFrom(const RECT& rect, const CTransform& transform, double ratio, PointD x_point_template,
                PointD y_point_template, PointD x_point_page, PointD y_point_page) {
  // The horizontal offset is taken from one anchor and the vertical from another; with a single
  // anchor the caller passes the same point for both.
  const CTVector offset =
      Scaled(transform.Vect2UV({rect.left - x_point_template.x, rect.top - y_point_template.y}), ratio);
  const CTVector size =
      transform.Vect2UV({static_cast<double>(rect.right - rect.left), static_cast<double>(rect.bottom - rect.top)});
  RECT placed;
  placed.left = Truncated(x_point_page.x + offset.x);
  placed.top = Truncated(y_point_page.y + offset.y);
  // The far edge is cut to a whole pixel before the ratio applies, and the product is cut again.
  // With left 100, a transformed width of 50.6 and ratio 1.05, 150.6 becomes 150, and 50 * 1.05 =
  // 52.5 becomes 52.
  placed.right = placed.left + Truncated((Truncated(rect.left + size.x) - rect.left) * ratio);
  placed.bottom = placed.top + Truncated((Truncated(rect.top + size.y) - rect.top) * ratio);
  return placed;
}

// Left, top, right and bottom each from an anchor of their own.
RECT EdgesFrom(const RECT& rect, const CTransform& transform, double ratio, const AnchorPoints (&points)[4]) {
  // The order of the points is fixed as left, top, right, bottom. As no size is carried over, the
  // zone stretches or shrinks when the anchors on opposite sides moved by different amounts.
  const CTVector near = transform.Vect2UV({rect.left - points[0].onTemplate.x, rect.top - points[1].onTemplate.y});
  const CTVector far = transform.Vect2UV({rect.right - points[2].onTemplate.x, rect.bottom - points[3].onTemplate.y});
  return {Truncated(points[0].onPage.x + ratio * near.x), Truncated(points[1].onPage.y + ratio * near.y),
          Truncated(points[2].onPage.x + ratio * far.x), Truncated(points[3].onPage.y + ratio * far.y)};
}

// Zero stands for a zone that is not tied to reference anchors.
int AnchorsOfMode(REF_ANCHOR_MODE mode) {
  switch (mode) {
    case RAM_ONE: return 1;
    case RAM_TWO: return 2;
    case RAM_FOUR: return 4;
    default: return 0;
  }
}

}  // namespace

// Three sources are written in turn, and a later one overwrites an earlier one for the same zone.
// Reference words carry their zone number in the tag, while the other two kinds carry an anchor
// number that must first be looked up.
void StoreFoundAnchorRects(CPage& page, const CMatchTemplate& result, const CTransform& transform) {
  for (size_t k = 0; k < result.altPageWords.size() && k < result.altTemplateWords.size(); ++k)
    StoreMapped(page, result.altTemplateWords[k].tag, result.altPageWords[k].rect, transform);
  for (size_t k = 0; k < result.pageWords.size() && k < result.templateWords.size(); ++k)
    StoreMapped(page, ZoneOfAnchor(result, result.templateWords[k].index), result.pageWords[k].rect, transform);
  const CFormTemplateMatching* entry = result.collection ? result.collection->Template(result.templateIndex) : nullptr;
  if (!entry) return;
  for (size_t k = 0; k < entry->selectorPageWords.size() && k < entry->selectorTemplateWords.size(); ++k)
    StoreMapped(page, ZoneOfAnchor(result, entry->selectorTemplateWords[k].index), entry->selectorPageWords[k].rect,
                transform);
}

RECERR PlaceZoneByRefAnchors(CPage& page, const CMatchTemplate& result, const CZone& zone, int zone_index,
                             const RECT& rect, const CTransform& transform, RECT* placed) {
  const int needed = AnchorsOfMode(zone.refAnchorMode);
  // REC_OK is returned here with `placed` untouched, so the caller must have given it a usable
  // value beforehand.
  if (needed == 0 || !result.collection) return REC_OK;
  const auto mapped_alone = [&] {
    *placed = rect;
    MapRectCorners(&transform, placed);
  };
  // A single reference anchor that no entry carries: the zone is placed like any other.
  if (needed == 1 && EntryOf(result, zone.refAnchors[0], false) < 0) {
    mapped_alone();
    return REC_OK;
  }
  // When several entries carry the same anchor zone, a single reference uses the first of them,
  // while two or four references use the last.
  const bool last = needed > 1;
  AnchorPoints points[4];
  for (int i = 0; i < needed; ++i) points[i] = PointsOf(page, result, zone.refAnchors[i], last);
  // One missing anchor is enough to give up the anchored placement. The zone is then excluded from
  // recognition and marked, yet still gets a rectangle from the transform.
  for (int i = 0; i < needed; ++i) {
    if (points[i].found) continue;
    page.SetUserZoneFM(zone_index, FM_NO_OCR);
    page.SetUserZoneFTEState(zone_index, FTE_ANCHOR_NOT_FOUND);
    mapped_alone();
    return REC_OK;
  }
  const double ratio = WidthRatio(page, result);
  if (needed == 1) {
    *placed = OffsetFrom(rect, transform, ratio, points[0].onTemplate, points[0].onTemplate, points[0].onPage,
                         points[0].onPage);
  } else if (needed == 2) {
    *placed = OffsetFrom(rect, transform, ratio, points[0].onTemplate, points[1].onTemplate, points[0].onPage,
                         points[1].onPage);
  } else {
    *placed = EdgesFrom(rect, transform, ratio, points);
  }
  return REC_OK;
}

}  // namespace velmora
