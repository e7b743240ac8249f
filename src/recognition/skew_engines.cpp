#include "recognition/skew_engines.h"

#include "core/settings/keys/image.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/recognition.h"
#include "engine/module_store.h"
#include "engine/spell_settings.h"
#include "engine/wrappers/zelto.h"
#include "page/characters/page_languages.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/dumps.h"
#include "recognition/recognize.h"
#include "spell/spell_settings.h"
#include "support/settings/collection.h"

namespace velmora {

RECERR SkewEngines::SegmentLetters(const CImage& image, FunctionRef<void(const RECT&, bool)> found) const {
  OZelto& zelto = ModuleStore().Zelto();
  const ModuleUse use(zelto);
  if (!use) return use.Result();
  const auto report = [](const RECT* box, int, int, int vertical, void* context) {
    (*static_cast<decltype(found)*>(context))(*box, vertical != 0);
    return 1;
  };
  return zelto.ZeltoSegmentation(image, nullptr, report, &found);
}

RECERR SkewEngines::RecognizeTestPage(CPage& page, std::span<const LANGUAGES> languages,
                                      std::vector<LETTER>& letters) const {
  constexpr int kNoTimeout = -1;
  TemporaryCollection settings;
  settings.SilenceProgress();
  LANG_ENA enabled = {};
  for (const LANGUAGES language : languages) enabled[language] = 1;
  ChrSetLanguages(enabled);
  sts_SpellEnabled = !IsDetectSingleLanguage() || languages.size() < 2;
  sts_OcrMgrDetectSingleLanguage = false;
  sts_ImgResolutionEnhancementEnabledForBW = false;
  sts_ImgInvert = INV_NO;
  sts_ImgScreenCapture = 0;
  sts_Timeout = kNoTimeout;
  sts_OcrMgrDisableFullPostProc = 1;
  sts_UserDictionaryFileName = "";
  sts_UserDictionaryDefSection = "";

  page.SetResEnhBW(false);
  CImage* image = page.CreateImage(II_BW);
  if (!image || !page.Attach(II_OCR, image)) return LastError();
  page.SetMoreFlag(MoreFlag::kOcrImageGiven, true);
  STATISTIC statistics;
  {
    const EngineImageDumpPause no_dump;
    RETURN_IF_FAILED(OcrRecognize(page, statistics));
  }
  page.DropImage(II_OCR);
  page.DropImage(II_BW);
  letters = page.GetLetters().Detach();
  return REC_OK;
}

}  // namespace velmora
