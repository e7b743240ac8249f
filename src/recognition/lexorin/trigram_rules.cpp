#include "recognition/lexorin/trigram_rules.h"

#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <ranges>
#include <vector>

#include "page/page.h"
#include "page/zones/zone.h"
#include "spell/spell.h"
#include "support/error.h"

namespace velmora {
namespace {

// What must hold around a trigram for its rule to act.
enum TrigramGuard : uint16_t {
  kNoGuard = 0,
  kCapitalGuard = 0x0001,      // no capital two before the middle, but for the listed exceptions
  kDigitGuard = 0x0002,        // no digit two after the middle
  kNextExists = 0x0004,        // the run has a letter after the middle
  kPrevExists = 0x0008,        // and one before it
  kEnglishGuard = 0x0010,      // the middle letter is English, or its zone is
  kMidNarrow = 0x0020,         // the middle letter is narrow
  kPrevMidNarrow = 0x0040,     // the letter before it too
  kMidNextNarrow = 0x0080,     // the middle letter and the one after it
  kNotAfterD0C = 0x0100,       // the word does not read "D0C" from two before the middle
  kFewLetters = 0x0200,        // the word has at most three letters, and fewer letters than digits
  kNotAfterD = 0x0400,         // no "D" two before the middle
  kAfterDegreeSlash = 0x0800,  // the two characters before the first are the degree sign and "/"
  kDictionary = 0x1000,        // only when the word is unknown and the repaired one known
  kUnknownWord = 0x2000,       // only when the dictionary does not know the word as it stands
};

// How a rule changes the letters.
enum class TrigramChange {
  kCodes,       // each letter from `first` on takes one code of `codes`
  kTwoLetters,  // the middle letter becomes the two letters of `codes`
  kMerge,       // the three letters become one letter `codes`
};

struct TrigramRule {
  std::u16string_view trigram;
  TrigramChange change;
  int first;  // the first letter changed, relative to the middle one
  std::u16string_view codes;
  uint16_t guards;
  std::u16string_view capital_exceptions = {};
};

using enum TrigramChange;
constexpr std::u16string_view kHKO = u"HKO";
constexpr std::u16string_view kST = u"ST";
constexpr uint16_t kFormula = kCapitalGuard | kDigitGuard;
constexpr uint16_t kEnglishWord = kEnglishGuard | kUnknownWord;

// A group of trigrams that share one repair.
struct TrigramGroup {
  std::initializer_list<std::u16string_view> trigrams;
  TrigramChange change;
  int first;
  std::u16string_view codes;
  uint16_t guards;
  std::u16string_view capital_exceptions = {};
};

const std::vector<TrigramRule>& TrigramRules() {
  static const std::vector<TrigramRule> rules = [] {
    const std::initializer_list<TrigramGroup> groups = {
        // Chemical formulas with a zero for the letter O.
        {{u"C02", u"c02"}, kCodes, 0, u"O", kNoGuard},
        {{u"C03", u"U02", u"N02", u"n02", u"N03", u"S04", u"(0H", u"I02", u"V04", u"P04", u"U03"},
         kCodes,
         0,
         u"O",
         kFormula,
         kHKO},
        {{u"C0,"}, kCodes, 0, u"O3", kFormula | kNextExists, kHKO},
        {{u"S0,"}, kCodes, 0, u"O4", kFormula | kNextExists, kHKO},
        {{u"i04", u"i03"}, kCodes, 0, u"O", kFormula, kST},
        {{u"i,0"}, kCodes, 0, u"3O", kFormula | kNextExists, kST},
        {{u"i,O"}, kCodes, 0, u"3", kFormula, kST},
        {{u"CI2", u"A12"}, kCodes, 0, u"l", kFormula, kHKO},
        {{u"H,O"}, kCodes, 0, u"2", kFormula},
        {{u"B,0"}, kCodes, 0, u"4O", kCapitalGuard | kNextExists, kHKO},
        {{u"B,O"}, kCodes, 0, u"4", kCapitalGuard, kHKO},
        // The digit one read as a letter.
        {{u"#l ", u"-l ", u"-l,", u" l1", u"Fl'", u".l/", u"(I9", u"-I7", u" !5"}, kCodes, 0, u"1", kNoGuard},
        {{u" lp"}, kCodes, 0, u"1", kEnglishGuard},
        {{u".ll"}, kCodes, 0, u"11", kNextExists},
        // The digit zero read as a letter.
        {{u"9o6", u"2o8", u"9o ", u"1o ", u"Ao ", u"1CE", u"-C5", u"-C0", u"1o-", u"5o-", u".U ", u".u ", u".O)",
          u"-O1", u"8o.", u".C0"},
         kCodes,
         0,
         u"0",
         kNoGuard},
        {{u"0C0", u"0C5", u"0C6", u"0C7", u"0C8", u"1C5", u"1C6"}, kCodes, 0, u"0", kNotAfterD0C | kFewLetters},
        {{u",oo", u".oo", u"4oo", u"8oo", u"6oo", u"0CO", u".OC"}, kCodes, 0, u"00", kNextExists},
        {{u"ooo"}, kCodes, -1, u"000", kPrevExists | kNextExists},
        {{u"oo%"}, kCodes, -1, u"00", kPrevExists},
        {{u"OC0", u"OC5"}, kCodes, -1, u"00", kPrevExists | kNotAfterD},
        // Letter confusions in English words. Some of these letters also spell real words, as in "Slavs", "Slav." or
        // "Mahdi": a word that the dictionary knows is no misreading.
        {{u"ozt", u"uzt", u"Gzo", u"ezs"}, kCodes, 0, u"r", kEnglishWord},
        {{u"rv ", u"av.", u"Nve", u"svs", u"avs"}, kCodes, 0, u"y", kEnglishWord},
        {{u",s)", u".s)", u" S6"}, kCodes, 0, u"$", kNoGuard},
        {{u"pZe", u"kZe", u"uZa", u"eZi", u"oZa", u"iZi", u"iZa", u"aZs", u"oZe", u"uZg", u"oZu", u"bZe"},
         kCodes,
         0,
         u"l",
         kMidNarrow},
        {{u"ZZi", u"ZZu", u"ZZa"}, kCodes, -1, u"ll", kPrevExists | kPrevMidNarrow},
        {{u"AZZ", u"aZZ", u"yZZ", u"uZZ"}, kCodes, 0, u"ll", kNextExists | kMidNextNarrow},
        {{u"o1t", u"a!.", u"a!c"}, kCodes, 0, u"l", kNoGuard},
        {{u"nlt", u"tlv", u"tlc", u"vln", u"clc", u"rln", u"pln", u"Slc"}, kCodes, 0, u"i", kNoGuard},
        {{u"9b7", u"9b8"}, kCodes, 0, u"6", kNoGuard},
        {{u"0o "}, kCodes, -1, u"o", kAfterDegreeSlash},
        {{u"CI/"}, kCodes, 0, u"l", kNoGuard},
        {{u"eBt"}, kCodes, 0, u"S", kNoGuard},
        {{u"0F-"}, kCodes, 0, u"E", kNoGuard},
        {{u"iq("}, kCodes, 0, u"g", kNoGuard},
        {{u").I"}, kCodes, 0, u",", kNoGuard},
        {{u"POX"}, kCodes, 0, u"D", kNoGuard},
        {{u"pcr"}, kCodes, 0, u"e", kNoGuard},
        {{u"iua"}, kCodes, 0, u"v", kNoGuard},
        {{u"ahd", u"aRd"}, kCodes, 0, u"n", kEnglishWord},
        {{u"aNo"}, kTwoLetters, 0, u"ll", kNoGuard},
        {{u"IvI"}, kMerge, -1, u"M", kDictionary},
    };
    std::vector<TrigramRule> all;
    for (const TrigramGroup& group : groups) {
      for (const std::u16string_view trigram : group.trigrams) {
        all.push_back({trigram, group.change, group.first, group.codes, group.guards, group.capital_exceptions});
      }
    }
    return all;
  }();
  return rules;
}

constexpr int kBucketCount = 4096;

// Only the low bits of the first two characters reach the bucket, so unrelated trigrams share one: a bucket is a
// chain, and a match compares all three characters.
constexpr int TrigramBucket(char16_t first, char16_t middle, char16_t last) {
  return static_cast<int>((uint32_t{first} << 8 ^ uint32_t{middle} << 4 ^ last) & (kBucketCount - 1));
}

const TrigramRule* FindRule(char16_t first, char16_t middle, char16_t last) {
  static const std::array<std::vector<const TrigramRule*>, kBucketCount> buckets = [] {
    std::array<std::vector<const TrigramRule*>, kBucketCount> table;
    for (const TrigramRule& rule : TrigramRules()) {
      table[TrigramBucket(rule.trigram[0], rule.trigram[1], rule.trigram[2])].push_back(&rule);
    }
    return table;
  }();
  for (const TrigramRule* rule : buckets[TrigramBucket(first, middle, last)]) {
    if (rule->trigram[0] == first && rule->trigram[1] == middle && rule->trigram[2] == last) return rule;
  }
  return nullptr;
}

bool IsNarrow(const LETTER& letter) { return letter.width * 100 < letter.height * 65; }

bool ZoneIsEnglish(const LexorinWord& run, const LETTER& letter) {
  const CZone* zone = run.page != nullptr ? run.page->OCRZone(letter.zone) : nullptr;
  return zone != nullptr && (zone->langs[0] == LANG_ENG || zone->langs[1] == LANG_ENG);
}

bool IsEnglish(const LexorinWord& run, const LETTER& letter) {
  if (letter.language == LANG_ENG || letter.secondLanguage == LANG_ENG) return true;
  if (letter.language != LETTER_NO_LANGUAGE) return false;
  return ZoneIsEnglish(run, letter);
}

class TrigramStage {
 public:
  TrigramStage(LexorinEditList& edits, const LexorinWord& run) : edits_(edits), run_(run) {}

  void Act(const TrigramRule& rule, int mid) {
    int position = mid;
    word_first_ = LexorinNextWord(run_, position);
    word_end_ = position;
    if (!GuardsHold(rule, mid)) return;
    switch (rule.change) {
      case kCodes:
        for (int k = 0; k < static_cast<int>(rule.codes.size()); ++k) {
          const int index = mid + rule.first + k;
          LexorinAddCharEdit(edits_, index, 1, rule.codes.substr(k, 1), run_.letters[index]);
        }
        break;
      case kTwoLetters: LexorinAddCharEdit(edits_, mid, 1, rule.codes, run_.letters[mid]); break;
      case kMerge: MergeIntoOne(rule.codes, mid); break;
    }
  }

 private:
  char16_t Code(int index) const { return run_.text[index]; }
  bool InWord(int index) const { return index >= word_first_ && index < word_end_; }

  bool GuardsHold(const TrigramRule& rule, int mid) const {
    const uint16_t guards = rule.guards;
    const int two_before = mid - 2;
    if ((guards & kCapitalGuard) != 0 && InWord(two_before) && ChrUIsUpper(Code(two_before)) &&
        rule.capital_exceptions.find(Code(two_before)) == std::u16string_view::npos) {
      return false;
    }
    if ((guards & kDigitGuard) != 0 && InWord(mid + 2) && ChrUIsDigit(Code(mid + 2))) return false;
    if ((guards & kNextExists) != 0 && mid + 1 >= run_.Count()) return false;
    if ((guards & kPrevExists) != 0 && mid < 1) return false;
    if ((guards & kEnglishGuard) != 0 && !IsEnglish(run_, run_.letters[mid])) return false;
    if ((guards & kMidNarrow) != 0 && !IsNarrow(run_.letters[mid])) return false;
    if ((guards & kPrevMidNarrow) != 0 && !(IsNarrow(run_.letters[mid - 1]) && IsNarrow(run_.letters[mid]))) {
      return false;
    }
    if ((guards & kMidNextNarrow) != 0 && !(IsNarrow(run_.letters[mid]) && IsNarrow(run_.letters[mid + 1]))) {
      return false;
    }
    if ((guards & kNotAfterD0C) != 0 && InWord(two_before) &&
        std::u16string_view(run_.text).substr(two_before, 3) == u"D0C") {
      return false;
    }
    if ((guards & kFewLetters) != 0) {
      const LexorinStats stats =
          LexorinCharStats(std::u16string_view(run_.text).substr(word_first_, word_end_ - word_first_));
      if (stats[kStatLetters] > 3 || stats[kStatLetters] >= stats[kStatDigits]) return false;
    }
    if ((guards & kNotAfterD) != 0 && InWord(two_before) && Code(two_before) == u'D') return false;
    if ((guards & kAfterDegreeSlash) != 0 && (mid < 3 || Code(mid - 2) != u'/' || Code(mid - 3) != u'\u00B0')) {
      return false;
    }
    if ((guards & kUnknownWord) != 0 && IsKnownAsItStands()) return false;
    return true;
  }

  // The word that holds the trigram, without the punctuation around it, is one that the dictionary knows.
  bool IsKnownAsItStands() const {
    std::u16string_view word = std::u16string_view(run_.text).substr(word_first_, word_end_ - word_first_);
    const auto letter = [](char16_t c) { return ChrUIsAlpha(c); };
    const auto first = std::ranges::find_if(word, letter);
    const auto last = std::ranges::find_if(word | std::views::reverse, letter);
    if (first == word.end()) return false;
    word = word.substr(first - word.begin(), last.base() - first);
    std::pair<int, int> languages;
    return LexorinCheckWordLanguages(run_, languages, word, run_.letters[word_first_].zone);
  }

  // The letters of the word without the spaces at its ends, as the dictionary wants them.
  std::u16string DictionaryForm(std::u16string_view text) const {
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
  }

  // "IvI" for "M", when only the repaired word is known.
  void MergeIntoOne(std::u16string_view merged, int mid) {
    constexpr int kShortestWord = 4;
    const int prev = mid - 1;
    const int next = mid + 1;
    const int length = word_end_ - word_first_;
    if (prev < word_first_ || next >= word_end_ || length < kShortestWord || length > int{kMaxCheckedWord}) return;
    const std::u16string_view text(run_.text);
    const int zone = run_.letters[word_first_].zone;
    std::pair<int, int> languages;
    const std::u16string_view word = text.substr(word_first_, length);
    if (LexorinCheckWordLanguages(run_, languages, DictionaryForm(word), zone)) return;
    std::u16string repaired(text.substr(word_first_, prev - word_first_));
    repaired.append(merged).append(text.substr(next + 1, word_end_ - next - 1));
    if (!LexorinCheckWordLanguages(run_, languages, DictionaryForm(repaired), zone)) return;

    const auto with_languages = [&](LETTER letter) {
      letter.language = static_cast<int16_t>(languages.first);
      letter.secondLanguage = static_cast<int16_t>(languages.second);
      return letter;
    };
    for (int i = word_first_; i < prev; ++i) {
      const LETTER letter = with_languages(run_.letters[i]);
      LexorinAddLetterEdit(edits_, i, 1, std::span(&letter, 1));
    }
    const LETTER& first = run_.letters[prev];
    const LETTER& middle = run_.letters[mid];
    const LETTER& last = run_.letters[next];
    const int left = std::min({first.left, middle.left, last.left});
    const int top = std::min({first.top, middle.top, last.top});
    const int right = std::max({Right(middle), Right(last), left + first.width});
    const int bottom = std::max({Bottom(middle), Bottom(last), top + first.height});
    LETTER letter = with_languages(first);
    SetBox(letter, {left, top, right, bottom});
    LexorinAddCharEdit(edits_, prev, 3, merged, letter);
    for (int i = next + 1; i < word_end_; ++i) {
      const LETTER copy = with_languages(run_.letters[i]);
      LexorinAddLetterEdit(edits_, i, 1, std::span(&copy, 1));
    }
  }

  LexorinEditList& edits_;
  const LexorinWord& run_;
  int word_first_ = 0;
  int word_end_ = 0;
};

bool Accepted(RECERR result, int verdict) { return !Failed(result) && verdict >= kVerdictAccepted; }

}  // namespace

void LexorinApplyTrigramRules(LexorinEditList& edits, const LexorinWord& run, char16_t before, char16_t after) {
  const int count = run.Count();
  constexpr int kTrigram = 3;
  if (count < kTrigram) return;
  TrigramStage stage(edits, run);
  char16_t first = before;
  char16_t middle = run.text[0];
  // A trigram never runs across a word's end, except with a space as its last character.
  for (int i = 1; i <= count; ++i) {
    const int mid = i - 1;
    const bool word_ends = EndsWord(run.letters[mid]);
    const char16_t last = i == count ? after : word_ends ? u' ' : run.text[i];
    if (const TrigramRule* rule = FindRule(first, middle, last)) stage.Act(*rule, mid);
    if (i == count) break;
    if (word_ends) {
      first = u' ';
      middle = run.text[i];
    } else {
      first = middle;
      middle = last;
    }
  }
}

bool LexorinCheckWordLanguages(const LexorinWord& run, std::pair<int, int>& languages, std::u16string_view word,
                               int zone) {
  languages = {LANG_NO, LANG_NO};
  if (run.check == nullptr || run.page == nullptr || word.empty() || word.size() > kMaxCheckedWord) return false;
  const std::u16string text(word);
  const CZone* ocr_zone = run.page->OCRZone(zone);
  const LANGUAGES zone_first = ocr_zone != nullptr ? ocr_zone->langs[0] : LANG_NO;
  const LANGUAGES zone_second = ocr_zone != nullptr ? ocr_zone->langs[1] : LANG_NO;
  int verdict = 0;
  HDICT dictionary = nullptr;
  if (zone_first == LANG_NO) {
    if (!Accepted(ChkEngineWord(run.check, text.c_str(), &verdict, &dictionary, 0, nullptr), verdict)) return false;
    DICTDESC description{};
    if (dictionary != nullptr && !Failed(ChkGetDictDesc(dictionary, &description))) {
      languages.first = description.language;
    }
    return true;
  }
  int accepted = 0;
  const auto ask = [&](LANGUAGES language) {
    if (!Accepted(ChkEngineLangWord(run.check, language, text.c_str(), &verdict, &dictionary, 0, nullptr), verdict)) {
      return;
    }
    (accepted == 0 ? languages.first : languages.second) = language;
    ++accepted;
  };
  ask(zone_first);
  if (zone_second != LANG_NO) ask(zone_second);
  if (zone_first != LANG_UD && zone_second != LANG_UD && accepted < 2) {
    if (Accepted(ChkEngineLangWord(run.check, LANG_UD, text.c_str(), &verdict, &dictionary, 0, nullptr), verdict)) {
      languages.first = LANG_UD;
      ++accepted;
    }
  }
  return accepted > 0;
}

}  // namespace velmora
