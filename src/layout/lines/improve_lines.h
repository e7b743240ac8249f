// Redrawing the solid rule lines of a page as unbroken bands of their own width, for form processing and table
// detection.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;
class CPage;

// Finds the lines of a 1-bit current image (within `area`, or all of it) and redraws them. IMG_BITSPERPIXEL_ERR for
// another depth, before anything is searched.
RECERR ImproveLines(CPage& page, const RECT* area);

// Finds the lines in `image` and redraws them in a current image of 1, 8 or 24 bits, where the gaps of a gray or
// colour line close in its own tone. IMG_BITSPERPIXEL_ERR for another depth, before anything is searched.
RECERR ImproveLinesEx(CPage& page, const CImage* image);

}  // namespace velmora
