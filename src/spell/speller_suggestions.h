// What a speller module keeps for one caller between its suggestion calls: the word last checked and the
// suggestions for it, handed out one at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct SpellerSuggestions {
  std::u16string word;
  std::vector<std::u16string> list;
  size_t next = 0;
};

// Writes the next suggestion, terminated, into the caller's buffer and sets *more to 1; past the last one the buffer
// is empty and *more is 0. The answer is always success.
inline int HandOutSuggestion(SpellerSuggestions& data, void* word, int32_t* more) {
  auto* output = static_cast<char16_t*>(word);
  output[0] = 0;
  *more = 0;
  if (data.next >= data.list.size()) return 0;
  const std::u16string& suggestion = data.list[data.next++];
  std::copy(suggestion.begin(), suggestion.end(), output);
  output[suggestion.size()] = 0;
  *more = 1;
  return 0;
}

}  // namespace velmora
