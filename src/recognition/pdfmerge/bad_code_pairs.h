// Judgements of single code pairs: whether a PDF code's text is wrong where it differs from what recognition read,
// and whether the page image confirms a PDF digit that recognition read as another.
#pragma once

#include "recognition/pdfmerge/font_matrix.h"

namespace velmora {

class codeconv;

// True when the record's PDF text is judged wrong: it disagrees with its reading, and elsewhere in the font that
// reading is spelt by another code.
bool is_bad_code_pair(ff& font, const ccodp& record);
// A recognised text that is an Arabic letter, or a common two- or three-letter ligature.
bool is_arabic_ligature_code(const ff& font, const ccod& text);
// Moves a record that reads a Farsi yeh form as Arabic yeh to the front, unless the font has Farsi yeh forms of its
// own; true when it moved one.
bool check_arabic_yeh_forms(ff& font, std::span<ccodp*> records);

// The verdict of the page image on a PDF digit read as another digit.
enum DigitVerdict : int {
  kDigitUnknown = 0,
  kDigitPdfStays = 1,
  kDigitReadingWins = -1,
  kDigitReadingWeak = -2,
};
DigitVerdict check_digit_confusion(codeconv& context, const ccodp& record);

// Whether the page image shows a list's bullet, a solid round dot off the base line, at the record's PDF letters.
bool shows_bullet(codeconv& context, const ccodp& record);

}  // namespace velmora
