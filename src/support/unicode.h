// Unicode character classes and bidirectional ordering.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

bool islower_uni(char32_t c);
bool isupper_uni(char32_t c);
bool isalpha_uni(char32_t c);
// A letter or a combining mark of one script, such as a vowel sign of an Indic script; not an accent that any script
// may take.
bool isscriptletter_uni(char32_t c);
bool isdigit_uni(char32_t c);
bool isspace_uni(char32_t c);
bool ispunct_uni(char32_t c);
bool isbracket_uni(char32_t c);
// An opening bracket of a pair, such as "(" or "\u27E8".
bool isopeningbracket_uni(char32_t c);
bool ismirror_uni(char32_t c);
// A mathematical symbol: an operator, a relation, a root or an integral sign.
bool ismathsymbol_uni(char32_t c);
// A symbol of no other class: a box, a check mark, a star, a pictograph, a drawing piece.
bool isothersymbol_uni(char32_t c);
char32_t tolower_uni(char32_t c);
// With `turkish`, capital I becomes dotless i; capital I with a dot becomes i either way.
char32_t tolower_uni(char32_t c, bool turkish);
char32_t toupper_uni(char32_t c);

// The character that shows as the mirror image of `c`, or `c` itself.
char32_t mirror_uni(char32_t c);

// The canonical decomposition of `c`, applied in full: a base character and its combining marks in canonical order
// ("\u1FB7" gives alpha, perispomeni, ypogegrammeni). A character without one stands alone.
std::u16string decompose_uni(char32_t c);
// The canonical composition of a text: each base character with the marks that compose with it.
std::u16string compose_uni(std::u16string_view text);

enum class BidiClass {
  kLeftToRight,
  kRightToLeft,
  kArabicLetter,
  kEuropeanNumber,
  kEuropeanSeparator,
  kEuropeanTerminator,
  kArabicNumber,
  kCommonSeparator,
  kNonSpacingMark,
  kBoundaryNeutral,
  kParagraphSeparator,
  kSegmentSeparator,
  kWhiteSpace,
  kOtherNeutral,
  kControl,
};
BidiClass bidiclass_uni(char32_t c);
// A Hebrew or Arabic letter, or an Arabic-Indic digit: a character that makes its line read from right to left.
bool IsRightToLeftCharacter(char32_t c);
// The invisible marks that set the direction of the text beside them: left to right, right to left, Arabic letter.
bool IsDirectionMark(char32_t c);

// A stretch of a line that runs in one direction.
struct BidiRun {
  int start;
  int length;
  bool right_to_left;
};

// The runs of one line, from left to right as they are displayed.
std::vector<BidiRun> BidiRuns(std::u16string_view line, bool right_to_left_paragraph);

}  // namespace velmora
