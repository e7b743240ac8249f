// A bounded edit distance between a word and the beginning of a text, with unit costs for a changed, a missing and
// an extra character. The search never looks past the bound, so a short bound keeps it small.
#pragma once

#include <algorithm>
#include <cstdint>

namespace velmora {

// What one alignment found: its distance (bound + 1 when none lies within the bound) and its end, one more than
// the number of text units it covers; a word longer than the text may reach past the text's end.
struct EditReach {
  int distance = 0;
  int end = 0;
};

// The distance below, on word[word_at, word_end) and text[text_at, text_end).
template <class Word, class Text, class Skip>
EditReach BoundedEditRestAt(const Word& word, int word_at, int word_end, const Text& text, int text_at, int text_end,
                            int bound, const Skip& skip) {
  int skipped = 0;
  if (text_at < text_end && skip(text, text_at)) skipped = 1;
  text_at += skipped;
  const int word_length = word_end - word_at;
  if (word_length <= 0 || text_at >= text_end) return {word_length, word_length + 1};

  const int change = word(word_at) == text(text_at) ? 0 : 1;
  if (change > bound) return {bound + 1, word_length + 1};
  const EditReach diagonal =
      BoundedEditRestAt(word, word_at + 1, word_end, text, text_at + 1, text_end, bound - change, skip);
  EditReach best{change + diagonal.distance, diagonal.end + 1};
  if (bound == 0) return {best.distance, word_length + 1};

  int side_bound = std::min(best.distance, bound) - 1;
  if (side_bound >= 0) {
    const EditReach missing = BoundedEditRestAt(word, word_at + 1, word_end, text, text_at, text_end, side_bound, skip);
    if (missing.distance + 1 < best.distance) {
      best = {missing.distance + 1, missing.end};
      side_bound = std::min(missing.distance + 1, bound) - 1;
    }
  }
  if (side_bound >= 0) {
    const EditReach extra = BoundedEditRestAt(word, word_at, word_end, text, text_at + 1, text_end, side_bound, skip);
    if (extra.distance + 1 < best.distance) best = {extra.distance + 1, extra.end + 1};
  }
  best.end += skipped;
  return best;
}

// The distance from word[0, word_length) to a prefix of text[0, text_length); text units after the prefix cost
// nothing. `word` and `text` map an index to a code unit. When `skip` says that a text unit is to be passed over
// (skip(text, index)), it is, before every comparison, and counts as covered.
template <class Word, class Text, class Skip>
EditReach BoundedEditRest(const Word& word, int word_length, const Text& text, int text_length, int bound,
                          const Skip& skip) {
  return BoundedEditRestAt(word, 0, word_length, text, 0, text_length, bound, skip);
}

namespace DC {

// The word against the text from `start` on: the word may begin up to `bound` units late, or before the text for a
// negative start, each such unit costing one edit; the alignment is anchored at the first pair of equal units and the
// rest is measured. A result above `bound` means farther than the bound. `end` receives the end of the covered
// part, counted from the start of the text.
int BoundedLevenshtein(const char16_t* word, int word_length, const char16_t* text, int text_length, int start,
                       int bound, int* end);
// The same from the first units of both on, without a late start.
int BoundedLevenshteinRest(const char16_t* word, int word_length, const char16_t* text, int text_length, int bound,
                           int* end);

}  // namespace DC
}  // namespace velmora
