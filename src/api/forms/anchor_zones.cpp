// The exported calls that make and edit the anchor zones of a template page.
#include "forms/template/anchor_zones.h"

#include "api/forms/form_call.h"
#include "page/anchors/anchor.h"
#include "page/images/page_geometry.h"

using namespace velmora;

namespace {

// The one flag that kRecSetAnchorFlag accepts, kept as an int so that it compares directly with
// the caller's number.
constexpr int kSettableFlag = static_cast<int>(AnchorFlag::kRecognize);
// This and the next constant are what kRecGetAnchorInfo reports for a user zone that is not an
// anchor.
constexpr int kNoAnchorContent = AC_NONE;
constexpr int kNoAnchorRole = 4;

// The anchor of user zone `nZone` (-1 for the last), after the index check.
CAnchor& AnchorOf(const CPage& page, int& nZone) {
  // nZone is a reference, so the caller's variable is replaced by the resolved index: on a page
  // with three user zones, -1 becomes 2.
  nZone = ResolveUserZone(page, nZone);
  RequireZone(page, ZoneList::kUser, nZone);
  CAnchor* anchor = page.GetUserZoneAnchorInfo(nZone);
  // The index was valid, but the zone there carries no anchor; callers can therefore use the
  // returned reference without a null test.
  if (!anchor) ThrowError(API_PARAMETER_ERR);
  return *anchor;
}

// The stricter form of AnchorOf for the text and pattern calls: the zone must be of type ZT_IGNORE
// and its anchor must also pass AsReadable. Otherwise it throws API_PARAMETER_ERR. It resolves
// nZone in place in the same way.
CReadableAnchor& ReadableAnchorOf(const CPage& page, int& nZone) {
  nZone = ResolveUserZone(page, nZone);
  const CZone& zone = RequireZone(page, ZoneList::kUser, nZone);
  CReadableAnchor* anchor = zone.type == ZT_IGNORE ? AsReadable(zone.GetAnchorInfo()) : nullptr;
  if (!anchor) ThrowError(API_PARAMETER_ERR);
  return *anchor;
}

// The drift setter and getter both take the resolution from here, so for the same image index they
// work on the same basis.
SIZE ResolutionOf(const CPage& page, IMAGEINDEX ii) {
  SIZE resolution{};
  GetImgDPI(page, ii, resolution);
  return resolution;
}

// Serves the user-zone and OCR-zone exports, which differ just in `list`. The default for
// `function` is evaluated where the call is written, so the trace names the export and not this
// helper.
RECERR BarTypesOf(int sid, HPAGE hPage, ZoneList list, int nZone, BAR_ENA* pBarEna, int* BarBinary, int* pZoneLevel,
                  const char* function = __builtin_FUNCTION()) {
  return ApiCall(sid, {"sid=%i, hPage=%p, nZone=%i, pBarEna=%p, BarBinary=%p, pZoneLevel=%p", function}, sid, hPage,
                 nZone, pBarEna, BarBinary, pZoneLevel)
      .WithPage(hPage, [&](CPage& page) {
        const CZone& zone = RequireZone(page, list, ResolveZone(page, list, nZone));
        // The zone is checked ahead of the pointer, so a bad index is what gets reported when both
        // are wrong. BarBinary and pZoneLevel are optional.
        RequirePointers(pBarEna);
        // GetBarTypes fills the caller's array and also tells where the types come from: its
        // answer becomes 1 or 0 in pZoneLevel.
        const bool own = zone.GetBarTypes(*pBarEna);
        if (pZoneLevel) *pZoneLevel = own ? 1 : 0;
        bool binary = false;
        zone.GetBarBinary(&binary);
        if (BarBinary) *BarBinary = binary ? 1 : 0;
      });
}

}  // namespace

RECERR kRecInsertAnchorZone(int sid, HPAGE hPage, int aContent, int aType, int nZone) {
  return ApiCall(sid, "sid=%i, hPage=%p, aContent=%i, aType=%i, nZone=%i", sid, hPage, aContent, aType, nZone)
      .WithPage(hPage, [&](CPage& page) {
        // kLastZone means appending here: with three user zones the new one goes in at index 3.
        // ResolveUserZone would be wrong for this, as it gives the last existing zone, index 2.
        return InsertAnchorZone(page, aContent, aType, nZone == kLastZone ? page.UserZoneCount() : nZone);
      });
}

RECERR kRecGetAnchorInfo(HPAGE hPage, int nZone, int* aContent, int* aType) {
  return ApiCall("hPage=%p, nZone=%i, aContent=%p, aType=%p", hPage, nZone, aContent, aType)
      .WithPage(hPage, [&](CPage& page) {
        const CZone& zone = RequireZone(page, ZoneList::kUser, ResolveUserZone(page, nZone));
        RequirePointers(aContent, aType);
        *aContent = kNoAnchorContent;
        *aType = kNoAnchorRole;
        // The two "none" values are written before this test, so a plain zone is a successful
        // answer and not an error.
        if (!zone.IsAnchorZone()) return;
        *aContent = zone.GetAnchorInfo()->GetType();
        *aType = zone.GetAnchorInfo()->type;
      });
}

RECERR kRecUpdateAnchorZone(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pRect=%p, nZone=%i", sid, hPage, iiImg, pRect, nZone)
      .WithPage(hPage, [&](CPage& page) {
        RequirePointers(pRect);
        // pRect is dereferenced in this call, so RequirePointers must come before it.
        return UpdateAnchorZone(page, iiImg, *pRect, ResolveUserZone(page, nZone));
      });
}

RECERR kRecSetAnchorContent(HPAGE hPage, int nZone, int aContent) {
  return ApiCall("hPage=%p, nZone=%i, aContent=%i", hPage, nZone, aContent).WithPage(hPage, [&](CPage& page) {
    return SetAnchorContent(page, ResolveUserZone(page, nZone), aContent);
  });
}

RECERR kRecSetAnchorType(HPAGE hPage, int nZone, int aType) {
  return ApiCall("hPage=%p, nZone=%i, aType=%i", hPage, nZone, aType).WithPage(hPage, [&](CPage& page) {
    return SetAnchorType(page, ResolveUserZone(page, nZone), aType);
  });
}

RECERR kRecSetAnchorFlag(HPAGE hPage, int nZone, int flag, int value) {
  return ApiCall("hPage=%p, nZone=%i, flag=%i, value=%i", hPage, nZone, flag, value)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        // Checked ahead of the flag so that a bad zone index is reported first. The resolved index
        // is not kept; AnchorOf below resolves nZone again and then requires an anchor.
        RequireZone(page, ZoneList::kUser, ResolveUserZone(page, nZone));
        if (flag != kSettableFlag) return SetError(API_PARAMETER_ERR);
        CAnchor& anchor = AnchorOf(page, nZone);
        // Nothing but 1 switches the flag on; 2 or -1 switches it off just as 0 does.
        const bool on = value == 1;
        // Setting the value the flag already has is a success that changes nothing, so the page is
        // not told of a change.
        if (anchor.GetFlag(AnchorFlag::kRecognize) == on) return REC_OK;
        anchor.SetFlag(AnchorFlag::kRecognize, on);
        // Reached after a real change alone. The anchor is edited directly through its reference,
        // so the page has to be told here.
        page.OnUserZoneChanged(false);
        return REC_OK;
      });
}

RECERR kRecGetAnchorFlag(HPAGE hPage, int nZone, int flag, int* value) {
  return ApiCall("hPage=%p, nZone=%i, flag=%i, value=%p", hPage, nZone, flag, value).WithPage(hPage, [&](CPage& page) {
    const CAnchor& anchor = AnchorOf(page, nZone);
    RequirePointers(value);
    *value = anchor.GetFlag(static_cast<AnchorFlag>(flag)) ? 1 : 0;
  });
}

RECERR kRecSetAnchorText(HPAGE hPage, int nZone, const WCHAR* pText) {
  return ApiCall("hPage=%p, nZone=%i, pText=%S", hPage, nZone, pText).WithPage(hPage, [&](CPage& page) {
    // A null text is treated as an empty one, so a host can clear the text either way.
    const RECERR result = ReadableAnchorOf(page, nZone).SetText(pText ? pText : u"");
    // A text that SetText turns down causes no change notice, and its code goes back to the
    // caller.
    if (result == REC_OK) page.OnUserZoneChanged(false);
    return result;
  });
}

RECERR kRecGetAnchorText(HPAGE hPage, int nZone, WCHAR** ppText) {
  // Cleared before the call proper starts, so the caller finds null and not an old pointer even if
  // the page or zone is turned down.
  if (ppText) *ppText = nullptr;
  return ApiCall("hPage=%p, nZone=%i, ppText=%p", hPage, nZone, ppText).WithPage(hPage, [&](CPage& page) {
    RequirePointers(ppText);
    return HandOutText(std::u16string_view(ReadableAnchorOf(page, nZone).GetText()), ppText);
  });
}

RECERR kRecSetAnchorRegExp(HPAGE hPage, int nZone, const WCHAR* pRegExp) {
  return ApiCall("hPage=%p, nZone=%i, pRegExp=%S", hPage, nZone, pRegExp).WithPage(hPage, [&](CPage& page) {
    const RECERR result = ReadableAnchorOf(page, nZone).SetRegExp(pRegExp ? pRegExp : u"");
    if (result == REC_OK) page.OnUserZoneChanged(false);
    return result;
  });
}

RECERR kRecGetAnchorRegExp(HPAGE hPage, int nZone, WCHAR** ppRegExp) {
  if (ppRegExp) *ppRegExp = nullptr;
  return ApiCall("hPage=%p, nZone=%i, ppRegExp=%p", hPage, nZone, ppRegExp).WithPage(hPage, [&](CPage& page) {
    RequirePointers(ppRegExp);
    // Uses HandOutWholeText, which hands out a copy for an empty pattern too, so success comes
    // with a non-null pointer.
    return HandOutWholeText(std::u16string_view(ReadableAnchorOf(page, nZone).GetRegExp()), ppRegExp);
  });
}

RECERR kRecSetAnchorDrift(HPAGE hPage, IMAGEINDEX iiImg, int nZone, SIZE drift) {
  return ApiCall("hPage=%p, iiImg=%i, nZone=%i, drift.cx=%i, drift.cy=%i", hPage, iiImg, nZone, drift.cx, drift.cy)
      .WithPage(hPage, [&](CPage& page) {
        // The drift is passed together with the resolution of image iiImg. kRecGetAnchorDrift also
        // asks with a resolution, so a host should name the same image in both calls to compare
        // the numbers.
        AnchorOf(page, nZone).SetDrift(drift, ResolutionOf(page, iiImg));
        page.OnUserZoneChanged(false);
      });
}

RECERR kRecGetAnchorDrift(HPAGE hPage, IMAGEINDEX iiImg, int nZone, SIZE* drift) {
  return ApiCall("hPage=%p, iiImg=%i, nZone=%i, drift=%p", hPage, iiImg, nZone, drift)
      .WithPage(hPage, [&](CPage& page) {
        // The anchor is looked up before the output pointer is tested, so an error in the zone
        // takes precedence.
        const CAnchor& anchor = AnchorOf(page, nZone);
        RequirePointers(drift);
        *drift = anchor.GetDrift(ResolutionOf(page, iiImg));
      });
}

RECERR kRecSetAnchorRefPoint(HPAGE hPage, int nZone, int ref) {
  return ApiCall("hPage=%p, nZone=%i, ref=%i", hPage, nZone, ref).WithPage(hPage, [&](CPage& page) {
    // The caller's number is kept through a plain cast, and kRecGetAnchorRefPoint casts it back
    // for its answer.
    AnchorOf(page, nZone).refPoint = static_cast<RefPointRule>(ref);
    page.OnUserZoneChanged(false);
  });
}

RECERR kRecGetAnchorRefPoint(HPAGE hPage, int nZone, int* pref) {
  return ApiCall("hPage=%p, nZone=%i, pref=%p", hPage, nZone, pref).WithPage(hPage, [&](CPage& page) {
    const CAnchor& anchor = AnchorOf(page, nZone);
    RequirePointers(pref);
    *pref = static_cast<int>(anchor.refPoint);
  });
}

RECERR kRecSetZoneRefAnchors(HPAGE hPage, int nZone, int mode, const int* refAnchors) {
  return ApiCall("hPage=%p, nZone=%i, mode=%i, refAnchors=%p", hPage, nZone, mode, refAnchors)
      .WithPage(hPage, [&](CPage& page) {
        return page.SetUserZoneRefAnchors(nZone, static_cast<REF_ANCHOR_MODE>(mode), refAnchors);
      });
}

RECERR kRecGetZoneRefAnchors(HPAGE hPage, int nZone, int* pmode, int* refAnchors) {
  return ApiCall("hPage=%p, nZone=%i, pmode=%p, refAnchors=%p", hPage, nZone, pmode, refAnchors)
      .WithPage(hPage, [&](CPage& page) {
        // The index goes to RequireZone as given, without the step through ResolveUserZone that
        // the anchor calls take.
        const CZone& zone = RequireZone(page, ZoneList::kUser, nZone);
        RequirePointers(pmode, refAnchors);
        // The first two slots are filled in any mode, so the caller's array needs at least two
        // entries, and four for the modes that copy four below.
        refAnchors[0] = refAnchors[1] = ZoneProperties::kNoZone;
        // The mode decides how many entries count. RAM_ONE copies one, so slot 1 keeps kNoZone;
        // RAM_NONE copies none and leaves kNoZone in both; a mode other than these three copies
        // four.
        const int copied = zone.refAnchorMode == RAM_NONE  ? 0
                           : zone.refAnchorMode == RAM_ONE ? 1
                           : zone.refAnchorMode == RAM_TWO ? 2
                                                           : 4;
        std::copy_n(zone.refAnchors.begin(), copied, refAnchors);
        *pmode = zone.refAnchorMode;
      });
}

RECERR kRecSetZoneBarTypes(HPAGE hPage, int nZone, const BAR_ENA* pBarEna, int BarBinary) {
  return ApiCall("hPage=%p, nZone=%i, pBarEna=%p, BarBinary=%i", hPage, nZone, pBarEna, BarBinary)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        const int index = ResolveUserZone(page, nZone);
        RequireZone(page, ZoneList::kUser, index);
        // A null pBarEna is passed on as null. If this step fails, the binary setting is left
        // alone; if the next one fails, the types set here stay.
        RETURN_IF_FAILED(page.SetUserZoneBarTypes(index, pBarEna ? *pBarEna : nullptr));
        return page.SetUserZoneBarBinary(index, BarBinary);
      });
}

RECERR kRecGetZoneBarTypes(int sid, HPAGE hPage, int nZone, BAR_ENA* pBarEna, int* BarBinary, int* pZoneLevel) {
  return BarTypesOf(sid, hPage, ZoneList::kUser, nZone, pBarEna, BarBinary, pZoneLevel);
}

RECERR kRecGetOCRZoneBarTypes(int sid, HPAGE hPage, int nZone, BAR_ENA* pBarEna, int* BarBinary, int* pZoneLevel) {
  return BarTypesOf(sid, hPage, ZoneList::kOcr, nZone, pBarEna, BarBinary, pZoneLevel);
}

RECERR kRecInsertDropOutColorZone(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone) {
  return ApiCall("hPage=%p, iiImg=%i, pRect=%p, nZone=%i", hPage, iiImg, pRect, nZone)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(pRect);
        // A page may hold one drop-out colour zone. The scan runs before anything is inserted, so
        // a refused call leaves the page as it was.
        for (int i = 0; i < page.UserZoneCount(); ++i)
          if (page.UserZone(i)->type == ZT_IGNORE && page.UserZone(i)->Has(kZoneDropOutColor))
            return SetError(API_PARAMETER_ERR);
        // Zeroed first, so the fields not set below have a defined value when the record is
        // inserted.
        ZONE zone{};
        zone.type = ZT_IGNORE;
        zone.fm = FM_NO_OCR;
        zone.rect = *pRect;
        // Worked out before the insertion, because the zone count is larger afterwards: with three
        // zones the new one is index 3, and the same index is needed again for the mark.
        const int index = nZone == kLastZone ? page.UserZoneCount() : nZone;
        RETURN_IF_FAILED(UserZoneInsertRecord(page, iiImg, zone, index));
        // The mark is what the scans here look for. It can be set only once the zone exists, so a
        // failed insertion returns before this.
        page.SetDropoutColorZone(index, true);
        return REC_OK;
      });
}

RECERR kRecGetDropOutColorZoneIndex(HPAGE hPage, int* nZone) {
  return ApiCall("hPage=%p, nZone=%p", hPage, nZone).WithPage(hPage, [&](CPage& page) -> RECERR {
    RequirePointers(nZone);
    *nZone = -1;
    for (int i = 0; i < page.UserZoneCount(); ++i) {
      // The type and the mark must both fit, the same test that kRecInsertDropOutColorZone uses to
      // refuse a second zone.
      if (page.UserZone(i)->type == ZT_IGNORE && page.UserZone(i)->Has(kZoneDropOutColor)) {
        *nZone = i;
        return REC_OK;
      }
    }
    // Finding none is a warning, with -1 already in *nZone; a host should not take it for a failed
    // call.
    return SetError(ZONE_NOTFOUND_WARN);
  });
}
