#include "api/images/preprocessing_ports.h"

#include "engine/engine_choice.h"
#include "engine/module_store.h"
#include "engine/wrappers/asian.h"
#include "engine/wrappers/zelto.h"
#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/image.h"
#include "page/page.h"
#include "page/ports.h"
#include "preprocess/derived_images.h"
#include "preprocess/driver/ports.h"
#include "preprocess/screen_capture.h"
#include "recognition/langdetect/language_detection.h"

namespace velmora {
namespace {

class PreprocessEngines final : public PreprocessEnginePort {
  bool GeneratedChars(const CImage& image) const override {
    const SavedError saved;
    OZelto& zelto = ModuleStore().Zelto();
    const ModuleUse use(zelto);
    return use && zelto.GeneratedChars(image);
  }
  bool IsAsianPageForPreprocess(const CPage& page) const override { return velmora::IsAsianPageForPreprocess(page); }
  bool IsNonLatinLanguageSet() const override { return velmora::IsNonLatinLanguageSet(); }
  bool DetectPageAsianScript(CPage& page, IMG_ROTATE* rotation) const override {
    int language = LANG_NO;
    IMG_ROTATE direction = ROT_AUTO;
    if (rotation) *rotation = ROT_AUTO;
    if (Failed(velmora::DetectPageAsianScript(page, &language, &direction))) return false;
    if (rotation) *rotation = direction;
    return !(language == LANG_ENG && direction == ROT_AUTO);
  }
  RECERR AsianDetectSkewAndOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation) const override {
    return OcrAsianDetectSkewAndOrientation(image, skew, orientation);
  }
  ImagePtr MrcBackground(CPage& page) const override {
    OZelto& zelto = ModuleStore().Zelto();
    const ModuleUse use(zelto);
    MrcLayers layers;
    if (!use || Failed(zelto.GetMrcLayersNew(page, kAllMrcLayers, nullptr, layers))) return nullptr;
    const CImage* current = page.GetImage(II_CURRENT);
    for (const MrcLayer& layer : layers) {
      if (!layer.picture || layer.mask || !current) continue;
      // A background stored smaller than the page is stretched over the whole of it.
      if (layer.picture->GetSize() == current->GetSize()) return layer.picture->Copy();
      const SIZE size = current->GetSize();
      ImagePtr stretched;
      return Failed(ImgTransform(layer.picture.get(), nullptr, &size, kSourceDepth, &stretched)) ? nullptr
                                                                                                 : std::move(stretched);
    }
    return nullptr;
  }
};

class ScreenCaptureTests final : public ScreenCapturePort {
  bool DetectScreenCapture(CPage& page) const override { return velmora::DetectScreenCapture(page); }
  bool CanBeScreenCapture(CPage& page) const override { return velmora::CanBeScreenCapture(page); }
};

class DerivedImages final : public DerivedImagePort {
  RECERR MakeImage(CPage& page, IMAGEINDEX ii) const override { return ImgResult(GetSlotImg(&page, ii)); }
};

}  // namespace

void InstallPreprocessingPorts() {
  static constexpr PreprocessEngines engines;
  static constexpr ScreenCaptureTests screen_capture_tests;
  static constexpr DerivedImages derived_images;
  InstalledPagePorts().derived_images = &derived_images;
  preprocess_engine_port = &engines;
  InstalledPagePorts().screen_capture = &screen_capture_tests;
}

}  // namespace velmora
