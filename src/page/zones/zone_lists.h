// The two zone lists of a page as a host sees them: with checked indexes, and in the coordinates of the image `ii`.
// A failed check changes nothing.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "page/page_types.h"

namespace velmora {

class CPage;

// Between the coordinates of an image and those in which the page keeps its zones.
RECERR ToZoneCoords(const CPage& page, IMAGEINDEX ii, RECT& rect);
RECERR ToZoneCoords(const CPage& page, IMAGEINDEX ii, std::span<POINT> points);
RECERR FromZoneCoords(const CPage& page, IMAGEINDEX ii, RECT& rect);
RECERR FromZoneCoords(const CPage& page, IMAGEINDEX ii, std::span<POINT> points);

int ZoneCount(const CPage& page, ZoneList list);
// Null for a bad index.
CZone* ZoneAt(const CPage& page, ZoneList list, int index);
// ZONE_NOTFOUND_ERR for an empty list, and otherwise ZONE_INDEX_ERR for an index outside it.
RECERR CheckZoneIndex(const CPage& page, ZoneList list, int index);
// For whoever has changed what a zone carries in place, so that a page file gets the change.
void OnZoneContentChanged(CPage& page, ZoneList list);

inline int UserZoneGetCount(const CPage& page) { return ZoneCount(page, ZoneList::kUser); }
inline int OCRZoneGetCount(const CPage& page) { return ZoneCount(page, ZoneList::kOcr); }

RECERR ZoneGetInfo(const CPage& page, ZoneList list, IMAGEINDEX ii, ZONE* record, int index);
inline RECERR UserZoneGetInfo(const CPage& page, IMAGEINDEX ii, ZONE* record, int index) {
  return ZoneGetInfo(page, ZoneList::kUser, ii, record, index);
}
inline RECERR OCRZoneGetInfo(const CPage& page, IMAGEINDEX ii, ZONE* record, int index) {
  return ZoneGetInfo(page, ZoneList::kOcr, ii, record, index);
}

RECERR ZoneGetLayout(const CPage& page, ZoneList list, IMAGEINDEX ii, std::vector<RECT>* rects, int index);
inline RECERR UserZoneGetLayout(const CPage& page, IMAGEINDEX ii, std::vector<RECT>* rects, int index) {
  return ZoneGetLayout(page, ZoneList::kUser, ii, rects, index);
}
inline RECERR OCRZoneGetLayout(const CPage& page, IMAGEINDEX ii, std::vector<RECT>* rects, int index) {
  return ZoneGetLayout(page, ZoneList::kOcr, ii, rects, index);
}

// The rectangle must lie in the image (ZONE_RECT_ERR). Table zones, and user zones with an anchor, keep their shape.
RECERR UserZoneRectInsert(CPage& page, IMAGEINDEX ii, RECT rect, int index, bool subtract);
inline RECERR UserZoneAddRect(CPage& page, IMAGEINDEX ii, const RECT& rect, int index) {
  return UserZoneRectInsert(page, ii, rect, index, false);
}
inline RECERR UserZoneSubRect(CPage& page, IMAGEINDEX ii, const RECT& rect, int index) {
  return UserZoneRectInsert(page, ii, rect, index, true);
}
RECERR OCRZoneRectInsert(CPage& page, IMAGEINDEX ii, RECT rect, int index);
// To the last OCR zone.
RECERR OCRZoneAddRect(CPage& page, IMAGEINDEX ii, const RECT& rect);
RECERR UserZoneSetLayout(CPage& page, IMAGEINDEX ii, std::span<const RECT> rects, int index);

// Inserts a copy, in which a filling method, filter or type out of range becomes the default. The count appends.
RECERR UserZoneInsert(CPage& page, IMAGEINDEX ii, const CZone& zone, int index);
// Replaces a user zone by a copy of `zone`, which is in the page's own coordinates. The old zone's callback data,
// character-set mask and parameters stay; so do its grid and form page where `zone` needs them, and moves into it.
RECERR UserZoneUpdate(CPage& page, CZone& zone, int index);
RECERR UserZoneDelete(CPage& page, int index);

// Gives a flow zone, which is to be user zone `index`, a form field or takes it away.
using FieldFitter = std::function<RECERR(CPage& page, int index, CZone& zone)>;
// Insertion and update from a host's record. `fit` may be empty.
RECERR UserZoneInsertRecord(CPage& page, IMAGEINDEX ii, const ZONE& record, int index, const FieldFitter& fit = {});
RECERR UserZoneUpdateRecord(CPage& page, IMAGEINDEX ii, const ZONE& record, int index, const FieldFitter& fit = {});

// Sorts the user zones by their keys, one for each, keeping the order of equals. The OCR zones are dropped.
void UserZoneSetOrder(CPage& page, const int* keys);

// Appends copies of the user zones, except the auto and ignore ones, to the OCR zones.
RECERR OCRZoneCopyUserZones(CPage& page);

// Whether the page is described as a form or has a form zone.
bool PageUsesFormZones(const CPage& page);

}  // namespace velmora
