// Dark screens: areas printed mostly black through a screen, whose paper shows as small white holes. White print on
// them is larger than the holes; despeckling that takes the holes for gaps among black specks erodes the whole area,
// and reading takes the holes for letters.
#pragma once

#include <vector>

#include "image/image.h"

namespace velmora {

// The boxes, in pixels, of the dark screens of a 1-bit image that the caller has locked.
std::vector<RECT> FindDarkScreens(const CImage& image);

// Fills the holes of the screens, so that their white print stands on solid black.
RECERR FillDarkScreens(CImage& image, const std::vector<RECT>& screens);

}  // namespace velmora
