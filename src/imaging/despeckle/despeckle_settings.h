#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_ImgDespeckleHalftone;     // Kernel.Img.Despeckle.Halftone: 0 off, 1 on, else by the trade-off
extern CBoolSetting sts_ImgDespeckleLargeNoise;  // Kernel.Img.Despeckle.LargeNoise

}  // namespace velmora
