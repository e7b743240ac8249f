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
// Whether the checks of an OCR zone find the word, its punctuation aside.
bool ZoneAcceptsWord(CPage& page, int zone, std::u16string_view word);
// Whether the dictionary of one language among the page's finds the word, its punctuation aside. It asks nothing of
// the page's zones, and so may be asked from the threads that help the page's worker read its lines, which may not
// lock the page.
bool LanguageAcceptsWord(CPage& page, LANGUAGES language, std::u16string_view word);
bool HasVerticalDictionaries();

}  // namespace velmora
