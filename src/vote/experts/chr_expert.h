// The character questions of the voting layer: class and case of a character, a census of a word's characters, and
// the accented letters of the languages with the letters that resemble them.
#pragma once

#include <velmora/languages.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "vote/containers/vote_array.h"

namespace velmora {

// The census of a word's characters that CVChrExpert::MapWord fills.
struct wc {
  static constexpr int kAccentSlots = 4;

  int letters = 0;
  int digits = 0;  // not letters
  int ones = 0;    // of those, the digit "1"
  int rejects = 0;
  int periods = 0;
  int commas = 0;
  int colons = 0;
  int brackets = 0;
  int dashes = 0;  // "-" and the en and em dashes
  int addSigns = 0;
  int underscores = 0;
  int currencies = 0;  // "$" and the pound sign
  int euros = 0;
  int cyrillic = 0;
  int greek = 0;
  int accentPos[kAccentSlots] = {-1, -1, -1, -1};  // positions of the first accented Latin letters
  int slashes = 0;
  int backslashes = 0;
  int percents = 0;
  int uppers = 0;
  int bullets = 0;
  int romans = 0;  // the capitals I, X, C, M, D, L and V
  int degrees = 0;
  int marks = 0;  // copyright and registered signs
  int tmPairs = 0;
  int spaces = 0;
  int asterisks = 0;
  int ats = 0;
  int miscs = 0;
  int numeros = 0;
  int numeroPairs = 0;  // "N" followed by the masculine ordinal sign
  int quotes = 0;
};
static_assert(sizeof(wc) == 35 * sizeof(int));

// The accented letters of one language, and for each of them the letters of its accent group that a second
// language has, made on first use for each second language.
class CVSimilarChr {
 public:
  explicit CVSimilarChr(LANGUAGES language) : lang(language) {}

  // The position of a letter in `chars`, or -1.
  int IndexOf(char16_t letter) const;
  bool Has(char16_t letter) const { return IndexOf(letter) >= 0; }
  // The letters of the accent group of chars[index] that `other` has; throws a RECERR when the character model
  // does not know the letter or the language.
  const std::u16string& Similar(int index, LANGUAGES other);

  LANGUAGES lang;
  std::u16string chars;  // the language's accented letters; empty when it has none

 private:
  std::map<std::pair<int, LANGUAGES>, std::u16string> similar_;
};

// The accented letters of every language asked about so far, sorted by language. It owns its records.
class CAccentsTable : public CSSVArray<CVSimilarChr*, CVSimilarChr*, LANGUAGES> {
 public:
  CAccentsTable() : CSSVArray(kGrowStep) {}
  ~CAccentsTable() override { RemoveAll(); }
  CAccentsTable(const CAccentsTable&) = delete;
  CAccentsTable& operator=(const CAccentsTable&) = delete;

  int Compare(LANGUAGES a, LANGUAGES b) const override { return static_cast<int>(a) - static_cast<int>(b); }
  LANGUAGES GetCompare(CVSimilarChr* const& record) const override { return record->lang; }

  // The record of the language, made when absent. A language outside the character model throws its RECERR.
  CVSimilarChr& GetLanguage(LANGUAGES language);
  // The letters of the accent group of `letter` that the language has; at most fifteen.
  static std::u16string CollectSimilar(char16_t letter, LANGUAGES language);
  // Frees every record.
  void RemoveAll();

 private:
  static constexpr int kGrowStep = 2;
};

namespace CChrExpert {
using CAccentsTable = velmora::CAccentsTable;
using CVSimilarChr = velmora::CVSimilarChr;
}  // namespace CChrExpert

// Made on the stack wherever a character question is asked; its knowledge lives in the shared expert data.
class CVChrExpert {
 public:
  CVChrExpert();
  virtual ~CVChrExpert() = default;

  // Empties the shared accents table, for every expert.
  virtual void Free();
  virtual bool IsUpper(char16_t c) const;
  virtual bool IsLower(char16_t c) const;
  virtual bool IsDigit(char16_t c) const;
  virtual bool IsPunct(char16_t c) const;
  virtual bool IsAlpha(char16_t c) const;
  // The other case; the character itself when it has none.
  virtual char16_t toUpper(char16_t c) const;
  virtual char16_t toLower(char16_t c) const;

  // The census of the word's characters; a length below 1 leaves it empty.
  void MapWord(const char16_t* word, int length, wc* census) const;
  wc MapWord(std::u16string_view word) const {
    wc census;
    MapWord(word.data(), static_cast<int>(word.size()), &census);
    return census;
  }
  // Whether the word holds one of the accented letters of the language.
  bool containAccentedLetter(const char16_t* word, int length, LANGUAGES lang) const;

  CAccentsTable& Accents() const { return *accents_; }

 private:
  CAccentsTable* accents_;
};

// For Asian text: every ideograph, kana and Hangul syllable is a letter.
class CAsianChrExpert : public CVChrExpert {
 public:
  bool IsDigit(char16_t c) const override;
  bool IsAlpha(char16_t c) const override;
};

}  // namespace velmora
