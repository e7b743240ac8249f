#pragma once

#include "imaging/despeckle/state.h"

namespace velmora {

// Makes `map` the noise map of a 1-bit image, with some clean rows to spare below, and tells the image's page the
// verdict. `found` tells whether any level is set.
RECERR MakeNoiseMap3Way(const DESPECKLESTATE& state, const CImage& image, CImage& map, bool* found);

// Spreads kMapFlag to the eight neighbours of each byte of an 8-bit map that has it.
RECERR Dilate3GrayBW(CImage* map);

// Sets kMapFlag in `map` wherever `other`, which may be null, has it.
void MergeMapFlags(CImage* map, const CImage* other);

}  // namespace velmora
