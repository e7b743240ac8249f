// The exported calls that locate handwriting.
#include "layout/handwriting/handwriting.h"

#include <velmora/handwriting.h>

#include "api/page_call.h"

using namespace velmora;

namespace {

// Both calls below hand this same value to LocateHandwritingZones.
constexpr int kEngineOption = 1;

}  // namespace

RECERR kRecLocateHandwriting(int sid, HPAGE hPage, int mode, const RECT* UserRect) {
  return ApiCall(sid, "sid=%i, hPage=%p, mode=%d, UserRect=%p", sid, hPage, mode, UserRect)
      .WithPage(hPage, [&](CPage& page) {
        // Any mode other than 0 asks for removal alone; mode 0 keeps only the handwriting and
        // zones it on the page.
        const unsigned ops = mode != 0 ? kRemoveHandwriting : kKeepOnlyHandwriting | kZoneHandwritingOnPage;
        return LocateHandwritingZones(page, II_CURRENT, UserRect, ops, kEngineOption);
      });
}

RECERR kRecCreateHandwritingPage(int sid, HPAGE hPage, HPAGE* phPageOut, int mode, const RECT* UserRect) {
  if (phPageOut) *phPageOut = nullptr;
  return ApiCall(sid, "sid=%i, hPage=%p, phPageOut=%p, mode=%d, UserRect=%p", sid, hPage, phPageOut, mode, UserRect)
      .Needs(phPageOut)
      .WithPage(hPage, [&](CPage& page) {
        // The new page and its zones are requested in every mode; a nonzero mode adds the removal.
        const unsigned ops = kMakeHandwritingPage | kMakeHandwritingZones | (mode != 0 ? kRemoveHandwriting : 0u);
        std::unique_ptr<CPage> made;
        const RECERR result = LocateHandwritingZones(page, II_CURRENT, UserRect, ops, kEngineOption, &made);
        *phPageOut = made.release();
        // The page has already gone to the host, so it may own one even when this code is a
        // failure.
        return result;
      });
}
