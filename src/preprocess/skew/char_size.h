#pragma once

#include <optional>

#include "preprocess/skew/skew_letters.h"

namespace velmora {

// Sets the page's x-height, filter type and OCR resolution from the heights of the letters in `image`. Gives the
// resolution that the page must really have, when its own cannot be right.
std::optional<int> EstimateCharSize(CPage& page, const CImage& image, const SkewLetters& letters, bool asian);

// The resolution to assume for one that is absurd.
std::optional<int> SubstituteResolution(SIZE resolution);

}  // namespace velmora
