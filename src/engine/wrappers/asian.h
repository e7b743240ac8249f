// The Asian engine: it reads Chinese, Japanese, Korean and Arabic, horizontal and vertical, zones a page, and measures
// the skew and orientation of a page image.
#pragma once

#include <velmora/image_types.h>

#include <array>

#include "engine/loaded_module.h"

namespace velmora {

class CEnumSetting;
class CImage;

// The engine that the Asian module reads the Latin words of a page with.
extern CEnumSetting sts_AsianLatinRecognitionModule;  // Kernel.OcrMgr.Asian.LatinRecognitionModule

// The block that a recognition hands to the module. The Arabic wrapper fills a few words; the module reads the rest,
// which it owns, and which must stay zero.
struct AsianRecParams {
  enum Word : size_t {
    kLatinLetters = 1,   // the letters that the Latin engine read on the page, or null
    kShownLetters = 3,   // the letters last shown in the debug display
    kLoadedLetters = 5,  // letters read from a diagnostic file in place of a run, or null
    kWordCount = 12,
  };
  std::array<void*, kWordCount> words{};

  const CLetterCont* Letters(Word word) const { return static_cast<const CLetterCont*>(words[word]); }
  void SetLetters(Word word, const CLetterCont* letters) { words[word] = const_cast<CLetterCont*>(letters); }
};
static_assert(sizeof(AsianRecParams) == 96);

class OAsian final : public OLoadedModule {
 public:
  OAsian();

  // ZONE_NOTFOUND_ERR for a page without OCR zones, before a copy is taken; API_INTERNAL_ERR when no copy comes free.
  RECERR PureRecognize(CPage& page, CLetterCont& letters, AsianRecParams& parameters);
  // Adds the page's OCR zones.
  RECERR LocateZones(CPage& page);
  // Either output may be null.
  RECERR DetectSkewAndOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation);

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
};

// Takes the store's Asian wrapper into use for the call. Either output may be null.
RECERR OcrAsianDetectSkewAndOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation);

}  // namespace velmora
