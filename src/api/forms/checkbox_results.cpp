// The exported post-processing of check-box results, which a host runs after recognition.
#include "page/formpasses/checkbox_results.h"

#include "api/forms/form_call.h"

using namespace velmora;

RECERR ImgFormPostProcessCheckboxInfo(HPAGE hPage) {
  return ApiCall("hPage=%p", hPage).WithPage(hPage, [](CPage& page) {
    return velmora::ImgFormPostProcessCheckboxInfo(page);
  });
}
