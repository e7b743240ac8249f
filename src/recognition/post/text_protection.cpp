/*
 * Replaces each letter of a protected page by a bare lower-case one and empties the stores kept
 * beside the letters; an unprotected page is left alone.
 */
#include "recognition/post/text_protection.h"

#include <velmora/characters.h>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora {

RECERR ApplyTextProtection(CPage& page) {
  constexpr unsigned kKeptLayout = POS_WORD_END | 0xF800;
  if (!page.TxtProtected()) return REC_OK;

  CLetterCont& letters = page.GetLetters();
  for (LETTER& letter : letters) {
    // Starts from the code alone, so whatever is not copied below, such as the zone number, is
    // lost.
    LETTER bare = MakeLetter(letter.code);
    ChrUConv2Lower(&bare.code);
    bare.uncertainty = letter.uncertainty;
    bare.auxByte = letter.auxByte;
    bare.charInfo = letter.charInfo;
    bare.layout = letter.layout & kKeptLayout;
    bare.language = letter.language;
    bare.secondLanguage = letter.secondLanguage;
    letter = bare;
  }
  // The mask may have removed these ends, so the last letter gets them again.
  if (!letters.Empty()) SetLayout(letters.Last(), POS_LINE_END | POS_PARA_END | POS_ZONE_END | POS_PAGE_END);
  letters.DeleteChoiceStr();
  letters.DeleteSuggStr();
  letters.DeleteFontFaceStr();
  letters.DeleteColours();
  letters.DeleteExts();
  return TXT_PROTECTED_WARN;
}

}  // namespace velmora
