#pragma once

#include "image/image.h"
#include "support/settings/setting.h"

namespace velmora {

// Kernel.Img.Despeckle.Watermark: 0 off; 1 or 2 the opening by the cross or the square that thin structures do not
// survive; any other value finds the areas and changes nothing.
extern CIntSetting sts_ImgDespeckleWatermark;

// Removes a watermark of fine texture from `target`, the despeckled form of `current`. `zoned` is a scratch page of the
// same size that has been decomposed. True when it removed one.
bool RemoveWatermark(CPage* zoned, const CImage* current, CImage* target);

}  // namespace velmora
