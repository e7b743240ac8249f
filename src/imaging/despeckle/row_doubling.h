// 1-bit images that were stretched by repeating rows, as faxes are.
#pragma once

#include "image/image.h"

namespace velmora {

struct Contour;

bool HasRepeatedRows(const CImage* image);

// Takes the tips off the spikes and slits, one pixel thick, that stretching leaves on long outlines. True when that
// changed the image.
bool SmoothContourSteps(CImage* image);
// The same for one outline of at least `shortest` steps, in an image that the caller has locked.
bool TrimTips(const Contour& contour, size_t shortest, CImage& target);

}  // namespace velmora
