// The scripts of a PDF page's text layer, from which its language can be read without looking at its glyphs.
#pragma once

#include <velmora/languages.h>
#include <velmora/letters.h>

#include <array>
#include <span>

namespace velmora {

class CPage;

// Counts of the characters of one text layer.
struct PdfTextScriptStats {
  int characters = 0;  // of the layer, hidden text included when it was read
  int examined = 0;    // those recognised well enough to count
  int letters_and_digits = 0;
  int other_scripts = 0;  // letters and digits of Latin and the rest
  int cyrillic = 0;
  int greek = 0;
  int ideographs = 0;
  int traditional_only = 0;  // ideographs that only Traditional Chinese uses
  int simplified_only = 0;
  int kana = 0;
  int hangul = 0;
  int thai = 0;
  int vietnamese_marks = 0;
  int hebrew = 0;
  int arabic = 0;
  bool text_layer_switched_off = false;  // the collection set kIgnorePdfText, to be undone afterwards
  bool former_ignore_flag = false;
};

// Fills `stats` from the page's text layer. A page whose layer is mostly symbols is switched to its image for the
// detection; RestorePdfPreprocFlag undoes that.
void CollectPdfTextScriptStats(PdfTextScriptStats& stats, CPage& page);
void RestorePdfPreprocFlag(const PdfTextScriptStats& stats, CPage& page);
void CountTextScripts(PdfTextScriptStats& stats, std::span<const LETTER> letters);

// The language that the text layer shows among the enabled ones. CHR_MULTIPLELANGUAGES_WARN, the language perhaps
// set, when the layer does not decide and the glyphs have to.
RECERR DetectPdfTextLanguage(int* language, const PdfTextScriptStats& stats, const LANG_ENA enabled, int script_mask);

// Whether a character is one of the ideographs that only one of the two written forms of Chinese uses.
bool IsTraditionalOnly(char16_t character);
bool IsSimplifiedOnly(char16_t character);

}  // namespace velmora
