// The semantic post-check's view of one run of text letters, the edits that its checks record, and their application.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "spell/spell_types.h"

namespace velmora {

class CImage;
class CLetterCont;
class CPage;

// One run of text letters, or the edited copy of one.
struct LexorinWord {
  const CImage* image = nullptr;  // the page's OCR image
  CPage* page = nullptr;
  HCHK check = nullptr;                // the page's word-check handle; null when it has none
  const CLetterCont* store = nullptr;  // the letters' container, with their alternatives
  std::span<LETTER> letters;
  std::u16string text;  // one code per letter

  int Count() const { return static_cast<int>(letters.size()); }
};

// One recorded change of a run. A character edit holds one template letter and the new codes, one letter each; a
// letter edit holds ready-made letters and no codes.
struct LexorinEdit {
  int position = 0;  // in the run before any edit
  int count = 0;     // letters replaced
  std::u16string characters;
  std::vector<LETTER> templates;
  bool applied = false;
};
using LexorinEditList = std::vector<LexorinEdit>;

void LexorinAddCharEdit(LexorinEditList& edits, int position, int count, std::u16string_view characters,
                        const LETTER& letter_template);
void LexorinAddLetterEdit(LexorinEditList& edits, int position, int count, std::span<const LETTER> letters);

// The first letter of the word that holds the letter at `position`; `position` moves past that word's last letter.
// A word ends at its first letter with POS_WORD_END, or at the end of the run.
int LexorinNextWord(const LexorinWord& word, int& position);

// The letters of `run` with the edits applied, in the order they were recorded; a later edit's position follows the
// size changes of the earlier ones. False when an edit spans letters of two kinds or falls outside the copy.
bool LexorinApplyEdits(std::vector<LETTER>& copy, LexorinEditList& edits, const LexorinWord& run);

// Counters of the characters of a text.
enum LexorinStat {
  kStatLetters,
  kStatDigits,
  kStatOnes,
  kStatRejects,
  kStatFullStops,
  kStatCommas,
  kStatBrackets,
  kStatHyphens,
  kStatUnderscores,
  kStatCurrencies,  // "$" and the pound sign
  kStatEuros,
  kStatLettersWith0x400,  // letters whose code has bit 0x400: most of Cyrillic
  kStatLettersWith0x300,  // other letters whose code has bits 0x100 and 0x200: Greek among them
  kStatSlashes,
  kStatPercents,
  kStatUppers,
  kStatSymbols,   // other symbols, bullets aside
  kStatRomans,    // the capitals C, D, I, L, M, V and X
  kStatOrdinals,  // the masculine ordinal sign
  kStatApostrophes,
  kStatCount
};
using LexorinStats = std::array<int, kStatCount>;
LexorinStats LexorinCharStats(std::u16string_view text);

// The filling method that read a letter, which tells text letters from marks, barcodes and handprint.
inline int LexorinLetterKind(const LETTER& letter) { return FillingMethodId(letter); }

}  // namespace velmora
