// What the page's operations on its two zone lists have in common.
#pragma once

#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {

inline const ZoneVector& ZonesOf(const CPage& page, ZoneList list) {
  return list == ZoneList::kUser ? page.UserZones() : page.OCRZones();
}

// Null for a bad index, and for an entry that has not been filled yet.
inline CZone* ZoneAt(const CPage& page, ZoneList list, int i) {
  return list == ZoneList::kUser ? page.UserZone(i) : page.OCRZone(i);
}

enum class ZoneMark {
  kNone,
  kStored,  // the list has to be saved again
  kEdited,  // and what was made from it is out of date: the OCR zones, or the output image
};

inline void MarkZones(CPage& page, ZoneList list, ZoneMark mark) {
  if (mark == ZoneMark::kNone) return;
  if (list == ZoneList::kUser) {
    page.OnUserZoneChanged(mark == ZoneMark::kEdited);
  } else {
    page.OnOCRZoneChanged(mark == ZoneMark::kEdited);
  }
}

// Applies `change` to a zone under the page's lock, and marks the list unless it answers false. False for a bad index.
template <class Change>
bool EditZone(CPage& page, ZoneList list, int i, ZoneMark mark, Change change) {
  const PageLock lock(page);
  CZone* zone = ZoneAt(page, list, i);
  if (!zone) return false;
  if constexpr (std::is_void_v<decltype(change(*zone))>) {
    change(*zone);
  } else if (!change(*zone)) {
    return true;
  }
  MarkZones(page, list, mark);
  return true;
}

constexpr size_t ReferenceCount(REF_ANCHOR_MODE mode) {
  return mode == RAM_ONE ? 1 : mode == RAM_TWO ? 2 : mode == RAM_FOUR ? 4 : 0;
}

// The user zones by whose anchors a zone is positioned.
inline std::span<int> ReferencesOf(CZone& zone) {
  return std::span(zone.refAnchors).first(ReferenceCount(zone.refAnchorMode));
}

// Gives an OCR zone the id of the user zone that it stands for. False when there is none, or when that is an auto zone,
// which may yield many.
bool ShareUserZoneId(const CPage& page, CZone& ocr_zone);

// The black-and-white image without its pixels, or one of the size that it would have.
std::unique_ptr<CImage> DescribeBlackAndWhiteImage(const CPage& page);

}  // namespace velmora
