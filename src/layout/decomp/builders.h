// The zone builders: each takes a work image through the stages that its road needs, and puts zones on the page.
// Areas are in work-image pixels.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// Decomposes an area of the page's black-and-white image (null: all of it), or `userZone` within that area, and
// appends the zones. `record` receives the words, text lines and rules of a run that is not `fast`.
RECERR DecompRun(DECOMPSTATE& state, const CImage& image, bool single_column, const RECT* area, bool fast,
                 DECOMPRESULT* record = nullptr);

// Makes `work` a view of the area that starts on a byte, and sets the state's origin and area to match.
RECERR DecompMapArea(DECOMPSTATE& state, const CImage& image, const RECT& area, CImage& work);

// The full road. The rules must have been found.
RECERR DecompBuildZones(DECOMPSTATE& state, CImage& image, bool single_column, const RECT& area, DECOMPRESULT* record);
// Without text lines and table grids.
RECERR DecompBuildZonesFast(DECOMPSTATE& state, CImage& image, bool single_column, const RECT& area);
// The ruled tables alone.
RECERR DecompBuildTableZones(DECOMPSTATE& state, CImage& image, const RECT& area);

// Appends a zone for each group of blocks, clipped to the area or to the user zone.
RECERR DecompBlocksToZones(DECOMPSTATE& state);

}  // namespace velmora
