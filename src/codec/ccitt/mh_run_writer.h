// A modified-Huffman run writer for callers that hold their own byte buffer: codes are packed least significant bit
// first, the bit order of fax files with fill order 2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

struct MhRunWriter {
  uint8_t* buffer = nullptr;
  size_t capacity = 0;
  size_t bytes = 0;    // complete and partial bytes written
  uint32_t bitAt = 0;  // bits already used in the last byte, 0 to 7
};

// Appends the codes of a run of `length` pixels of one colour. 0, or 7 when the buffer is full; a refused code
// leaves the writer as it was.
int32_t WriteMhRun(MhRunWriter& writer, bool black, int32_t length);

}  // namespace velmora
