// Known misreadings of three characters in a row, and their repairs.
#pragma once

#include <utility>

#include "recognition/lexorin/lexorin_run.h"

namespace velmora {

// Rolls the rule table over the run and records the repairs it finds. `before` and `after` are the characters next to
// the run, a space where a word ends there.
void LexorinApplyTrigramRules(LexorinEditList& edits, const LexorinWord& run, char16_t before, char16_t after);

// Whether a dictionary of the zone's languages, or the user dictionary, knows the word, and which languages did (-1
// for none).
bool LexorinCheckWordLanguages(const LexorinWord& run, std::pair<int, int>& languages, std::u16string_view word,
                               int zone);

}  // namespace velmora
