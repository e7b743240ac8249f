// Ranks the spelling suggestions for one recognised word: scores each by its likeness to the word, drops the
// implausible ones and moves the best, best first, to the front of the caller's array.
#pragma once

#include <cstdint>

namespace velmora {

struct SuggestionEntry {
  const char16_t* text;
  uint16_t length;
  uint8_t keepCase;  // 1: the suggestion may change case as often as it likes
  uint8_t reserved[5];
};
static_assert(sizeof(SuggestionEntry) == 16);

// The likeness of a to b, 0 to 10000 (identical).
int SuggestionScore(const char16_t* a, int lengthA, const char16_t* b, int lengthB);

// On entry *count is the number of places wanted; on return the number of suggestions kept, which then stand first
// in entries, best first. Nothing is freed or copied, and no entry is lost.
void order_suggested_words(SuggestionEntry* entries, unsigned n, const char16_t* word, unsigned short length,
                           unsigned* count);

}  // namespace velmora
