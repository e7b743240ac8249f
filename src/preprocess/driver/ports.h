// What the preprocessing driver asks of the engines.
#pragma once

#include <velmora/image_types.h>

#include <memory>

namespace velmora {

class CImage;
class CPage;

class PreprocessEnginePort {
 public:
  // Whether the text was drawn by a computer and never printed; false without the engine that can tell.
  virtual bool GeneratedChars(const CImage& image) const = 0;
  virtual bool IsAsianPageForPreprocess(const CPage& page) const = 0;
  virtual bool IsNonLatinLanguageSet() const = 0;
  // Whether the shapes on the page show an Asian script or its orientation; `rotation`, when given, receives that
  // orientation, ROT_AUTO when they show none.
  virtual bool DetectPageAsianScript(CPage& page, IMG_ROTATE* rotation) const = 0;
  // Either output may be null.
  virtual RECERR AsianDetectSkewAndOrientation(const CImage& image, int* skew, IMG_ROTATE* rotation) const = 0;
  // The page without its text, as the engine that separates pages into layers draws its background; null without it.
  virtual std::unique_ptr<CImage> MrcBackground(CPage& page) const = 0;

 protected:
  ~PreprocessEnginePort() = default;
};

// Installed at every start of the library, before which there is no preprocessing.
inline constinit const PreprocessEnginePort* preprocess_engine_port = nullptr;

}  // namespace velmora
