#include "recognition/pdfmerge/unread_scripts.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "page/page.h"
#include "tests/support/library.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

// Which scripts recognition reads on a page of the given languages, by the scripts that the language table gives
// them: every Cyrillic language reads Cyrillic, and Latin letters are read on every page.
TEST(UnreadScripts, APageReadsTheScriptsOfItsLanguages) {
  test::StartedLibrary library;
  struct Case {
    std::initializer_list<LANGUAGES> languages;
    uint32_t script;
    bool read;
  };
  const Case kCases[] = {
      {{LANG_ENG}, kUniLatin, true},   {{LANG_ENG}, kUniArabic, false},   {{LANG_ENG, LANG_ARA}, kUniArabic, true},
      {{LANG_ENG}, kUniHebrew, false}, {{LANG_HEB}, kUniHebrew, true},    {{LANG_ENG}, kUniGreek, false},
      {{LANG_GRE}, kUniGreek, true},   {{LANG_ENG}, kUniCyrillic, false}, {{LANG_BUL}, kUniCyrillic, true},
      {{LANG_RUS}, kUniGreek, false},  {{LANG_ENG}, kUniThai, false},     {{LANG_THA}, kUniThai, true},
      {{LANG_JPN}, kUniKana, true},    {{LANG_CHS}, kUniKana, false},     {{LANG_ARA}, kUniLatin, true},
  };
  for (const Case& c : kCases) {
    CPage page;
    page.ChrStrucInit();
    std::string names;
    for (const LANGUAGES language : c.languages) {
      page.GetEnabledLanguages()[language] = 1;
      names += std::to_string(language) + " ";
    }
    EXPECT_EQ(PageReadsScript(page, c.script), c.read) << "languages " << names << "script " << std::hex << c.script;
  }
}

}  // namespace
}  // namespace velmora
