/*
 * Keeps one system locale for each of twelve languages and tells from it whether a character is
 * white space, a letter or a digit. The table is built on the first call of Instance and only read
 * afterwards; GetLocale searches it and remembers the last answer of each thread. IsSpaceIn and
 * IsAlnumIn reach it through WideClasses and turn to the Unicode classes where that gives null.
 * FindLanguage and GetLanguageIsoCode do not use the table but ask the recognition library.
 */
#include "classifier/text/locales.h"

#include <velmora/recognition.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <stdexcept>

#include "support/log.h"
#include "support/unicode.h"

namespace velmora::DC {
namespace {

// The language whose locale serves values that name no single language.
constexpr LANGUAGES kFallbackLanguage = LANG_ENG;

// std::locale throws runtime_error for a name the system does not know. Null in its place lets the
// table be built although a locale is missing.
std::unique_ptr<std::locale> MakeLocale(const char* name) {
  try {
    return std::make_unique<std::locale>(name);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

// The ctype facet of a locale, or null for none; looked up once per call so that threads share nothing.
const std::ctype<wchar_t>* WideClasses(LANGUAGES language) {
  // The facet belongs to the locale, and the table keeps its locales until the program ends, so
  // the pointer stays good after this call.
  const std::locale* locale = LangsDB::Instance().GetLocale(language);
  return locale ? &std::use_facet<std::ctype<wchar_t>>(*locale) : nullptr;
}

}  // namespace

const LangsDB& LangsDB::Instance() {
  static const LangsDB table;
  return table;
}

LangsDB::LangsDB()
    : rows_{{{LANG_ENG, "en_US.UTF-8", nullptr, nullptr},
             {LANG_GER, "de_DE.UTF-8", nullptr, nullptr},
             {LANG_FRE, "fr_FR.UTF-8", nullptr, nullptr},
             {LANG_DUT, "nl_NL.UTF-8", nullptr, nullptr},
             {LANG_NOR, "no_NO.UTF-8", "nb_NO.UTF-8", nullptr},
             {LANG_SWE, "sv_SE.UTF-8", nullptr, nullptr},
             {LANG_FIN, "fi_FI.UTF-8", nullptr, nullptr},
             {LANG_DAN, "da_DK.UTF-8", nullptr, nullptr},
             {LANG_POR, "pt_PT.UTF-8", nullptr, nullptr},
             {LANG_SPA, "es_ES.UTF-8", nullptr, nullptr},
             {LANG_ITA, "it_IT.UTF-8", nullptr, nullptr},
             {LANG_HUN, "hu_HU.UTF-8", nullptr, nullptr}}} {
  // GetLocale finds a row by binary search, so the rows must stand in the order of the LANGUAGES
  // values, whatever order the list above has.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const LangLocale& a, const LangLocale& b) { return a.language < b.language; });
  for (LangLocale& row : rows_) {
    row.locale = MakeLocale(row.localeName);
    if (!row.locale && row.alias) row.locale = MakeLocale(row.alias);
    // The row stays, with a null locale, so GetLocale answers for it as for a language that has no
    // row.
    if (!row.locale) Log(LogModule::kApi, LogLevel::kWarning, "No locale for language %s", row.localeName);
  }
}

const std::locale* LangsDB::GetLocale(LANGUAGES language) const {
  // The last answer of this thread; threads keep their own, so that none hands another the wrong locale.
  thread_local LANGUAGES last_language = static_cast<LANGUAGES>(-1024);
  thread_local const std::locale* last_locale = nullptr;
  if (language == last_language) return last_locale;

  const LANGUAGES key = language >= 0 ? language : kFallbackLanguage;
  const auto row = std::lower_bound(rows_.begin(), rows_.end(), key,
                                    [](const LangLocale& r, LANGUAGES l) { return r.language < l; });
  // Stored as asked for and not as the key, so that a repeated negative value also ends at the
  // comparison above. A null answer is remembered too.
  last_language = language;
  last_locale = row != rows_.end() && row->language == key ? row->locale.get() : nullptr;
  return last_locale;
}

bool IsSpaceIn(LANGUAGES language, char16_t character) {
  if (const auto* classes = WideClasses(language))
    return classes->is(std::ctype_base::space, static_cast<wchar_t>(character));
  return isspace_uni(character);
}

bool IsAlnumIn(LANGUAGES language, char16_t character) {
  if (const auto* classes = WideClasses(language))
    return classes->is(std::ctype_base::alnum, static_cast<wchar_t>(character));
  return isalpha_uni(character) || isdigit_uni(character);
}

bool FindLanguage(const char* name, LANGUAGES* language) {
  LANGUAGES found = LANG_NO;
  // The call fills a local, so whatever it leaves there on failure does not reach the caller.
  const bool known = !Failed(kRecFindLanguageA(name, &found));
  *language = known ? found : LANG_NO;
  return known;
}

bool GetLanguageIsoCode(LANGUAGES language, char (&code)[4]) {
  LANGUAGE_DESCRIPTION info{};
  if (Failed(kRecGetLanguageInfo(language, &info))) return false;
  // The copy below takes its size from `code`, so the field of the library must be exactly as
  // long.
  static_assert(sizeof(info.Name_ISO_639_2T) == sizeof(code));
  std::memcpy(code, info.Name_ISO_639_2T, sizeof(code));
  code[3] = '\0';
  return true;
}

}  // namespace velmora::DC
