// The spell objects of the older design, which the current service does not create: a sorted store of case-folded
// words in a plain file, the older user dictionary of internal-code files, and the spell-check object that holds both
// and ranks suggestions.
#pragma once

#include <velmora/letters.h>

#include <memory>
#include <string>
#include <vector>

#include "spell/user/user_dictionary.h"

namespace velmora {

// Words stored lower-cased through the character table, sorted, in a file of 16-bit units with one word a line.
class CSpellUser {
 public:
  CSpellUser() = default;
  virtual ~CSpellUser() = default;

  RECERR Reset();
  // Empty for an empty store; else loads, sorts and removes duplicates.
  RECERR Open(const std::string& file_name);
  RECERR Load(const std::string& file_name);
  static RECERR FileTest(const std::string& file_name);
  RECERR Save(const std::string& file_name);
  RECERR AddWord(const char16_t* units, size_t length);
  RECERR DeleteWord(const char16_t* units, size_t length);
  bool FindWord(const char16_t* units, size_t length) const;
  // `size` counts bytes of the buffer; CHK_NOMORE_WARN at the end.
  RECERR FirstWord(char16_t* buffer, size_t* length, size_t size);
  RECERR NextWord(char16_t* buffer, size_t* length, size_t size);
  void Sort();
  size_t Count() const { return words_.size(); }
  bool Changed() const { return changed_; }

 private:
  static bool Lower(std::u16string& word);
  std::vector<std::u16string> words_;  // sorted by unit order, shorter prefixes first
  size_t cursor_ = 0;
  bool changed_ = false;
};

// The older user dictionary: the oldest internal header and internal-code word lists.
class CUserDict5 {
 public:
  CUserDict5() = default;
  virtual ~CUserDict5() = default;

  static RECERR FileTest(const std::string& file_name);
  RECERR Load(const std::string& file_name);
  RECERR Save(const std::string& file_name);
  // The section and word operations are those of the current user dictionary, with its lookup rule and codes.
  ChkUserDict& Sections() { return sections_; }
  void CreateSection(const char* name);
  // Creates the section when it is missing; keeps no result.
  void AddWord(const char* section, std::u16string_view word, uint32_t flags);
  // Removes the section when its last entry goes.
  RECERR DeleteWord(const char* section, std::u16string_view word, uint32_t flags);

 private:
  ChkUserDict sections_;
};

// The older spell-check object.
class CSpellCheck {
 public:
  struct Suggestion {
    char text[kSpellerWordBytes] = {};
  };
  static constexpr size_t kHyphenPositions = 64;

  CSpellCheck() = default;
  virtual ~CSpellCheck() { Release(); }

  void Release();
  void SetName(const char* name) { name_ = name ? name : ""; }
  const std::string& Name() const { return name_; }
  CSpellUser* Words() { return words_.get(); }
  CUserDict5* Dictionary() { return dictionary_.get(); }
  void Own(std::unique_ptr<CSpellUser> words, std::unique_ptr<CUserDict5> dictionary);

  // The internal codes of a word.
  static std::vector<CHR_CODE> ToInternal(std::u16string_view word);
  static RECERR ToInternal(const char* word, int code_page, std::vector<CHR_CODE>* codes);
  // Cuts leading and trailing punctuation into the object's buffers and gives the core.
  std::u16string CutPunctuation(std::u16string_view word);
  const std::u16string& Leading() const { return leading_; }
  const std::u16string& Trailing() const { return trailing_; }
  // The word against which suggestions are compared, with the positions of its hyphens.
  void SetReference(const std::string& word);
  const std::vector<size_t>& HyphenPositions() const { return hyphens_; }
  RECERR GrowSuggestions(size_t records);
  void AddSuggestion(const std::string& word);
  void SwapSuggestions(size_t i, size_t j);
  // Positive when suggestion j is liker to the reference word than suggestion i.
  int CompareSuggestions(size_t i, size_t j) const;
  const std::vector<Suggestion>& Suggestions() const { return suggestions_; }

  // The text of a run of letters: UTF-16 without soft hyphens, and its word shape.
  static std::u16string RunText(std::span<const LETTER> letters);
  static uint16_t RunShape(std::span<const LETTER> letters);

 private:
  std::unique_ptr<CSpellUser> words_;
  std::unique_ptr<CUserDict5> dictionary_;
  std::string name_;
  std::u16string leading_, trailing_;
  std::string reference_;
  std::vector<size_t> hyphens_;
  std::vector<Suggestion> suggestions_;
  size_t capacity_ = 0;
};

}  // namespace velmora
