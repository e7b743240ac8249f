#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;

// The box of the black pixels in `area` (null: the whole 1-bit image). Without any it is the area with its opposite
// edges exchanged, and so empty. False when the image cannot be locked.
bool GetBlackPixelRect(const CImage* image, const RECT* area, RECT* box);

}  // namespace velmora
