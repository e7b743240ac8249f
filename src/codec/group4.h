// A whole 1-bit image in CCITT Group 4 (ITU-T T.6) coding, in memory. Each takes the image's lock itself.
#pragma once

#include <velmora/types.h>

#include "support/bytes.h"

namespace velmora {

class CImage;

RECERR CompressGroup4(const CImage& image, Bytes* coded);
// `image` has been created with the size of the coded one.
RECERR DecompressGroup4(ByteSpan coded, CImage& image);

}  // namespace velmora
