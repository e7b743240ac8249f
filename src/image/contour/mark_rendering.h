// Turns row marks (a set bit at the first pixel of each span and one after its last) back into pixels.
#pragma once

#include <velmora/types.h>

#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_words.h"

namespace velmora {

// Calls `visit(start, end)` for the spans of the columns [from, to); one that is never closed ends at `to`.
template <class Visit>
void ForEachMarkedSpan(const uint8_t* marks, int from, int to, Visit visit) {
  for (BlackPair span = FindNextBlackPair(marks, to, from); span.first < to;
       span = FindNextBlackPair(marks, to, span.next + 1)) {
    visit(span.first, span.next);
  }
}

// Replaces the marks in `area` by their spans. Whole bytes are written: pixels left of the area become white, and
// those right of it continue the last pixel.
RECERR render_bits(PixelRows bits, const RECT& area);

// Clear the marked spans of `area` in `target`: byte by byte, which suits dense marks, or span by span.
void render_bits_into(PixelRows target, ConstPixelRows marks, const RECT& area);
void ClearMarkedSpans(PixelRows target, ConstPixelRows marks, const RECT& area);

}  // namespace velmora
