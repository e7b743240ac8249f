// The exported call that turns a page showing a blank form into a template.
#include "forms/create/template_creation.h"
#include "api/forms/form_call.h"

using namespace velmora;

RECERR kRecCreateFormTemplate(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).NeedsLibrary().WithPage(hPage, [&](CPage& page) {
    return CreateFormTemplate(sid, page);
  });
}
