// The boxes that a JP2 file puts around its codestream (ITU-T T.800, annex I).
#pragma once

#include <velmora/codec.h>

#include "support/bytes.h"

namespace velmora {

inline constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

struct Jp2Content {
  ByteSpan codestream;        // empty when the file has none
  uint32_t resolution = 300;  // dots per inch
};

// Data without the signature is taken as a bare codestream.
Jp2Content ReadJp2Boxes(ByteSpan file);

// All that precedes a codestream of this size.
Bytes Jp2Header(const CODEC_JPEG2000_INFO& image, size_t codestream_bytes);

}  // namespace velmora
