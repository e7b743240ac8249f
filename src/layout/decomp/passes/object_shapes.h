// What the object scan makes of outlines and of small objects.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// Turns the straight runs in `segList` into fixed blocks: rules, and with `make_boxes` a graphic for every rectangle
// that they close. True when such a graphic was made.
bool DecompOutlineShapes(DECOMPSTATE& state, bool make_boxes);

// Joins the rows of small objects that stand close together. Only the joined rows remain of the open blocks.
void DecompMergeNRuns(DECOMPSTATE& state);

}  // namespace velmora
