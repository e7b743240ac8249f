#include <velmora/lines.h>

#include "api/page_call.h"
#include "layout/blank/blank_page.h"

using namespace velmora;

namespace {

RECERR RunBlankTest(ApiCall& call, HPAGE handle, INTBOOL* answer, bool without_page,
                    FunctionRef<RECERR(CPage&, bool&)> test) {
  return call.Needs(answer, "pBlank").Run([&] {
    *answer = without_page;
    const CPageRef page(handle);
    if (!page) return SetError(API_PARAMETER_ERR, "hPage");
    const PageLock lock(*page);
    bool blank = false;
    const RECERR result = test(*page, blank);
    *answer = blank;
    return result;
  });
}

}  // namespace

RECERR kRecDetectBlankPage(int sid, HPAGE hPage, INTBOOL* pBlank) {
  ApiCall call(sid, KernelCallSite("sid=%i, hPage=%p"), sid, hPage);
  return RunBlankTest(call, hPage, pBlank, true, [](CPage& page, bool& blank) { return DetectBlankPage(page, blank); });
}

RECERR kRecDetectBlankPageEx(int sid, HPAGE hPage, int percent, const RECT* pRect, INTBOOL* pBlank) {
  ApiCall call(sid, KernelCallSite("sid=%i, hPage=%p, percent=%d, pRect=%p", "kRecDetectBlankPageX"), sid, hPage,
               percent, pRect);
  if (pRect)
    ApiCall::Detail("\tleft=%i,top=%i,right=%i,bottom=%i", pRect->left, pRect->top, pRect->right, pRect->bottom);
  return RunBlankTest(call, hPage, pBlank, false,
                      [&](CPage& page, bool& blank) { return DetectBlankPageEx(page, percent, pRect, blank); });
}
