/*
 * Checks the look-up of locales by language, the character tests built on them, and the mapping
 * between languages and three-letter codes. The locale table is a shared instance read from two
 * threads, while the character and code functions are free functions. The expectations pin the
 * answers for a language with no locale and for an unknown code.
 */
#include <gtest/gtest.h>

#include <thread>

#include "classifier/text/locales.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

TEST(ClassifierLocales, LanguagesFindTheirLocales) {
  const DC::LangsDB& table = DC::LangsDB::Instance();
  ASSERT_NE(table.GetLocale(LANG_SPA), nullptr);
  EXPECT_EQ(table.GetLocale(LANG_SPA)->name(), "es_ES.UTF-8");
  EXPECT_NE(table.GetLocale(LANG_NOR), nullptr);
  // Polish has no locale and yields null, so callers must test the pointer before use. The three
  // pseudo-languages below share the English locale instead.
  EXPECT_EQ(table.GetLocale(LANG_POL), nullptr);
  for (const LANGUAGES none : {LANG_NO, LANG_AUTO, LANG_UD})
    EXPECT_EQ(table.GetLocale(none), table.GetLocale(LANG_ENG));

  // The answer of the last look-up is the thread's own.
  const std::locale* spanish = table.GetLocale(LANG_SPA);
  std::thread([&] { EXPECT_EQ(table.GetLocale(LANG_HUN)->name(), "hu_HU.UTF-8"); }).join();
  EXPECT_EQ(table.GetLocale(LANG_SPA), spanish);
}

TEST(ClassifierLocales, AccentedLettersAreWordCharactersWithOrWithoutALocale) {
  // Polish is in this list though its locale is null above, so it covers the path without a
  // locale.
  for (const LANGUAGES language : {LANG_GER, LANG_HUN, LANG_POL, LANG_TUR}) {
    EXPECT_TRUE(DC::IsAlnumIn(language, u'\u00FC')) << language;
    EXPECT_TRUE(DC::IsAlnumIn(language, u'\u0151')) << language;
    EXPECT_TRUE(DC::IsAlnumIn(language, u'7')) << language;
    EXPECT_FALSE(DC::IsAlnumIn(language, u'-')) << language;
    EXPECT_TRUE(DC::IsSpaceIn(language, u'\t')) << language;
    EXPECT_FALSE(DC::IsSpaceIn(language, u'\u00E9')) << language;
  }
}

TEST(ClassifierLocales, LanguageCodesAndNames) {
  const test::StartedLibrary library;
  char code[4] = "xyz";
  ASSERT_TRUE(DC::GetLanguageIsoCode(LANG_ENG, code));
  EXPECT_STREQ(code, "eng");
  ASSERT_TRUE(DC::GetLanguageIsoCode(LANG_GER, code));
  EXPECT_STREQ(code, "deu");
  EXPECT_FALSE(DC::GetLanguageIsoCode(static_cast<LANGUAGES>(127), code));
  // A failed look-up leaves the buffer as it was, here with the code of the call before.
  EXPECT_STREQ(code, "deu");

  LANGUAGES language = LANG_ENG;
  ASSERT_TRUE(DC::FindLanguage("fra", &language));
  EXPECT_EQ(language, LANG_FRE);
  EXPECT_FALSE(DC::FindLanguage("qqq", &language));
  // Unlike the code buffer, the output here is overwritten on failure: LANG_FRE from the call
  // before becomes LANG_NO.
  EXPECT_EQ(language, LANG_NO);
}

}  // namespace
}  // namespace velmora
