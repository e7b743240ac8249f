// What a speller module keeps for one caller between its suggestion calls: the word last checked and the
// suggestions for it, handed out one at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "spell/speller_entries.h"

namespace velmora {

// What a speller module's entries answer when they fail; success is 0.
inline constexpr int kSpellerFailure = 1;

struct SpellerSuggestions {
  std::u16string word;
  std::vector<std::u16string> list;
  size_t next = 0;
};

// Writes the next suggestion, terminated, into the caller's buffer of kSpellerWordUnits units and sets *more to 1;
// past the last one the buffer is empty and *more is 0. A suggestion too long for the buffer is passed over, since a
// part of it would be another word. The answer is always success.
inline int HandOutSuggestion(SpellerSuggestions& data, void* word, int32_t* more) {
  auto* output = static_cast<char16_t*>(word);
  output[0] = 0;
  *more = 0;
  while (data.next < data.list.size() && data.list[data.next].size() >= static_cast<size_t>(kSpellerWordUnits))
    ++data.next;
  if (data.next >= data.list.size()) return 0;
  const std::u16string& suggestion = data.list[data.next++];
  std::copy(suggestion.begin(), suggestion.end(), output);
  output[suggestion.size()] = 0;
  *more = 1;
  return 0;
}

// Starts over for a newly checked word, when the caller keeps suggestion data.
inline void StartSuggestions(void* suggestions, std::u16string_view word) {
  auto* data = static_cast<SpellerSuggestions*>(suggestions);
  if (!data) return;
  data->word = word;
  data->list.clear();
  data->next = 0;
}

// The bodies of the entries SP_SuggNext, SP_CreateSuggData and SP_FreeSuggData, which every module answers alike.
inline int SpellerSuggNext(void* speller, void* word, int32_t* more, void* suggestions) {
  auto* data = static_cast<SpellerSuggestions*>(suggestions);
  if (!speller || !word || !more || !data) return kSpellerFailure;
  return HandOutSuggestion(*data, word, more);
}

inline int SpellerCreateSuggData(void* speller, void** suggestions) try {
  if (!speller || !suggestions) return kSpellerFailure;
  *suggestions = new SpellerSuggestions();
  return 0;
} catch (...) {
  return kSpellerFailure;
}

inline int SpellerFreeSuggData(void* suggestions) {
  delete static_cast<SpellerSuggestions*>(suggestions);
  return 0;
}

// The body of SP_GetCodePage for a module that takes its words as UTF-16.
inline int SpellerUnicodeCodePage(void*, char* name) {
  std::strcpy(name, kSpellerUnicode);
  return 0;
}

}  // namespace velmora
