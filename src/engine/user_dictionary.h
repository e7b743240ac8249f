// What recognition asks of the current collection's user dictionary.
#pragma once

#include <velmora/languages.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CPage;

struct SectionWord {
  std::u16string text;
  bool is_pattern = false;  // a regular expression
};

bool HasUserDictionary();
// In the dictionary's order; none for an unknown section.
std::vector<SectionWord> UserSectionWords(std::string_view section);
// The characters that a section's words use. An empty name means the default section.
std::optional<std::u16string> UserSectionCharacters(std::string_view section);
// The questions of recognition to the page's dictionaries. They may be asked from the threads that help the page's
// worker read its lines, which do not hold the page's lock, once PrepareWordQuestions has run on the worker: the
// questions then change nothing of the page, and they take turns on its check handle.
//
// Whether the checks of an OCR zone find the word, its punctuation aside.
bool ZoneAcceptsWord(CPage& page, int zone, std::u16string_view word);
// Whether the dictionary of one language among the page's finds the word, its punctuation aside.
bool LanguageAcceptsWord(CPage& page, LANGUAGES language, std::u16string_view word);
// Prepares the zones' checks, on a thread that holds the page, before the questions go to other threads.
void PrepareWordQuestions(CPage& page);
bool HasVerticalDictionaries();

}  // namespace velmora
