// The exported calls for the free attributes of a template page and of its zones.
#include "api/forms/form_call.h"

using namespace velmora;

namespace {

constexpr char16_t kQuietLookup = u'?';  // a key that begins with it may be missing without an error on record

// The key or value of a caller, as the maps keep it; null is empty.
template <class Char>
std::u16string Stored(const Char* text) {
  // From here on a null key and an empty key cannot be told apart.
  if (!text) return {};
  // The branch is chosen at compile time. The wide one compiles only where Char is char16_t, since
  // std::u16string cannot be built from a pointer to another character type.
  if constexpr (std::is_same_v<Char, char>) {
    return ToUtf16(text);
  } else {
    return std::u16string(text);
  }
}

// Both GetNext helpers run this before their ApiCall, so the outputs are null on any early way out
// too. A null argument is passed over here and left for HandOutPair to refuse.
template <class Char>
void ClearPair(Char** key, Char** value) {
  if (key) *key = nullptr;
  if (value) *value = nullptr;
}

// The pair, or IMG_NOMORE_WARN with both outputs null.
template <class Char>
RECERR HandOutPair(const AttributeMap::value_type* pair, Char** key, Char** value) {
  // The outputs are checked even when there is no pair. They are not cleared here: the null
  // outputs at the end of a walk come from the ClearPair that both callers have run.
  RequirePointers(key, value);
  if (!pair) return SetError(IMG_NOMORE_WARN);
  RETURN_IF_FAILED(HandOutText(std::u16string_view(pair->first), key));
  // The caller gets both texts or neither. If the value cannot be copied, the key that was already
  // handed out is freed and set back to null, so a failed call leaves nothing for the caller to
  // free.
  if (const RECERR result = HandOutText(std::u16string_view(pair->second), value); Failed(result)) {
    D_RmFree(*key);
    *key = nullptr;
    return result;
  }
  return REC_OK;
}

// ResolveZone turns the caller's index into the one that RequireZone looks up, so the get and
// get-next calls accept the same indexes in both lists. The zone belongs to the page, so the
// reference is to be used only inside the WithPage body.
const CZone& AddressedZone(const CPage& page, ZoneList list, int index) {
  return RequireZone(page, list, ResolveZone(page, list, index));
}

template <class Char>
RECERR SetTemplateAttribute(HPAGE hPage, const Char* key, const Char* value,
                            const char* function = __builtin_FUNCTION()) {
  // The texts are converted for the trace and again in the body. The trace therefore has UTF-16
  // for %S in the 8-bit forms as well, and shows a null key or value as empty.
  return ApiCall({"hPage=%p, key=%S, value=%S", function}, hPage, Stored(key), Stored(value))
      .WithPage(hPage, [&](CPage& page) { return page.SetTemplateAttribute(Stored(key), Stored(value)); });
}

template <class Char>
RECERR GetTemplateAttribute(HPAGE hPage, const Char* key, Char** value, const char* function = __builtin_FUNCTION()) {
  // Cleared before the chain, so the caller finds null here whenever the call ends before the
  // body.
  if (value) *value = nullptr;
  return ApiCall({"hPage=%p, key=%S, pValue=%p", function}, hPage, Stored(key), value)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(value);
        const std::u16string* found = page.GetTemplateAttribute(Stored(key));
        // A key that is not there is no failure: the call returns REC_OK and *value stays null. A
        // host has to test the pointer, not the code. The zone getter differs and returns
        // API_PARAMETER_ERR for the same case.
        return found ? HandOutText(std::u16string_view(*found), value) : REC_OK;
      });
}

template <class Char>
RECERR GetNextTemplateAttribute(HPAGE hPage, const Char* previous, Char** key, Char** value,
                                const char* function = __builtin_FUNCTION()) {
  // No cursor is kept between calls. The walk goes on from the key that the caller passes as
  // previous, usually the one it got last, until HandOutPair returns IMG_NOMORE_WARN.
  ClearPair(key, value);
  return ApiCall({"hPage=%p, prevkey=%S, key=%p, value=%p", function}, hPage, Stored(previous), key, value)
      .WithPage(hPage,
                [&](CPage& page) { return HandOutPair(page.GetNextTemplateAttribute(Stored(previous)), key, value); });
}

template <class Char>
RECERR SetZoneAttribute(HPAGE hPage, int nZone, const Char* key, const Char* value,
                        const char* function = __builtin_FUNCTION()) {
  return ApiCall({"hPage=%p, nZone=%i, key=%S, value=%S", function}, hPage, nZone, Stored(key), Stored(value))
      .WithPage(hPage, [&](CPage& page) {
        // Called for its check alone; the zone it returns is dropped. The index goes on to
        // SetUserZoneAttribute as given, without the ResolveZone step that the getters use, and
        // only the user list can be written through these calls.
        RequireZone(page, ZoneList::kUser, nZone);
        return page.SetUserZoneAttribute(nZone, Stored(key), Stored(value));
      });
}

template <class Char>
RECERR GetZoneAttribute(HPAGE hPage, ZoneList list, int nZone, const Char* key, Char** value,
                        const char* function = __builtin_FUNCTION()) {
  if (value) *value = nullptr;
  std::u16string looked_up = Stored(key);
  // The mark counts only for user zones and is cut off before the lookup: "?Color" on a user zone
  // looks for "Color" quietly, while on an OCR zone it looks for a key that is really named
  // "?Color". A lone "?" becomes the empty key.
  const bool quiet = list == ZoneList::kUser && looked_up.starts_with(kQuietLookup);
  if (quiet) looked_up.erase(0, 1);
  // Lives outside the chain so that it is destroyed after the ApiCall temporary, once result is
  // already held. It stays empty unless a quiet lookup misses.
  std::optional<SavedError> unchanged;
  const RECERR result = ApiCall({"hPage=%p, nZone=%i, key=%p, value=%p", function}, hPage, nZone, key, value)
                            .WithPage(hPage, [&](CPage& page) -> RECERR {
                              const CZone& zone = AddressedZone(page, list, nZone);
                              RequirePointers(value);
                              const std::u16string* found = zone.GetAttribute(looked_up);
                              if (!found) {
                                // Quiet changes what is on record, not the answer: a missing key
                                // returns API_PARAMETER_ERR either way. A bad zone index or a null
                                // output never gets this far, so those are treated the same with
                                // or without the mark.
                                if (quiet) unchanged.emplace();
                                return API_PARAMETER_ERR;
                              }
                              ApiCall::Detail("value=%S", *found);
                              return HandOutText(std::u16string_view(*found), value);
                            });
  return result;
}

template <class Char>
RECERR GetNextZoneAttribute(HPAGE hPage, ZoneList list, int nZone, const Char* previous, Char** key, Char** value,
                            const char* function = __builtin_FUNCTION()) {
  // Both outputs are cleared first, for the same reason as in the template walk. A leading "?" has
  // no special meaning in previous; it is passed on as part of the key.
  ClearPair(key, value);
  return ApiCall({"hPage=%p, nZone=%i, prevkey=%S, key=%p, value=%p", function}, hPage, nZone, Stored(previous), key,
                 value)
      .WithPage(hPage, [&](CPage& page) {
        return HandOutPair(AddressedZone(page, list, nZone).GetNextAttribute(Stored(previous)), key, value);
      });
}

}  // namespace

// The argument types pick the template instance: WCHAR here, char for both the A and the U8 form.
// Those two therefore treat their bytes alike and differ only in the name that is traced.
RECERR kRecSetTemplateAttributeW(HPAGE hPage, const WCHAR* key, const WCHAR* value) {
  return SetTemplateAttribute(hPage, key, value);
}
RECERR kRecSetTemplateAttributeA(HPAGE hPage, const char* key, const char* value) {
  return SetTemplateAttribute(hPage, key, value);
}
RECERR kRecSetTemplateAttributeU8(HPAGE hPage, const char* key, const char* value) {
  return SetTemplateAttribute(hPage, key, value);
}

RECERR kRecGetTemplateAttributeW(HPAGE hPage, const WCHAR* key, WCHAR** pValue) {
  return GetTemplateAttribute(hPage, key, pValue);
}
RECERR kRecGetTemplateAttributeA(HPAGE hPage, const char* key, char** pValue) {
  return GetTemplateAttribute(hPage, key, pValue);
}
RECERR kRecGetTemplateAttributeU8(HPAGE hPage, const char* key, char** pValue) {
  return GetTemplateAttribute(hPage, key, pValue);
}

RECERR kRecGetNextTemplateAttributeW(HPAGE hPage, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue) {
  return GetNextTemplateAttribute(hPage, prevKey, pKey, pValue);
}
RECERR kRecGetNextTemplateAttributeA(HPAGE hPage, const char* prevKey, char** pKey, char** pValue) {
  return GetNextTemplateAttribute(hPage, prevKey, pKey, pValue);
}
RECERR kRecGetNextTemplateAttributeU8(HPAGE hPage, const char* prevKey, char** pKey, char** pValue) {
  return GetNextTemplateAttribute(hPage, prevKey, pKey, pValue);
}

RECERR kRecSetZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* key, const WCHAR* value) {
  return SetZoneAttribute(hPage, nZone, key, value);
}
// As with the template calls, the A form does no conversion of its own and shares the char
// instance with the U8 form.
RECERR kRecSetZoneAttributeA(HPAGE hPage, int nZone, const char* key, const char* value) {
  return SetZoneAttribute(hPage, nZone, key, value);
}
RECERR kRecSetZoneAttributeU8(HPAGE hPage, int nZone, const char* key, const char* value) {
  return SetZoneAttribute(hPage, nZone, key, value);
}

RECERR kRecGetZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* key, WCHAR** pValue) {
  return GetZoneAttribute(hPage, ZoneList::kUser, nZone, key, pValue);
}
RECERR kRecGetZoneAttributeA(HPAGE hPage, int nZone, const char* key, char** pValue) {
  return GetZoneAttribute(hPage, ZoneList::kUser, nZone, key, pValue);
}
RECERR kRecGetZoneAttributeU8(HPAGE hPage, int nZone, const char* key, char** pValue) {
  return GetZoneAttribute(hPage, ZoneList::kUser, nZone, key, pValue);
}

// The OCR forms share the helper with the user forms, but passing ZoneList::kOcr turns off the
// quiet "?" lookup.
RECERR kRecGetOCRZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* key, WCHAR** pValue) {
  return GetZoneAttribute(hPage, ZoneList::kOcr, nZone, key, pValue);
}
RECERR kRecGetOCRZoneAttributeA(HPAGE hPage, int nZone, const char* key, char** pValue) {
  return GetZoneAttribute(hPage, ZoneList::kOcr, nZone, key, pValue);
}
RECERR kRecGetOCRZoneAttributeU8(HPAGE hPage, int nZone, const char* key, char** pValue) {
  return GetZoneAttribute(hPage, ZoneList::kOcr, nZone, key, pValue);
}

RECERR kRecGetNextZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue) {
  return GetNextZoneAttribute(hPage, ZoneList::kUser, nZone, prevKey, pKey, pValue);
}
RECERR kRecGetNextZoneAttributeA(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue) {
  return GetNextZoneAttribute(hPage, ZoneList::kUser, nZone, prevKey, pKey, pValue);
}
RECERR kRecGetNextZoneAttributeU8(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue) {
  return GetNextZoneAttribute(hPage, ZoneList::kUser, nZone, prevKey, pKey, pValue);
}

// Same walk as for user zones, over the attributes of a zone in the OCR list. There is no setter
// to match it here.
RECERR kRecGetNextOCRZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue) {
  return GetNextZoneAttribute(hPage, ZoneList::kOcr, nZone, prevKey, pKey, pValue);
}
RECERR kRecGetNextOCRZoneAttributeA(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue) {
  return GetNextZoneAttribute(hPage, ZoneList::kOcr, nZone, prevKey, pKey, pValue);
}
RECERR kRecGetNextOCRZoneAttributeU8(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue) {
  return GetNextZoneAttribute(hPage, ZoneList::kOcr, nZone, prevKey, pKey, pValue);
}
