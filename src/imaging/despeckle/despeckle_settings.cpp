#include "imaging/despeckle/despeckle_settings.h"

namespace velmora {

CIntSetting sts_ImgDespeckleHalftone("Kernel.Img.Despeckle.Halftone", 0, -1);
CBoolSetting sts_ImgDespeckleLargeNoise("Kernel.Img.Despeckle.LargeNoise", STS_HIDDEN, false);

INT_THRESHOLD img_despeckle_period("img_despeckle_period", 0);

namespace {

// Threshold files may name these. Nothing reads them: most ask for a debug display, and the library has none.
INT_THRESHOLD inert_tunables[] = {
    {"img_despeckle_epsilon", 20},
    {"img_despeckle_filter", 0},
    {"img_despeckle_displaymap", 0},
    {"img_despeckle_display_steps", 0},
    {"img_despeckle_display_periodic", 0},
    {"img_despeckle_display_largenoisemap", 0},
    {"img_despeckle_display_peppermap", 0},
    {"img_despeckle_display_saltmap", 0},
    {"img_despeckle_display_salt2", 0},
    {"img_despeckle_display_linemap", 0},
    {"img_despeckle_watermarknoiseremoval_saveimg", 0},
};

}  // namespace
}  // namespace velmora
