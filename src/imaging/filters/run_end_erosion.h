#pragma once

#include "image/image.h"

namespace velmora {

// Shortens the black runs of a 1-bit image, level and upright, at both ends; none disappears.
RECERR ErosionForMRC(CImage* image);

}  // namespace velmora
