// The exported calls that make, read, reshape, order and remove zones.
#include <velmora/zone_calls.h>

#include "api/zones/zone_call.h"
#include "core/settings/keys/form.h"
#include "forms/field_fitting.h"
#include "image/image.h"
#include "support/format.h"
#include "support/scope_exit.h"

using namespace velmora;

namespace {

void TraceZone(const ZONE& zone) {
  ApiCall::Detail("pZone: rect=[%i,%i]-[%i,%i] fm=%i rm=%i filter=%i type=%i chk_control=%i chk_sect=%s",
                  zone.rect.left, zone.rect.top, zone.rect.right, zone.rect.bottom, zone.fm, zone.rm, zone.filter,
                  zone.type, zone.chk_ctrl, ViewOfField(zone.chk_sect));
}

// Runs `store` on a locked page. While fields are fitted to the form's lines, the image is held still too.
RECERR StoreZone(CPage& page, IMAGEINDEX ii, const ZONE* record, FunctionRef<RECERR(const FieldFitter&)> store) {
  RequirePointers(record);
  TraceZone(*record);
  RequireImageSlot(ii);
  if (!sts_FormLinesSaveInfo) {
    const PageLock lock(page);
    return store({});
  }
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  RETURN_IF_FAILED(page.LockPageAndImage(II_BW));
  const ScopeExit release([&] {
    if (const CImage* held = page.GetImage(II_BW)) held->UnlockBitmapFor();
    page.Unlock();
  });
  return store(FitFieldToFormLines);
}

RECERR GetCount(ApiCall&& call, HPAGE handle, ZoneList list, int* count) {
  if (count) *count = 0;
  return call.WithLockedPage(handle, [&](CPage& page) {
    RequirePointers(count);
    const bool user = list == ZoneList::kUser;
    if (!page.Has(user ? MoreFlag::kUserZonesHidden : MoreFlag::kOcrZonesHidden)) *count = ZoneCount(page, list);
    ApiCall::Detail(user ? "nZones=%i" : "nOCRZones=%i", *count);
  });
}

RECERR GetInfo(ApiCall&& call, HPAGE handle, ZoneList list, IMAGEINDEX ii, ZONE* record, int index) {
  return call.WithLockedPage(handle, [&](CPage& page) {
    RequirePointers(record);
    ClearZONE(*record);
    RequireImageSlot(ii);
    const RECERR result = ZoneGetInfo(page, list, ii, record, ResolveZone(page, list, index));
    TraceZone(*record);
    return result;
  });
}

void TraceRects(std::span<const RECT> rects) {
  if (!LogEnabled()) return;
  std::string list;
  for (size_t i = 0; i < rects.size(); ++i)
    list += Format(" %i:[%i,%i]-[%i,%i]", i, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  ApiCall::Detail("nRects=%i,%s", rects.size(), list);
}

RECERR GetLayout(ApiCall&& call, HPAGE handle, ZoneList list, IMAGEINDEX ii, RECT** array, int* count, int index) {
  return call.WithLockedPage(handle, [&](CPage& page) -> RECERR {
    ClearArray(array, count);
    RequireImageSlot(ii);
    std::vector<RECT> rects;
    RETURN_IF_FAILED(ZoneGetLayout(page, list, ii, &rects, ResolveZone(page, list, index)));
    TraceRects(rects);
    return HandOut(rects, array, count);
  });
}

RECERR GetNodes(ApiCall&& call, HPAGE handle, ZoneList list, IMAGEINDEX ii, POINT** array, int* count, int index) {
  return call.WithLockedPage(handle, [&](CPage& page) -> RECERR {
    ClearArray(array, count);
    RequireImageSlot(ii);
    std::vector<POINT> nodes = RequireZone(page, list, ResolveZone(page, list, index)).GetNodeArray();
    RETURN_IF_FAILED(FromZoneCoords(page, ii, nodes));
    return HandOut(nodes, array, count);
  });
}

RECERR ChangeArea(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone, bool subtract) {
  return ApiCall({"hPage=%p, iiImg=%i, pRect=%p, nZone=%i", "kRecAddZone"}, hPage, iiImg, pRect, nZone)
      .WithLockedPage(hPage, [&](CPage& page) {
        RequirePointers(pRect);
        ApiCall::Detail("Rect=[%i,%i]-[%i,%i]", pRect->left, pRect->top, pRect->right, pRect->bottom);
        RequireImageSlot(iiImg);
        return UserZoneRectInsert(page, iiImg, *pRect, ResolveUserZone(page, nZone), subtract);
      });
}

constexpr const char* kRecordArguments = "hPage=%p, iiImg=%i, pZone=%p, nZone=%i";
constexpr const char* kLayoutArguments = "hPage=%p, iiImg=%i, ppRects=%p, pnRects=%p, nZone=%i";

}  // namespace

void kRecInitZone(ZONE* pZone) {
  ApiCall("pZone=%p", pZone).Needs(pZone).RunVoid([&] { ClearZONE(*pZone); });
}

RECERR kRecInsertZone(HPAGE hPage, IMAGEINDEX iiImg, const ZONE* pZone, int nZone) {
  return ApiCall(kRecordArguments, hPage, iiImg, pZone, nZone).WithPage(hPage, [&](CPage& page) {
    return StoreZone(page, iiImg, pZone, [&](const FieldFitter& fit) {
      return UserZoneInsertRecord(page, iiImg, *pZone, nZone == kLastZone ? page.UserZoneCount() : nZone, fit);
    });
  });
}

RECERR kRecUpdateZone(HPAGE hPage, IMAGEINDEX iiImg, const ZONE* pZone, int nZone) {
  return ApiCall(kRecordArguments, hPage, iiImg, pZone, nZone).WithPage(hPage, [&](CPage& page) {
    return StoreZone(page, iiImg, pZone, [&](const FieldFitter& fit) {
      // A zone that is not there is answered to the host alone: the earlier error stays readable.
      const int index = ResolveUserZone(page, nZone);
      if (!page.UserZone(index)) return ApiCall::Unrecorded(ZONE_INDEX_ERR);
      return UserZoneUpdateRecord(page, iiImg, *pZone, index, fit);
    });
  });
}

RECERR kRecDeleteZone(HPAGE hPage, int nZone) {
  return ApiCall("hPage=%p, nZone=%i", hPage, nZone).WithLockedPage(hPage, [&](CPage& page) {
    return UserZoneDelete(page, ResolveUserZone(page, nZone));
  });
}

RECERR kRecDeleteAllZones(HPAGE hPage) {
  return ApiCall("hPage=%p", hPage).WithLockedPage(hPage, [](CPage& page) {
    page.FreeUserZoneBuffer();
    page.FreeOCRZoneBuffer();
  });
}

RECERR kRecGetZoneCount(HPAGE hPage, int* pnZones) {
  return GetCount(ApiCall("hPage=%p, pnZones=%p", hPage, pnZones), hPage, ZoneList::kUser, pnZones);
}

RECERR kRecGetOCRZoneCount(HPAGE hPage, int* pnOCRZones) {
  return GetCount(ApiCall("hPage=%p, pnOCRZones=%p", hPage, pnOCRZones), hPage, ZoneList::kOcr, pnOCRZones);
}

RECERR kRecGetZoneInfo(HPAGE hPage, IMAGEINDEX iiImg, ZONE* pZone, int nZone) {
  return GetInfo(ApiCall(kRecordArguments, hPage, iiImg, pZone, nZone), hPage, ZoneList::kUser, iiImg, pZone, nZone);
}

RECERR kRecGetOCRZoneInfo(HPAGE hPage, IMAGEINDEX iiImg, ZONE* pZone, int nZone) {
  return GetInfo(ApiCall(kRecordArguments, hPage, iiImg, pZone, nZone), hPage, ZoneList::kOcr, iiImg, pZone, nZone);
}

RECERR kRecGetOCRZoneData(HPAGE hPage, IMAGEINDEX iiImg, ZONEDATA* pZoneData, int nZone) {
  return ApiCall("hPage=%p, iiImg=%i, pZoneData=%p, nZone=%i", hPage, iiImg, pZoneData, nZone)
      .WithLockedPage(hPage, [&](CPage& page) {
        const CZone& zone = RequireZone(page, ZoneList::kOcr, ResolveZone(page, ZoneList::kOcr, nZone));
        if (!pZoneData) return;
        *pZoneData = {zone.clr, {static_cast<int16_t>(zone.langs[0]), static_cast<int16_t>(zone.langs[1])}};
        ApiCall::Detail("pZoneData->color=%u, languages[0]=%d, languages[1]=%d", zone.clr, zone.langs[0],
                        zone.langs[1]);
      });
}

RECERR kRecSetZoneOrder(HPAGE hPage, const int* order) {
  return ApiCall("hPage=%p, oder=%p", hPage, order).WithLockedPage(hPage, [&](CPage& page) {
    if (page.UserZoneCount() > 0) RequirePointers(order);
    UserZoneSetOrder(page, order);
  });
}

RECERR kRecCopyOCRZones(HPAGE hPage) {
  return ApiCall({"hPage=%p", "kRecCopyOCRZonesToUserZones"}, hPage).WithLockedPage(hPage, [](CPage& page) {
    return page.CopyOCRZonesToUserZones();
  });
}

RECERR kRecCopyUserZones(HPAGE hPage) {
  return ApiCall({"hPage=%p", "kRecCopyUserZonesToUserZones"}, hPage).WithLockedPage(hPage, OCRZoneCopyUserZones);
}

RECERR kRecGetZoneLayout(HPAGE hPage, IMAGEINDEX iiImg, RECT** ppRects, int* pnRects, int nZone) {
  return GetLayout(ApiCall(kLayoutArguments, hPage, iiImg, ppRects, pnRects, nZone), hPage, ZoneList::kUser, iiImg,
                   ppRects, pnRects, nZone);
}

RECERR kRecGetOCRZoneLayout(HPAGE hPage, IMAGEINDEX iiImg, RECT** ppRects, int* pnRects, int nZone) {
  return GetLayout(ApiCall(kLayoutArguments, hPage, iiImg, ppRects, pnRects, nZone), hPage, ZoneList::kOcr, iiImg,
                   ppRects, pnRects, nZone);
}

RECERR kRecGetZoneNodeArray(HPAGE hPage, IMAGEINDEX iiImg, POINT** ppNodes, int* pnNodes, int nZone) {
  return GetNodes(ApiCall(UntracedCallSite()), hPage, ZoneList::kUser, iiImg, ppNodes, pnNodes, nZone);
}

RECERR kRecGetOCRZoneNodeArray(HPAGE hPage, IMAGEINDEX iiImg, POINT** ppNodes, int* pnNodes, int nZone) {
  return GetNodes(ApiCall(UntracedCallSite()), hPage, ZoneList::kOcr, iiImg, ppNodes, pnNodes, nZone);
}

RECERR kRecAddZoneRect(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone) {
  return ChangeArea(hPage, iiImg, pRect, nZone, false);
}

RECERR kRecSubZoneRect(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone) {
  return ChangeArea(hPage, iiImg, pRect, nZone, true);
}

RECERR kRecSetZoneLayout(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRects, int length, int nZone) {
  return ApiCall("hPage=%p, iiImg=%i, pRects=%p, length=%i, nZone=%i", hPage, iiImg, pRects, length, nZone)
      .WithLockedPage(hPage, [&](CPage& page) {
        RequireImageSlot(iiImg);
        return UserZoneSetLayout(page, iiImg, std::span(pRects, pRects && length > 0 ? length : 0),
                                 ResolveUserZone(page, nZone));
      });
}
