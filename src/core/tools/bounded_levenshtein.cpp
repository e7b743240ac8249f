#include "core/tools/bounded_levenshtein.h"

namespace velmora::DC {
namespace {

constexpr auto kNeverSkip = [](const auto&, int) { return false; };

}  // namespace

int BoundedLevenshteinRest(const char16_t* word, int word_length, const char16_t* text, int text_length, int bound,
                           int* end) {
  const EditReach reach = BoundedEditRest([word](int i) { return word[i]; }, word_length,
                                          [text](int i) { return text[i]; }, text_length, bound, kNeverSkip);
  if (end) *end = reach.end;
  return reach.distance;
}

int BoundedLevenshtein(const char16_t* word, int word_length, const char16_t* text, int text_length, int start,
                       int bound, int* end) {
  if (end) *end = word_length + 1;
  int skipped = 0;
  int position = start;
  if (start < 0) {
    skipped = -start;
    if (skipped >= word_length) return skipped;
    position = 0;
  }
  // Slide word and text together until a pair of equal units anchors the alignment; every step is one edit.
  if (position < text_length && skipped <= bound && skipped < word_length) {
    int i = skipped;
    int j = position;
    while (word[i] != text[j]) {
      ++j;
      if (j >= text_length || i >= bound) break;
      ++i;
      if (i >= word_length) break;
    }
    position = j;
    skipped = j - start;
  }
  if (position >= text_length || skipped > bound) return bound + 1;
  // The whole word slid past without one equal pair: every unit of it is an edit.
  if (skipped >= word_length) return skipped;
  int rest_end = 0;
  const int rest = BoundedLevenshteinRest(word + skipped + 1, word_length - skipped - 1, text + position + 1,
                                          text_length - position - 1, bound - skipped, &rest_end);
  if (end) *end = rest_end + position;
  return skipped + rest;
}

}  // namespace velmora::DC
