#pragma once

#include "imaging/despeckle/state.h"

namespace velmora {

// The first stage of DespeckleEx, whose arguments it takes: finds the kinds of noise, notes them in the state's map and
// filters the blocks accordingly.
RECERR DespeckleAuto(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone,
                     bool allow_res_enh);

}  // namespace velmora
