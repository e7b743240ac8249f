#include "api/page_call.h"

namespace velmora {

RECERR ApiCall::RunOnPage(HPAGE handle, FunctionRef<RECERR(CPage&)> body) {
  return NeedsLibrary().RunBody([&]() -> RECERR {
    const CPageRef page(handle);
    if (!page) return PAGE_HANDLE_ERR;
    const PageLock held(*page);
    return body(*page);
  });
}

}  // namespace velmora
