// The exported calls for a zone's name, id, form field and state of form processing.
#include <velmora/zone_calls.h>

#include "api/zones/zone_call.h"
#include "page/zones/form_field_info.h"

using namespace velmora;

namespace {

// Shared by the user and OCR name setters. The name pointer is checked before the zone, so a null
// name is reported even when the index is wrong too.
RECERR SetName(ApiCall&& call, HPAGE handle, ZoneList list, int index, const WCHAR* name) {
  return call.WithLockedPage(handle, [&](CPage& page) {
    RequirePointers(name);
    // The index is resolved first and only the resolved one is checked and used. Passing the
    // caller's raw value to the setters below would bypass that step.
    index = ResolveZone(page, list, index);
    RequireZone(page, list, index);
    if (list == ZoneList::kUser) {
      page.SetUserZoneFormFieldName(index, name);
    } else {
      page.SetOCRZoneFormFieldName(index, name);
    }
  });
}

// The default argument `function` is evaluated where GetName is called, so the trace carries the
// name of the exported call and not GetName. An A form reaches this through its U8 form and is
// therefore traced as U8.
template <class Char>
RECERR GetName(HPAGE hPage, ZoneList list, int nZone, Char** ppName, const char* function = __builtin_FUNCTION()) {
  // The output is cleared before any check, so a bad page or zone leaves the caller with null and
  // not with a stale pointer. A null ppName is passed over here and refused once the page is
  // locked.
  if (ppName) *ppName = nullptr;
  return ApiCall({"hPage=%p, nZone=%d, ppName=%p", function}, hPage, nZone, ppName)
      .WithLockedPage(hPage, [&](CPage& page) {
        RequirePointers(ppName);
        return HandOutText(std::u16string_view(RequireZone(page, list, ResolveZone(page, list, nZone)).name), ppName);
      });
}

RECERR GetId(ApiCall&& call, HPAGE handle, ZoneList list, int index, int* id) {
  return call.WithLockedPage(handle, [&](CPage& page) {
    // The zone is looked up before the pointer is checked, so with both wrong the caller hears
    // about the zone.
    const CZone& zone = RequireListedZone(page, list, ResolveZone(page, list, index));
    RequirePointers(id);
    *id = zone.zoneid;
  });
}

// Tells CopyFieldInfo which side is written: kToZone changes the zone, kFromZone fills the
// caller's record.
enum class Direction { kToZone, kFromZone };

// Serves all four form field calls. The two list checks are written out here, where the other
// helpers use RequireZone or RequireListedZone, because these errors need the form without a
// return line.
RECERR CopyFieldInfo(ApiCall&& call, HPAGE handle, ZoneList list, int index, HFORMFIELDINFO ffi, Direction direction) {
  return call.WithLockedPage(handle, [&](CPage& page) {
    // A zone that is not there is put on record and answered without a return line.
    index = ResolveZone(page, list, index);
    // An empty list and a bad index get different codes: with no zones any index gives
    // ZONE_NOTFOUND_ERR, while a wrong index into a filled list gives ZONE_INDEX_ERR.
    if (ZoneCount(page, list) == 0) ThrowError(ApiCall::WithoutReturnLine(ZONE_NOTFOUND_ERR));
    if (!ZoneAt(page, list, index)) ThrowError(ApiCall::WithoutReturnLine(ZONE_INDEX_ERR));
    CZone& zone = *ZoneAt(page, list, index);
    RequirePointers(ffi);
    // The cast is not verified at run time, so the handle must really refer to a
    // CZoneFormFieldInfo.
    auto& info = static_cast<CZoneFormFieldInfo&>(*ffi);
    // Reading returns here, so only a write goes on to report that the list's content changed.
    // Code that alters the zone belongs after this line.
    if (direction == Direction::kFromZone) return zone.GetFormFieldInfo(info);
    zone.SetFormFieldInfo(info);
    OnZoneContentChanged(page, list);
  });
}

// The index is used as given, without the ResolveZone step that the name and id calls take, so it
// must already be an index into the list.
RECERR GetState(ApiCall&& call, HPAGE handle, ZoneList list, int index, FTE_ZONE_STATE* state) {
  return call.WithLockedPage(handle, [&](CPage& page) {
    const CZone& zone = RequireListedZone(page, list, index);
    RequirePointers(state);
    *state = zone.FTEZoneState;
  });
}

// Maps the zone state to the number handed to callers: 0 for a match, 1 for a missing anchor, 2
// for a data rule mismatch. States not named here give -1.
int FormRecognitionInfoOf(FTE_ZONE_STATE state) {
  switch (state) {
    case FTE_OK: return 0;
    case FTE_ANCHOR_NOT_FOUND: return 1;
    case FTE_DATARULE_MISMATCH: return 2;
    default: return -1;
  }
}

// Shared by the U8, A and W forms. The function name is spelled out in the call site, so all three
// are traced under the same name without a suffix.
template <class Char>
RECERR GetRecognitionState(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar, Char** ppDataRuleName) {
  if (ppDataRuleName) *ppDataRuleName = nullptr;
  return ApiCall(
             {"hPage=%p, xZone=%i, pInfo=%p, pNumModChar=%p, ppDataRuleName=%p", "kRecGetOCRZoneFormRecognitionState"},
             hPage, xZone, pInfo, pNumModChar, ppDataRuleName)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        const CZone& zone = RequireListedZone(page, ZoneList::kOcr, xZone);
        // Only pInfo is required; the other two outputs may be null and are then skipped.
        RequirePointers(pInfo);
        *pInfo = FormRecognitionInfoOf(zone.FTEZoneState);
        // This is 0 or -1 and not a running count. A zone in state FTE_ANCHOR_NOT_FOUND, for
        // example, gives 1 in pInfo and -1 here.
        if (pNumModChar) *pNumModChar = zone.FTEZoneState == FTE_OK ? 0 : -1;
        // The data rule name is taken from the zone's chk_sect field. When it is asked for, the
        // result of handing it out becomes the result of the call, after the numbers have already
        // been written.
        return ppDataRuleName ? HandOutText(ViewOfField(zone.chk_sect), ppDataRuleName) : REC_OK;
      });
}

constexpr const char* kNameArguments = "hPage=%p, nZone=%d, pZoneName=%S";
constexpr const char* kFieldArguments = "hPage=%p, xZone=%i, ffi:%p";
constexpr const char* kStateArguments = "hPage=%p, xZone=%i, pfteZoneState=%p";

}  // namespace

RECERR kRecSetZoneNameW(HPAGE hPage, int nZone, const WCHAR* pZoneName) {
  return SetName(ApiCall(kNameArguments, hPage, nZone, pZoneName), hPage, ZoneList::kUser, nZone, pZoneName);
}

// The text is converted to UTF-16 and the W form does the rest, so checks and tracing happen
// there. Any temporary made by the conversion lives until that call has returned.
RECERR kRecSetZoneNameU8(HPAGE hPage, int nZone, const char* pZoneName) {
  return kRecSetZoneNameW(hPage, nZone, Utf8toUtf16(pZoneName));
}

RECERR kRecSetZoneNameA(HPAGE hPage, int nZone, const char* pZoneName) {
  return kRecSetZoneNameU8(hPage, nZone, pZoneName);
}

// The character type of ppName selects the template instance: WCHAR hands the stored UTF-16 name
// out wide, char hands it out narrow.
RECERR kRecGetZoneNameW(HPAGE hPage, int nZone, WCHAR** ppName) {
  return GetName(hPage, ZoneList::kUser, nZone, ppName);
}

RECERR kRecGetZoneNameU8(HPAGE hPage, int nZone, char** ppName) {
  return GetName(hPage, ZoneList::kUser, nZone, ppName);
}

RECERR kRecGetZoneNameA(HPAGE hPage, int nZone, char** ppName) { return kRecGetZoneNameU8(hPage, nZone, ppName); }

// Differs from the user zone form only in the list it names, which is what makes SetName pick the
// OCR setter.
RECERR kRecSetOCRZoneNameW(HPAGE hPage, int nZone, const WCHAR* pZoneName) {
  return SetName(ApiCall(kNameArguments, hPage, nZone, pZoneName), hPage, ZoneList::kOcr, nZone, pZoneName);
}

RECERR kRecSetOCRZoneNameU8(HPAGE hPage, int nZone, const char* pZoneName) {
  return kRecSetOCRZoneNameW(hPage, nZone, Utf8toUtf16(pZoneName));
}

RECERR kRecSetOCRZoneNameA(HPAGE hPage, int nZone, const char* pZoneName) {
  return kRecSetOCRZoneNameU8(hPage, nZone, pZoneName);
}

RECERR kRecGetOCRZoneNameW(HPAGE hPage, int nZone, WCHAR** ppName) {
  return GetName(hPage, ZoneList::kOcr, nZone, ppName);
}

RECERR kRecGetOCRZoneNameU8(HPAGE hPage, int nZone, char** ppName) {
  return GetName(hPage, ZoneList::kOcr, nZone, ppName);
}

RECERR kRecGetOCRZoneNameA(HPAGE hPage, int nZone, char** ppName) { return kRecGetOCRZoneNameU8(hPage, nZone, ppName); }

RECERR kRecCreateZoneId(HPAGE hPage, int* pId) {
  return ApiCall(UntracedCallSite()).WithPage(hPage, [&](CPage& page) {
    RequirePointers(pId);
    *pId = page.CreateZoneId();
  });
}

RECERR kRecSetZoneId(HPAGE hPage, int nZone, int id) {
  return ApiCall(UntracedCallSite()).WithLockedPage(hPage, [&](CPage& page) {
    const int index = ResolveUserZone(page, nZone);
    // The resolved index is checked before the setter sees it. The id itself is passed on as
    // given; nothing here looks for another zone that already has it.
    RequireListedZone(page, ZoneList::kUser, index);
    page.SetUserZoneId(index, id);
  });
}

// Like its OCR counterpart it leaves all checks to GetId, so the two differ in nothing but the
// list.
RECERR kRecGetZoneId(HPAGE hPage, int nZone, int* pId) {
  return GetId(ApiCall(UntracedCallSite()), hPage, ZoneList::kUser, nZone, pId);
}

RECERR kRecGetOCRZoneId(HPAGE hPage, int nZone, int* pId) {
  return GetId(ApiCall(UntracedCallSite()), hPage, ZoneList::kOcr, nZone, pId);
}

RECERR kRecSetZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi) {
  return CopyFieldInfo(ApiCall(kFieldArguments, hPage, xZone, ffi), hPage, ZoneList::kUser, xZone, ffi,
                       Direction::kToZone);
}

RECERR kRecGetZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi) {
  return CopyFieldInfo(ApiCall(kFieldArguments, hPage, xZone, ffi), hPage, ZoneList::kUser, xZone, ffi,
                       Direction::kFromZone);
}

RECERR kRecSetOCRZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi) {
  return CopyFieldInfo(ApiCall(kFieldArguments, hPage, xZone, ffi), hPage, ZoneList::kOcr, xZone, ffi,
                       Direction::kToZone);
}

RECERR kRecGetOCRZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi) {
  return CopyFieldInfo(ApiCall("hPage=%p, xZone=%i, &pField:%p", hPage, xZone, ffi), hPage, ZoneList::kOcr, xZone, ffi,
                       Direction::kFromZone);
}

RECERR kRecSetUserZoneFTEState(HPAGE hPage, int xZone, FTE_ZONE_STATE fteZoneState) {
  return ApiCall("hPage=%p, xZone=%i, fteZoneState=%i", hPage, xZone, fteZoneState)
      .WithLockedPage(hPage, [&](CPage& page) {
        // The state setter gets the same index that was checked here. As in GetState, it is not
        // resolved first.
        RequireListedZone(page, ZoneList::kUser, xZone);
        return page.SetUserZoneFTEState(xZone, fteZoneState);
      });
}

RECERR kRecGetUserZoneFTEState(HPAGE hPage, int xZone, FTE_ZONE_STATE* pfteZoneState) {
  return GetState(ApiCall(kStateArguments, hPage, xZone, pfteZoneState), hPage, ZoneList::kUser, xZone, pfteZoneState);
}

RECERR kRecGetOCRZoneFTEState(HPAGE hPage, int xZone, FTE_ZONE_STATE* pfteZoneState) {
  return GetState(ApiCall(kStateArguments, hPage, xZone, pfteZoneState), hPage, ZoneList::kOcr, xZone, pfteZoneState);
}

RECERR kRecGetOCRZoneFormRecognitionStateU8(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar,
                                            char** ppDataRuleName) {
  return GetRecognitionState(hPage, xZone, pInfo, pNumModChar, ppDataRuleName);
}

// Hands out the same narrow text as the U8 form, since both use the char instance of
// GetRecognitionState.
RECERR kRecGetOCRZoneFormRecognitionStateA(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar,
                                           char** ppDataRuleName) {
  return GetRecognitionState(hPage, xZone, pInfo, pNumModChar, ppDataRuleName);
}

RECERR kRecGetOCRZoneFormRecognitionStateW(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar,
                                           WCHAR** ppDataRuleName) {
  return GetRecognitionState(hPage, xZone, pInfo, pNumModChar, ppDataRuleName);
}
