// The system locales by which the classifier tells white space, letters and digits of a document's language apart,
// and the names and codes of languages that its per-language files use.
#pragma once

#include <velmora/languages.h>

#include <array>
#include <locale>
#include <memory>

namespace velmora::DC {

class LangsDB {
 public:
  // The one table, made on first use.
  static const LangsDB& Instance();

  // The locale of the language, or null when it has none; LANG_NO, LANG_AUTO and LANG_UD use English.
  const std::locale* GetLocale(LANGUAGES language) const;

  LangsDB(const LangsDB&) = delete;
  LangsDB& operator=(const LangsDB&) = delete;

 private:
  struct LangLocale {
    LANGUAGES language;
    const char* localeName;
    const char* alias;  // the name under which some systems know the same locale
    std::unique_ptr<std::locale> locale;
  };

  LangsDB();

  std::array<LangLocale, 12> rows_;
};

// Whether a 16-bit character is white space, or a letter or a digit, by the language's locale; a language without one
// is classified by the Unicode character classes.
bool IsSpaceIn(LANGUAGES language, char16_t character);
bool IsAlnumIn(LANGUAGES language, char16_t character);

// Sets *language to LANG_NO, then to the language of that name; false for a name that no language has.
bool FindLanguage(const char* name, LANGUAGES* language);
// The three-letter ISO 639-2/T code and its terminator ("deu" for LANG_GER); false, `code` untouched, for a value that
// is no language.
bool GetLanguageIsoCode(LANGUAGES language, char (&code)[4]);

}  // namespace velmora::DC
