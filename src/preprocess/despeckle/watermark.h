#pragma once

#include "image/image.h"

namespace velmora {

// Removes a watermark of fine texture from `target`, the despeckled form of `current`. `zoned` is a scratch page of the
// same size that has been decomposed. True when it removed one.
bool RemoveWatermark(CPage* zoned, const CImage* current, CImage* target);

}  // namespace velmora
