// Editing the area of one zone, within the page's OCR image.
#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/refusal.h"
#include "page/table/table.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

constexpr char kBadIndex[] = "zone index is not valid - API_PARAMETER_ERR\n";
constexpr char kBadRect[] = "invalid rectangle - API_PARAMETER_ERR\n";

// An empty rectangle passes; an inverted one does not.
bool LiesWithin(const RECT& rect, SIZE image) {
  // For an image of 100 by 50, {10, 10, 10, 40} passes though its width is 0, and {20, 10, 10, 40}
  // fails because its left is beyond its right.
  return rect.left <= rect.right && rect.top <= rect.bottom && Inside(RectOfSize(image), rect);
}

void OnAreaChanged(CPage& page, ZoneList list, CZone& zone) {
  if (list == ZoneList::kOcr) zone.region = nullptr;  // the polygon described the former area
  MarkZones(page, list, ZoneMark::kEdited);
}

// A user zone counts as edited even when it refuses the change.
template <class Change>
bool ChangeArea(CPage& page, ZoneList list, CZone& zone, Change change) {
  const bool changed = change(zone);
  // A refused change to an OCR zone leaves both its region and the mark as they were.
  if (changed || list == ZoneList::kUser) OnAreaChanged(page, list, zone);
  return changed;
}

bool Resize(CPage& page, ZoneList list, int i, const RECT& rect) {
  const PageLock lock(page);
  CZone* zone = ZoneAt(page, list, i);
  if (!zone) return Refuse(kBadZoneIndex);
  SIZE image;
  if (Failed(GetImgSize(page, II_OCR, image))) return false;
  // Resizing is stricter than adding or cutting: an empty rectangle, which LiesWithin lets
  // through, is refused here.
  if (IsEmpty(rect) || !LiesWithin(rect, image)) return Refuse("Rect size is not valid - API_PARAMETER_ERR\n");
  // The table is adjusted before zone->rect is overwritten, because the shift is measured from the
  // old corner. Going from {100, 100, 300, 200} to {90, 100, 300, 200} passes a shift of {-10, 0}
  // and a size of 210 by 100. A move that keeps the size leaves the table alone.
  if (zone->table && SizeOf(rect) != zone->Size()) {
    zone->table->Resize({rect.left - zone->rect.left, rect.top - zone->rect.top}, SizeOf(rect));
  }
  zone->rect = rect;
  OnAreaChanged(page, list, *zone);
  return true;
}

template <class Change>
bool AddOrCut(CPage& page, ZoneList list, int i, const RECT& rect, Change change) {
  const PageLock lock(page);
  SIZE image;
  if (Failed(GetImgSize(page, II_OCR, image))) return false;
  CZone* zone = ZoneAt(page, list, i);
  if (!zone || !LiesWithin(rect, image)) return Refuse("zone index or rectangle is not valid - API_PARAMETER_ERR\n");
  return ChangeArea(page, list, *zone, change);
}

bool Add(CPage& page, ZoneList list, int i, const RECT& rect, bool pizza) {
  return AddOrCut(page, list, i, rect, [&](CZone& zone) { return zone.AddRect(rect, pizza); });
}

bool CheckLayoutRect(ZoneList list, const RECT& rect, SIZE image) {
  // Refuse runs only when the test before it fails. An OCR zone may take an empty rectangle, a
  // user zone may not, and a user rectangle beyond the image gets an error code of its own.
  if (list == ZoneList::kOcr) return LiesWithin(rect, image) || Refuse(kBadRect);
  if (IsEmpty(rect)) return Refuse(kBadRect);
  return LiesWithin(rect, image) ||
         Refuse("Zone is out of the image - ZONE_OUTOFTHEIMAGE_ERR\n", ZONE_OUTOFTHEIMAGE_ERR);
}

bool SetLayout(CPage& page, ZoneList list, int i, std::span<const RECT> rects, unsigned flags) {
  const PageLock lock(page);
  CZone* zone = ZoneAt(page, list, i);
  if (!zone) return Refuse(kBadIndex);
  SIZE image;
  if (Failed(GetImgSize(page, II_OCR, image))) return false;
  // The rectangles are all checked before the zone is touched, so one bad rectangle leaves the
  // former layout whole. The check stops at the first bad one; an empty span passes and goes on to
  // SetRects.
  if (!std::ranges::all_of(rects, [&](const RECT& rect) { return CheckLayoutRect(list, rect, image); })) return false;
  return ChangeArea(page, list, *zone, [&](CZone& target) { return target.SetRects(rects, flags); });
}

void SetSingleRect(CPage& page, ZoneList list, int i, RECT rect) {
  // Resize and SetLayout lock the page again, so the same thread must be able to take PageLock
  // more than once. Taking rect by value keeps it steady even when the caller passes a reference
  // to the zone's own rectangle.
  const PageLock lock(page);
  const CZone* zone = ZoneAt(page, list, i);
  if (!zone) {
    Refuse(kBadIndex);
    return;
  }
  SIZE image;
  if (zone->table) {
    Resize(page, list, i, rect);
  } else if (list == ZoneList::kUser && (Failed(GetImgSize(page, II_OCR, image)) || !LiesWithin(rect, image))) {
    // A user rectangle is tested before SetLayout so that the error is ZONE_RECT_ERR; for one
    // beyond the image, SetLayout would report ZONE_OUTOFTHEIMAGE_ERR instead.
    SetError(ZONE_RECT_ERR);
  } else {
    SetLayout(page, list, i, {&rect, 1}, 0);
  }
  // The mark is made on each path that gets here, even when the rectangle was refused.
  MarkZones(page, list, ZoneMark::kEdited);
}

bool FindZoneAt(const CPage& page, ZoneList list, POINT point, int* zone_index, int* rect_index) {
  const PageLock lock(page);
  const ZoneVector& zones = ZonesOf(page, list);
  for (int i = 0; i < std::ssize(zones); ++i) {
    // An empty slot counts as a miss. Rectangle 0 is a valid hit, so only negative numbers mean
    // none; where zones overlap, the first in the list wins.
    const int hit = zones[i] ? zones[i]->PntInZone(point) : -1;
    if (hit < 0) continue;
    *zone_index = i;
    *rect_index = hit;
    return true;
  }
  *zone_index = *rect_index = -1;
  return false;
}

}  // namespace

void CPage::SetUserZoneRect(int i, const RECT& rect) { SetSingleRect(*this, ZoneList::kUser, i, rect); }
void CPage::SetOCRZoneRect(int i, const RECT& rect) { SetSingleRect(*this, ZoneList::kOcr, i, rect); }
bool CPage::ResizeUserZone(int i, const RECT& rect) { return Resize(*this, ZoneList::kUser, i, rect); }
bool CPage::ResizeOCRZone(int i, const RECT& rect) { return Resize(*this, ZoneList::kOcr, i, rect); }
bool CPage::AddUserZoneRect(int i, const RECT& rect) { return Add(*this, ZoneList::kUser, i, rect, false); }
bool CPage::AddOCRZoneRect(int i, const RECT& rect) { return Add(*this, ZoneList::kOcr, i, rect, false); }
bool CPage::AddUserZoneRectPizzaBox(int i, const RECT& rect) { return Add(*this, ZoneList::kUser, i, rect, true); }
bool CPage::AddOCRZoneRectPizzaBox(int i, const RECT& rect) { return Add(*this, ZoneList::kOcr, i, rect, true); }

bool CPage::SubUserZoneRect(int i, const RECT& rect) {
  return AddOrCut(*this, ZoneList::kUser, i, rect, [&](CZone& zone) { return zone.SubRect(rect, false, false); });
}

bool CPage::SubOCRZoneRect(int i, const RECT& rect) {
  return AddOrCut(*this, ZoneList::kOcr, i, rect, [&](CZone& zone) {
    if (zone.SubRect(rect, false, true)) return true;
    if (zone.type == ZT_TABLE || zone.type == ZT_LEFTTEXT || zone.type == ZT_RIGHTTEXT) {
      Trace(LogModule::kPage, "Oops: SubRect cannot change WT_%d zone", static_cast<int>(zone.type));
    } else {
      Trace(LogModule::kPage, "Oops: SubRect would create non-pizzabox zone");
    }
    // The false answer makes ChangeArea leave the region and the mark alone; the traces above only
    // tell why.
    return false;
  });
}

bool CPage::SetUserZoneLayout(int i, std::span<const RECT> rects, unsigned flags) {
  return SetLayout(*this, ZoneList::kUser, i, rects, flags);
}

bool CPage::SetOCRZoneLayout(int i, std::span<const RECT> rects, unsigned flags) {
  return SetLayout(*this, ZoneList::kOcr, i, rects, flags);
}

bool CPage::GetUserZoneByPnt(int* zone, int* rect, POINT point) const {
  return FindZoneAt(*this, ZoneList::kUser, point, zone, rect);
}

bool CPage::GetOCRZoneByPnt(int* zone, int* rect, POINT point) const {
  return FindZoneAt(*this, ZoneList::kOcr, point, zone, rect);
}

}  // namespace velmora
