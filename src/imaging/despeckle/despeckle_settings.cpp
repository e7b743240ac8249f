#include "imaging/despeckle/despeckle_settings.h"

namespace velmora {

CIntSetting sts_ImgDespeckleHalftone("Kernel.Img.Despeckle.Halftone", 0, -1);
CBoolSetting sts_ImgDespeckleLargeNoise("Kernel.Img.Despeckle.LargeNoise", STS_HIDDEN, false);

}  // namespace velmora
