// The exported calls that report on the results of a template search, free them, and find zones by field name.
#include <optional>

#include "api/forms/form_call.h"
#include "forms/match/match_template.h"
#include "forms/template/template_files.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"

using namespace velmora;

namespace {

constexpr double kPercent = 100;

// Rounds to the nearest whole percent by adding a half before the cast cuts off the fraction:
// 0.876 gives 88.1 and so 88, 0.874 gives 87.9 and so 87.
int InPercent(double confidence) { return static_cast<int>(confidence * kPercent + 0.5); }

CMatchTemplate* MatchOf(HMATCHINGID handle) { return CMatchTemplate::CheckHandle(handle); }
HMATCHINGID HandleOf(CMatchTemplate* match) { return reinterpret_cast<HMATCHINGID>(match); }

// Describes the template behind a match. All four outputs are optional, and a host passes null for
// what it does not want; the texts handed out are separate copies.
template <class Char>
RECERR GetMatchingInfo(HMATCHINGID MatchId, Char** pFullName, Char** pFormPath, int* pFormPage, int* pPageCount,
                       const char* function = __builtin_FUNCTION()) {
  // Cleared before the call starts, so that a failure leaves null and zero behind. The page count
  // also relies on it, as it is added up in place below.
  if (pFullName) *pFullName = nullptr;
  if (pFormPath) *pFormPath = nullptr;
  if (pFormPage) *pFormPage = 0;
  if (pPageCount) *pPageCount = 0;
  // An id that is no match goes on record as an invalid handle; the call's own answer to it does not.
  std::optional<SavedError> unrecorded;
  return ApiCall({"MatchId=%p, pFullName=%p, pFormPath=%p, pFormPage=%p, pPageCount=%p", function}, MatchId, pFullName,
                 pFormPath, pFormPage, pPageCount)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        const CMatchTemplate* match = MatchOf(MatchId);
        // Three things can be missing, the match, its collection or the template at its index; all
        // three end in the same null entry.
        const CFormTemplateMatching* entry =
            match && match->collection ? match->collection->Template(match->templateIndex) : nullptr;
        if (!entry) {
          // The optional is declared outside the call chain, so what it holds is destroyed when
          // the function returns, after ApiCall has finished with the result.
          unrecorded.emplace();
          return IMG_MATCHHANDLE_ERR;
        }
        const TemplateNameParts parts = SplitTemplateName(entry->name);
        // Leaves at the first copy that fails; texts handed out before that stay with the caller.
        if (pFullName) RETURN_IF_FAILED(HandOutWholeText(std::u16string_view(entry->name), pFullName));
        if (pFormPath) RETURN_IF_FAILED(HandOutWholeText(std::u16string_view(parts.formPath), pFormPath));
        if (pFormPage) *pFormPage = parts.formPage;
        if (pPageCount) {
          // Counts the templates in the collection that share this one's form path, itself
          // included: with two pages of form A and one of form B, a match on A reports 2.
          for (const auto& other : match->collection->templates)
            *pPageCount += SplitTemplateName(other->name).formPath == parts.formPath;
        }
        return REC_OK;
      });
}

// Finds the result by the template index it stores, since its position in the list need not be
// that index. A missing list counts as one without results. The pointer stays owned by the list.
const CMatchTemplate* ResultFor(const MatchList* list, int index) {
  if (!list) return nullptr;
  for (const auto& result : *list)
    if (result->templateIndex == index) return result.get();
  return nullptr;
}

// Writes one verdict for each anchor of the template, so the caller's array must have room for
// AnchorCount() entries.
void WriteAnchorVerdicts(const CFormTemplateMatching& entry, const CMatchTemplate& result,
                         ANCHORINFORMATION* verdicts) {
  for (int k = 0; k < entry.AnchorCount(); ++k) {
    const ANCHORDATA* data = entry.anchorZones[k]->GetAnchorInfo()->data.get();
    // An anchor without data has no zone to name and is given -1.
    verdicts[k].zoneIndex = data ? data->zoneIndex : -1;
    // The result may hold fewer statuses than the template has anchors: with five anchors and
    // three statuses, verdicts 3 and 4 are filled with REC_OK.
    verdicts[k].status = k < static_cast<int>(result.anchorStatus.size()) ? result.anchorStatus[k] : REC_OK;
  }
}

template <class Char>
RECERR GetBestMatchingInfo(HPAGE hPage, Char** pFormPath, int* pFormPage, int* pConfidence) {
  if (pFormPath) *pFormPath = nullptr;
  // It only reads back what the last search left on the page, and writes no trace lines.
  return ApiCall(UntracedCallSite("kRecGetBestMatchingInfo")).WithPage(hPage, [&](CPage& page) -> RECERR {
    RequirePointers(pFormPath, pFormPage, pConfidence);
    const char* path = nullptr;
    // `path` starts as null and is filled by the page along with the two numbers.
    page.GetBestMatchingFormTemplate(&path, pFormPage, pConfidence);
    // No path means that the page has no best match to name; that is a success, with *pFormPath
    // still null. Otherwise the caller gets its own copy.
    return path ? HandOutWholeText(std::u16string_view(ToUtf16(path)), pFormPath) : REC_OK;
  });
}

// One step of a walk over the zones with the same name. The search starts after nPrevZone, so a
// host begins with -1 and passes each index found back in: after 4 it goes on at 5. A value below
// -1 also starts at zone 0.
RECERR GetNextZoneByName(HPAGE hPage, const std::u16string& wanted, int nPrevZone, int* nZone,
                         const char* function = __builtin_FUNCTION()) {
  return ApiCall({"hPage=%p, pFormFieldName=%S, nPrevZone=%i, nZone=%p", function}, hPage, wanted, nPrevZone, nZone)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(nZone);
        *nZone = -1;
        // Widened, so that the last int as the previous zone finds nothing after it.
        for (int64_t i = std::max(int64_t{nPrevZone} + 1, int64_t{0}); i < page.UserZoneCount(); ++i) {
          // The names must be equal in full, upper and lower case included.
          if (page.UserZone(static_cast<int>(i))->name == wanted) {
            *nZone = static_cast<int>(i);
            return REC_OK;
          }
        }
        // The normal end of the walk, a warning with -1 in *nZone.
        return SetError(IMG_NOMORE_WARN);
      });
}

}  // namespace

RECERR kRecGetMatchingInfoW(HMATCHINGID MatchId, WCHAR** pFullName, WCHAR** pFormPath, int* pFormPage,
                            int* pPageCount) {
  return GetMatchingInfo(MatchId, pFullName, pFormPath, pFormPage, pPageCount);
}
RECERR kRecGetMatchingInfoA(HMATCHINGID MatchId, char** pFullName, char** pFormPath, int* pFormPage, int* pPageCount) {
  return GetMatchingInfo(MatchId, pFullName, pFormPath, pFormPage, pPageCount);
}
RECERR kRecGetMatchingInfoU8(HMATCHINGID MatchId, char** pFullName, char** pFormPath, int* pFormPage, int* pPageCount) {
  return GetMatchingInfo(MatchId, pFullName, pFormPath, pFormPage, pPageCount);
}

RECERR kRecGetMathingInfo(HFORMTMPLCOLLECTION hFormTmplCollection, int index, ANCHORINFORMATION* RecErrAnchorVect,
                          int* pConfidence) {
  return ApiCall("hFormTmplCollection=%p, index=%i, RecErrAnchorVect=%p, pConfidence=%p", hFormTmplCollection, index,
                 RecErrAnchorVect, pConfidence)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        const CFormTemplateCollection& collection = RequireCollection(hFormTmplCollection);
        // The index is that of a template in the collection, not a place in the list of matches.
        if (index < 0 || index >= collection.TemplateCount()) return SetError(API_PARAMETER_ERR);
        const CFormTemplateMatching* entry = collection.Template(index);
        if (!entry) return SetError(PAGE_HANDLE_ERR);
        RequirePointers(RecErrAnchorVect, pConfidence);
        // The failed results are searched first, so a template found there is reported with a
        // confidence of 0 and the matches are not consulted. The anchor verdicts are still
        // written, which lets a host see which anchors failed.
        if (const CMatchTemplate* failed = ResultFor(collection.nonMatches.get(), index)) {
          WriteAnchorVerdicts(*entry, *failed, RecErrAnchorVect);
          *pConfidence = 0;
          return REC_OK;
        }
        if (const CMatchTemplate* matched = ResultFor(collection.matches.get(), index)) {
          WriteAnchorVerdicts(*entry, *matched, RecErrAnchorVect);
          *pConfidence = InPercent(matched->confidence);
          return REC_OK;
        }
        // The template exists but has a result in neither list, for instance when both lists are
        // absent.
        return SetError(IMG_NOMORE_WARN);
      });
}

RECERR kRecGetBestMatchingInfoW(HPAGE hPage, WCHAR** pFormPath, int* pFormPage, int* pConfidence) {
  return GetBestMatchingInfo(hPage, pFormPath, pFormPage, pConfidence);
}
RECERR kRecGetBestMatchingInfoA(HPAGE hPage, char** pFormPath, int* pFormPage, int* pConfidence) {
  return GetBestMatchingInfo(hPage, pFormPath, pFormPage, pConfidence);
}
RECERR kRecGetBestMatchingInfoU8(HPAGE hPage, char** pFormPath, int* pFormPage, int* pConfidence) {
  return GetBestMatchingInfo(hPage, pFormPath, pFormPage, pConfidence);
}

RECERR kRecGetNextMatchingTemplate(HMATCHINGID PrevMatchingId, HMATCHINGID* pNextMatchingId, int* pConfidence) {
  return ApiCall("PrevMatchingId=%p, pNextMatchingId=%p, pConfidence=%p", PrevMatchingId, pNextMatchingId, pConfidence)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        CMatchTemplate* previous = MatchOf(PrevMatchingId);
        if (!previous) return PAGE_HANDLE_ERR;
        RequirePointers(pNextMatchingId, pConfidence);
        *pNextMatchingId = nullptr;
        *pConfidence = 0;
        // Both outputs are already cleared at this point, so the exits from here on leave a null
        // id and a confidence of 0 unless a next match is found.
        if (!previous->collection) return SetError(PAGE_HANDLE_ERR);
        const MatchList* list = previous->collection->matches.get();
        if (!list) return REC_OK;
        // The list holds smart pointers, so the search compares the raw address of each result
        // with the previous id.
        const auto found = std::ranges::find(*list, previous, [](const auto& result) { return result.get(); });
        if (found == list->end()) return REC_OK;
        // The last match answers IMG_NOMORE_WARN, but a missing list or an id that is not in it
        // answers REC_OK with a null id. A loop must therefore test the id as well as the code.
        if (std::next(found) == list->end()) return SetError(IMG_NOMORE_WARN);
        *pNextMatchingId = HandleOf(std::next(found)->get());
        *pConfidence = InPercent((*std::next(found))->confidence);
        return REC_OK;
      });
}

RECERR kRecFreeFormTemplateCollection(HFORMTMPLCOLLECTION hFormTmplCollection) {
  return ApiCall("hFormTmplCollection=%p", hFormTmplCollection).NeedsLibrary().Run([&] {
    // RequireCollection throws for a handle that is not live, so the delete is reached with a real
    // collection alone. The handle must not be used afterwards.
    delete &RequireCollection(hFormTmplCollection);
  });
}

RECERR kRecGetNextZoneByNameW(HPAGE hPage, const WCHAR* pFormFieldName, int nPrevZone, int* nZone) {
  // A null name is searched for as an empty one and so finds the zones without a name.
  return GetNextZoneByName(hPage, pFormFieldName ? pFormFieldName : u"", nPrevZone, nZone);
}
RECERR kRecGetNextZoneByNameA(HPAGE hPage, const char* pFormFieldName, int nPrevZone, int* nZone) {
  return GetNextZoneByName(hPage, ToUtf16(pFormFieldName ? pFormFieldName : ""), nPrevZone, nZone);
}
RECERR kRecGetNextZoneByNameU8(HPAGE hPage, const char* pFormFieldName, int nPrevZone, int* nZone) {
  return GetNextZoneByName(hPage, ToUtf16(pFormFieldName ? pFormFieldName : ""), nPrevZone, nZone);
}
