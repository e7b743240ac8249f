/*
 * Judges words against one section of a user dictionary, whose entries lie in one list as three
 * runs: plain words, then rules, then regular expressions. Adding and deleting keep these runs and
 * their counts in step, since an expression's place in its run is also the index of its compiled
 * pattern. CheckWord tries the runs in that order, stops at the first hit and remembers its index,
 * from which LastReplacement makes the replacement text. Setting the expression engine's options,
 * matching and replacing happen under one process-wide lock.
 */
#include "spell/user/section.h"

#include <velmora/characters.h>
#include <velmora/errors.h>

#include <algorithm>
#include <bitset>
#include <charconv>
#include <memory>

#include "support/unicode.h"
#include "text/characters/character_table.h"

namespace velmora {
namespace {

// The option word with which patterns are compiled: the whole word must match.
constexpr unsigned kCompileOptions = REE_EXACT_MATCH;

bool IsNumberCharacter(char16_t unit) {
  // Looks at single characters, not at their arrangement: "-1.5E+3" and "(1,250)" consist of such
  // characters, but so does "+-+".
  return isdigit_uni(unit) || std::u16string_view(u"()+,-.Ee").find(unit) != std::u16string_view::npos;
}

// A decimal number at the start of `text`; 0 when there is none.
size_t ReadNumber(std::u16string_view& text) {
  // Takes the digits off the caller's view, so that what follows can be examined next: "12-5"
  // gives 12 and leaves "-5".
  size_t value = 0;
  while (!text.empty() && text.front() >= u'0' && text.front() <= u'9') {
    value = value * 10 + static_cast<size_t>(text.front() - u'0');
    text.remove_prefix(1);
  }
  return value;
}

void CopyBytes(const std::u16string& text, char16_t* output, size_t bytes) {
  if (!output || bytes < sizeof(char16_t)) return;
  // The room is given in bytes here and in units in CopyUnits, in both with the NUL included: 8
  // bytes hold 3 units and the NUL.
  const size_t units = std::min(text.size(), bytes / sizeof(char16_t) - 1);
  std::copy_n(text.data(), units, output);
  output[units] = 0;
}

void CopyUnits(std::u16string_view text, char16_t* output, size_t size) {
  if (!output || size == 0) return;
  // An empty text still writes the NUL; that is how callers clear their output before the work
  // begins.
  const size_t units = std::min(text.size(), size - 1);
  std::copy_n(text.data(), units, output);
  output[units] = 0;
}

}  // namespace

std::mutex& UserDictionaryMatchLock() {
  // One mutex for the sections of all dictionaries, made on first use. It is not recursive: a
  // thread that holds it must not call CheckWord, LastReplacement, DeleteEntry or AddEntry, which
  // may lock it themselves.
  static std::mutex lock;
  return lock;
}

EntrySort SortOf(uint32_t flags) {
  // Only these exact flag words mean plain or expression; any other combination makes the entry a
  // rule. The answer decides in which run an entry lives, so adding and deleting must be given the
  // same flags.
  if (flags == kEntryPlain || flags == kEntryCaseMark) return EntrySort::kPlain;
  if (flags == kEntryExpression || flags == (kEntryExpression | kEntryCaseMark)) return EntrySort::kExpression;
  return EntrySort::kRule;
}

RECERR RegexResult(int engine_error) {
  switch (engine_error) {
    case 2: return CHK_NOTFOUND_ERR;
    case 3: return CHK_EMPTYWORD_ERR;
    case 4: return CHK_NOMEMORY_ERR;
    case 5: return CHK_EMPTYWORD_ERR;
    case 6: return CHK_REGEXP_ERR;
    case 7: return CHK_SPELLER_ERR;
    case 8: return CHK_EMPTYWORD_ERR;
    case 9: return CHK_REGEXP_ERR;
    case 10: return CHK_PARAMETER_ERR;
    // Numbers outside the list come back as REC_OK, so a caller that knows of a failure must not
    // take this result as success; AddEntry puts CHK_REGEXP_ERR in its place.
    default: return engine_error >= 11 && engine_error <= 25 ? CHK_REGEXP_ERR : REC_OK;
  }
}

bool RuleAccepts(std::u16string_view rule, uint32_t flags, std::u16string_view word) {
  // Tested before the empty word is turned away, so this flag accepts even that.
  if (flags == kEntryAcceptAll) return true;
  if (word.empty()) return false;
  std::u16string_view list = rule;
  if (flags & kRuleLength) {
    std::u16string_view specification = rule;
    if (flags & kRuleList) {
      const size_t line_end = rule.find(u'\n');
      specification = rule.substr(0, line_end);
      // With both flags the first line is the length and the rest the permitted characters. The
      // rule "2-5", LF, "abc" accepts "abca": 4 units lie within 2 to 5 and each is in the list.
      // Without an LF the list is empty.
      list = line_end == std::u16string_view::npos ? std::u16string_view() : rule.substr(line_end + 1);
    }
    // A single number is the maximum; only a following hyphen turns it into the minimum. "3" means
    // at most 3 units and "3-6" means 3 to 6.
    size_t maximum = ReadNumber(specification);
    if (!specification.empty() && specification.front() == u'-') {
      specification.remove_prefix(1);
      const size_t minimum = maximum;
      maximum = ReadNumber(specification);
      if (word.size() < minimum) return false;
    }
    // A maximum of 0 sets no upper limit, so "3-" asks for at least 3 units.
    if (maximum >= 1 && word.size() > maximum) return false;
    // A rule of length alone ends here, for the loop below would refuse every character when no
    // class is permitted.
    if (flags == kRuleLength) return true;
  }
  for (const char16_t unit : word) {
    // A character needs just one of the permitted classes, and the first that fits none refuses
    // the word. Full stop, comma and hyphen have flags of their own only when kRuleNumbers is off,
    // as the number characters contain them already.
    const bool passes = ((flags & kRuleList) && list.find(unit) != std::u16string_view::npos) ||
                        ((flags & kRuleLower) && islower_uni(unit)) || ((flags & kRuleUpper) && isupper_uni(unit)) ||
                        ((flags & kRuleDigits) && isdigit_uni(unit)) || ((flags & kRuleSpace) && isspace_uni(unit)) ||
                        ((flags & kRuleNumbers) && IsNumberCharacter(unit)) ||
                        (!(flags & kRuleNumbers) &&
                         (((flags & kRuleFullStop) && unit == u'.') || ((flags & kRuleComma) && unit == u',') ||
                          ((flags & kRuleHyphen) && unit == u'-'))) ||
                        ((flags & kRuleSlash) && unit == u'/');
    if (!passes) return false;
  }
  return true;
}

CUDSect::CUDSect(std::string name) : name_(std::move(name)) {}

CUDSect::~CUDSect() { Clear(); }

void CUDSect::Clear() {
  // The section owns the compiled patterns and must give them back to the engine before the
  // handles are forgotten.
  for (REE_HPATTERN pattern : patterns_) RE_DeletePattern(pattern);
  patterns_.clear();
  entries_.clear();
  plain_count_ = rule_count_ = 0;
  enabled_.clear();
  enabled_made_ = false;
  last_found_ = -1;
}

// Orders by lower-cased units, then by length. With exact_ties, words that differ only in case are
// ordered by their units: "apple" against "Apple" gives 1, without it 0. Both forms agree on the
// sorted run, because the exact order only refines the other, and so FindPlain can search with
// either.
int CUDSect::ComparePlain(std::u16string_view a, std::u16string_view b, bool exact_ties) const {
  const size_t length = std::min(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    const char16_t x = ChrUToLower(a[i]), y = ChrUToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!exact_ties) return 0;
  const int exact = a.compare(b);
  return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

ptrdiff_t CUDSect::FindPlain(std::u16string_view word, size_t* insert, bool exact) const {
  // Searches the plain run only. Adding "bee" to "ant", "cat", "dog" compares with "cat", then
  // "ant", and ends with low = 1, the place that keeps the order. A non-exact search may land on
  // any of several words that differ only in case.
  size_t low = 0, high = plain_count_;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const int order = ComparePlain(word, entries_[middle].word, exact);
    if (order == 0) {
      if (insert) *insert = middle;
      return static_cast<ptrdiff_t>(middle);
    }
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (insert) *insert = low;
  if (exact) return -1;
  return -1;
}

ptrdiff_t CUDSect::FindInRange(size_t begin, size_t end, std::u16string_view word, uint32_t flags) const {
  // Rules and expressions stand in the order of their adding, so the search is linear. The flags
  // must match too: the same text may stand twice with different flags.
  for (size_t i = begin; i < end; ++i) {
    if (entries_[i].flags == flags && entries_[i].word == word) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

int CUDSect::CheckWord(std::u16string_view word) {
  ptrdiff_t found = -1;
  int verdict = kVerdictNotFound;
  if (!word.empty()) {
    // The binary search over case-insensitive order; a case-sensitive section then needs an exact match among the
    // neighbours that compare equal.
    size_t position = 0;
    ptrdiff_t index = FindPlain(word, &position, false);
    if (index >= 0 && case_sensitive_) {
      // The hit may lie anywhere in a group of words that differ only in case, so the scan starts
      // at the group's first member. With "Rome" and "rome" stored, a search for "rome" steps back
      // to "Rome" and then finds the exact word after it.
      size_t first = static_cast<size_t>(index);
      while (first > 0 && ComparePlain(word, entries_[first - 1].word, false) == 0) --first;
      // If no spelling matches exactly, the word counts as not found here and goes on to the rules
      // and expressions.
      index = -1;
      for (size_t i = first; i < plain_count_ && ComparePlain(word, entries_[i].word, false) == 0; ++i) {
        if (entries_[i].word == word) {
          index = static_cast<ptrdiff_t>(i);
          break;
        }
      }
    }
    if (index >= 0) {
      found = index;
      verdict = kVerdictUserWord;
    }
  }
  // An empty word has no plain entry; the rules and expressions judge it like any other.
  for (size_t i = plain_count_; found < 0 && i < plain_count_ + rule_count_; ++i) {
    if (RuleAccepts(entries_[i].word, entries_[i].flags, word)) {
      found = static_cast<ptrdiff_t>(i);
      verdict = kVerdictAccepted;
    }
  }
  // The lock is taken only when expressions have to be tried, so a word settled by a plain entry
  // or a rule does not wait for other matches.
  if (found < 0 && !patterns_.empty()) {
    std::lock_guard lock(UserDictionaryMatchLock());
    const int index = MatchLocked(word);
    if (index >= 0) {
      found = index;
      verdict = kVerdictAccepted;
    }
    // Written before the lock is released; LastReplacement reads it under the same lock.
    last_found_ = found;
    return verdict;
  }
  last_found_ = found;
  return verdict;
}

int CUDSect::MatchLocked(std::u16string_view word) {
  // The engine takes a NUL-terminated text, which a view does not promise.
  const std::u16string text(word);
  const unsigned options = case_sensitive_ ? 0u : kCompileOptions | REE_IGNORE_CASE;
  // The options belong to the engine and not to a pattern, so the caller must hold the match lock,
  // and the former value is put back after the loop.
  const unsigned previous = RE_SetOptions(options);
  int found = -1;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (RE_Match(patterns_[i], text.c_str()) == REE_MATCH) {
      // Converts the pattern's index to an index in the entry list: with 3 plain words and 2
      // rules, pattern 1 is entry 6. Of several matching patterns the one added first wins.
      found = static_cast<int>(plain_count_ + rule_count_ + i);
      break;
    }
  }
  RE_SetOptions(previous);
  return found;
}

// The checks and the compilation come before the first change, so a refused entry leaves the
// section as it was.
RECERR CUDSect::AddEntry(std::u16string_view word, uint32_t flags, std::u16string_view replacement) {
  if (word.empty()) return CHK_EMPTYWORD_ERR;
  const EntrySort sort = SortOf(flags);
  size_t position = 0;
  REE_HPATTERN pattern = nullptr;
  switch (sort) {
    case EntrySort::kPlain:
      // The search is exact, so "Word" and "word" can both be stored; CheckWord decides by the
      // section's case setting which of them counts.
      if (FindPlain(word, &position, true) >= 0) return CHK_EXISTS_ERR;
      break;
    case EntrySort::kRule:
      if (FindInRange(plain_count_, plain_count_ + rule_count_, word, flags) >= 0) return CHK_EXISTS_ERR;
      // Behind the last rule and before the first expression, which keeps the runs apart.
      position = plain_count_ + rule_count_;
      break;
    case EntrySort::kExpression: {
      if (FindInRange(plain_count_ + rule_count_, entries_.size(), word, flags) >= 0) return CHK_EXISTS_ERR;
      position = entries_.size();
      const std::u16string text(word);
      std::lock_guard lock(UserDictionaryMatchLock());
      const unsigned previous = RE_SetOptions(kCompileOptions);
      pattern = RE_NewPattern(text.c_str());
      // Read before the next engine call, while the error still belongs to this compilation.
      const int error = pattern ? REE_OK : RE_GetLastError();
      RE_SetOptions(previous);
      if (!pattern) {
        const RECERR result = RegexResult(error);
        return result == REC_OK ? CHK_REGEXP_ERR : result;
      }
      break;
    }
  }
  entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(position),
                  Entry{std::u16string(word), flags, std::u16string(replacement)});
  if (sort == EntrySort::kPlain) ++plain_count_;
  if (sort == EntrySort::kRule) ++rule_count_;
  // Appended just as the entry was appended to the list, so both keep the same order.
  if (pattern) patterns_.push_back(pattern);
  changed_ = true;
  latest_insert_ = static_cast<uint32_t>(position);
  return REC_OK;
}

RECERR CUDSect::AddPlainEntries(std::vector<std::u16string> words) {
  // Sorted in the order of the plain run, so that in a section without entries each word goes to
  // the end and nothing has to be moved. Equal words become neighbours, and the second is refused
  // as existing.
  std::ranges::stable_sort(words,
                           [&](std::u16string_view a, std::u16string_view b) { return ComparePlain(a, b, true) < 0; });
  RECERR failure = REC_OK;
  for (const std::u16string& word : words) {
    const RECERR result = AddEntry(word, kEntryPlain);
    // Duplicates are no failure here. The first other error, such as that of an empty word, is
    // kept for the answer while the remaining words are still added.
    if (REC_FAILED(result) && result != CHK_EXISTS_ERR && failure == REC_OK) failure = result;
  }
  return failure;
}

RECERR CUDSect::DeleteEntry(std::u16string_view word, uint32_t flags) {
  const EntrySort sort = SortOf(flags);
  ptrdiff_t index = -1;
  switch (sort) {
    case EntrySort::kPlain: index = FindPlain(word, nullptr, true); break;
    case EntrySort::kRule: index = FindInRange(plain_count_, plain_count_ + rule_count_, word, flags); break;
    case EntrySort::kExpression: index = FindInRange(plain_count_ + rule_count_, entries_.size(), word, flags); break;
  }
  if (index < 0) return CHK_NOTFOUND_ERR;
  {
    std::lock_guard lock(UserDictionaryMatchLock());
    if (sort == EntrySort::kExpression) {
      // Worked out before the counts and the list change: entry 6 behind 3 plain words and 2 rules
      // has pattern 1.
      const size_t pattern = static_cast<size_t>(index) - plain_count_ - rule_count_;
      RE_DeletePattern(patterns_[pattern]);
      patterns_.erase(patterns_.begin() + static_cast<ptrdiff_t>(pattern));
    }
    // The entries behind the deleted one move down, so a remembered index could point to another
    // entry.
    last_found_ = -1;
  }
  if (sort == EntrySort::kPlain) --plain_count_;
  if (sort == EntrySort::kRule) --rule_count_;
  entries_.erase(entries_.begin() + index);
  changed_ = true;
  // The warning still means that the entry was deleted; it tells the caller that the section is
  // now empty. CUserDict5::DeleteWord removes the section on it.
  return entries_.empty() ? CHK_NOMORE_WARN : REC_OK;
}

RECERR CUDSect::LastReplacement(char16_t* output, size_t size, int* has_replacement) {
  // Cleared first, so that the ways out without a replacement leave an empty text and 0.
  CopyUnits({}, output, size);
  if (has_replacement) *has_replacement = 0;
  std::lock_guard lock(UserDictionaryMatchLock());
  const ptrdiff_t last = last_found_;
  if (last < 0 || static_cast<size_t>(last) >= entries_.size()) return REC_OK;
  const Entry& entry = entries_[static_cast<size_t>(last)];
  if (SortOf(entry.flags) != EntrySort::kExpression) {
    CopyUnits(entry.replacement, output, size);
    if (has_replacement) *has_replacement = !entry.replacement.empty();
    return REC_OK;
  }
  // Plain words and rules carry a fixed replacement, but that of an expression is built by the
  // engine from its pattern, found by the same index conversion as in DeleteEntry.
  const size_t pattern = static_cast<size_t>(last) - plain_count_ - rule_count_;
  WCHAR* built = RE_Replace(patterns_[pattern], entry.replacement.c_str());
  if (!built) return RegexResult(RE_GetLastError());
  CopyUnits(built, output, size);
  if (has_replacement) *has_replacement = built[0] != 0;
  // The text is the engine's and must be freed by it, after the last use of built.
  RE_FreeReplacement(built);
  return REC_OK;
}

RECERR CUDSect::ReplaceWord(std::u16string_view word, char16_t* output, size_t size, int* verdict,
                            int* has_replacement) {
  CopyUnits({}, output, size);
  if (has_replacement) *has_replacement = 0;
  const int answer = CheckWord(word);
  if (verdict) *verdict = answer;
  // Below this verdict no entry was found, so the output stays empty and the call still succeeds.
  if (answer < kVerdictAccepted) return REC_OK;
  return LastReplacement(output, size, has_replacement);
}

RECERR CUDSect::EntryAt(size_t index, char16_t* word, size_t word_bytes, int* flags, char16_t* replacement,
                        size_t replacement_bytes) const {
  if (index >= entries_.size()) {
    // Past the end the texts are emptied, but the flags keep the caller's value.
    CopyBytes({}, word, word_bytes);
    CopyBytes({}, replacement, replacement_bytes);
    return CHK_NOMORE_WARN;
  }
  const Entry& entry = entries_[index];
  CopyBytes(entry.word, word, word_bytes);
  if (flags) *flags = static_cast<int>(entry.flags);
  CopyBytes(entry.replacement, replacement, replacement_bytes);
  return REC_OK;
}

RECERR CUDSect::FirstEntry(char16_t* word, size_t word_bytes, int* flags, char16_t* replacement,
                           size_t replacement_bytes) {
  cursor_ = 0;
  return NextEntry(word, word_bytes, flags, replacement, replacement_bytes);
}

RECERR CUDSect::NextEntry(char16_t* word, size_t word_bytes, int* flags, char16_t* replacement,
                          size_t replacement_bytes) {
  const RECERR result = EntryAt(cursor_, word, word_bytes, flags, replacement, replacement_bytes);
  // The cursor stands still at the end, so further calls repeat the warning until FirstEntry
  // starts over.
  if (result == REC_OK) ++cursor_;
  return result;
}

const std::u16string& CUDSect::EnabledCharacters(bool refresh) {
  // Adding and deleting leave the stored text as it is, so a caller that wants their changes
  // included asks for a refresh.
  if (!refresh && enabled_made_) return enabled_;
  // One bit for each UTF-16 unit makes 8 KB, which is kept off the stack.
  auto used = std::make_unique<std::bitset<0x10000>>();
  // Only the words and replacements: the halves of a flag word are bits, not characters, and would enable control
  // codes and letters that no entry holds.
  for (const Entry& entry : entries_) {
    for (const char16_t unit : entry.word) used->set(unit);
    for (const char16_t unit : entry.replacement) used->set(unit);
  }
  enabled_.clear();
  // Walking the bits upward gives each character once and in ascending order; 0 and 0xFFFF are
  // left out.
  for (size_t unit = 1; unit < 0xFFFF; ++unit) {
    if (used->test(unit)) enabled_.push_back(static_cast<char16_t>(unit));
  }
  enabled_made_ = true;
  return enabled_;
}

bool CUDSect::Equals(const CUDSect& other, bool ignore_names) const {
  if (!ignore_names && name_ != other.name_) return false;
  // The number of plain words needs no comparison of its own: it is what remains of the entries
  // after rules and patterns. The entries are then compared in order, so the same rules added in
  // another order make the sections unequal.
  if (attributes_ != other.attributes_ || case_sensitive_ != other.case_sensitive_ ||
      entries_.size() != other.entries_.size() || patterns_.size() != other.patterns_.size() ||
      rule_count_ != other.rule_count_) {
    return false;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry &a = entries_[i], &b = other.entries_[i];
    if (a.word != b.word || a.flags != b.flags || a.replacement != b.replacement) return false;
  }
  return true;
}

}  // namespace velmora
