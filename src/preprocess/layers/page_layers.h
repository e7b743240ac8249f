// The layers of mixed raster content of a page's current image (see imaging/layers/mrc_layers.h).
#pragma once

#include "image/image.h"

namespace velmora {

class CPage;

// How the foreground selector of a page with zones is shrunk.
enum class ForegroundThinning {
  kErosion = 0,                  // by the cross
  kErosionKeepingSkeletons = 2,  // by the cross, but a stroke that goes keeps its skeleton
};

// The layer of the page's current image at its size, given to `out`. `mode` 1 asks for a foreground of flat colours
// in which the zones that keep their pictures stand unchanged.
RECERR CreateMRClayer_transition(CPage* page, const CImage* selector, CImage* out, bool background, int mode);

}  // namespace velmora
