// An object's holes and row profile, from its row marks. Scratch and mark bitmaps have the size of the bitmap.
#pragma once

#include <velmora/types.h>

#include <span>
#include <vector>

#include "image/kernels/bit_words.h"
#include "image/kernels/runs.h"

namespace velmora {

// Leaves in the `clip` of `marks` the row marks of the object whose run starts at (x, y). Returns 0, or 2 and touches
// nothing when that is no black pixel of `clip`.
int konturtkeszit(ConstPixelRows bits, PixelRows marks, const RECT& clip, int x, int y);

enum class TinyHoles { Fill, List };  // what becomes of holes of one pixel

// Lists the first pixel of each hole of the marked object and adds the holes' marks. Returns 0; 1 when `holes` is too
// short, and also, with `count` unwritten, when the marks are not those of a black object.
int lyukelem(PixelRows bits, PixelRows marks, const RECT& clip, std::span<POINT> holes, TinyHoles tiny_holes,
             int& count);

// Inverts the white region whose run starts at (x, y) together with the islands in it.
void lyukattom(PixelRows bits, PixelRows scratch, const RECT& clip, int x, int y);

// One row of a marked object, measured from the sides of the rectangle. A row without pixels has the rectangle's right
// as its left margin and its left as its right margin.
struct RowProfile {
  static constexpr int kMaxSpans = 5;
  int left_margin = 0;
  int right_margin = 0;
  int span_count = 0;
  PixelRun spans[kMaxSpans] = {};
};
struct ObjectProfile {
  std::vector<RowProfile> rows;
  int widest_left_margin = 0;
  int widest_right_margin = 0;
};
ObjectProfile arcot_keszit(ConstPixelRows marks, const RECT& clip);

}  // namespace velmora
