#include <velmora/letters.h>

#include "api/page_call.h"
#include "page/images/image_slots.h"
#include "page/letters/letter_store.h"
#include "page/letters/page_letters.h"
#include "support/memory.h"

using namespace velmora;

namespace {

template <class T>
void ClearOutputs(T** array, int* length) {
  if (array) *array = nullptr;
  if (length) *length = 0;
}

// Either output may be null. The length is the page's even when no copy can be made for the caller, so that the host
// learns how much it asked for; a copy that cannot be made is a failure, never a success with no array.
template <class T>
RECERR HandOut(std::span<const T> items, T** array, int* length) {
  if (length) *length = static_cast<int>(items.size());
  if (array && !(*array = CopyForCaller(items))) return ApiCall::Refused(SetError(MEM_NOMEMORY_ERR));
  return REC_OK;
}

template <class T, class Array>
RECERR GetSideArray(CallSite site, HPAGE handle, Array (CLetterCont::*side_array)() const, T** array, int* length) {
  ClearOutputs(array, length);
  return ApiCall(site, handle, array, length).WithPage(handle, [&](CPage& page) {
    // The document's rule, answered to the host without a record.
    if (page.TxtProtected()) return ApiCall::Unrecorded(IMF_PROTECTED_ERR);
    return HandOut<T>((page.GetLetters().*side_array)(), array, length);
  });
}

}  // namespace

RECERR kRecGetLetters(HPAGE hPage, IMAGEINDEX iiImg, LETTER** ppLetter, int* pLettersLength) {
  ClearOutputs(ppLetter, pLettersLength);
  return ApiCall("hPage=%p, iiImg=%i, ppLetter=%p, pLettersLength=%p", hPage, iiImg, ppLetter, pLettersLength)
      .WithPage(hPage, [&](CPage& page) {
        const CLetterCont& store = page.GetLetters();
        if (store.Empty()) return SetError(NO_TXT_WARN);
        if (!ppLetter) return ApiCall::WithoutReturnLine(HandOut(store.Letters(), ppLetter, pLettersLength));

        // An index that names no image would be taken for the current image, and the letters placed in its space.
        if (!IsImageSlot(iiImg)) return ApiCall::Refused(SetError(API_PARAMETER_ERR));
        std::vector<LETTER> letters(store.begin(), store.end());
        RETURN_IF_FAILED(TransformLetters(page, iiImg, letters));
        RETURN_IF_FAILED(HandOut<LETTER>(letters, ppLetter, pLettersLength));
        return page.TxtProtected() ? TXT_PROTECTED_WARN : REC_OK;
      });
}

RECERR kRecGetChoiceStr(HPAGE hPage, WCHAR** ppChoices, int* pLength) {
  return GetSideArray("pPage=%p, ppChoices=%p, pLength=%p", hPage, &CLetterCont::ChoiceStr, ppChoices, pLength);
}

RECERR kRecGetSuggestionStr(HPAGE hPage, WCHAR** ppSuggestions, int* pLength) {
  return GetSideArray("pPage=%p, ppSuggestions=%p, pLength=%p", hPage, &CLetterCont::SuggStr, ppSuggestions, pLength);
}

RECERR kRecGetFontFaceStr(HPAGE hPage, char** ppFontFaces, int* pLength) {
  return GetSideArray("hPage=%p, ppFontFaces=%p, pLength=%p", hPage, &CLetterCont::FontFaceStr, ppFontFaces, pLength);
}

RECERR kRecGetLetterPalette(HPAGE hPage, COLORREF** ppColours, int* pNum) {
  return GetSideArray("hPage=%p, ppColours=%p, pNum=%p", hPage, &CLetterCont::Colours, ppColours, pNum);
}
