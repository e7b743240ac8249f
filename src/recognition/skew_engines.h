#pragma once

#include "preprocess/skew/ports.h"

namespace velmora {

class SkewEngines final : public SkewEnginePort {
 public:
  RECERR SegmentLetters(const CImage& image, FunctionRef<void(const RECT&, bool vertical)> found) const override;
  RECERR RecognizeTestPage(CPage& page, std::span<const LANGUAGES> languages,
                           std::vector<LETTER>& letters) const override;
};

}  // namespace velmora
