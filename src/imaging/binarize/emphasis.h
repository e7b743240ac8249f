// Filters that prepare an 8-bit image for binarization, in place.
#pragma once

#include "image/image.h"

namespace velmora {

// A high pass: each pixel becomes its difference from its wider surroundings, about middle gray.
RECERR SubtractBackground(CImage& gray);

// Darkens thin level and upright lines. Nothing gets lighter.
RECERR EmphasiseRules(CImage& gray);

}  // namespace velmora
