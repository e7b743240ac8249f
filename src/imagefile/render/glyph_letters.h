// Turns the glyphs that a PDF or XPS page draws into letters: their boxes, base lines and sizes, the word and line
// ends that the gaps between them suggest, and one letter for each UTF-16 unit of a glyph.
#pragma once

#include <span>

#include "imagefile/render/vorn_interface.h"
#include "page/letters/letter_store.h"

namespace velmora {

// Whether a glyph stands upright, upside down or turned by a quarter; slanted glyphs are dropped.
bool IsReadableGlyph(const VORN_CHAR& glyph);

// A glyph of the invisible text over a scan, whose lines follow the scan's skew, turned back onto the axis that its
// base line lies near, when it lies within the skew of a scanned sheet; the glyph's place on the page stays. Other
// glyphs come back as they are.
VORN_CHAR LevelledScanGlyph(const VORN_CHAR& glyph);

// A glyph of a line set at a tilt, as a poster or a stamp sets a heading, turned back onto the axis that its base line
// lies nearest, when it lies within 20 degrees of it; the glyph's place on the page stays. Other glyphs come back as
// they are.
VORN_CHAR LevelledTiltedGlyph(const VORN_CHAR& glyph);

// A glyph that stands at a slant, with the sides of its cell in pixels: its advance along its base line, and its
// reach across it. Its box holds the cell turned.
struct SteepGlyph {
  VORN_CHAR glyph;
  double along = 0, across = 0;
};

// The lines of glyphs set at a steeper tilt, as a map sets a street's name along the street, turned back onto the
// axis that their base line lies nearest, each about the pen of its first glyph: the letters of a line keep their
// places along it and stand on one base line, where turning each glyph where it stands would have them climb across
// the height of a line within a word or two. A line is a run of glyphs, in the order drawn, of one text matrix, each
// where the one before it left the pen. A glyph alone at its slant, a line that would read upside down and a glyph
// that would swing off the page stay as drawn.
void LevelSteepLines(std::span<SteepGlyph> glyphs);

// A glyph mirrored left to right on an upright line, as a logo sets one letter reversed, turned back into the upright
// glyph that it reflects, in the same box with its pen at the box's left; other glyphs come back as they are. Its
// reflection leaves the letter a letter, which the line's text holds where it stands.
VORN_CHAR UnmirroredGlyph(const VORN_CHAR& glyph);

// Whether a readable glyph stands upright, its base line along the page.
bool IsUprightGlyph(const VORN_CHAR& glyph);

// The size of a glyph's em in pixels.
double GlyphSize(const VORN_CHAR& glyph);

// The box of a glyph in whole pixels.
RECT GlyphBox(const VORN_CHAR& glyph);

// How wide a gap between two glyphs of a line must be to part two words.
enum class WordGaps {
  // The renderer's letters: a quarter of an em and more below 30 points, a sixth of one above.
  kRendered,
  // A page's text layer, whose words are often set apart by their positions alone, without a space glyph: justified
  // lines of a typesetter squeeze a space to a fifth of an em. A gap of a tenth of an em already parts two words.
  kTextLayer,
};

// On a letter of a PDF's text layer: the PDF ends a word after it, by a space glyph that follows or by the gap to the
// next glyph. The merge with recognition takes it over before the letters are seen anywhere else, where the same bit
// has the meaning of CHARINFO_BULLET.
inline constexpr uint32_t kInfoPdfWordEnd = 0x00000001u;
// On a letter of a PDF's text layer: its text is what the page states for its glyphs in a marked span, not what the
// glyph's code maps to, as a browser states a small capital drawn as a smaller capital. The merge takes it over as
// it takes the word end.
inline constexpr uint32_t kInfoPdfStatedText = 0x00000002u;

// Gives every letter of a text layer after which the PDF ends a word the attribute bit that says so: a letter with a
// word end, or one that a space letter follows.
void MarkPdfWordEnds(CLetterCont& letters);

// Letter-spaced text parts at every gap between its letters; on a line where nearly every gap parts words, only the
// gaps wider by part of a space than the line's usual one part them, and spaces between the letters of one word go.
void RejoinTrackedWords(CLetterCont& letters, int resolution_y);

// Whether a glyph's box ends where the font's advance for it ends, or may have been given a width for want of one.
enum class GlyphAdvance { kOwn, kUnknown };

// What a glyph's units are: the characters that the font maps its code to, or the glyph's number in its font, which a
// font without a Unicode map gives as its text. A number may fall on a combining mark and name a letter all the same.
enum class GlyphText { kCharacters, kGlyphNumber };

class GlyphLetterBuilder {
 public:
  explicit GlyphLetterBuilder(int resolution_y, WordGaps gaps = WordGaps::kRendered)
      : resolution_y_(resolution_y), gaps_(gaps) {}

  // Adds the letters of a glyph that passed IsReadableGlyph. `font_face` is the letters' font text, or empty.
  void Add(const VORN_CHAR& glyph, CLetterCont& letters, std::string_view font_face, uint8_t uncertainty = 0,
           GlyphText text = GlyphText::kCharacters);
  // Marks the ends of the letters before it as the previous glyph and this one suggest.
  void MarkEnds(const VORN_CHAR& glyph, CLetterCont& letters) const;
  // Ends the word of the letters before the next glyph, whatever its gap.
  static void EndWord(CLetterCont& letters);
  // Keeps the glyph as the one that the next glyph's gap is measured from. A combining mark set over the letter
  // before it is passed over: a box that the mark was given for want of an advance may reach well past its letter,
  // into the gap before the next word. A mark that the font sets with an advance of its own, as some fonts set a
  // vowel sign after its consonant, carries its letter's reach to its own end: its width is no word space.
  void Remember(const VORN_CHAR& glyph, GlyphAdvance advance, GlyphText text = GlyphText::kCharacters);

 private:
  // Whether the glyph is a combining mark set on the glyph remembered last.
  bool MarksLast(const VORN_CHAR& glyph, GlyphText text) const;
  // In thousandths of the larger glyph's size.
  double WordGapThreshold(double size) const;

  int resolution_y_;
  WordGaps gaps_;
  VORN_CHAR last_{};
  // The first of the letters at the end of the list that are glyph numbers, or -1 where the last one is none.
  int glyph_numbers_from_ = -1;
};

}  // namespace velmora
