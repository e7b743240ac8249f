#include "page/characters/page_scripts.h"

#include "page/letters/letter_store.h"
#include "support/unicode.h"

namespace velmora {

bool TextReadsRightToLeft(const CPage& page) {
  // The text layer while the page has it, and what was read from it, or recognised, once it is gone.
  const CLetterCont* pdf = page.isPdfInfo() ? page.GetPdfLetters() : nullptr;
  const CLetterCont& letters = pdf ? *pdf : page.GetLetters();
  size_t right_to_left = 0, left_to_right = 0;
  for (const LETTER& letter : letters) {
    if (IsRightToLeftCharacter(letter.code)) {
      ++right_to_left;
    } else if (bidiclass_uni(letter.code) == BidiClass::kLeftToRight) {
      ++left_to_right;
    }
  }
  return right_to_left > left_to_right;
}

bool ReadsRightToLeft(const CPage& page) {
  return IsArabicPage(page) || IsHebrewPage(page) || TextReadsRightToLeft(page);
}

}  // namespace velmora
