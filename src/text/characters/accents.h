// Which marks can stand in for one another.
#pragma once

#include <string_view>

#include "text/characters/character_table.h"

namespace velmora {

// The mark itself, then those that resemble it, the closest first; empty for a mark that is no accent.
std::string_view SimilarMarks(uint8_t mark);

// A vulgar fraction ("/2", one half) or a raised digit ("(2", superscript two) holds a digit as its second letter: the
// number is the character, and the plain letter under it would write another text ("2/" for two and three quarters).
constexpr bool IsNumberForm(CHR_CODE code) {
  const uint8_t base = BaseOf(code), mark = MarkOf(code);
  return (base == '/' || base == '(') && mark >= '0' && mark <= '9';
}

// The index of the first character that `accept` takes among those with the same base letter and a similar mark; for a
// mark that is no accent only the plain letter is offered, and for a number form nothing. kNoCharacter when it takes
// none.
template <class Accept>
int FindAccentVariant(int index, Accept accept) {
  const CHR_CODE code = CharacterAt(index).code;
  const std::string_view marks = SimilarMarks(MarkOf(code));
  if (marks.empty() && IsNumberForm(code)) return kNoCharacter;
  for (const char mark : marks.empty() ? " " : marks) {
    const int variant = ChrCodeToIndex(MakeCode(BaseOf(code), mark));
    if (variant != kNoCharacter && accept(variant)) return variant;
  }
  return kNoCharacter;
}

}  // namespace velmora
