#pragma once

#include <velmora/errors.h>
#include <velmora/languages.h>
#include <velmora/letters.h>

#include <span>
#include <vector>

#include "support/function_ref.h"

namespace velmora {

class CImage;
class CPage;

// What skew detection needs of the engines. Without it, no test line can be read.
class SkewEnginePort {
 public:
  // The letters of Asian text, each with whether its line runs down.
  virtual RECERR SegmentLetters(const CImage& image, FunctionRef<void(const RECT&, bool vertical)> found) const = 0;
  // Reads the OCR zones of a small page quickly, in a collection of its own.
  virtual RECERR RecognizeTestPage(CPage& page, std::span<const LANGUAGES> languages,
                                   std::vector<LETTER>& letters) const = 0;

 protected:
  ~SkewEnginePort() = default;
};

// Written only while the library starts.
const SkewEnginePort*& InstalledSkewEngines();

}  // namespace velmora
