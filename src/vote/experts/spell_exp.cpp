/*
 * Looks words up in two fixed lists and in one list that grows with the document. A lookup first
 * narrows the word to the part inside its surrounding signs, then searches a sorted list by UTF-16
 * code units, so upper and lower case differ. AddAdaptiveWord normalises a word before
 * InsertAdaptive stores it, and FindAdaptive normalises its argument the same way, so both meet on
 * one key. While the handle is null the fixed lists accept nothing, but the adaptive list still
 * answers.
 */
#include "vote/experts/spell_exp.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "support/memory.h"
#include "support/text.h"
#include "vote/experts/chr_expert.h"

namespace velmora {
namespace {

// kCommonWords must be sorted by word in code-unit order, since CurtScore finds an entry by binary
// search.
struct CommonWord {
  std::u16string_view word;
  int rank;
};

#include "vote/experts/vote_word_lists.inc"

// Signs that follow trade names and such; a word made of them alone stays whole.
constexpr std::u16string_view kSpecialPuncts = u"\u00A9\u00AE\u2122";
constexpr std::u16string_view kAdditionalPuncts = u"*_~";
constexpr std::u16string_view kAdditionalPeriods = u",./:;";

// The commonest short words weigh twice.
constexpr int kHighRank = 97;
constexpr int kHighRankOfPairs = 56;  // two-letter words must rank higher still
constexpr int kShortWord = 5;
constexpr int kLongestCommonWord = 64;

// Initials: "U.S." or "U.S.A.", capitals each followed by a full stop.
bool IsInitials(const char16_t* word, int length) {
  // Two or three pairs of letter and stop. The even length also keeps word[i + 1] inside the word.
  if (length != 4 && length != 6) return false;
  const CVChrExpert chars;
  for (int i = 0; i < length; i += 2) {
    if (!chars.IsUpper(word[i]) || word[i + 1] != u'.') return false;
  }
  return true;
}

// Narrows `range` to the text between the characters at either end of it that `strippable` accepts.
void TrimEnds(const char16_t* text, TextRange* range, const auto& strippable) {
  int start = range->start;
  int end = range->start + range->length;
  while (start < end && strippable(text[start])) ++start;
  while (end > start && strippable(text[end - 1])) --end;
  *range = {start, end - start};
}

}  // namespace

void normalizeWord(const char16_t* text, TextRange* range) {
  const CVChrExpert chars;
  const auto strippable = [&](char16_t c) {
    return IsIn(kSpecialPuncts, c) || IsIn(kAdditionalPuncts, c) || chars.IsPunct(c);
  };
  const TextRange given = *range;
  int special = 0;
  int start = range->start;
  int end = range->start + range->length;
  while (start < end && strippable(text[start])) special += IsIn(kSpecialPuncts, text[start++]);
  while (end > start && strippable(text[end - 1])) special += IsIn(kSpecialPuncts, text[--end]);
  // The loops count the special signs they strip. For "©®" the count 2 equals the given length and
  // the range stays as it was; for "*©" it is 1 of 2, so callers get an empty range.
  if (start == end && special == given.length) return;
  *range = {start, end - start};
}

void trimAdditionalPeriods(const char16_t* text, TextRange* range) {
  TrimEnds(text, range, [](char16_t c) { return IsIn(kAdditionalPeriods, c); });
}

CSpellExp::CSpellExp() = default;

CSpellExp::~CSpellExp() { ClearAdaptive(); }

void CSpellExp::EmptyWordBuffer() { buffer_.clear(); }

// The pointer holds until the next Buffered or EmptyWordBuffer call, as both rewrite the same
// buffer.
const char16_t* CSpellExp::Buffered(std::u16string_view word) {
  buffer_.assign(word);
  return buffer_.c_str();
}

bool CSpellExp::IsOurWord(int* dictId, const char16_t* word, int length) const {
  *dictId = kDictNoneAccepted;
  if (handle_ == nullptr || length < 1) return false;
  TextRange range{0, length};
  normalizeWord(word, &range);
  if (range.length < kLongestListedWord + 1) {
    const std::u16string_view key(word + range.start, static_cast<size_t>(range.length));
    if (std::ranges::binary_search(kBuiltInWords, key)) {
      *dictId = kDictBuiltIn;
      return true;
    }
  }
  // Tested on the word as given, because normalising strips the last full stop and would leave
  // "U.S".
  return IsInitials(word, length);
}

// A word added with weight 0 also returns 0; *count, which is then at least 1, tells it from an
// absent one.
int CSpellExp::FindAdaptive(int* count, const char16_t* word, int length) const {
  *count = 0;
  if (length < 1) return 0;
  TextRange range{0, length};
  normalizeWord(word, &range);
  if (range.length > kLongestListedWord) return 0;
  const std::u16string_view key(word + range.start, static_cast<size_t>(range.length));
  // This order must match AdaptiveArray::Compare, or stored words would be missed.
  const auto found =
      std::ranges::lower_bound(adaptive_, key, {}, [](const AdaptiveWord* w) { return std::u16string_view(w->word); });
  if (found == adaptive_.end() || (*found)->word != key) return 0;
  *count = (*found)->count;
  return (*found)->weight;
}

int CSpellExp::CurtScore(int* dictId, const char16_t* word, int length) const {
  *dictId = kDictNoneAccepted;
  if (length < 1 || handle_ == nullptr) return 0;
  TextRange range{0, length};
  trimAdditionalPeriods(word, &range);
  if (range.length < 2 || range.length > kLongestCommonWord) return 0;
  const std::u16string_view key(word + range.start, static_cast<size_t>(range.length));
  const auto found = std::ranges::lower_bound(kCommonWords, key, {}, &CommonWord::word);
  if (found == kCommonWords.end() || found->word != key) return 0;
  *dictId = kDictBuiltIn;
  // A three-letter word of rank 96 scores 2, of rank 97 it scores 1. A two-letter word of rank 60
  // scores 1, as it needs a rank below 56.
  const bool short_and_frequent =
      found->rank < kHighRank && range.length < kShortWord && (range.length > 2 || found->rank < kHighRankOfPairs);
  return short_and_frequent ? 2 : 1;
}

void CSpellExp::ClearAdaptive() {
  for (AdaptiveWord* word : adaptive_) delete word;
  adaptive_.RemoveAll();
  adaptive_.SetGrowStep(kAdaptiveGrowStep);
}

// The word must come normalised: it is stored as given, while FindAdaptive searches for the
// normalised form.
int CSpellExp::InsertAdaptive(std::u16string_view word, uint16_t weight) {
  if (const int found = adaptive_.Find(word); found >= 0) {
    AdaptiveWord& known = *adaptive_[found];
    // Added as int and capped, so a count of 65535 stays there instead of wrapping to 0.
    known.count = static_cast<uint16_t>(std::min<int>(known.count + 1, UINT16_MAX));
    known.weight = std::max(known.weight, weight);
    return known.count;
  }
  auto record = std::make_unique<AdaptiveWord>(AdaptiveWord{1, weight, std::u16string(word)});
  // The unique_ptr owns the record until the array holds it, so a throw from Insert does not leak
  // it.
  adaptive_.Insert(record.get());
  record.release();
  return 1;
}

bool CSpellExp::AddAdaptiveWord(int length, char16_t** word, unsigned short weight) {
  if (word == nullptr || *word == nullptr) return true;
  // The word is taken over whatever happens, so the caller never frees it again.
  char16_t* const taken = std::exchange(*word, nullptr);
  TextRange range{0, length};
  normalizeWord(taken, &range);
  // Copied before the free below, since range refers to the caller's buffer.
  const std::u16string normalised(taken + range.start, static_cast<size_t>(std::max(range.length, 0)));
  D_RmFree(taken);
  if (!normalised.empty()) InsertAdaptive(normalised, weight);
  return true;
}

}  // namespace velmora
