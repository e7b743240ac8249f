#pragma once

#include "imaging/despeckle/state.h"

namespace velmora {

// The first stage of DespeckleEx, whose arguments it takes: finds the kinds of noise, notes them in the state's map and
// filters the blocks accordingly.
RECERR DespeckleAuto(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone,
                     bool allow_res_enh);

// Gives the light screen blocks of the texture check (a ScreenKind for each block) their levels in the noise map, once
// the map's own grades are in.
void MergeScreenBlocks(const CImage& screens, bool low_resolution, CImage& map);

}  // namespace velmora
