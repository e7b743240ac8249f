// Whether an area of a blank form makes a usable bitmap anchor.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;

// Shrinks `area` of a 1-bit image to its black content in *shrunk and sets *usable to 1 when that content is large
// enough, not noisy (its outer contour is short against its black) and, with `unique`, unlike anything near it on the
// page within the search window of `surroundings` inches; else to 0.
RECERR TestBitmapAnchorArea(CImage* image, const RECT& area, int* usable, RECT* shrunk, bool unique,
                            double surroundings);

}  // namespace velmora
