#pragma once

#include <cstdint>

namespace velmora {

// The most bytes that PackBitsLine writes for a line of this length.
constexpr int PackedLineCapacity(int length) { return length + length / 125 + 2; }

// Encodes a line as PackBits packets: three or more equal bytes repeat, all else is literal. Returns the bytes written.
int PackBitsLine(const uint8_t* source, uint8_t* packed, int length);

}  // namespace velmora
