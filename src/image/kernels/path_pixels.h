// The pixels of a bitmap along a path: a start pixel and small steps from there. A path of n steps visits n + 1
// pixels, all of which must lie inside the bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

struct PathStep {
  int8_t dx;
  int8_t dy;
};
using PathSteps = std::span<const PathStep>;

// Packs the visited pixels of a 1-bit bitmap into `packed`; the rest of its last byte is cleared.
void ReadLineBits(const uint8_t* bits, ptrdiff_t stride, int x, int y, PathSteps steps, uint8_t* packed);
// Blackens the pixels that the steps reach, which leaves the start as it is.
void WriteLineBits(uint8_t* bits, ptrdiff_t stride, int x, int y, PathSteps steps);

// A pixel that is visited twice is written with the later value.
void ReadLine8(const uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, uint8_t* values);
void WriteLine8(uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, const uint8_t* values);
void ReadLine24(const uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, uint8_t* values);
void WriteLine24(uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, const uint8_t* values);

}  // namespace velmora
