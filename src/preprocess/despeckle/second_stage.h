#pragma once

#include "imaging/despeckle/state.h"

namespace velmora {

// The second stage of a run: salt in Arabic text, and lattices of large dots. `image`, which may be null, stands in
// when the state has none. `noise_map` is replaced when a lattice was removed.
RECERR DespeckleWithNoiseMap(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map);

// The first of the two, for a state with a page. Arabic letters are told apart by their dots, so regions of salty text
// are cleaned anew from the page's current image, more gently than by the noise map.
void RemoveSaltFromText(DESPECKLESTATE& state);

}  // namespace velmora
