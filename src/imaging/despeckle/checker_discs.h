// The beat of a fine screen at 45 degrees, which the pixels sample as discs of checkerboard.
#pragma once

#include "image/image.h"

namespace velmora {

// Clears the black pixels of a 1-bit image that belong to discs of checkerboard near a square of it: those that touch
// black pixels at their corners alone, and pairs of them where the pattern's phase slips. Print keeps its strokes: no
// pixel that touches two others across or down goes.
RECERR EraseCheckerDiscs(CImage& image);

}  // namespace velmora
