#include "api/page_call.h"

#include <utility>

#include "page/page_state.h"

namespace velmora {

RECERR ApiCall::RunOnPage(HPAGE handle, FunctionRef<RECERR(CPage&)> body) {
  if (checks_library_) NeedsLibrary();
  return RunBody([&]() -> RECERR {
    const CPageRef page(handle);
    if (!page) {
      writes_return_line_ = traces_bad_page_;
      refused_by_frame_ = true;
      return SetError(PAGE_HANDLE_ERR, {}, site_.place);
    }
    if (const RECERR refused = RefuseArgument(); refused != REC_OK) return refused;
    const PageLock held(*page);
    const RECERR result = body(*page);
    // A part of the page file that the body needed and could not read makes it fail, though it went on without it.
    const RECERR unreadable = std::exchange(page->State().parts.unreadable, REC_OK);
    return Failed(result) || !Failed(unreadable) ? result : unreadable;
  });
}

}  // namespace velmora
