// Turns the glyphs that a PDF or XPS page draws into letters: their boxes, base lines and sizes, the word and line
// ends that the gaps between them suggest, and one letter for each UTF-16 unit of a glyph.
#pragma once

#include "imagefile/render/vorn_interface.h"
#include "page/letters/letter_store.h"

namespace velmora {

// Whether a glyph stands upright or turned by a quarter; glyphs upside down or slanted are dropped.
bool IsReadableGlyph(const VORN_CHAR& glyph);

// The box of a glyph in whole pixels.
RECT GlyphBox(const VORN_CHAR& glyph);

class GlyphLetterBuilder {
 public:
  explicit GlyphLetterBuilder(int resolution_y) : resolution_y_(resolution_y) {}

  // Adds the letters of a glyph that passed IsReadableGlyph. `font_face` is the letters' font text, or empty.
  void Add(const VORN_CHAR& glyph, CLetterCont& letters, std::string_view font_face, uint8_t uncertainty = 0);
  // Marks the ends of the letters before it as the previous glyph and this one suggest.
  void MarkEnds(const VORN_CHAR& glyph, CLetterCont& letters) const;
  void Remember(const VORN_CHAR& glyph) { last_ = glyph; }

 private:
  int resolution_y_;
  VORN_CHAR last_{};
};

}  // namespace velmora
