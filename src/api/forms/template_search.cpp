// The exported calls that search a host's templates for the one that a filled page shows, and report on the search.
#include <string_view>

#include "api/forms/form_call.h"
#include "forms/match/find_templates.h"
#include "forms/match/search_report.h"

using namespace velmora;

namespace {

// A plain cast, so a null match gives a null id. The id is the address of the match and is good
// only as long as that object exists.
HMATCHINGID HandleOf(CMatchTemplate* match) { return reinterpret_cast<HMATCHINGID>(match); }

RECERR FindTemplate(int sid, HPAGE hPage, HFORMTEMPLATE* array, int length, const std::u16string* form_path,
                    int first_page, int last_page, HFORMTMPLCOLLECTION* collection, HMATCHINGID* best, int* confidence,
                    int* matches, const char* function = __builtin_FUNCTION()) {
  // Reset before anything can fail, so no value from an earlier search is left behind. Only
  // collection is required later; best, confidence and matches may be null.
  if (collection) *collection = nullptr;
  if (best) *best = nullptr;
  if (confidence) *confidence = 0;
  if (matches) *matches = 0;
  return ApiCall(sid,
                 {"sid=%i, hPage=%p, phFormTmplArray=%p, Length=%i, FormPath=%S, FirstPage=%i, LastPage=%i, "
                  "phFormTmplCollection=%p, phBestMatching=%p, pConfidence=%p, pnMatching=%p",
                  function},
                 sid, hPage, array, length, form_path ? *form_path : std::u16string(), first_page, last_page,
                 collection, best, confidence, matches)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(collection);
        if (!array || length < 1) {
          // A search over no templates is refused, but the page must not go on showing the best
          // match of an earlier search. A null collection is caught before this, and then the page
          // is left as it was.
          page.SetBestMatchingFormTemplate(nullptr, 0, 0);
          return SetError(API_PARAMETER_ERR);
        }
        // Reads the host's array in place, which relies on a template handle being the template
        // pointer itself.
        const auto* templates = reinterpret_cast<CFormTemplate* const*>(array);
        // The trace shows a missing path as empty, but the filter keeps null and empty apart. It
        // borrows the text from the exported call's local string, which lasts until the search is
        // over.
        const TemplateFilter filter = {form_path ? form_path->c_str() : nullptr, first_page, last_page};
        FoundTemplates found;
        // Length is at least 1 here, so the cast cannot turn a negative number into a huge size.
        // The outputs below are written before the result is returned, so even a failed search
        // hands out whatever found holds.
        const RECERR result = FindFormTemplate(page, std::span(templates, static_cast<size_t>(length)), filter, found);
        *collection = HandleOf(found.collection);
        if (best) *best = HandleOf(found.best);
        if (confidence) *confidence = found.confidence;
        if (matches) *matches = found.matches;
        return result;
      });
}

// The report for a caller that wants it in 8-bit text: its declaration then names the encoding that it is in.
std::string ReportIn8Bits(std::u16string_view report) {
  static constexpr std::u16string_view kWide = u"encoding=\"UTF-16\"";
  std::u16string text(report);
  // Only the first match is changed, so the same words further on in the report stay as they are.
  // The new text is one character shorter, 16 against 17, and replace closes the gap. A report
  // without the words is converted unchanged.
  if (const size_t at = text.find(kWide); at != std::u16string::npos)
    text.replace(at, kWide.size(), u"encoding=\"UTF-8\"");
  return ToUtf8(text);
}

template <class Char>
RECERR GetSearchReport(HFORMTMPLCOLLECTION handle, Char** report) {
  // This helper does not go through ApiCall, so it checks the pointer and the handle and catches
  // exceptions itself.
  if (!report) return SetError(API_PARAMETER_ERR);
  *report = nullptr;
  const CFormTemplateCollection* collection = CFormTemplateCollection::CheckHandle(handle);
  if (!collection) return PAGE_HANDLE_ERR;
  std::u16string text;
  try {
    // The report is built in a local string first, so *report is still null if the writer fails or
    // throws.
    RETURN_IF_FAILED(WriteSearchReport(*collection, &text));
  } catch (...) {
    return CodeOfCurrentException();
  }
  // The type of the caller's pointer decides the encoding: wide callers get the text as written,
  // 8-bit callers the UTF-8 version with its declaration changed to match.
  if constexpr (std::is_same_v<Char, char>) {
    *report = TextForCaller(ReportIn8Bits(text));
  } else {
    *report = TextForCaller(text);
  }
  return *report ? REC_OK : SetError(MEM_NOMEMORY_ERR);
}

}  // namespace

RECERR kRecFindFormTemplateW(int sid, HPAGE hPage, HFORMTEMPLATE* phFormTmplArray, int Length, const WCHAR* FormPath,
                             int FirstPage, int LastPage, HFORMTMPLCOLLECTION* phFormTmplCollection,
                             HMATCHINGID* phBestMatching, int* pConfidence, int* pnMatching) {
  // The local string always exists, so FormPath itself is tested below to pass null on for a
  // missing path instead of an empty one.
  const std::u16string path = FormPath ? std::u16string(FormPath) : std::u16string();
  return FindTemplate(sid, hPage, phFormTmplArray, Length, FormPath ? &path : nullptr, FirstPage, LastPage,
                      phFormTmplCollection, phBestMatching, pConfidence, pnMatching);
}
RECERR kRecFindFormTemplateA(int sid, HPAGE hPage, HFORMTEMPLATE* phFormTmplArray, int Length, const char* FormPath,
                             int FirstPage, int LastPage, HFORMTMPLCOLLECTION* phFormTmplCollection,
                             HMATCHINGID* phBestMatching, int* pConfidence, int* pnMatching) {
  // Goes through the U8 export, not straight to FindTemplate, so a call of this form is traced
  // under the name kRecFindFormTemplateU8.
  return kRecFindFormTemplateU8(sid, hPage, phFormTmplArray, Length, FormPath, FirstPage, LastPage,
                                phFormTmplCollection, phBestMatching, pConfidence, pnMatching);
}
RECERR kRecFindFormTemplateU8(int sid, HPAGE hPage, HFORMTEMPLATE* phFormTmplArray, int Length, const char* FormPath,
                              int FirstPage, int LastPage, HFORMTMPLCOLLECTION* phFormTmplCollection,
                              HMATCHINGID* phBestMatching, int* pConfidence, int* pnMatching) {
  const std::u16string path = FormPath ? ToUtf16(FormPath) : std::u16string();
  return FindTemplate(sid, hPage, phFormTmplArray, Length, FormPath ? &path : nullptr, FirstPage, LastPage,
                      phFormTmplCollection, phBestMatching, pConfidence, pnMatching);
}

RECERR kRecGetFindFormTemplateInfoW(HFORMTMPLCOLLECTION hFormTmplCollection, WCHAR** ppInfo) {
  return GetSearchReport(hFormTmplCollection, ppInfo);
}
// Returns the same UTF-8 text as the U8 form, since both use the char instance.
RECERR kRecGetFindFormTemplateInfoA(HFORMTMPLCOLLECTION hFormTmplCollection, char** ppInfo) {
  return GetSearchReport(hFormTmplCollection, ppInfo);
}
RECERR kRecGetFindFormTemplateInfoU8(HFORMTMPLCOLLECTION hFormTmplCollection, char** ppInfo) {
  return GetSearchReport(hFormTmplCollection, ppInfo);
}
