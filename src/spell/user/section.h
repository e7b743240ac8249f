// One named section of a user dictionary: plain words (found by binary search), data rules (allowed lengths and
// character classes) and regular expressions, each entry with a flag word and an optional replacement.
#pragma once

#include <velmora/regex.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "spell/spell_types.h"

namespace velmora {

// Entry flag words.
inline constexpr uint32_t kEntryPlain = 0;
inline constexpr uint32_t kEntryExpression = 1;
inline constexpr uint32_t kEntryCaseMark = 8;  // stored and written; a new section with it is case-sensitive
inline constexpr uint32_t kEntryAcceptAll = 0xFFFFFFFF;

// Bits of a data rule's flag word.
enum RuleBits : uint32_t {
  kRuleLength = 0x80,
  kRuleLower = 0x100,
  kRuleUpper = 0x200,
  kRuleDigits = 0x400,
  kRuleSpace = 0x800,
  kRuleNumbers = 0x1000,
  kRuleFullStop = 0x2000,
  kRuleComma = 0x4000,
  kRuleHyphen = 0x8000,
  kRuleSlash = 0x10000,
  kRuleList = 0x20000,
};

// The section's attribute bit in a file that marks it case-sensitive.
inline constexpr uint32_t kCaseSensitiveAttribute = 0x80000000u;

enum class EntrySort { kPlain, kRule, kExpression };
EntrySort SortOf(uint32_t flags);

// Whether a data rule accepts a word.
bool RuleAccepts(std::u16string_view rule, uint32_t flags, std::u16string_view word);

// The result of a regular-expression engine error.
RECERR RegexResult(int engine_error);

class CUDSect {
 public:
  struct Entry {
    std::u16string word;
    uint32_t flags = 0;
    std::u16string replacement;
  };

  explicit CUDSect(std::string name = {});
  virtual ~CUDSect();
  CUDSect(const CUDSect&) = delete;
  CUDSect& operator=(const CUDSect&) = delete;

  const std::string& Name() const { return name_; }
  void Rename(std::string name) { name_ = std::move(name); }
  uint32_t Attributes() const { return attributes_; }
  void SetAttributes(uint32_t attributes) { attributes_ = attributes; }
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool on) { case_sensitive_ = on; }

  // 4 plain word, 3 data rule or regular expression, 0 not accepted. Safe on several threads at once.
  int CheckWord(std::u16string_view word);
  RECERR AddEntry(std::u16string_view word, uint32_t flags, std::u16string_view replacement = {});
  // Adds the plain words of a word list, in their sorted order, so that each lands after the plain words before it
  // instead of moving all those after its place: a list out of order took time in the square of its length. Returns
  // the first failure other than CHK_EXISTS_ERR.
  RECERR AddPlainEntries(std::vector<std::u16string> words);
  // CHK_NOMORE_WARN when the section became empty.
  RECERR DeleteEntry(std::u16string_view word, uint32_t flags);
  // `size` counts units.
  RECERR LastReplacement(char16_t* output, size_t size, int* has_replacement);
  RECERR ReplaceWord(std::u16string_view word, char16_t* output, size_t size, int* verdict, int* has_replacement);
  // Sizes count bytes; each output is optional. CHK_NOMORE_WARN for an index past the end.
  RECERR EntryAt(size_t index, char16_t* word, size_t word_bytes, int* flags, char16_t* replacement,
                 size_t replacement_bytes) const;
  RECERR FirstEntry(char16_t* word, size_t word_bytes, int* flags, char16_t* replacement, size_t replacement_bytes);
  RECERR NextEntry(char16_t* word, size_t word_bytes, int* flags, char16_t* replacement, size_t replacement_bytes);
  uint32_t LatestInsertPosition() const { return latest_insert_; }
  // The sorted, zero-terminated list of the units that the words and replacements use.
  const std::u16string& EnabledCharacters(bool refresh);
  bool Equals(const CUDSect& other, bool ignore_names) const;
  void Clear();

  size_t EntryCount() const { return entries_.size(); }
  const std::vector<Entry>& Entries() const { return entries_; }
  size_t ExpressionCount() const { return patterns_.size(); }

 private:
  // Plain words: case-insensitive by the character table, then exact; -1, 0, 1.
  int ComparePlain(std::u16string_view a, std::u16string_view b, bool exact_ties) const;
  // The index of a plain word, or -1; `insert` receives where it would go.
  ptrdiff_t FindPlain(std::u16string_view word, size_t* insert, bool exact) const;
  ptrdiff_t FindInRange(size_t begin, size_t end, std::u16string_view word, uint32_t flags) const;
  int MatchLocked(std::u16string_view word);

  uint32_t attributes_ = 0;
  std::string name_;
  std::atomic<ptrdiff_t> last_found_ = -1;  // written by word checks of many threads
  std::vector<Entry> entries_;              // plain words sorted, then data rules, then expressions
  size_t plain_count_ = 0;
  size_t rule_count_ = 0;
  std::vector<REE_HPATTERN> patterns_;
  size_t cursor_ = 0;
  bool changed_ = false;
  uint32_t latest_insert_ = 0xFFFFFFFF;
  bool case_sensitive_ = false;
  std::u16string enabled_;
  bool enabled_made_ = false;
};

// Guards the process-wide expression options and the matching of the sections' patterns, which keep their last match,
// for word checks of many threads; a check that meets an expression notes its last-found index under it too. Plain
// words and data rules are found without it.
std::mutex& UserDictionaryMatchLock();

}  // namespace velmora
