/*
 * Connects the barcode, mark and form recognition modules to the library, and answers for the page
 * decomposition, which needs no start. StartCopy wraps a loaded module with the names of its
 * entries, runs its init entry and then asks for its version. Each reading then goes through
 * WithCopy, which passes a started copy to the lambda; the lambda hands over the progress callback
 * before it calls the module's reading entry.
 */
#include "engine/wrappers/single_copy.h"

#include "core/settings/keys/barcode.h"
#include "engine/engine_copy.h"
#include "engine/engine_times.h"
#include "page/page.h"

namespace velmora {

std::unique_ptr<ModuleCopy> OBar::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(
      std::move(module), std::initializer_list{"BarInit", "BarQuit", "BarGetVer", "BarRecognize", "BarSetCallback",
                                               "BarSetEnabled", "BarGetEnabled"});
  copy->Started(ENTRY_OF(*copy, BarInit)(), "BarQuit");
  copy->version = ENTRY_OF(*copy, BarGetVer)();
  return copy;
}

RECERR OBar::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  // A page without OCR zones is answered before the module is touched, so the result is the same
  // whether or not the module is loaded.
  if (page.OCRZoneCount() == 0) return ZONE_NOTFOUND_ERR;
  const TimedStep timed(sts_TimesRecBar);
  // Built outside the lambda, which takes it by reference, so the array outlives the module's use
  // of it during the call.
  const std::vector<int> types(sts_droxBarTypes.Values().begin(), sts_droxBarTypes.Values().end());
  return WithCopy("OBar::_Recognize", [&](ModuleCopy& copy) {
    ENTRY_OF(copy, BarSetCallback)(GetCallback().function, GetCallback().context);
    // Types that the module refuses would leave it reading those of the page before.
    RETURN_IF_FAILED(ENTRY_OF(copy, BarSetEnabled)(types.data()));
    return ENTRY_OF(copy, BarRecognize)(&page, &letters, trade_off);
  });
}

std::unique_ptr<ModuleCopy> OOmr::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(
      std::move(module),
      std::initializer_list{"GetOMRVersion", "OmrInit", "OmrQuit", "OmrRecognize", "OmrSetCallback"});
  copy->Started(ENTRY_OF(*copy, OmrInit)(), "OmrQuit");
  copy->version = ENTRY_OF(*copy, GetOMRVersion)();
  return copy;
}

RECERR OOmr::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  const TimedStep timed(sts_TimesRecOMR);
  return WithCopy("OOmr::_Recognize", [&](ModuleCopy& copy) {
    ENTRY_OF(copy, OmrSetCallback)(GetCallback().function, GetCallback().context);
    return ENTRY_OF(copy, OmrRecognize)(&page, &letters, trade_off);
  });
}

std::unique_ptr<ModuleCopy> OQTM::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(
      std::move(module), std::initializer_list{"QTMInit", "QTMQuit", "QTMGetVer", "QTMRecognize", "QTMSetCallback"});
  copy->Started(ENTRY_OF(*copy, QTMInit)(), "QTMQuit");
  copy->version = ENTRY_OF(*copy, QTMGetVer)();
  return copy;
}

// Succeeds without looking for the module, and records the library's own version instead of one
// read from the module.
RECERR OQTM::PreInit() {
  SetInfo(kLibraryVersion, REC_OK);
  return REC_OK;
}

RECERR OQTM::RecognizeForm(void* first, void* second, void* third) {
  const TimedStep timed(sts_TimesRecQTM);
  return WithCopy("OQTM::RecognizeForm", [&](ModuleCopy& copy) {
    ENTRY_OF(copy, QTMSetCallback)(GetCallback().function, GetCallback().context);
    return ENTRY_OF(copy, QTMRecognize)(first, second, third);
  });
}

// The version is recorded here and not in PreInit, which does nothing.
RECERR ODecomp::Use() {
  SetInfo(kLibraryVersion, REC_OK);
  return REC_OK;
}

}  // namespace velmora
