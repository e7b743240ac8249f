/*
 * Drives the Asian module through copies of it. For recognition, zoning and image analysis alike,
 * a call reads the wrapper's callback, borrows a copy, sets the callback on that copy and then
 * calls the entry that does the work. The Arabic wrapper comes in through PureRecognize with a
 * parameter block of its own, while Asian zones arrive through _Recognize with an empty one.
 */
#include "engine/wrappers/asian.h"

#include "core/settings/enum_types.h"
#include "core/settings/keys/times.h"
#include "engine/engine_copy.h"
#include "engine/module_store.h"
#include "page/page.h"
#include "support/log.h"

namespace velmora {

CEnumSetting sts_AsianLatinRecognitionModule("Kernel.OcrMgr.Asian.LatinRecognitionModule", 0, RM_PLIXFONT_TND, et_RM);

namespace {

// Read by the Asian module by name, and by the language detection and preprocessing of Asian pages.
CBoolSetting sts_AsianGenerateReadingOrder("Kernel.Decomp.Asian.GenerateReadingOrder", 0, true);
CBoolSetting sts_AsianGenerateLines("Kernel.Decomp.Asian.GenerateLines", 0, true);
CBoolSetting sts_AsianTableCellsMaybeVertical("Kernel.Decomp.Asian.TableCellsMaybeVertical", 0, false);
CBoolSetting sts_AsianFindVerticalText("Kernel.Decomp.Asian.FindVerticalText", 0, true);
CBoolSetting sts_AsianEncloseWordsWithSpaces("Kernel.OcrMgr.Asian.EncloseWordsWithSpaces", 0, false);
CBoolSetting sts_AsianConvertFullWidthToHalfWidth("Kernel.OcrMgr.Asian.ConvertFullWidthToHalfWidth", 0, true);
CBoolSetting sts_AsianCHTIncludesHKSCS("Kernel.OcrMgr.Asian.CHTIncludesHKSCS", 0, false);
CBoolSetting sts_AsianHKSCSFixPUA("Kernel.OcrMgr.Asian.HKSCS.FixPUA", 0, true);
CBoolSetting sts_AsianHKSCSUse2016("Kernel.OcrMgr.Asian.HKSCS.Use2016", 0, true);
CBoolSetting sts_AsianConvertPunctuationToHorizontal("Kernel.OcrMgr.Asian.ConvertPunctuationToHorizontal", 0, true);
CBoolSetting sts_AsianEnableTjkPostProc("Kernel.OcrMgr.Asian.EnableTjkPostProc", 0, false);
CEnumSetting sts_AsianEngine("Kernel.OcrMgr.Asian.Engine", 0, 0,
                             {{"AE_AUTO", 0}, {"AE_FULL", 1}, {"AE_FAST", 2}, {"AE_VOTE", 3}});
CIntSetting sts_AsianSeparateEnglishSegments("Kernel.OcrMgr.Asian.SeparateEnglishSegments", 0, 0);

// Holds each entry that the code below calls through ENTRY_OF, and AsianQuit, which StartCopy
// passes on by name.
constexpr std::initializer_list<const char*> kEntries = {"AsianInit",   "AsianRec_v2",      "AsianQuit",
                                                         "AsianDecomp", "AsianSetCallBack", "AsianImgAnalyse"};

}  // namespace

OAsian::OAsian()
    : OLoadedModule("cjkrec.dll", INFO_ASN, {FM_PLIXFONT, FM_DRAFTDOT9, FM_DRAFDOT24, FM_OCRA, FM_OCRB},
                    Copies::kPool) {}

std::unique_ptr<ModuleCopy> OAsian::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(std::move(module), kEntries);
  // The answer of AsianInit is handed to Started together with the name of the entry that ends the
  // copy.
  copy->Started(ENTRY_OF(*copy, AsianInit)(0), "AsianQuit");
  return copy;
}

RECERR OAsian::PureRecognize(CPage& page, CLetterCont& letters, AsianRecParams& parameters) {
  // A module that is not loaded says so, rather than answer success with no letters.
  if (!IsLoaded()) return SetError(API_MODULENOTINIT_ERR, FileName());
  // Comes after the load check, so an unloaded module with an empty page answers
  // API_MODULENOTINIT_ERR, not ZONE_NOTFOUND_ERR.
  if (page.OCRZoneCount() == 0) return ZONE_NOTFOUND_ERR;
  // Started after both checks, so refused calls add no time; getting hold of a copy is counted.
  const TimedStep timed(sts_TimesRecAsian);
  const Callback callback = GetCallback();
  return RecognizeWithCopy("OAsian::PureRecognize", [&](ModuleCopy& copy) {
    // Set for each call, because a copy from the pool may last have served a caller with another
    // callback.
    ENTRY_OF(copy, AsianSetCallBack)(callback.function, callback.context);
    int answer = 0;
    // The module gets the bare array and finds its words by position: 12 pointers of 8 bytes make
    // the 96 bytes that the header asserts. `answer` is only a place for the module to write to;
    // the return code is the result.
    return ENTRY_OF(copy, AsianRec_v2)(&page, &letters, &answer, parameters.words.data());
  });
}

// The block is fresh and all null, so the module is given neither Latin nor loaded letters, and
// calls side by side share nothing through it.
RECERR OAsian::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF /*trade_off*/) {
  AsianRecParams parameters;
  return PureRecognize(page, letters, parameters);
}

RECERR OAsian::LocateZones(CPage& page) {
  const TimedStep timed(sts_TimesLocateZonesAsian);
  const Callback callback = GetCallback();
  return WithCopy("OAsian::LocateZones", [&](ModuleCopy& copy) {
    Trace(LogModule::kRecognition, "OAsian::LocateZones!");
    ENTRY_OF(copy, AsianSetCallBack)(callback.function, callback.context);
    const RECERR result = ENTRY_OF(copy, AsianDecomp)(&page);
    // The count is that of the page after the call, so OCR zones that it had before are included.
    Trace(LogModule::kRecognition, "OAsian::LocateZones: AsianDecomp: %x, nZones:%d", result, page.OCRZoneCount());
    return result;
  });
}

RECERR OAsian::DetectSkewAndOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation) {
  const Callback callback = GetCallback();
  return WithCopy("OAsian::DetectSkewAndOrientation", [&](ModuleCopy& copy) {
    Trace(LogModule::kRecognition, "OAsian::DetectSkewAndOrientation!");
    ENTRY_OF(copy, AsianSetCallBack)(callback.function, callback.context);
    // Both output pointers go to the module as they came, null or not.
    return ENTRY_OF(copy, AsianImgAnalyse)(&image, skew, orientation);
  });
}

RECERR OcrAsianDetectSkewAndOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation) {
  OAsian& asian = ModuleStore().Asian();
  // Must outlive the call below. If the module cannot be taken into use, the function returns
  // before either output is written.
  const ModuleUse use(asian);
  RETURN_IF_FAILED(use.Result());
  return asian.DetectSkewAndOrientation(image, skew, orientation);
}

}  // namespace velmora
