/*
 * One walker turns a start and a list of steps into row pointers and columns, and the readers and
 * writers differ only in what they do at each pixel. Index 0 is the start and index i the pixel
 * after step i, so 8-bit and 24-bit values that were read along a path can be written back along
 * the same one. Nothing is clipped.
 */
#include "image/kernels/path_pixels.h"

#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

// Calls `visit(index, row, x)` for the start and for the pixel after each step.
template <class Byte, class Visit>
void FollowPath(Byte* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, Visit visit) {
  // Row offsets are signed, so a negative stride works as well.
  Byte* row = pixels + y * stride;
  int index = 0;
  visit(index, row, x);
  for (const PathStep step : steps) {
    row += step.dy * stride;
    x += step.dx;
    visit(++index, row, x);
  }
}

}  // namespace

void ReadLineBits(const uint8_t* bits, ptrdiff_t stride, int x, int y, PathSteps steps, uint8_t* packed) {
  // Bits are only ever set below, so the buffer must start empty. The start adds one pixel: 7
  // steps fill one byte, 8 steps need two.
  std::memset(packed, 0, steps.size() / 8 + 1);
  FollowPath(bits, stride, x, y, steps, [=](int i, const uint8_t* row, int column) {
    if (IsBitSet(row, column)) SetRowBit(packed, i);
  });
}

void WriteLineBits(uint8_t* bits, ptrdiff_t stride, int x, int y, PathSteps steps) {
  FollowPath(bits, stride, x, y, steps, [](int i, uint8_t* row, int column) {
    // A path that returns to its start does blacken it.
    if (i > 0) SetRowBit(row, column);
  });
}

void ReadLine8(const uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, uint8_t* values) {
  FollowPath(pixels, stride, x, y, steps, [=](int i, const uint8_t* row, int column) { values[i] = row[column]; });
}

void WriteLine8(uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, const uint8_t* values) {
  FollowPath(pixels, stride, x, y, steps, [=](int i, uint8_t* row, int column) { row[column] = values[i]; });
}

void ReadLine24(const uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, uint8_t* values) {
  FollowPath(pixels, stride, x, y, steps,
             [=](int i, const uint8_t* row, int column) { std::memcpy(values + 3 * i, row + 3 * column, 3); });
}

void WriteLine24(uint8_t* pixels, ptrdiff_t stride, int x, int y, PathSteps steps, const uint8_t* values) {
  FollowPath(pixels, stride, x, y, steps,
             [=](int i, uint8_t* row, int column) { std::memcpy(row + 3 * column, values + 3 * i, 3); });
}

}  // namespace velmora
