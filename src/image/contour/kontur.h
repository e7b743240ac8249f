// The contour interface over raw 1-bit bitmaps. Functions with a 1 in their name follow an 8-connected black object,
// those with a 0 a 4-connected white region. (x, y) is the first pixel of one of its runs; pixels outside `clip` have
// the other colour. When the start borders on a hole of the object, it is the hole's outline that is followed.
#pragma once

#include "image/contour/chain_code.h"
#include "image/kernels/bit_words.h"
#include "support/function_ref.h"

namespace velmora {

// Called after every step; a result other than 0 ends the walk.
using OutlineVisitor = FunctionRef<int(const OutlineStep&)>;
inline constexpr int kStartOutsideClip = 1;
inline constexpr int kOutlineNotClosed = -1;

// Return what the visitor ended the walk with, 0 after a whole round, or one of the two constants above. The black
// pixel of a step is its Inside() in a black walk and its Outside() in a white one.
int Kontur1x(ConstPixelRows bits, int x, int y, const RECT& clip, OutlineVisitor visitor);
int Kontur0x(ConstPixelRows bits, int x, int y, const RECT& clip, OutlineVisitor visitor);
// From the run of column x that ends in row `end`.
int Kontur1xImplV(ConstPixelRows bits, int x, int end, const RECT& clip, OutlineVisitor visitor);

// Row marks: sets in `marks` the first pixel of each horizontal span of the enclosed region and the pixel after its
// last. Kontur1k may so mark column clip.right, where a row has room for it; the others stay inside `clip`.
void Kontur1k(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);
void Kontur1kOpenImpl(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);
void Kontur0k(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);

// Column marks: the same for vertical spans. For Kontur1h, `marks` must have the row clip.bottom.
void Kontur1h(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);
void Kontur0h(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);

// The box of the outline; the empty box at (x, y) for a start outside `clip` or on no outline.
RECT ObjectBoundingBox1(ConstPixelRows bits, int x, int y, const RECT& clip);
RECT Kontur0r(ConstPixelRows bits, int x, int y, const RECT& clip);
// The same, and returns the enclosed area.
int Kontur1BoxAreaImpl(ConstPixelRows bits, int x, int y, const RECT& clip, RECT& box);

// The box of the whole object from any of its pixels, or from the pixel just after one of its runs. Returns the first
// column of the object in row y, or -1 for a start outside `clip`.
int Kontur1l(ConstPixelRows bits, int x, int y, const RECT& clip, RECT& box);

// Return the enclosed area and, unless that is 0, write the mean position of its pixels.
int Kontur1ts(ConstPixelRows bits, int x, int y, const RECT& clip, int& mean_x);
int Kontur0ts(ConstPixelRows bits, int x, int y, const RECT& clip, int& mean_x, int& mean_y);

}  // namespace velmora
