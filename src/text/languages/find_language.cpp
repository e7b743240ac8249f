// Finds the one language that a name, code, tag or locale id means.
#include <velmora/errors.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "support/text.h"
#include "text/languages/language_table.h"
#include "text/languages/name_prefixes.h"
#include "text/outputs.h"

namespace velmora {
namespace {

// Names and codes beside those of the language table.
struct OtherName {
  std::string_view name;
  LANGUAGES language;
};

constexpr OtherName kOtherTerminologyCodes[] = {
    {"qcs", LANG_CHS}, {"occ", LANG_OCC}, {"prv", LANG_PRO}, {"quz", LANG_QUE}, {"fil", LANG_TAG}, {"qis", LANG_VIS},
    {"mlq", LANG_MLN}, {"esx", LANG_ESK}, {"dsb", LANG_WEN}, {"wen", LANG_WEN}, {"myn", LANG_MAY}, {"nah", LANG_NAH}};
constexpr OtherName kOtherBibliographicCodes[] = {
    {"scc", LANG_SRB}, {"fil", LANG_TAG}, {"hsb", LANG_WEN}, {"dsb", LANG_WEN}};
constexpr OtherName kOtherWindowsCodes[] = {
    {"ZHH", LANG_CHT}, {"ZHM", LANG_CHT}, {"ZHI", LANG_CHS}, {"GER", LANG_GER}, {"TNA", LANG_CHU}, {"SZI", LANG_SMI},
    {"DSB", LANG_WEN}, {"SRN", LANG_SRB}, {"SRO", LANG_SRB}, {"SRQ", LANG_SRB}, {"BSC", LANG_SRB}, {"SRS", LANG_SRL},
    {"SRM", LANG_SRL}, {"SRP", LANG_SRL}, {"BSB", LANG_SRL}, {"HRB", LANG_CRO}, {"ENG", LANG_ENG}, {"ENA", LANG_ENG},
    {"ENC", LANG_ENG}, {"ENZ", LANG_ENG}, {"FRC", LANG_FRE}, {"ESM", LANG_SPA}, {"NON", LANG_NOR}};
// The first two letters of a Windows code name the language, the third its region.
constexpr OtherName kWindowsCodeStems[] = {{"EN", LANG_ENG}, {"DE", LANG_GER}, {"FR", LANG_FRE}, {"NL", LANG_DUT},
                                           {"NO", LANG_NOR}, {"SV", LANG_SWE}, {"ES", LANG_SPA}, {"IT", LANG_ITA},
                                           {"MS", LANG_MLY}, {"QU", LANG_QUE}, {"AR", LANG_ARA}};
constexpr OtherName kOtherTags[] = {
    {"zh-CHS", LANG_CHS}, {"zh-CN", LANG_CHS}, {"zh-SG", LANG_CHS},   {"zh-CHT", LANG_CHT}, {"zh-HK", LANG_CHT},
    {"zh-MO", LANG_CHT},  {"zh-TW", LANG_CHT}, {"pt-PT", LANG_POR},   {"pt-BR", LANG_BRA},  {"sr-Latn", LANG_SRL},
    {"Lt-sr", LANG_SRL},  {"bs", LANG_SRL},    {"sr-Cyrl", LANG_SRB}, {"Cy-sr", LANG_SRB},  {"gd-IE", LANG_GLI},
    {"nb", LANG_NOR},     {"nn", LANG_NOR},    {"ro-MO", LANG_MOL},   {"sb", LANG_WEN}};
constexpr OtherName kOtherEnglishNames[] = {
    {"Catalonian", LANG_CAT},     {"Valencian", LANG_CAT},     {"Gallegan", LANG_GAL},
    {"Bosnian", LANG_SRL},        {"Belarusian", LANG_BEL},    {"Belarusan", LANG_BEL},
    {"Ichibemba", LANG_BEM},      {"Siksika", LANG_BLA},       {"Bughotu", LANG_BUG},
    {"Setswana", LANG_CHU},       {"Flemish", LANG_DUT},       {"Inuit", LANG_ESK},
    {"Kashubian", LANG_KAS},      {"Gikuyu", LANG_KIK},        {"Wa", LANG_KAW},
    {"Blang", LANG_KAW},          {"Luxembourgian", LANG_LUX}, {"Letzeburgesch", LANG_LUX},
    {"Luxembourgeois", LANG_LUX}, {"Maninkakan", LANG_MLN},    {"Maninka", LANG_MLN},
    {"Hmong", LANG_MIA},          {"Mong", LANG_MIA},          {"Minankabaw", LANG_MIN},
    {"Moldovan", LANG_MOL},       {"Bokmal", LANG_NOR},        {"Nynorsk", LANG_NOR},
    {"Chewa", LANG_NYA},          {"Chichewa", LANG_NYA},      {"Interlingue", LANG_OCC},
    {"Ojibwa", LANG_OJI},         {"Tok Pisin", LANG_PID},     {"Occitan", LANG_PRO},
    {"Romansh", LANG_RHA},        {"Rumanian", LANG_ROM},      {"Ruanda", LANG_RUA},
    {"Kinyarwanda", LANG_RUA},    {"Dakota", LANG_SIO},        {"Sesotho", LANG_SOT},
    {"Sutu", LANG_SOT},           {"Kiswahili", LANG_SWA},     {"Swati", LANG_SWZ},
    {"Filipino", LANG_TAG},       {"Pilipino", LANG_TAG},      {"Tinpo", LANG_TIN},
    {"Tonga", LANG_TON},          {"Tunia", LANG_TUN},         {"Cebuano", LANG_VIS},
    {"K'iche'", LANG_MAY},        {"Aztec", LANG_NAH}};
// Languages that are not recognised, and whose names begin like those of others.
constexpr std::string_view kForeignNames[] = {"Malayalam", "Mongolian"};

struct OtherLocale {
  uint32_t lcid;
  LANGUAGES language;
};
constexpr OtherLocale kOtherLocales[] = {
    {0x1C1A, LANG_SRB}, {0x281A, LANG_SRB}, {0x301A, LANG_SRB}, {0x6C1A, LANG_SRB}, {0x7C1A, LANG_SRB},
    {0x201A, LANG_SRB}, {0x641A, LANG_SRB}, {0x781A, LANG_SRB}, {0x181A, LANG_SRL}, {0x241A, LANG_SRL},
    {0x2C1A, LANG_SRL}, {0x701A, LANG_SRL}, {0x141A, LANG_SRL}, {0x681A, LANG_SRL}, {0x001A, LANG_CRO},
    {0x0004, LANG_CHS}, {0x1004, LANG_CHS}, {0x7C04, LANG_CHT}, {0x0C04, LANG_CHT}, {0x1404, LANG_CHT},
    {0x043C, LANG_GLS}, {0x0809, LANG_ENG}, {0x0C09, LANG_ENG}, {0x1009, LANG_ENG}, {0x1409, LANG_ENG},
    {0x0C0C, LANG_FRE}, {0x080A, LANG_SPA}, {0x0814, LANG_NOR}};

constexpr uint32_t kLocaleMask = 0xFFFF;
// The low ten bits of a Windows locale id hold the primary language, the bits above them the
// region.
constexpr uint32_t kPrimaryLanguageMask = 0x3FF;
// Far above any count of letters, so a name that matches a whole code beats an abbreviation even
// when more text follows it.
constexpr int kWholeMatch = INT_MAX;
constexpr int kShortestAbbreviation = 4;  // letters

// Digits, hyphens, brackets and spaces have no case and so do not count as letters.
bool IsLetter(char c) { return AsciiLower(c) != AsciiUpper(c); }

bool HasSeparatorAt(std::string_view name, size_t position) {
  return position < name.size() && (name[position] == '-' || name[position] == '_');
}

// How well `name` matches `code`, by their letters: kWholeMatch, a little less when the name goes on, the number of
// letters when it is an abbreviation, or 0. Negative when the case differs.
int LangMatchScore(std::string_view code, std::string_view name) {
  // Examples with the code "Flemish": "Flemish" scores kWholeMatch, "Flemish-X" kWholeMatch - 2,
  // "Flem" 4, "flem" -4 and "Fle" 0.
  int sign = 1;
  int matched = 0;
  for (const char letter : code) {
    // Other characters are skipped on both sides, so "TokPisin" matches "Tok Pisin" and "K'iche"
    // matches "K'iche'".
    if (!IsLetter(letter)) continue;
    while (!name.empty() && !IsLetter(name.front())) name.remove_prefix(1);
    if (name.empty()) return matched < kShortestAbbreviation ? 0 : sign * matched;
    if (AsciiLower(letter) != AsciiLower(name.front())) return 0;
    if (letter != name.front()) sign = -1;
    name.remove_prefix(1);
    ++matched;
  }
  // A code of fewer than four letters must end where the name ends or at a separator: "nb-NO"
  // matches "nb", but "nbx" does not. Without this rule short codes would match the beginnings of
  // unrelated names.
  if (!name.empty() && matched < kShortestAbbreviation && !HasSeparatorAt(name, 0)) return 0;
  return sign * (kWholeMatch - static_cast<int>(name.size()));
}

// Gathers the languages that the searches find, and prefers the first whose name matched in case too.
class Selection {
 public:
  // The flags are optional, and start cleared because Offer() only sets them.
  explicit Selection(int* flags) : flags_(flags) {
    if (flags_) std::fill_n(flags_, LANG_SIZE, 0);
  }

  // Flags each language offered, but reports just one. The first stays chosen unless it matched
  // inexactly and a later one matches in case. Offering the chosen language again changes nothing,
  // so the same language found by several searches raises no warning.
  void Offer(int language, bool exact) {
    if (flags_) flags_[language] = 1;
    if (language == chosen_) return;
    // Has to be evaluated before chosen_ changes, as Found() here asks whether another language
    // was there already.
    status_ = Found() ? CHR_MULTIPLELANGUAGES_WARN : REC_OK;
    if (!Found() || (exact && !exact_)) {
      chosen_ = language;
      exact_ = exact;
    }
  }

  // In a scored search a candidate waits until it is beaten, equalled or the search ends.
  void Propose(int language, int score) {
    // Magnitudes are compared, so a difference in case does not lower a candidate's rank. It
    // matters later, when the sign tells Offer() whether the match was exact.
    if (score == 0 || std::abs(score) < std::abs(pending_score_)) return;
    // On a tie the earlier candidate is offered at once and the new one waits, so that both end up
    // flagged.
    if (std::abs(score) == std::abs(pending_score_)) EndScoredSearch();
    pending_language_ = language;
    pending_score_ = score;
  }
  void Propose(std::span<const OtherName> table, std::string_view name) {
    // The best entry is left pending, so the caller can go on with the rows in the same contest.
    // It must call EndScoredSearch() afterwards, or the winner is never offered.
    for (const OtherName& entry : table) Propose(entry.language, LangMatchScore(entry.name, name));
  }
  void EndScoredSearch() {
    if (pending_score_ != 0) Offer(pending_language_, pending_score_ > 0);
    pending_score_ = 0;
  }

  bool Found() const { return chosen_ != LANG_NO; }
  RECERR Report(LANGUAGES* language) const {
    // When nothing was found the language is still set, to LANG_ENG. Only the status tells this
    // apart from a real match.
    Store(language, Found() ? static_cast<LANGUAGES>(chosen_) : LANG_ENG);
    return status_;
  }

 private:
  int* flags_;
  RECERR status_ = CHR_NOLANGUAGE_ERR;
  int chosen_ = LANG_NO;
  bool exact_ = false;
  int pending_language_ = LANG_NO;
  int pending_score_ = 0;
};

void SearchColumn(Selection& selection, const char* LANGUAGE_INFO::*column, std::string_view code) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    const std::string_view own = ViewOf(LanguageRows()[language].*column);
    // Ends at the first row that matches, so a column offers at most one language. Case is ignored
    // for the match and decides only its exactness.
    if (EqualsNoCase(own, code)) return selection.Offer(language, own == code);
  }
}

// The name begins with a code of three letters.
void SearchCodes(Selection& selection, const char* LANGUAGE_INFO::*column, std::span<const OtherName> others,
                 std::string_view name) {
  // The rows are compared with the first three characters only, so "deu-DE" looks up "deu". The
  // other names are scored against the whole name.
  SearchColumn(selection, column, name.substr(0, 3));
  selection.Propose(others, name);
  selection.EndScoredSearch();
}

bool HasScriptSubtag(std::string_view name) {
  // A separator at position 2 also guarantees at least three characters, without which substr(3,
  // 4) would throw.
  if (!HasSeparatorAt(name, 2)) return false;
  const std::string script = ToAsciiLower(name.substr(3, 4));
  return script == "latn" || script == "cyrl" || script == "hans" || script == "hant";
}

void SearchTags(Selection& selection, std::string_view name) {
  constexpr size_t kRegionLength = 3;  // "-RS"
  // Scored together with the rows below so that the longer match wins: "pt-BR" scores kWholeMatch
  // against its entry here, but only kWholeMatch - 3 against a bare "pt".
  selection.Propose(kOtherTags, name);
  const bool with_script = HasScriptSubtag(name);
  for (int language = 0; language < LANG_SIZE; ++language) {
    const LANGUAGE_INFO& row = LanguageRows()[language];
    if (with_script) {
      std::string_view tag = FullTagOf(row);
      // Taking the region off lets a script alone decide: a row's "sr-Cyrl-RS" is compared as
      // "sr-Cyrl", which "sr-Cyrl-BA" matches as well.
      if (tag.size() > kRegionLength) tag.remove_suffix(kRegionLength);
      selection.Propose(language, LangMatchScore(tag, name));
    } else if (row.bcp47[0] != ',') {
      // Without a script only the two-letter code is compared, so "de-AT" matches "de" whatever
      // region the row has. Rows that begin with a comma have no such code.
      selection.Propose(language, LangMatchScore({row.bcp47, 2}, name));
    }
  }
  selection.EndScoredSearch();
}

// What stands in brackets names the language too, though less well.
int EnglishNameScore(int language, std::string_view name) {
  const std::string_view english = LanguageRows()[language].english_name;
  const size_t bracket = english.find('(');
  // The words in brackets are tried only when the name does not match from the start.
  if (const int score = LangMatchScore(english, name); score != 0 || bracket == std::string_view::npos) return score;

  std::string_view variant = english.substr(bracket + 1);
  // The two Chinese rows are matched by fixed words in place of their own text in brackets.
  if (language == LANG_CHS) variant = "Simplified";
  if (language == LANG_CHT) variant = "Traditional";
  const int score = LangMatchScore(variant, name);
  if (score == 0) return 0;
  // The bracket's position is the penalty. With the bracket at 8, a whole match becomes
  // kWholeMatch - 8, and a four-letter abbreviation becomes 1 instead of -4. The lower limit of 1
  // keeps a match from turning into 0, which means none, or from changing sign, which would alter
  // its exactness.
  const int reduced = std::max(1, std::abs(score) - static_cast<int>(bracket));
  return score < 0 ? -reduced : reduced;
}

void SearchEnglishNames(Selection& selection, std::string_view name) {
  for (const std::string_view foreign : kForeignNames) {
    // Without this test "Mongolian" would match "Mong" with kWholeMatch - 5 and yield LANG_MIA.
    if (std::abs(LangMatchScore(foreign, name)) == kWholeMatch) return;
  }
  selection.Propose(kOtherEnglishNames, name);
  for (int language = 0; language < LANG_SIZE; ++language)
    selection.Propose(language, EnglishNameScore(language, name));
  selection.EndScoredSearch();
}

// Runs each search that the coding allows and lets the selection collect the results. A name may
// therefore be found as a code, an id and an English name at once, and different languages then
// lead to CHR_MULTIPLELANGUAGES_WARN. The order matters, because among equally exact finds the
// first stays chosen.
void SearchNames(Selection& selection, int coding, std::string_view name) {
  const auto tries = [&](LANGUAGE_CODING kind) { return coding == LANGCODE_ALL || coding == kind; };
  const bool tries_tags = tries(LANGCODE_639_1) || tries(LANGCODE_BCP_47);
  const bool is_code = name.size() == 3;

  // A separator after three characters marks a tag whose language part is a three-letter code, so
  // tags need this search too.
  if ((tries_tags && HasSeparatorAt(name, 3)) || (is_code && tries(LANGCODE_639_2T))) {
    SearchCodes(selection, &LANGUAGE_INFO::iso_639_2t, kOtherTerminologyCodes, name);
  }
  if (is_code && tries(LANGCODE_639_2B))
    SearchCodes(selection, &LANGUAGE_INFO::iso_639_2b, kOtherBibliographicCodes, name);
  if (is_code && tries(LANGCODE_WINDOWS))
    SearchCodes(selection, &LANGUAGE_INFO::windows_code, kOtherWindowsCodes, name);

  // Unless ids are asked for, "ESP" is the Windows code of Spanish rather than the id of Esperanto.
  if (tries(LANGCODE_INTERNAL) && !(coding == LANGCODE_ALL && EqualsNoCase(name, "ESP"))) {
    // A name of three characters gets the prefix added, so "ENG" finds "LANG_ENG". Names of other
    // lengths must bring the prefix themselves.
    SearchColumn(selection, &LANGUAGE_INFO::id, std::string(is_code ? kLanguageIdPrefix : "").append(name));
  }
  if (tries_tags) SearchTags(selection, name);
  if (tries(LANGCODE_ENGLISH)) SearchEnglishNames(selection, name);

  // A last resort for Windows codes with an unlisted region: "DEX" is reduced to "DE" and gives
  // LANG_GER. It runs only when nothing was found, so a stem never competes with a full code.
  if (!selection.Found() && is_code && tries(LANGCODE_WINDOWS)) {
    selection.Propose(kWindowsCodeStems, name.substr(0, 2));
    selection.EndScoredSearch();
  }
}

// A number without a prefix may be meant in either base. 0 stands for no reading.
struct LocaleReadings {
  uint32_t hexadecimal = 0;
  uint32_t decimal = 0;
};

uint32_t WholeNumber(std::string_view text, int base) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The digits must reach the end of the text, so "12G" gives 0. A number too large for 32 bits
  // gives 0 as well, because from_chars then leaves the value untouched.
  return end == text.data() + text.size() ? value : 0;
}

LocaleReadings ReadLocale(std::string_view name) {
  const bool prefixed = TakePrefixNoCase(name, kLocalePrefix);
  // A leading letter rules out a locale id, or names such as "DE" would be read as hexadecimal.
  if (name.empty() || !IsAsciiDigit(name.front())) return {};
  if (TakePrefixNoCase(name, "0x")) return {WholeNumber(name, 16), 0};
  // "LCID_1033" is decimal only. A bare "0409" is kept both as 0x0409 and as decimal 409, and
  // SearchLocales() tries both.
  return {prefixed ? 0 : WholeNumber(name, 16), WholeNumber(name, 10)};
}

// Looks through the language rows first, so a row wins over the additional locales when both agree
// under the mask.
int LanguageOfLocale(uint32_t lcid, uint32_t mask) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if ((LanguageRows()[language].lcid & mask) == (lcid & mask)) return language;
  }
  for (const OtherLocale& other : kOtherLocales) {
    if ((other.lcid & mask) == (lcid & mask)) return other.language;
  }
  return LANG_NO;
}

void SearchLocales(Selection& selection, LocaleReadings readings) {
  // Both readings are tried for a full match before either is reduced to its primary language.
  // 0x0C07, for example, can fall back to a row with 0x0407, as both reduce to 7.
  for (const uint32_t mask : {kLocaleMask, kPrimaryLanguageMask}) {
    for (const uint32_t lcid : {readings.hexadecimal, readings.decimal}) {
      // An id without region bits has already been compared as a whole, and is not matched to some
      // region of that language.
      if (mask == kPrimaryLanguageMask && lcid <= kPrimaryLanguageMask) continue;
      if (const int language = LanguageOfLocale(lcid, mask); language != LANG_NO)
        return selection.Offer(language, true);
    }
  }
}

}  // namespace
}  // namespace velmora

RECERR ChrSelectLanguage(int coding, const char* name, LANGUAGES* language, LANG_ENA languages) {
  using namespace velmora;
  LocaleReadings locale;
  if (!name) {
    // Without a name, the coding argument itself is the locale id.
    locale.hexadecimal = static_cast<uint32_t>(coding);
  } else if (coding == LANGCODE_ALL) {
    locale = ReadLocale(name);
  }

  Selection selection(languages);
  if (locale.hexadecimal != 0 || locale.decimal != 0) {
    SearchLocales(selection, locale);
  } else if (!ViewOf(name).empty()) {
    // Text that gives no locale number is searched as a name, as is a number under a coding other
    // than LANGCODE_ALL.
    SearchNames(selection, coding, name);
  }
  return selection.Report(language);
}
