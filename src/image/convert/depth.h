#pragma once

#include "image/image.h"

namespace velmora {

// Makes `result` an 8-bit copy of a 1-bit image: table[0] for each clear bit, table[1] for each set one.
RECERR ImgConvert1to8LUT(const CImage* source, const uint8_t table[2], CImage* result);

}  // namespace velmora
