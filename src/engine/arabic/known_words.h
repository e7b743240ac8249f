// The words of a page that the speller knows, as a check on the Arabic letter and spacing rules. The rules judge a
// letter or a gap by its shape and its neighbours, and the shapes that they compare against come from other faces: a
// word that the recogniser read as a known word and that a rule turns into an unknown one, or two known words that a
// rule joins into an unknown one, was read right, and keeps its reading.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "spell/spell_types.h"

struct LETTER;

namespace velmora {

class CLetterCont;
class CPage;

class ArabicLexicon {
 public:
  // Without a check handle on the page, or with spell checking off, no word is judged.
  explicit ArabicLexicon(CPage& page);

  // Whether the speller knows the Arabic letters of a word given in display order (left to right); none when no
  // speller is there or the word holds no Arabic letter.
  std::optional<bool> Knows(std::span<const LETTER> word) const;
  // Whether a dictionary of the page's languages accepts the word as written, leading and trailing marks left out;
  // none without a speller.
  std::optional<bool> KnowsWritten(std::u16string_view word) const;

 private:
  HCHK speller_ = nullptr;
};

// The letters of a container in display order before a pass that changes them.
using LetterSnapshot = std::vector<LETTER>;
LetterSnapshot TakeSnapshot(const CLetterCont& letters);

// After the letter rules: every word that the speller knew as read and no longer knows gets its letters back. Words are
// paired line by line and space by space; a line whose words a rule merged or split is left as the rules made it.
void KeepKnownWords(const ArabicLexicon& lexicon, const LetterSnapshot& before, CLetterCont& letters);

// After the spacing rules, which only insert and delete spaces: a space between two known words that was deleted
// although the words joined are unknown comes back, and a space inserted into a known word, or one that leaves a letter
// alone or leaves a part that is no known word, goes again.
void KeepKnownWordSpaces(const ArabicLexicon& lexicon, const LetterSnapshot& before, CLetterCont& letters);

}  // namespace velmora
