// The exported calls that adapt a template to a new edition of its form.
#include <optional>

#include "api/forms/form_call.h"
#include "forms/adapt/adapt_template.h"
#include "page/page_ref.h"

using namespace velmora;

namespace {

// __builtin_FUNCTION() as a default argument is evaluated where AdaptFile is called, so the trace
// names the exported call, for example kRecAdaptFormTemplateFileW. A further helper between the
// two would put its own name there.
RECERR AdaptFile(int sid, HPAGE hPage, const char* template_path, const char* original_path,
                 const char* function = __builtin_FUNCTION()) {
  return ApiCall(sid, {"sid=%i, hPage=%p, pTemplateFilename=%s pOriFormFilename=%s", function}, sid, hPage,
                 template_path, original_path)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(template_path, original_path);
        return AdaptFormTemplateFile(sid, page, template_path, original_path);
      });
}

}  // namespace

RECERR kRecAdaptFormTemplate(int sid, HPAGE hPage, HFORMTEMPLATE hFormTemplatePage, HPAGE hPageOriForm) {
  // A missing page or template is answered, not put on record.
  const bool given = hPage && hFormTemplatePage && hPageOriForm;
  // Declared ahead of the call chain so that it is destroyed after the ApiCall temporary, at the
  // very end of the function.
  std::optional<SavedError> unrecorded;
  if (!given) unrecorded.emplace();
  return ApiCall(sid, "sid=%i, hPage=%p, hFormTemplatePage=%p, hPageOriForm=%p", sid, hPage, hFormTemplatePage,
                 hPageOriForm)
      .NeedsFirst(given)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        const CFormTemplate& form_template = RequireTemplate(hFormTemplatePage);
        // A handle that is not null can still fail to resolve, so it is tested again here. The
        // reference is a local of the body and lasts until AdaptFormTemplate has returned.
        const CPageRef original(hPageOriForm);
        if (!original) return PAGE_HANDLE_ERR;
        return AdaptFormTemplate(sid, page, form_template, *original);
      });
}

RECERR kRecAdaptFormTemplateFileU8(int sid, HPAGE hPage, const char* pTemplateFilename, const char* pOriFormFilename) {
  return AdaptFile(sid, hPage, pTemplateFilename, pOriFormFilename);
}
RECERR kRecAdaptFormTemplateFileA(int sid, HPAGE hPage, const char* pTemplateFilename, const char* pOriFormFilename) {
  return AdaptFile(sid, hPage, pTemplateFilename, pOriFormFilename);
}
RECERR kRecAdaptFormTemplateFileW(int sid, HPAGE hPage, const WCHAR* pTemplateFilename, const WCHAR* pOriFormFilename) {
  // The converted paths are locals because AdaptFile gets bare pointers into them. A null argument
  // must stay null: passed on as an empty string, it would no longer be stopped by the pointer
  // check in AdaptFile.
  const std::string template_path = pTemplateFilename ? ToUtf8(pTemplateFilename) : std::string();
  const std::string original_path = pOriFormFilename ? ToUtf8(pOriFormFilename) : std::string();
  return AdaptFile(sid, hPage, pTemplateFilename ? template_path.c_str() : nullptr,
                   pOriFormFilename ? original_path.c_str() : nullptr);
}
