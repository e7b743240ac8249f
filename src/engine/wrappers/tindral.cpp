/*
 * Reads the OCR zones of a page with the Tindral module. PureRecognize does the reading and is
 * also called by OZelto for its reference text; _Recognize adds the report of the time taken.
 */
#include "engine/wrappers/tindral.h"

#include <algorithm>

#include "core/settings/keys/recognition.h"
#include "engine/engine_copy.h"
#include "engine/engine_times.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

bool IsDotMatrix(FILLINGMETHOD method) { return method == FM_DRAFTDOT9 || method == FM_DRAFDOT24; }

// One answer for the whole page: a dot-matrix default is enough even if no zone uses it, and so is
// a single dot-matrix zone among others.
bool HasDotMatrixText(const CPage& page) {
  return IsDotMatrix(sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>()) ||
         std::ranges::any_of(page.OCRZones(), [](const auto& zone) { return IsDotMatrix(zone->fm); });
}

}  // namespace

std::unique_ptr<ModuleCopy> OTindral::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(std::move(module),
                                           std::initializer_list{"TindralInit", "TindralQuit", "TindralRec"});
  copy->Started(ENTRY_OF(*copy, TindralInit)(), "TindralQuit");
  return copy;
}

RECERR OTindral::PureRecognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  // A module that is not loaded says so, rather than answer success with no letters.
  if (!IsLoaded()) return SetError(API_MODULENOTINIT_ERR, FileName());
  if (page.OCRZoneCount() == 0) return ZONE_NOTFOUND_ERR;
  const TimedStep timed(sts_TimesRecTindral);
  // Fetched once, so that function and context belong to the same pair.
  const Callback callback = GetCallback();
  return RecognizeWithCopy("OTindral::PureRecognize", [&](ModuleCopy& copy) {
    return ENTRY_OF(copy, TindralRec)(&page, page.GetHCHK(), callback.function, callback.context, &letters,
                                      HasDotMatrixText(page), trade_off);
  });
}

RECERR OTindral::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  const int64_t start = RecGetTime();
  const RECERR result = PureRecognize(page, letters, trade_off);
  // Reported for failed readings too. OZelto's calls go straight to PureRecognize and so are not
  // reported here.
  ReportTime(Info_RecTindralTime, RecGetTime() - start);
  return result;
}

}  // namespace velmora
