// The exported post-processing of check-box results, which a host runs after recognition.
#include "page/formpasses/checkbox_results.h"

#include "api/forms/form_call.h"

using namespace velmora;

RECERR ImgFormPostProcessCheckboxInfo(HPAGE hPage) {
  // A step of the host's own post-processing: it writes no trace lines.
  return ApiCall(UntracedCallSite()).WithPage(hPage, [](CPage& page) {
    return velmora::ImgFormPostProcessCheckboxInfo(page);
  });
}
