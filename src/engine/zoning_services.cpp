/*
 * Carries out the steps around each engine call that zone location needs: taking the wrapper into
 * use, preparing the page or callback, and calling the service. The ModuleUse object holds the
 * wrapper until the function returns.
 */
#include "engine/zoning_services.h"

#include "engine/module_store.h"
#include "engine/spell_setup.h"
#include "engine/worker.h"
#include "engine/wrappers/asian.h"
#include "engine/wrappers/single_copy.h"
#include "engine/wrappers/zelto.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora {

RECERR ZeltoLocateZones(CPage& page, unsigned descriptor, unsigned zone_flags) {
  OZelto& zelto = ModuleStore().Zelto();
  const ModuleUse use(zelto);
  RETURN_IF_FAILED(use.Result());
  // Done before the new run, which would otherwise start on a page that still holds the last run's
  // data. If SetUpSpell then fails, that data is already gone.
  ZeltoFreePageData(page);
  RETURN_IF_FAILED(SetUpSpell(page));
  return zelto.LocateZones(page, descriptor, zone_flags, ThreadProgress, nullptr);
}

RECERR ZeltoSegmentText(CPage& page, const CLetterCont* letters) {
  const ModuleUse use(ModuleStore().Zelto());
  RETURN_IF_FAILED(use.Result());
  // Overwrites the page's own letters, which are not put back afterwards.
  if (letters) page.GetLetters() = *letters;
  return ModuleStore().Zelto().SegmentText(page);
}

std::vector<RECT> RodGetEngineFrames(CPage& page) {
  std::vector<RECT> frames;
  // Captures nothing, so that it converts to a plain function pointer; the vector travels as the
  // context argument.
  const auto add_frame = [](const CELL_INFO* frame, void* list) {
    static_cast<std::vector<RECT>*>(list)->push_back(frame->rect);
  };
  const ModuleUse use(ModuleStore().Zelto());
  if (use.Result() == REC_OK) ModuleStore().Zelto().GetFrames(page, add_frame, &frames);
  return frames;
}

void ZeltoFreePageData(CPage& page) {
  // Without a record there is nothing to free, and the module need not be taken into use.
  if (!page.FindRecord<ZeltoPageData>()) return;
  page.SetMoreFlag(MoreFlag::kKeepsEngineData, false);
  const ModuleUse use(ModuleStore().Zelto());
  ModuleStore().Zelto().FreeZeltoData(page, true);
}

RECERR AsianLocateZones(CPage& page) {
  OAsian& asian = ModuleStore().Asian();
  const ModuleUse use(asian);
  RETURN_IF_FAILED(use.Result());
  asian.SetCallback(ThreadProgress, nullptr);
  return asian.LocateZones(page);
}

RECERR ReadBarcodeZones(CPage& page, CLetterCont& letters) {
  OBar& bar = ModuleStore().Bar();
  const ModuleUse use(bar);
  RETURN_IF_FAILED(use.Result());
  bar.SetCallback(ThreadProgress, nullptr);
  const RECERR result = bar.Recognize(page, letters, TO_ACCURATE);
  // Only a failed reading is softened to a warning; failure to take the module into use was
  // returned above.
  return Failed(result) ? NO_TXT_WARN : result;
}

}  // namespace velmora
