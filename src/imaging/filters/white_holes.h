// White holes: gaps of one or two pixels that line up from row to row and cut through the strokes of a 1-bit image, as
// a faulty scanner leaves them. They break the joins on which Arabic script depends.
#pragma once

#include "image/image.h"

namespace velmora {

// Fills the holes of either width when there are enough of them to be a fault. The tunables img_whiteholes_* choose the
// widths, and have the measurements written to Info_img_whiteholes_result.
void RepairWhiteHoles(CImage& image);

}  // namespace velmora
