// The order in which to read the glyphs of a PDF page whose program draws its letters in no order.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "imagefile/render/vorn_interface.h"

namespace velmora {

// A page program may place its letters one by one in any order: the letters of a line are then no neighbours in the
// drawing order, and every letter would be a word and a line of its own. When most steps from one upright glyph to
// the next go back along the line or up the page, the upright glyphs are read in lines instead, each line cut where a
// gap as wide as a column gutter parts it, and the pieces taken column by column, each followed by the piece below it;
// glyphs turned a quarter follow in the order drawn. A word drawn over another on its line keeps its letters
// together. Gives the order as indexes of `glyphs`, or nothing when the drawing order is to be kept.
struct GlyphReadingOrder {
  std::vector<size_t> glyphs;
  // For each glyph of the order: it begins a word drawn over the word before it, which its gap alone leaves joined.
  std::vector<bool> starts_word;
};
GlyphReadingOrder ScrambledGlyphOrder(std::span<const VORN_CHAR> glyphs);

}  // namespace velmora
