// The settings and tunables that several despeckling steps read.
#pragma once

#include "core/tunables/tunable.h"
#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_ImgDespeckleHalftone;     // Kernel.Img.Despeckle.Halftone: 0 off, 1 on, else by the trade-off
extern CBoolSetting sts_ImgDespeckleLargeNoise;  // Kernel.Img.Despeckle.LargeNoise

// Not 0: large noise is looked for as a lattice of dots in the second stage, and not as clouds in the first.
extern INT_THRESHOLD img_despeckle_period;

}  // namespace velmora
