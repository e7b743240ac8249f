// PackBits over one channel of interleaved bytes, closed by an end byte.
#pragma once

#include "support/bytes.h"

namespace velmora {

// Encodes source[0], source[stride], source[2 * stride] and so on.
Bytes PackBitsEncode(ByteSpan source, int stride = 1);

// Stops after the end byte or at the end of the source; a packet that is cut off gives the bytes that are there.
Bytes PackBitsDecode(ByteSpan source, size_t* consumed = nullptr);

}  // namespace velmora
