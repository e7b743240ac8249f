// The exported calls on the key and value attributes of classes and documents.
#include <velmora/classifier.h>

#include "classifier/api/dc_call.h"
#include "core/api_call.h"

using namespace velmora;
using namespace velmora::DC;

namespace {

// The attribute map of a class or a document, reached from a handle of either.
struct Attributed {
  // Exactly one of `owner` and `document` is set, and SetAttribute tells the two cases apart by
  // that. Nothing is owned: the map lives inside the class or document and is valid only as long
  // as that is.
  const AttributeMap* map = nullptr;
  DCClass* owner = nullptr;
  DCDocument* document = nullptr;
};

// The attributes are reached through a reference, so `map` points at the live map and not at a
// copy.
Attributed ClassAttributes(RECDCSTRUCT* handle) {
  DCClass& owner = ClassOf(handle);
  return {&owner.Attributes(), &owner, nullptr};
}

Attributed DocumentAttributes(RECDCSTRUCT* handle) {
  DCDocument& document = DocumentOf(handle);
  return {&document.Attributes(), nullptr, &document};
}

// The narrow forms convert their key from UTF-8 and their results to it.
template <class Char>
std::u16string WideOf(const Char* text) {
  // Null becomes an empty string, so the result can no longer tell the two apart. Callers for
  // which the difference matters must test the original pointer.
  if (text == nullptr) return {};
  // The choice is made at compile time, and the branch not taken is discarded; the wide one would
  // not compile for char.
  if constexpr (std::is_same_v<Char, char>) {
    return ToUtf16(text);
  } else {
    return std::u16string(text);
  }
}

// The output is cleared first, so a null text reaches the caller as a null pointer and not as an
// empty string.
template <class Char>
void HandOutAttribute(const char16_t* text, Char** out) {
  *out = nullptr;
  if (text == nullptr) return;
  if constexpr (std::is_same_v<Char, char>) {
    HandOutAsUtf8(text, out);
  } else {
    HandOut(std::u16string_view(text), out);
  }
}

// One body for class and document, narrow and wide: `reach` turns the handle into its map, and
// Char follows from the key and value types, which must agree.
template <class Char>
RECERR GetAttribute(CallSite site, Attributed (*reach)(RECDCSTRUCT*), RECDCSTRUCT* handle, const Char* key,
                    Char** pValue) {
  return ApiCall(site, handle, key, pValue).Run([&] {
    // The pointer is checked, then cleared, and only then is the handle looked at, so a bad handle
    // still leaves null in pValue.
    RequireOut(pValue);
    *pValue = nullptr;
    const Attributed attributed = reach(handle);
    // The converted key needs a variable of its own because the lookup is given a bare pointer
    // into it. A null key is looked up as the empty string.
    const std::u16string wideKey = WideOf(key);
    // A missing attribute is no error here: the lookup's null simply becomes a null value for the
    // caller.
    HandOutAttribute(GetMapAttribute(*attributed.map, wideKey.c_str()), pValue);
  });
}

// Walks the attributes one at a time without keeping any state between calls. The caller starts
// with a null key and passes back the last key received: with two attributes, null gives the
// first, its key gives the second, and that key gives two nulls.
template <class Char>
RECERR GetNextAttribute(CallSite site, Attributed (*reach)(RECDCSTRUCT*), RECDCSTRUCT* handle, const Char* prevKey,
                        Char** pKey, Char** pValue) {
  return ApiCall(site, handle, prevKey, pKey, pValue).Run([&] {
    // Both outputs are checked before either is written, so a call refused for one of them leaves
    // the other untouched.
    RequireOut(pKey);
    RequireOut(pValue);
    *pKey = nullptr;
    *pValue = nullptr;
    const Attributed attributed = reach(handle);
    const std::u16string wideKey = WideOf(prevKey);
    const char16_t* nextKey = nullptr;
    // The test is on prevKey itself because wideKey is empty for null and for "" alike. Null asks
    // for the start of the walk, while an empty string is passed on as a key.
    const char16_t* value =
        GetNextMapAttribute(*attributed.map, prevKey == nullptr ? nullptr : wideKey.c_str(), &nextKey);
    // The end of the map is a success with both outputs null, and this is the caller's sign to
    // stop.
    if (value == nullptr) return;
    HandOutAttribute(nextKey, pKey);
    HandOutAttribute(value, pValue);
  });
}

// Sets an attribute through the class or document itself and not through the map, which Attributed
// offers only for reading.
template <class Char>
RECERR SetAttribute(CallSite site, Attributed (*reach)(RECDCSTRUCT*), RECDCSTRUCT* handle, const Char* key,
                    const Char* value) {
  return ApiCall(site, handle, key, value).Run([&]() -> RECERR {
    const Attributed attributed = reach(handle);
    // Exactly one of the two pointers is set, so testing `owner` is enough to know that `document`
    // can be used otherwise.
    DCProject* project =
        attributed.owner != nullptr ? attributed.owner->GetProject() : attributed.document->GetProject();
    // A class or document that belongs to no project has nothing to be write-protected by, so the
    // check is skipped. This comes before the key check, so a project that refuses changes is
    // reported first.
    if (project != nullptr) RequireWritable(ProjectOf(project));
    RequireOut(key);
    // Both strings must outlive the call below, which receives pointers into them.
    const std::u16string wideKey = WideOf(key);
    const std::u16string wideValue = WideOf(value);
    // A null value is passed on as null, since WideOf has made it an empty string and the two
    // would otherwise look the same to SetAttribute.
    const char16_t* newValue = value == nullptr ? nullptr : wideValue.c_str();
    return attributed.owner != nullptr ? attributed.owner->SetAttribute(wideKey.c_str(), newValue)
                                       : attributed.document->SetAttribute(wideKey.c_str(), newValue);
  });
}

}  // namespace

extern "C" {

// Both kinds of handle reach the templates as RECDCSTRUCT*, so the reach function named here has
// to match the handle; the compiler would not notice a mix-up.
RECERR kRecGetDCClassAttributeU8(HDCCLASS hDCClass, const char* key, char** pValue) {
  return GetAttribute({"hDCClass=%p, key=%p, pValue=%p"}, ClassAttributes, hDCClass, key, pValue);
}
// Uses the same char instance as the U8 form, so its text is UTF-8 as well and not in the system
// code page.
RECERR kRecGetDCClassAttributeA(HDCCLASS hDCClass, const char* key, char** pValue) {
  return GetAttribute({"hDCClass=%p, key=%p, pValue=%p"}, ClassAttributes, hDCClass, key, pValue);
}
// With WCHAR neither key nor value is converted from or to UTF-8.
RECERR kRecGetDCClassAttributeW(HDCCLASS hDCClass, const WCHAR* key, WCHAR** pValue) {
  return GetAttribute({"hDCClass=%p, key=%p, pValue=%p"}, ClassAttributes, hDCClass, key, pValue);
}
// The document forms differ from the class forms only in the reach function and the traced handle
// name.
RECERR kRecGetDCDocumentAttributeU8(HDCDOCUMENT hDCDocument, const char* key, char** pValue) {
  return GetAttribute({"hDCDocument=%p, key=%p, pValue=%p"}, DocumentAttributes, hDCDocument, key, pValue);
}
RECERR kRecGetDCDocumentAttributeA(HDCDOCUMENT hDCDocument, const char* key, char** pValue) {
  return GetAttribute({"hDCDocument=%p, key=%p, pValue=%p"}, DocumentAttributes, hDCDocument, key, pValue);
}
RECERR kRecGetDCDocumentAttributeW(HDCDOCUMENT hDCDocument, const WCHAR* key, WCHAR** pValue) {
  return GetAttribute({"hDCDocument=%p, key=%p, pValue=%p"}, DocumentAttributes, hDCDocument, key, pValue);
}

// The key handed out is UTF-8 too, so it can go straight back in as prevKey of this same form.
RECERR kRecGetNextDCClassAttributeU8(HDCCLASS hDCClass, const char* prevKey, char** pKey, char** pValue) {
  return GetNextAttribute({"hDCClass=%p, prevKey=%p, pKey=%p, pValue=%p"}, ClassAttributes, hDCClass, prevKey, pKey,
                          pValue);
}
RECERR kRecGetNextDCClassAttributeA(HDCCLASS hDCClass, const char* prevKey, char** pKey, char** pValue) {
  return GetNextAttribute({"hDCClass=%p, prevKey=%p, pKey=%p, pValue=%p"}, ClassAttributes, hDCClass, prevKey, pKey,
                          pValue);
}
// The key must be passed back to a form of the same width, so a walk begun here goes on here.
RECERR kRecGetNextDCClassAttributeW(HDCCLASS hDCClass, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue) {
  return GetNextAttribute({"hDCClass=%p, prevKey=%p, pKey=%p, pValue=%p"}, ClassAttributes, hDCClass, prevKey, pKey,
                          pValue);
}
RECERR kRecGetNextDCDocumentAttributeU8(HDCDOCUMENT hDCDocument, const char* prevKey, char** pKey, char** pValue) {
  return GetNextAttribute({"hDCDocument=%p, prevKey=%p, pKey=%p, pValue=%p"}, DocumentAttributes, hDCDocument, prevKey,
                          pKey, pValue);
}
RECERR kRecGetNextDCDocumentAttributeA(HDCDOCUMENT hDCDocument, const char* prevKey, char** pKey, char** pValue) {
  return GetNextAttribute({"hDCDocument=%p, prevKey=%p, pKey=%p, pValue=%p"}, DocumentAttributes, hDCDocument, prevKey,
                          pKey, pValue);
}
RECERR kRecGetNextDCDocumentAttributeW(HDCDOCUMENT hDCDocument, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue) {
  return GetNextAttribute({"hDCDocument=%p, prevKey=%p, pKey=%p, pValue=%p"}, DocumentAttributes, hDCDocument, prevKey,
                          pKey, pValue);
}

// Key and value are both converted from UTF-8; a null value skips the conversion and arrives as
// null.
RECERR kRecSetDCClassAttributeU8(HDCCLASS hDCClass, const char* key, const char* value) {
  return SetAttribute({"hDCClass=%p, key=%p, value=%p"}, ClassAttributes, hDCClass, key, value);
}
RECERR kRecSetDCClassAttributeA(HDCCLASS hDCClass, const char* key, const char* value) {
  return SetAttribute({"hDCClass=%p, key=%p, value=%p"}, ClassAttributes, hDCClass, key, value);
}
RECERR kRecSetDCClassAttributeW(HDCCLASS hDCClass, const WCHAR* key, const WCHAR* value) {
  return SetAttribute({"hDCClass=%p, key=%p, value=%p"}, ClassAttributes, hDCClass, key, value);
}
// Whether the document may be changed depends on its own project, which SetAttribute finds through
// the handle.
RECERR kRecSetDCDocumentAttributeU8(HDCDOCUMENT hDCDocument, const char* key, const char* value) {
  return SetAttribute({"hDCDocument=%p, key=%p, value=%p"}, DocumentAttributes, hDCDocument, key, value);
}
RECERR kRecSetDCDocumentAttributeA(HDCDOCUMENT hDCDocument, const char* key, const char* value) {
  return SetAttribute({"hDCDocument=%p, key=%p, value=%p"}, DocumentAttributes, hDCDocument, key, value);
}
RECERR kRecSetDCDocumentAttributeW(HDCDOCUMENT hDCDocument, const WCHAR* key, const WCHAR* value) {
  return SetAttribute({"hDCDocument=%p, key=%p, value=%p"}, DocumentAttributes, hDCDocument, key, value);
}

}  // extern "C"
