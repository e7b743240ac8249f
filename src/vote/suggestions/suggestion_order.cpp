/*
 * Ranks the suggestions for a word by how many letters they share with it and moves the best to
 * the front of the caller's array. Each entry gets a score from the best of three alignments: in
 * place, shifted as a whole, or with one letter deleted. Entries that pass the filters enter a
 * short list sorted by falling score, from which the array is rearranged at the end. On entry
 * *count limits how many may be kept; on return it holds how many were, possibly 0. The array is
 * permuted rather than cut, so rejected entries remain behind the kept ones.
 */
#include "vote/suggestions/suggestion_order.h"

#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace velmora {

namespace {

// Lies above any other score: the cap of 6/7 in SuggestionScore gives at most 8857.
constexpr int kIdentical = 10000;
constexpr char16_t kSoftHyphen = 0x00AD;
// Characters from here on belong to other scripts than the Latin, Greek and Cyrillic basics.
constexpr char16_t kScriptLimit = 0x0342;

constexpr std::u16string_view kConsonants =
    u"qwrtpsdfghjklzxcvbnmQWRTPSDFGHJKLZXCVBNM\u00E7\u00F1\u00FE\u00FFrcs\u0161z\u017Eln\u00C7\u00D0\u00D1\u00DE"
    u"\u00DFRCS\u0160Z\u017DLN";
constexpr std::u16string_view kLowerLetters =
    u"qwertyuiopasdfghjklzxcvbnm\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC"
    u"\u00ED\u00EE\u00EF\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE\u00FF"
    u"rcso\u0161uuz\u017Eln";
constexpr std::u16string_view kUpperLetters =
    u"QWERTYUIOPASDFGHJKLZXCVBNM\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC"
    u"\u00CD\u00CE\u00CF\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE\u00DF"
    u"RCSO\u0160UUZ\u017DLN";

// Stops at the end of the shorter text, so surplus letters neither match nor fail.
int Positional(std::u16string_view a, std::u16string_view b) {
  int matches = 0;
  for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) matches += a[k] == b[k];
  return matches;
}

// Slides one text along the other, from a's last letter on b's first to a's first on b's last.
// "ello" against "hello" matches 4 at t = 1, though no more than one letter matches in place.
int BestShift(std::u16string_view a, std::u16string_view b) {
  int best = 0;
  const int la = static_cast<int>(a.size());
  const int lb = static_cast<int>(b.size());
  for (int t = 1 - la; t <= lb - 1; ++t) {
    int matches = 0;
    for (int k = std::max(0, -t); k < la && k + t < lb; ++k)
      matches += a[static_cast<size_t>(k)] == b[static_cast<size_t>(k + t)];
    best = std::max(best, matches);
  }
  return best;
}

// Tries each deletion in turn: "helllo" without one l matches all 5 letters of "hello". The work
// grows with the square of the length, so the caller tries it just for texts that are already
// similar.
int OneDeletion(std::u16string_view shortened, std::u16string_view other) {
  int best = 0;
  if (shortened.size() < 2) return 0;
  std::u16string cut;
  for (size_t j = 0; j < shortened.size(); ++j) {
    cut.assign(shortened.substr(0, j));
    cut.append(shortened.substr(j + 1));
    best = std::max(best, Positional(cut, other));
  }
  return best;
}

int LongestConsonantRun(std::u16string_view text) {
  int longest = 0;
  int run = 0;
  for (const char16_t c : text) {
    run = IsIn(kConsonants, c) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

int OthersThanLettersAndDigits(std::u16string_view text) {
  return static_cast<int>(std::ranges::count_if(text, [](char16_t c) { return !ChrUIsAlNum(c); }));
}

// Not symmetric: all soft hyphens of the word are skipped, but in the suggestion one before each
// letter.
bool EqualIgnoringSoftHyphens(std::u16string_view word, std::u16string_view suggestion) {
  size_t s = 0;
  for (const char16_t c : word) {
    if (c == kSoftHyphen) continue;
    if (s < suggestion.size() && suggestion[s] == kSoftHyphen) ++s;
    if (s >= suggestion.size() || suggestion[s] != c) return false;
    ++s;
  }
  return s == suggestion.size();
}

// Characters in neither list, such as digits, keep the current case. "Hello" gives 1 change and
// "HeLlo" gives 3.
int CaseChanges(std::u16string_view text) {
  int changes = 0;
  int last = 0;  // 1 lower, 2 upper
  for (const char16_t c : text) {
    const int now = IsIn(kLowerLetters, c) ? 1 : IsIn(kUpperLetters, c) ? 2 : last;
    if (last != 0 && now != last) ++changes;
    last = now;
  }
  return changes;
}

bool MixesScripts(std::u16string_view text) {
  const bool low = std::ranges::any_of(text, [](char16_t c) { return c < kScriptLimit; });
  const bool high = std::ranges::any_of(text, [](char16_t c) { return c >= kScriptLimit; });
  return low && high;
}

}  // namespace

// The score rises with the cube of the matched share. For "hallo" and "hello" 4 of 5 letters
// match: 1.1 * 0.512 = 0.5632, then 8000 * 0.5632 + 2000 gives 6505.
int SuggestionScore(const char16_t* a, int lengthA, const char16_t* b, int lengthB) {
  if (!a || !b || lengthA <= 0 || lengthB <= 0) return 0;
  const std::u16string_view x(a, static_cast<size_t>(lengthA));
  const std::u16string_view y(b, static_cast<size_t>(lengthB));
  const int longer = std::max(lengthA, lengthB);
  const int shorter = std::min(lengthA, lengthB);
  const int positional = Positional(x, y);
  if (lengthA == lengthB && positional == lengthA) return kIdentical;
  const int shifted = BestShift(x, y);
  int deletion = 0;
  if (8 * shifted > 3 * longer) deletion = std::max(OneDeletion(x, y), OneDeletion(y, x));
  const int best = std::max({shifted, deletion, positional});
  const double ratio = static_cast<double>(best) / longer;
  double s = 1.1 * ratio * ratio * ratio;
  // Long matches earn an eighth more for each letter beyond four: 6 matches multiply s by 1.25.
  // The cap that follows keeps an inexact match below kIdentical.
  if (best >= 5) s += (best - 4) * 0.125 * s;
  s = std::min(s, 6.0 / 7.0);
  int score = 0;
  if (lengthA != lengthB) {
    // Finding the whole shorter text, as "helo" in "hello" after one deletion, earns the base of
    // 2000 that letters matching in place earn at equal length.
    score = shorter >= 2 && best == shorter ? static_cast<int>(8000 * s) + 2000 : static_cast<int>(10000 * s);
  } else if (best == positional) {
    score = static_cast<int>(8000 * s) + 2000;
  } else if (best == deletion) {
    score = static_cast<int>(9000 * s) + 1000;
  } else {
    score = static_cast<int>(10000 * s);
  }
  return std::max(score, 0);
}

void order_suggested_words(SuggestionEntry* entries, unsigned n, const char16_t* word, unsigned short length,
                           unsigned* count) {
  // A count of zero leaves the array as it is; *count must be set to the wanted number before the
  // call.
  if (!entries || !count || n == 0 || *count == 0) return;
  const auto places = static_cast<int>(std::min(n, *count));
  const std::u16string_view theWord(word ? word : u"", word ? length : 0);
  // Both lists run in parallel, best first, with -1 for a free place. The last element is
  // therefore the score a new entry has to beat.
  std::vector<int> keptScore(static_cast<size_t>(places), -1);
  std::vector<int> keptEntry(static_cast<size_t>(places), -1);
  const int len = static_cast<int>(theWord.size());
  const int wordOthers = std::min(OthersThanLettersAndDigits(theWord), 20);
  const bool wordHasAlnum = std::ranges::any_of(theWord, [](char16_t c) { return ChrUIsAlNum(c); });
  const int wordRun = LongestConsonantRun(theWord);
  for (unsigned i = 0; i < n; ++i) {
    const SuggestionEntry& entry = entries[i];
    const std::u16string_view suggestion(entry.text ? entry.text : u"", entry.text ? entry.length : 0);
    const int slen = static_cast<int>(suggestion.size());
    const int score = SuggestionScore(suggestion.data(), slen, theWord.data(), len);
    const int d = std::abs(len - slen);
    // An exact copy of the word is no suggestion. A tie with the last place loses too, so earlier
    // entries win when the list is full.
    if (score <= keptScore.back() || score > kIdentical - 1) continue;
    // Short words may differ by one letter in length, longer ones by up to three: 5 against 3 is
    // dropped, 8 against 5 is not.
    if (d > 3 || (std::max(len, slen) < 6 && d > 1)) continue;
    // The score demanded rises with the word's length: 3000 up to 2 letters, then 4000, 4300 from
    // 5 and 4500 from 7. An empty word scores 0 and keeps nothing.
    if ((len > 6 && score < 4500) || (len > 4 && score < 4300) || (len > 2 && score < 4000) || score < 3000) continue;
    if (EqualIgnoringSoftHyphens(theWord, suggestion)) continue;
    if (suggestion.find(u' ') != std::u16string_view::npos) continue;
    const int run = LongestConsonantRun(suggestion);
    if (run > 3 && run > wordRun) continue;
    if (MixesScripts(suggestion)) continue;
    const int others = OthersThanLettersAndDigits(suggestion);
    const bool hasAlnum = std::ranges::any_of(suggestion, [](char16_t c) { return ChrUIsAlNum(c); });
    // A suggestion may not add marks the word lacks: "can't" is dropped for "cant", with 1 mark
    // against 0.
    if (others > 2 || others > wordOthers || (!wordHasAlnum && hasAlnum)) continue;
    if (entry.keepCase != 1 && CaseChanges(suggestion) > 1) continue;
    bool repeated = false;
    // Equal texts have equal scores, so the search from the back can stop at the first higher
    // score.
    for (int k = places - 1; k >= 0 && keptScore[static_cast<size_t>(k)] <= score && !repeated; --k) {
      if (keptScore[static_cast<size_t>(k)] != score) continue;
      const SuggestionEntry& other = entries[keptEntry[static_cast<size_t>(k)]];
      repeated = other.length == entry.length && std::equal(suggestion.begin(), suggestion.end(), other.text);
    }
    if (repeated) continue;
    // The newcomer overwrites the last place and climbs while it is strictly better, which leaves
    // equal scores in input order.
    int at = places - 1;
    keptScore[static_cast<size_t>(at)] = score;
    keptEntry[static_cast<size_t>(at)] = static_cast<int>(i);
    while (at > 0 && keptScore[static_cast<size_t>(at)] > keptScore[static_cast<size_t>(at - 1)]) {
      std::swap(keptScore[static_cast<size_t>(at)], keptScore[static_cast<size_t>(at - 1)]);
      std::swap(keptEntry[static_cast<size_t>(at)], keptEntry[static_cast<size_t>(at - 1)]);
      --at;
    }
  }
  const int kept = static_cast<int>(std::ranges::count_if(keptEntry, [](int e) { return e >= 0; }));
  if (kept == 0) {
    *count = 0;
    return;
  }
  // Move the kept entries to the front; what stood there goes to the places they leave.
  std::vector<SuggestionEntry> original(entries, entries + n);
  // With kept entries 3 and 0, entry 1 must leave the front and goes to place 3, giving the order
  // 3, 0, 2, 1, 4 for five entries. Reading from the copy keeps entries from being overwritten
  // before they are moved.
  std::vector<bool> isKept(n, false);
  for (int k = 0; k < kept; ++k) isKept[static_cast<size_t>(keptEntry[static_cast<size_t>(k)])] = true;
  std::vector<unsigned> vacated;
  for (int k = 0; k < kept; ++k)
    if (keptEntry[static_cast<size_t>(k)] >= kept)
      vacated.push_back(static_cast<unsigned>(keptEntry[static_cast<size_t>(k)]));
  // There are as many vacated places as entries to move out, since each kept entry from behind the
  // front displaces one in it.
  size_t next = 0;
  for (int k = 0; k < kept; ++k) {
    if (!isKept[static_cast<size_t>(k)]) entries[vacated[next++]] = original[static_cast<size_t>(k)];
  }
  for (int k = 0; k < kept; ++k) entries[k] = original[static_cast<size_t>(keptEntry[static_cast<size_t>(k)])];
  *count = static_cast<unsigned>(kept);
}

}  // namespace velmora
