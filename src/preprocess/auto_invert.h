// Turning white-on-black print of a page into black on white.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Inverts a rectangle (of the current image; null is the whole page) of the black-and-white image if it is inverse, and
// with `also_current` that of the current image too. Only the whole page's outcome is noted in its flags. False with
// the image error set.
bool ImageAutoInvertRect(CPage* page, const RECT* rect, bool also_current);

// The same in the OCR image, for one OCR zone or for all those of machine-printed text.
RECERR ImageAutoInvertZone(CPage* page, int zone);
RECERR ImageAutoInvertZones(CPage* page);

}  // namespace velmora
