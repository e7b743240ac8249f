// The row of like marks set well apart that parts two sections of a text.
#pragma once

#include <vector>

#include "geometry/rect.h"

namespace velmora {

// Whether the boxes are the marks of a dinkus: three or more of one size, set evenly along a row with white between
// them, as no dust falls and no word is set.
bool IsDinkus(std::vector<RECT> marks);

}  // namespace velmora
