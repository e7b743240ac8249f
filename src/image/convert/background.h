// Fitting the background layer of a page to its current image.
#pragma once

#include "image/image.h"

namespace velmora {

// Makes `result` the 24-bit `background` in the palette of `palette_image`, which is the 24-bit `reference` reduced.
// Colours that the palette lacks are added to it while there is room.
bool ConvertBG2Palette(const CImage* background, const CImage* reference, CImage* palette_image, CImage* result);

// Whether an 8-bit gray image holds only 0 and 255.
bool ImgIsGrayBilevel(const CImage* image);

}  // namespace velmora
