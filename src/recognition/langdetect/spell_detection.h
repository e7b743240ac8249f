// The language of a page inside its script, told by the words of a trial reading that the dictionaries accept.
#pragma once

#include <velmora/languages.h>

#include <array>
#include <string_view>

namespace velmora {

class CLetterCont;
class CPage;
struct PdfTextScriptStats;

// `language` comes in as the script's answer of the shape detector and leaves as the language, -1 for none; so does
// `second_language`. REC_OK also when no language was found.
RECERR DetectLanguageUsingSpell(CPage& page, int* language, int* second_language, const PdfTextScriptStats& stats);

// The word tally of the dictionaries, language by language.
struct WordCounts {
  std::array<int, LANG_SIZE> accepted{};  // the words that each language's dictionaries accept
  int words = 0;                          // the words checked
  int dictionary_words = 0;               // those that some language accepted
};

// Whether a unit of letters is taken as a word: fewer than 64 letters, no digit at either end, at least three letters
// of which there is one run only.
bool IsCountableWord(std::u16string_view word);

// The leader and its runner-up among the enabled languages, each -1 when too few words bear it out.
void DecideLanguageByCounts(const WordCounts& counts, const LANG_ENA enabled, int* language, int* second_language);

}  // namespace velmora
