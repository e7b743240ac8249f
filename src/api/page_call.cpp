#include "api/page_call.h"

namespace velmora {

RECERR ApiCall::RunOnPage(HPAGE handle, bool lock, FunctionRef<RECERR(CPage&)> body) {
  return NeedsLibrary().RunBody([&]() -> RECERR {
    const CPageRef page(handle);
    if (!page) return PAGE_HANDLE_ERR;
    if (!lock) return body(*page);
    const PageLock held(*page);
    return body(*page);
  });
}

}  // namespace velmora
