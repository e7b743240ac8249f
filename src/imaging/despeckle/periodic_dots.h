#pragma once

#include "image/image.h"
#include "imaging/despeckle/speck_list.h"

namespace velmora {

// Erases the specks of `area` that stand on a regular lattice, and gives their blocks of `noise_map` level 2. Sets
// `found` when there is such a lattice.
RECERR RemovePeriodicDots(SpeckList& specks, const RECT& area, CImage* image, CImage* noise_map, bool* found);

}  // namespace velmora
