// Changes of a page's size and angle that the host asks for. Each deletes the zones, rule lines and frames, which no
// longer fit; coordinates still map back to the original.
#pragma once

#include <velmora/errors.h>
#include <velmora/image_types.h>

namespace velmora {

class CPage;

// Shrinks by a factor above 0 and up to 1.
RECERR ImgModifyResolution(CPage& page, double factor);

// Counter-clockwise, at any depth. The form that takes an int corrects a slope.
RECERR ImgDeskew(CPage& page, double degrees);

// `space` is II_CURRENT or II_BW. A rectangle that starts at the origin may reach beyond the image, and adds white.
RECERR ImgCrop(CPage& page, RECT rect, IMAGEINDEX space);

}  // namespace velmora
