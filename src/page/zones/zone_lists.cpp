#include "page/zones/zone_lists.h"

#include <velmora/zoning.h>

#include <algorithm>
#include <numeric>

#include "core/settings/keys/layout.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

RECERR ResultOf(bool succeeded) { return succeeded ? REC_OK : LastError(); }

enum class Emptiness { kAllowed, kRefused };

// An image that does not exist holds nothing.
RECERR CheckInImage(const CPage& page, IMAGEINDEX ii, const RECT& rect, Emptiness emptiness) {
  SIZE size = {};
  GetImgSize(page, ii, size);
  const bool shaped =
      emptiness == Emptiness::kAllowed ? rect.left <= rect.right && rect.top <= rect.bottom : !IsEmpty(rect);
  return shaped && Inside(RectOfSize(size), rect) ? REC_OK : SetError(ZONE_RECT_ERR);
}

// Converts a rectangle that must lie in the image both before and after.
RECERR TakeRect(const CPage& page, IMAGEINDEX ii, RECT& rect, Emptiness emptiness) {
  RETURN_IF_FAILED(CheckInImage(page, ii, rect, emptiness));
  RETURN_IF_FAILED(ToZoneCoords(page, ii, rect));
  return CheckInImage(page, II_OCR, rect, emptiness);
}

void CorrectMethodAndFilter(ZONE& zone) {
  const auto method = static_cast<uint32_t>(zone.fm);
  if ((method >> 8) >= FM_SIZE || (method & 0xFF) >= FM_SIZE) zone.fm = FM_DEFAULT;
  if (zone.filter < 0 || zone.filter >= FILTER_SIZE) zone.filter = FILTER_DEFAULT;
}

void SetRecordProperties(CPage& page, int index, const ZONE& record) {
  page.SetUserZoneUserdata(index, record.userdata);
  page.SetUserZoneFM(index, record.fm);
  page.SetUserZoneRM(index, record.rm);
  page.SetUserZoneFilter(index, record.filter);
  page.SetUserZoneChkControl(index, record.chk_ctrl);
  page.SetUserZoneChkSect(index, record.chk_sect);
  page.SetUserZoneChkFn(index, record.chkfn);
}

}  // namespace

RECERR ToZoneCoords(const CPage& page, IMAGEINDEX ii, RECT& rect) {
  if (ii == II_ORIGINAL) RETURN_IF_FAILED(page.TransOr2Pre(rect, rect));
  return IsOcrSpace(ii) ? REC_OK : page.TransPre2Ocr(rect, rect);
}

RECERR ToZoneCoords(const CPage& page, IMAGEINDEX ii, std::span<POINT> points) {
  const int count = static_cast<int>(points.size());
  if (IsOcrSpace(ii) || count == 0) return REC_OK;
  if (ii == II_ORIGINAL) RETURN_IF_FAILED(page.TransOr2Pre(points.data(), count));
  return page.TransPre2Ocr(points.data(), count);
}

RECERR FromZoneCoords(const CPage& page, IMAGEINDEX ii, RECT& rect) {
  if (!IsOcrSpace(ii)) RETURN_IF_FAILED(page.TransOcr2Pre(rect, rect));
  return ii == II_ORIGINAL ? page.TransPre2Or(rect, rect) : REC_OK;
}

RECERR FromZoneCoords(const CPage& page, IMAGEINDEX ii, std::span<POINT> points) {
  const int count = static_cast<int>(points.size());
  if (IsOcrSpace(ii) || count == 0) return REC_OK;
  RETURN_IF_FAILED(page.TransOcr2Pre(points.data(), count));
  return ii == II_ORIGINAL ? page.TransPre2Or(points.data(), count) : REC_OK;
}

int ZoneCount(const CPage& page, ZoneList list) {
  return list == ZoneList::kUser ? page.UserZoneCount() : page.OCRZoneCount();
}

CZone* ZoneAt(const CPage& page, ZoneList list, int index) {
  return list == ZoneList::kUser ? page.UserZone(index) : page.OCRZone(index);
}

RECERR CheckZoneIndex(const CPage& page, ZoneList list, int index) {
  if (ZoneCount(page, list) == 0) return SetError(ZONE_NOTFOUND_ERR);
  return ZoneAt(page, list, index) ? REC_OK : SetError(ZONE_INDEX_ERR);
}

void OnZoneContentChanged(CPage& page, ZoneList list) {
  if (list == ZoneList::kUser) {
    page.OnUserZoneChanged(false);
  } else {
    page.OnOCRZoneChanged(false);
  }
}

RECERR ZoneGetInfo(const CPage& page, ZoneList list, IMAGEINDEX ii, ZONE* record, int index) {
  RETURN_IF_FAILED(CheckZoneIndex(page, list, index));
  *record = *ZoneAt(page, list, index);
  return FromZoneCoords(page, ii, record->rect);
}

RECERR ZoneGetLayout(const CPage& page, ZoneList list, IMAGEINDEX ii, std::vector<RECT>* rects, int index) {
  rects->clear();
  RETURN_IF_FAILED(CheckZoneIndex(page, list, index));
  const std::span area = ZoneAt(page, list, index)->Rects();
  rects->assign(area.begin(), area.end());
  for (RECT& rect : *rects) RETURN_IF_FAILED(FromZoneCoords(page, ii, rect));
  return REC_OK;
}

RECERR UserZoneRectInsert(CPage& page, IMAGEINDEX ii, RECT rect, int index, bool subtract) {
  const CZone* zone = page.UserZone(index);
  if (!zone) return SetError(ZONE_INDEX_ERR);
  if (zone->type == ZT_TABLE || zone->IsAnchorZone()) return SetError(API_PARAMETER_ERR);
  RETURN_IF_FAILED(TakeRect(page, ii, rect, Emptiness::kAllowed));
  return ResultOf(subtract ? page.SubUserZoneRect(index, rect) : page.AddUserZoneRect(index, rect));
}

RECERR OCRZoneRectInsert(CPage& page, IMAGEINDEX ii, RECT rect, int index) {
  const CZone* zone = page.OCRZone(index);
  if (!zone) return SetError(ZONE_INDEX_ERR);
  if (zone->type == ZT_TABLE) return SetError(API_PARAMETER_ERR);
  RETURN_IF_FAILED(TakeRect(page, ii, rect, Emptiness::kAllowed));
  return ResultOf(page.AddOCRZoneRect(index, rect));
}

RECERR OCRZoneAddRect(CPage& page, IMAGEINDEX ii, const RECT& rect) {
  return OCRZoneRectInsert(page, ii, rect, page.OCRZoneCount() - 1);
}

RECERR UserZoneSetLayout(CPage& page, IMAGEINDEX ii, std::span<const RECT> rects, int index) {
  if (!page.UserZone(index)) return SetError(ZONE_INDEX_ERR);
  if (rects.empty()) return SetError(API_PARAMETER_ERR);
  std::vector<RECT> converted(rects.begin(), rects.end());
  for (RECT& rect : converted) {
    RETURN_IF_FAILED(ToZoneCoords(page, ii, rect));
    RETURN_IF_FAILED(CheckInImage(page, II_OCR, rect, Emptiness::kAllowed));
  }
  return ResultOf(page.SetUserZoneLayout(index, converted));
}

RECERR UserZoneInsert(CPage& page, IMAGEINDEX ii, const CZone& zone, int index) {
  if (index < 0 || index > page.UserZoneCount()) return SetError(ZONE_INDEX_ERR);
  CZone copy(zone);
  RETURN_IF_FAILED(TakeRect(page, ii, copy.rect, Emptiness::kRefused));
  if (copy.RectCount() > 1) {
    for (RECT& rect : copy.Rects()) RETURN_IF_FAILED(ToZoneCoords(page, ii, rect));
    copy.CreateBoundaryBox();
  }
  CorrectMethodAndFilter(copy);
  if (copy.type < 0 || copy.type >= ZT_SIZE) copy.type = ZT_FLOW;
  return page.InsertUserZone(index, copy) ? REC_OK : SetError(API_PARAMETER_ERR);
}

RECERR UserZoneUpdate(CPage& page, CZone& zone, int index) {
  RETURN_IF_FAILED(CheckZoneIndex(page, ZoneList::kUser, index));
  CZone& old = *page.UserZone(index);
  if (zone.type == ZT_TABLE && !zone.table && old.table) {
    if (old.RectCount() > 1) return SetError(ZONE_RECT_ERR);
    if (zone.rect != old.rect) page.ResizeUserZone(index, zone.rect);
    zone.table = page.UserZoneDetachTable(index);
  }
  if (zone.type == ZT_FORM && !zone.formPage) zone.formPage = std::move(old.formPage);

  CZone replacement(zone);
  replacement.cbData = old.cbData;
  replacement.charSetMask = old.charSetMask;
  replacement.params = old.params;
  CorrectMethodAndFilter(replacement);
  page.SetUserZone(index, replacement);
  return REC_OK;
}

RECERR UserZoneDelete(CPage& page, int index) {
  RETURN_IF_FAILED(CheckZoneIndex(page, ZoneList::kUser, index));
  return ResultOf(page.DeleteUserZone(index));
}

RECERR UserZoneInsertRecord(CPage& page, IMAGEINDEX ii, const ZONE& record, int index, const FieldFitter& fit) {
  CZone zone(record);
  zone.Set(kZoneFromUser);
  RETURN_IF_FAILED(UserZoneInsert(page, ii, zone, index));
  if (!fit || zone.type != ZT_FLOW) return REC_OK;
  zone.rect = page.UserZone(index)->rect;
  RETURN_IF_FAILED(fit(page, index, zone));
  return zone.formField ? UserZoneUpdate(page, zone, index) : REC_OK;
}

RECERR UserZoneUpdateRecord(CPage& page, IMAGEINDEX ii, const ZONE& record, int index, const FieldFitter& fit) {
  const CZone* old = page.UserZone(index);
  if (!old) return SetError(ZONE_INDEX_ERR);
  ZONE shown;
  RETURN_IF_FAILED(UserZoneGetInfo(page, ii, &shown, index));
  CZone zone(record);
  if (record.rect == shown.rect && record.type == old->type) {
    CorrectMethodAndFilter(zone);
    SetRecordProperties(page, index, zone);
    return REC_OK;
  }

  zone.CopySomeMembers(*old);
  zone.CopyFormField(*old);
  if (record.rect == shown.rect) {
    // A type that cannot have the old area gets its bounding box.
    const SavedError no_failure;
    zone.rect = old->rect;
    zone.SetRects(old->Rects());
  } else {
    if (old->IsAnchorZone()) return SetError(API_PARAMETER_ERR);
    RETURN_IF_FAILED(TakeRect(page, ii, zone.rect, Emptiness::kRefused));
    if (zone.Size() != old->Size())
      zone.ResizeComb({zone.rect.left - old->rect.left, zone.rect.top - old->rect.top}, zone.Size());
  }
  if (fit && zone.type == ZT_FLOW && !old->IsComb()) RETURN_IF_FAILED(fit(page, index, zone));
  return UserZoneUpdate(page, zone, index);
}

void UserZoneSetOrder(CPage& page, const int* keys) {
  std::vector<int> wanted(page.UserZoneCount());
  if (wanted.empty()) return;
  page.FreeOCRZoneBuffer();
  std::iota(wanted.begin(), wanted.end(), 0);
  std::ranges::stable_sort(wanted, {}, [&](int zone) { return keys[zone]; });

  // Swapping keeps the references between zones true. A zone that has been swapped out of a finished place went to
  // where that place's zone came from.
  for (int place = 0; place < std::ssize(wanted); ++place) {
    while (wanted[place] < place) wanted[place] = wanted[wanted[place]];
    page.SwapUserZones(place, wanted[place]);
  }
  page.OnUserZoneChanged(true);
}

RECERR OCRZoneCopyUserZones(CPage& page) {
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone* zone = page.UserZone(i);
    if (!zone || zone->type == ZT_AUTO || zone->type == ZT_IGNORE) continue;
    const int appended = page.OCRZoneCount();
    if (!page.InsertOCRZone(appended, *zone)) return LastError();
    page.SetOCRZoneOrder(appended, i);
    page.SetOCRZoneUserZoneIndex(appended, i);
  }
  return REC_OK;
}

bool PageUsesFormZones(const CPage& page) {
  return (sts_DecompPageDesc & LZ_FORM) != 0 ||
         std::ranges::any_of(page.UserZones(), [](const auto& zone) { return zone && zone->type == ZT_FORM; });
}

}  // namespace velmora
