// Meta words: regular expressions whose matches in a document add a token ("#fax#", "#date#") to its words, so that
// the word-based classifiers learn that a document shows a fax number or a date, whatever the number or the date.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "classifier/text/language_db.h"
#include "classifier/text/text_result.h"
#include "core/regex/automaton.h"

namespace velmora {
class CPage;
}

namespace velmora::DC {

class MetaWord {
 public:
  MetaWord(std::u16string pattern, std::u16string value);
  MetaWord(const MetaWord& other);
  MetaWord(MetaWord&& other) noexcept;
  MetaWord& operator=(const MetaWord& other);
  MetaWord& operator=(MetaWord&& other) noexcept;
  ~MetaWord() = default;

  // Equal patterns and values; the compiled form and the failures do not count.
  bool operator==(const MetaWord& other) const { return pattern == other.pattern && value == other.value; }

  // Whether the pattern matches at the start of the text, with the length of the match. Throws RegexError for a
  // pattern that does not compile.
  bool MatchAtStart(std::u16string_view text, size_t& length) const;
  // Whether the meta word is still tried: it is valid and has failed at most kMaxFailures times.
  bool IsUsable() const { return valid && failures.load(std::memory_order_relaxed) <= kMaxFailures; }
  void CountFailure() const { failures.fetch_add(1, std::memory_order_relaxed); }

  static constexpr uint32_t kMaxFailures = 3;

  std::u16string pattern;         // lower-cased when stored in a database
  std::u16string value;           // the token is "#" + value + "#"
  std::u16string expressionText;  // "^(" + pattern + ")", what is compiled
  // Compiled once and shared by copies, so that threads only read it; null when the text does not compile.
  std::shared_ptr<const RegexAutomaton> expression;
  bool valid = true;
  mutable std::atomic<uint32_t> failures{0};

 private:
  void Compile();
};

class MetaWordsDB : public LangDependentConfigDB<std::vector<MetaWord>> {
 public:
  using LangDependentConfigDB::LangDependentConfigDB;

  static MetaWordsDB* CreateDefaultDB(ProjectFiles* project, const std::string& folder);

  bool CheckData(LANGUAGES language, std::vector<MetaWord>& words) override;
  bool ConvertDataToXml(const std::vector<MetaWord>& words, std::u16string& xml) override;
  bool ConvertXmlToData(const std::u16string& xml, std::vector<MetaWord>& words) override;

  // Appends a token for every meta word found in the result's text; page is the document's page, null for a text.
  // False, with the result unchanged, when neither a character's language nor English has meta words.
  bool ProcessMetaWords(TextResult& result, const CPage* page) const;

  // The meta word of `words` that matches longest at the start of the text (the first of equally long ones), and
  // the length of its match; null and 0 when none does.
  static const MetaWord* StartsWithThisMetaWord(std::u16string_view text, const std::vector<MetaWord>& words,
                                                size_t& length);

  // The language's meta words, or those of English when it has none.
  const std::vector<MetaWord>* GetDataWithDefault(LANGUAGES language) const;

  // A log line for every meta word that is no longer tried.
  void CheckMetaWordProblems(ProjectFiles& project) const;
};

// The lower-cased form of a pattern: a character after a backslash keeps its case, so that \S stays "not a space".
std::u16string LowerPattern(std::u16string_view pattern, LANGUAGES language);

}  // namespace velmora::DC
