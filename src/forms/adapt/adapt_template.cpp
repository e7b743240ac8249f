/*
 * Recognises both editions of a form and passes them to FormTemplateAdaptor, which puts the
 * template's zones on the new page. The file variant loads the template and the original form's
 * image, then calls the page variant. Reading stops at the first failure, and the adaptor runs
 * only after both readings succeeded, since it builds its words from the recognised letters.
 */
#include "forms/adapt/adapt_template.h"

#include <velmora/zoning.h>

#include <memory>

#include "core/settings/keys/image.h"
#include "core/settings/keys/layout.h"
#include "forms/adapt/template_adaptor.h"
#include "forms/match/search_settings.h"
#include "forms/page_recognition.h"
#include "forms/template/form_template.h"
#include "forms/template/template_files.h"
#include "imagefile/page_loading.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/error.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Both editions are read as free text in columns, without tables or graphics, with their check boxes.
constexpr uint32_t kAdaptPageDescription = LZ_FREEFORM | LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_NO;

RECERR ReadBothEditions(int sid, CPage& page, CPage& original) {
  TemporaryCollection reading(sid);
  reading.SilenceProgress();
  SetFormSearchSettings(kAdaptPageDescription);
  sts_DecompFindCheckboxes = true;
  sts_ImgResolutionRestore = false;
  // Each edition is read whole: the zones of a page, such as those of the template page itself, are no part of it.
  for (CPage* edition : {&page, &original}) {
    edition->FreeUserZoneBuffer();
    edition->GetLetters().DeleteLetters();
    if (const RECERR result = RecognizeInCollection(reading.Sid(), *edition); result != REC_OK) return result;
  }
  return REC_OK;
}

}  // namespace

RECERR AdaptFormTemplate(int sid, CPage& page, const CFormTemplate& form_template, const CPage& original) {
  page.SetMoreFlag(MoreFlag::kUserZonesHidden, true);
  // The guard clears the flag on every way out, the early return after a failed reading included.
  const ScopeExit shown([&] { page.SetMoreFlag(MoreFlag::kUserZonesHidden, false); });
  // Reading deletes a page's user zones and letters, so it works on a copy and the const original
  // keeps its own.
  CPage copy(&original, false);
  const RECERR read = ReadBothEditions(sid, page, copy);
  if (read != REC_OK) {
    Trace(LogModule::kKernel, "ResetRecognizedPage");
    // The new edition may have been read before the copy failed, so its partial results are
    // dropped. The copy needs no such step, as it ends with this function.
    ResetRecognizedPage(page);
    Trace(LogModule::kKernel, "ResetRecognizedPage ends");
    return read;
  }
  Trace(LogModule::kKernel, "ftAdaptor");
  FormTemplateAdaptor adaptor(sid, page, form_template, copy);
  const RECERR result = adaptor.Run();
  Trace(LogModule::kKernel, "Run ends");
  return result;
}

RECERR AdaptFormTemplateFile(int sid, CPage& page, const char* template_path, const char* original_path) {
  if (!template_path || !original_path) return SetError(API_PARAMETER_ERR);
  CFormTemplate* loaded = nullptr;
  RETURN_IF_FAILED(LoadFormTemplate(template_path, nullptr, false, &loaded));
  // Ownership is taken before the image is loaded, so a failed load still frees the template.
  const std::unique_ptr<CFormTemplate> form_template(loaded);
  PagePtr original;
  RETURN_IF_FAILED(ImgLoadFile(original_path, 0, &original));
  return AdaptFormTemplate(sid, page, *form_template, *original);
}

}  // namespace velmora
