// Filters all languages through a pattern of several keys.
#include <velmora/errors.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "text/languages/language_table.h"
#include "text/languages/name_prefixes.h"

namespace velmora {
namespace {

// How directly a language was named.
enum Level : uint8_t {
  kByLocale,
  kByEnglishName,
  kByTag,
  kByTerminologyCode,
  kByBibliographicCode,
  kByWindowsCode,
  kById,
  // Larger than the levels above, so the first call of Lower() replaces it.
  kNotNamed = 127
};

// Names of three letters that are the code of one language and the id of another.
struct AmbiguousCode {
  std::string_view name;
  // When set, another case is not resolved here: "rom" means LANG_ROY, while "ROM" stays in the
  // name and is compared with the rows.
  bool exact_case;
  LANGUAGES language;
  Level level;
};
constexpr AmbiguousCode kAmbiguousCodes[] = {
    {"czh", false, LANG_CZH, kById},
    {"sln", false, LANG_SLN, kById},
    {"bra", false, LANG_BRA, kById},
    {"rom", true, LANG_ROY, kByTerminologyCode},
    {"cro", true, LANG_CRW, kByTerminologyCode},
    {"lat", true, LANG_LTN, kByTerminologyCode},
    {"esp", false, LANG_SPA, kByWindowsCode},
    {"MAY", true, LANG_MAY, kById},
};

// Tags whose first two letters do not tell the language. "?" stands for any character, a closing "*" for any rest.
struct SpecificTag {
  std::string_view pattern;
  LANGUAGES language;
};
// The patterns must be in lower case, because Matches() lowers only the tag's character in its "?"
// comparison.
constexpr SpecificTag kSpecificTags[] = {
    {"pt-pt", LANG_POR},    {"pt-br", LANG_BRA},  {"nb-no", LANG_NOR},    {"nn-no", LANG_NOR},    {"zh-hk", LANG_CHT},
    {"zh-mo", LANG_CHT},    {"zh-tw", LANG_CHT},  {"zh-cht", LANG_CHT},   {"zh-hant*", LANG_CHT}, {"zh-cn", LANG_CHS},
    {"zh-sg", LANG_CHS},    {"zh-chs", LANG_CHS}, {"zh-hans*", LANG_CHS}, {"ro-mo", LANG_MOL},    {"gd-ie", LANG_GLI},
    {"sr-cyrl*", LANG_SRB}, {"cy-sr", LANG_SRB},  {"cy-sr???", LANG_SRB}, {"sr-latn*", LANG_SRL}, {"lt-sr", LANG_SRL},
    {"lt-sr???", LANG_SRL},
};

bool Matches(std::string_view pattern, std::string_view tag) {
  // The tag is a copy, so taking the prefix off leaves the caller's key whole. "zh-hant*" accepts
  // both "zh-Hant" and "zh-Hant-TW".
  if (pattern.ends_with('*')) return TakePrefixNoCase(tag, pattern.substr(0, pattern.size() - 1));
  return std::ranges::equal(pattern, tag, [](char wanted, char c) { return wanted == '?' || wanted == AsciiLower(c); });
}

// True, and the key is used up, when it has this value.
bool Take(std::string_view& key, std::string_view value) {
  if (!EqualsNoCase(key, value)) return false;
  key = {};
  return true;
}

// Tests whether each wanted code occurs in the list. Both lists end with a zero code; a null or
// empty wanted list asks for nothing.
bool HoldsAll(const CHR_CODE* list, const CHR_CODE* wanted) {
  for (; wanted && *wanted; ++wanted) {
    const CHR_CODE* code = list;
    while (*code && *code != *wanted) ++code;
    if (!*code) return false;
  }
  return true;
}

std::string_view IdLettersOf(const LANGUAGE_INFO& row) { return row.id + kLanguageIdPrefix.size(); }

// Keys that name particular languages are resolved and used up first; the rest are compared with each row.
class LanguageFilter {
 public:
  // The pattern is kept by reference and the keys are views of its strings, so it must outlive the
  // filter.
  LanguageFilter(const LANGUAGE_INFO& pattern, int* passing, uint8_t* levels)
      : pattern_(pattern), passing_(passing), levels_(levels) {}

  // Each language starts as passing, and the steps only take languages away. The name goes first
  // because it may supply the id, locale or tag that later steps read. A resolved key is emptied
  // so that the final comparison with the rows does not refuse the languages it has just chosen.
  void Run() {
    std::fill_n(passing_, LANG_SIZE, 1);
    if (levels_) std::fill_n(levels_, LANG_SIZE, kNotNamed);
    SortOutName();
    ResolveChineseCodes();
    ResolveTag();
    // This name covers two languages, so it is resolved here and not left to the comparison with a
    // single row's name.
    if (Take(name_, "Chinese")) KeepOnly({LANG_CHS, LANG_CHT}, kByEnglishName);
    ResolveLocale();
    for (int language = 0; language < LANG_SIZE; ++language) {
      // The name comes last because AgreesWithName() also lowers levels; the short circuit keeps
      // it away from rows that have already failed.
      passing_[language] = passing_[language] && AgreesWithKeys(LanguageRows()[language]) && AgreesWithName(language);
    }
  }

 private:
  void Lower(int language, Level level) {
    // The smallest level wins, so a language named in two ways keeps the more direct one. The
    // levels are optional.
    if (levels_) levels_[language] = std::min<uint8_t>(levels_[language], level);
  }

  // Narrows the selection and never sets a flag again, so two keys that resolve to different
  // languages leave none passing.
  void KeepOnly(std::initializer_list<LANGUAGES> kept, Level level) {
    for (int language = 0; language < LANG_SIZE; ++language) {
      if (std::ranges::find(kept, language) == kept.end()) passing_[language] = 0;
    }
    for (const LANGUAGES language : kept) Lower(language, level);
  }

  // The name may be an id, a locale, an ambiguous code or a tag.
  void SortOutName() {
    // An id that carries the prefix loses it here, and the name is then not examined for an id or
    // locale. An id without the prefix is used as it stands, unless the name supplies another.
    if (!TakePrefixNoCase(id_, kLanguageIdPrefix) && !name_.empty()) {
      if (TakePrefixNoCase(name_, kLanguageIdPrefix)) {
        id_ = std::exchange(name_, {});
      } else if (TakePrefixNoCase(name_, kLocalePrefix) || IsAsciiDigit(name_.front())) {
        // Base 0 lets the digits tell their base: "LCID_0x0409" and "1033" both give 0x0409.
        // Reading from data() works because only a prefix was removed, so the view still ends at
        // the string's terminating zero.
        lcid_ = static_cast<uint16_t>(std::strtoul(std::exchange(name_, {}).data(), nullptr, 0));
      }
    }
    for (const AmbiguousCode& code : kAmbiguousCodes) {
      if ((!code.exact_case || name_ == code.name) && Take(name_, code.name)) KeepOnly({code.language}, code.level);
    }
    // Accepts "pt" and "pt-BR" as tags. With a tag already in the pattern, such a name stays a
    // name.
    const bool is_tag = name_.size() == 2 || (name_.size() > 4 && name_[2] == '-');
    if (is_tag && tag_.empty()) tag_ = std::exchange(name_, {});
  }

  void ResolveChineseCodes() {
    // A reference, so that Take() empties whichever key supplied the code. The name is consulted
    // only when the pattern has no Windows code.
    std::string_view& windows = windows_.empty() ? name_ : windows_;
    if (Take(windows, "cht") || Take(windows, "zhh")) KeepOnly({LANG_CHT}, kByWindowsCode);
    if (Take(windows, "chs") || Take(windows, "zhi")) KeepOnly({LANG_CHS}, kByWindowsCode);

    // "zho" is accepted as a bibliographic code only when no terminology code is given. Otherwise
    // it is looked for in the terminology code or, failing that, in the name.
    if (terminology_.empty() && !bibliographic_.empty()) {
      if (Take(bibliographic_, "zho")) KeepOnly({LANG_CHS}, kByBibliographicCode);
    } else if (Take(terminology_.empty() ? name_ : terminology_, "zho")) {
      KeepOnly({LANG_CHS}, kByTerminologyCode);
    }

    // As a bibliographic code "chi" keeps both Chinese languages, as a plain name only LANG_CHS.
    if (Take(bibliographic_, "chi")) {
      KeepOnly({LANG_CHS, LANG_CHT}, kByBibliographicCode);
    } else if (Take(name_, "chi")) {
      KeepOnly({LANG_CHS}, kByTerminologyCode);
    }
  }

  void ResolveTag() {
    // A bare "zh" lets both languages pass but names only LANG_CHS: kNotNamed is the largest
    // level, so KeepOnly() changes no level here.
    if (Take(tag_, "zh")) {
      KeepOnly({LANG_CHS, LANG_CHT}, kNotNamed);
      Lower(LANG_CHS, kByTag);
    }
    for (const SpecificTag& specific : kSpecificTags) {
      if (!Matches(specific.pattern, tag_)) continue;
      KeepOnly({specific.language}, kByTag);
      // An empty tag matches none of the remaining patterns, and AgreesWithKeys() then ignores it.
      tag_ = {};
    }
  }

  void ResolveLocale() {
    constexpr std::pair<uint16_t, LANGUAGES> kSpecificLocales[] = {
        {0x0404, LANG_CHT}, {0x0C04, LANG_CHT}, {0x1404, LANG_CHT}, {0x7C04, LANG_CHT},
        {0x0004, LANG_CHS}, {0x0804, LANG_CHS}, {0x1004, LANG_CHS}, {0x0814, LANG_NOR}};
    for (const auto& [lcid, language] : kSpecificLocales) {
      if (lcid_ != lcid) continue;
      KeepOnly({language}, kByLocale);
      // Zero means that no locale is asked for. Left in place, the id would make AgreesWithKeys()
      // refuse the chosen language wherever its row holds a different lcid.
      lcid_ = 0;
    }
  }

  // The tag's language subtag is the row's short code. A language without one is known by its full tag.
  bool AgreesWithTag(const LANGUAGE_INFO& row) const {
    if (row.bcp47[0] == ',') return EqualsNoCase(tag_, FullTagOf(row));
    // Only the part before the first separator counts, so "de-AT" is compared as "de".
    return EqualsNoCase(tag_.substr(0, tag_.find_first_of("-_")), {row.bcp47, 2});
  }

  bool AgreesWithKeys(const LANGUAGE_INFO& row) const {
    const auto agrees = [](std::string_view key, std::string_view own) {
      return key.empty() || EqualsNoCase(key, own);
    };
    // The letters must all be present in the row, while one continent in common is enough. Keys
    // that are empty or zero agree with any row.
    return HoldsAll(row.letters, pattern_.letters) && HoldsAll(row.second_list, pattern_.second_list) &&
           (pattern_.script == SCRIPT_NONE || pattern_.script == row.script) &&
           (pattern_.continents == 0 || (pattern_.continents & row.continents)) && (lcid_ == 0 || lcid_ == row.lcid) &&
           agrees(id_, IdLettersOf(row)) && agrees(terminology_, row.iso_639_2t) &&
           agrees(bibliographic_, ViewOf(row.iso_639_2b)) && agrees(windows_, ViewOf(row.windows_code)) &&
           (tag_.empty() || AgreesWithTag(row));
  }

  bool AgreesWithName(int language) {
    if (name_.empty()) {
      // A locale still set at this point equals the row's own, since AgreesWithKeys() ran before.
      if (lcid_ != 0) Lower(language, kByLocale);
      return true;
    }
    const LANGUAGE_INFO& row = LanguageRows()[language];
    // Ordered by rising level, so the first match is also the most direct one.
    const std::pair<std::string_view, Level> names[] = {{row.english_name, kByEnglishName},
                                                        {row.iso_639_2t, kByTerminologyCode},
                                                        {ViewOf(row.iso_639_2b), kByBibliographicCode},
                                                        {ViewOf(row.windows_code), kByWindowsCode},
                                                        {IdLettersOf(row), kById}};
    for (const auto& [own, level] : names) {
      if (!EqualsNoCase(own, name_)) continue;
      Lower(language, level);
      return true;
    }
    return false;
  }

  // Must stay the first of these members: the initializers below read it, and members are
  // initialized in the order of declaration.
  const LANGUAGE_INFO& pattern_;
  int* passing_;
  uint8_t* levels_;
  uint16_t lcid_ = static_cast<uint16_t>(pattern_.lcid);
  std::string_view id_ = ViewOf(pattern_.id);
  std::string_view name_ = ViewOf(pattern_.english_name);
  std::string_view terminology_ = ViewOf(pattern_.iso_639_2t);
  std::string_view bibliographic_ = ViewOf(pattern_.iso_639_2b);
  std::string_view windows_ = ViewOf(pattern_.windows_code);
  std::string_view tag_ = ViewOf(pattern_.bcp47);
};

}  // namespace
}  // namespace velmora

// The pattern is taken by value, which keeps the filter's reference to it valid throughout Run().
// Both arrays need LANG_SIZE elements; only levels may be null.
RECERR ChrSelectLanguages(LANG_ENA languages, uint8_t levels[LANG_SIZE], LANGUAGE_INFO pattern) {
  if (!languages) return API_PARAMETER_ERR;
  velmora::LanguageFilter(pattern, languages, levels).Run();
  return REC_OK;
}
