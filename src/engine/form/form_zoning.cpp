/*
 * Prepares a page's form zones for the form-recognition module and runs it on them. Depending on a
 * page-description flag the zones are either one for the whole page or a copy of each form user
 * zone, and with no such user zone the module is not run. Two helpers stand apart from that path:
 * one builds a form page, from a result file if there is one, and the other composes names for
 * temporary files.
 */
#include "engine/form/form_zoning.h"

#include <velmora/zoning.h>

#include "core/settings/keys/form_templates.h"
#include "core/settings/keys/layout.h"
#include "engine/module_store.h"
#include "engine/worker.h"
#include "engine/wrappers/single_copy.h"
#include "engine/zoning_services.h"
#include "page/form/form_page.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"
#include "support/settings/collection.h"
#include "support/text.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

constexpr const char* kDefaultPrefix = "QTM";
constexpr std::string_view kTemporaryFolder = "<tmp>";

void Note(const char* text) { Trace(LogModule::kKernel, "%s", text); }

// An `order` of 0 or more is the index of the user zone that the new zone comes from, and also
// becomes its order; a negative one says there is none.
RECERR InsertFormZone(CPage& page, const CZone& zone, int order) {
  const int index = page.OCRZoneCount();
  if (!page.InsertOCRZone(index, zone)) {
    Note("InsertOCRZone fails");
    return LastError();
  }
  page.SetOCRZoneZflags(index, kZoneForm, true);
  if (order >= 0) {
    page.SetOCRZoneOrder(index, order);
    page.SetOCRZoneUserZoneIndex(index, order);
  }
  return REC_OK;
}

// The whole page as one form zone, on a page that has no zones yet.
RECERR MakeWholePageZone(CPage& page) {
  Note("LZ_FORM");
  if (page.UserZoneCount() > 0 || page.OCRZoneCount() > 0) return IMG_DESCRIPTOR_ERR;
  SIZE size{};
  RETURN_IF_FAILED(GetImgSize(page, II_OCR, size));
  CZone zone;
  zone.type = ZT_FORM;
  zone.rect = {0, 0, size.cx, size.cy};
  return InsertFormZone(page, zone, -1);
}

// `any` is set to true but not cleared, so the caller must start it at false.
RECERR CopyUserFormZones(CPage& page, bool* any) {
  Note("USER zones");
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    if (page.UserZone(i)->type != ZT_FORM) continue;
    *any = true;
    RETURN_IF_FAILED(InsertFormZone(page, *page.UserZone(i), i));
  }
  return REC_OK;
}

RECERR RunFormModule(CPage& page) {
  if (!IsModuleAvailable(INFO_QTM)) return SetError(API_MODULEMISSING_ERR);
  OQTM& forms = ModuleStore().Forms();
  const ModuleUse use(forms);
  RETURN_IF_FAILED(use.Result());
  const SessionRecord* session = SessionData(RmGetSID());
  forms.SetCallback(ThreadProgress, session ? session->progress_context : nullptr);
  Note("Call QTMRecognize...");
  int warning = 0;
  int whole_page_single_zone = sts_FormQTMOcrFullPageSingleZoneModeEnabled ? 1 : 0;
  RECERR result = REC_OK;
  // An exception from the module ends here as an error code, so that the closing trace is still
  // written.
  try {
    result = forms.RecognizeForm(&page, &whole_page_single_zone, &warning);
  } catch (...) {
    result = API_INTERNAL_ERR;
  }
  Trace(LogModule::kKernel, "End of QTMRecognize... %d", static_cast<int>(result));
  if (result != REC_OK) return result;
  return warning ? ZONE_TEMPLATE_WARN : REC_OK;
}

}  // namespace

RECERR ZoneLocateForm(CPage& page) {
  Trace(LogModule::kKernel, "sid=%i, hPage=%p", RmGetSID(), &page);
  if ((static_cast<unsigned>(sts_DecompPageDesc) & LZ_FORM) != 0) {
    RETURN_IF_FAILED(MakeWholePageZone(page));
  } else {
    bool any = false;
    RETURN_IF_FAILED(CopyUserFormZones(page, &any));
    if (!any) return REC_OK;
  }
  return RunFormModule(page);
}

// The caller owns the form that comes back. One whose file cannot be read is deleted here; without
// a path it comes back as constructed.
CXFFormPage* ImgNewForm(int sid, const char* path, CLetterCont* letters, int zone_index) {
  const ScopedCollection in_collection(sid);
  auto form = std::make_unique<CXFFormPage>(letters, static_cast<uint32_t>(zone_index));
  if (path && !form->LoadFile(path)) return nullptr;
  return form.release();
}

char* ImgFormGetTmpFileName(char* buffer, int buffer_size, const char* folder, const char* prefix,
                            const char* extension, int a, int b, const char* suffix, int index) {
  // An index shows only beside a suffix. With no prefix, a 1, b 2, suffix "L" and index 3 the name
  // is QTM_1P2ZL3I; without the suffix it is QTM_1P2Z.
  const std::string numbered = suffix && index != -1 ? Format("%dI", index) : std::string();
  const std::string name =
      Format("%s_%dP%dZ%s%s", prefix ? prefix : kDefaultPrefix, a, b, suffix ? suffix : "", numbered.c_str());
  const std::string_view ending = extension ? extension : "";
  std::string path;
  // Here the path is only put together; no file is made or looked for.
  if (folder && *folder && !EqualsNoCase(folder, kTemporaryFolder)) {
    path = folder;
    if (!path.ends_with('/')) path += '/';
    path += name;
    if (!ending.empty() && !ending.starts_with('.')) path += '.';
    path += ending;
  } else {
    const std::string dotted =
        ending.empty() || ending.starts_with('.') ? std::string(ending) : "." + std::string(ending);
    // On failure the path is emptied, so the buffer receives an empty string.
    if (Failed(ReserveTemporaryFile({}, name, dotted, &path))) path.clear();
  }
  if (buffer && buffer_size > 0) CopyText(buffer, buffer_size, std::string_view(path));
  return buffer;
}

}  // namespace velmora
