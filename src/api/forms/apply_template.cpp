// The exported calls that apply a form template to a filled page.
#include "forms/register/apply_template.h"
#include "api/forms/form_call.h"
#include "forms/match/match_template.h"

using namespace velmora;

// The three ways to name a template, by handle, by match and by file, each have an export here;
// they differ in how the template is found. RequireTemplate throws on a dead handle before
// ApplyFormTemplate is entered, so the page is not touched then.
RECERR kRecApplyFormTemplate(int sid, HPAGE hPage, HFORMTEMPLATE hFormTemplatePage) {
  return ApiCall(sid, "sid=%i, hPage=%p, hFormTemplatePage=%p", sid, hPage, hFormTemplatePage)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) { return ApplyFormTemplate(page, RequireTemplate(hFormTemplatePage)); });
}

RECERR kRecApplyFormTemplateEx(int sid, HPAGE hPage, HMATCHINGID MatchId) {
  return ApiCall(sid, "sid=%i, hPage=%p, MatchId=%p", sid, hPage, MatchId)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        // The match handle is looked up inside the page step, and a null answer ends the call
        // before the match is dereferenced.
        CMatchTemplate* match = CMatchTemplate::CheckHandle(MatchId);
        return match ? ApplyFormTemplateMatch(page, *match) : IMG_MATCHHANDLE_ERR;
      });
}

RECERR kRecApplyFormTemplateFileU8(int sid, HPAGE hPage, const char* pTemplateFilename) {
  // The name is given without the U8 ending because the A and W exports also arrive here.
  return ApiCall(sid, {"sid=%i, hPage=%p, pTemplateFilename=%s", "kRecApplyFormTemplateFile"}, sid, hPage,
                 pTemplateFilename)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) { return ApplyFormTemplateFile(page, pTemplateFilename); });
}

RECERR kRecApplyFormTemplateFileA(int sid, HPAGE hPage, const char* pTemplateFilename) {
  return kRecApplyFormTemplateFileU8(sid, hPage, pTemplateFilename);
}

RECERR kRecApplyFormTemplateFileW(int sid, HPAGE hPage, const WCHAR* pTemplateFilename) {
  return kRecApplyFormTemplateFileU8(sid, hPage, Utf8Str(pTemplateFilename));
}
