/*
 * Tests which characters a page enables, how look-alike letters move to the script of a language,
 * and how much of a letter lies in a zone. The page tests share a fixture with a started library
 * and one page; they set languages first and then define numbered zone sets from what is enabled
 * at that moment. Extra characters and the filter are set through calls that take no page, so
 * their order relative to the page calls matters.
 */
#include "page/characters/page_characters.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/letters.h>

#include <cstdio>
#include <string>

#include "page/characters/letter_area.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

class PageCharacters : public testing::Test {
 protected:
  // A failed assertion here leaves only this helper, and the test that called it goes on.
  void SetLanguage(LANGUAGES language, LanguageLevel level = LanguageLevel::kRecognition) {
    LANG_ENA languages{};
    languages[language] = 1;
    ASSERT_EQ(ChrPageSetLanguages(page_, languages, level, REC_OK), REC_OK);
  }

  // Declared before the page, so it is constructed first and destroyed last.
  test::StartedLibrary library_{INIT_CHARACTERS};
  CPage page_;
};

TEST_F(PageCharacters, FollowThePagesLanguagesAndKeepZoneSets) {
  ChrSetLanguagesplus(u"ł");
  SetLanguage(LANG_GER, LanguageLevel::kOrientation);
  EXPECT_TRUE(ChrPageUIsEnabled(page_, u'ä'));
  // The extra letter is not enabled at orientation level, but it appears in the set read below,
  // after the languages were set at recognition level.
  EXPECT_FALSE(ChrPageUIsEnabled(page_, u'ł'));
  SetLanguage(LANG_GER);
  // Sets are named by single bits, as the results 5 and 1 below show; 3 has two bits and is
  // refused.
  EXPECT_EQ(ChrPageSetZoneCharset(page_, 3), CHR_RANGE_ERR);
  EXPECT_EQ(ChrPageSetZoneCharset(page_, 1), REC_OK);

  // Set 1 already exists, so the digit filter shapes only set 4, which is defined after it.
  ChrSetEnachrs(FILTER_DIGIT);
  EXPECT_EQ(ChrPageSetSectionEnabled(page_, u"x", true), REC_OK);
  // One bad character refuses the whole text: the set below holds no y.
  EXPECT_EQ(ChrPageSetSectionEnabled(page_, u"y中", true), CHR_RANGE_ERR);
  ChrPageSetZoneCharset(page_, 4);
  // The count sizes the string that the next call fills, so nothing may change the set in between.
  std::u16string set(ChrPageGetNumberOfEnabledInSet(page_, 4), u' ');
  ChrPageUGetEnabledInSet(page_, 4, set.data());
  EXPECT_EQ(set, u"0123456789Xłx");
  // 5 is 4 + 1: the digit is in both sets. The umlaut gives 1, as it was enabled only when set 1
  // was defined.
  EXPECT_EQ(ChrPageUIsEnabledInSet(page_, u'7'), 5u);
  EXPECT_EQ(ChrPageUIsEnabledInSet(page_, u'ä'), 1u);
}

// Accented and special Latin letters belong to no script group: a page enables them only through a language that
// lists them among its own letters, and English lists none. The expectations come from the language table's letter
// lists, not from the code; the test prints them beside what the page enables.
TEST_F(PageCharacters, AccentedLettersComeOnlyWithALanguageThatListsThem) {
  const struct {
    char16_t letter;
    LANGUAGES listing;  // a language whose letters hold it
    LANGUAGES other;    // a Latin language whose letters do not
  } cases[] = {{u'é', LANG_FRE, LANG_GER}, {u'è', LANG_FRE, LANG_SPA}, {u'à', LANG_FRE, LANG_NOR},
               {u'ç', LANG_FRE, LANG_ITA}, {u'ñ', LANG_SPA, LANG_FRE}, {u'ß', LANG_GER, LANG_FRE},
               {u'ø', LANG_NOR, LANG_SWE}, {u'œ', LANG_FRE, LANG_SPA}};
  const auto enabled_with = [&](std::initializer_list<LANGUAGES> enabled, char16_t letter) {
    LANG_ENA languages{};
    for (const LANGUAGES language : enabled) languages[language] = 1;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // bool.
    EXPECT_EQ(ChrPageSetLanguages(page_, languages, LanguageLevel::kRecognition, REC_OK), REC_OK);
    ChrPageSetZoneCharset(page_, 1);
    // Bit 1 answers for set 1, which was defined anew just above.
    return (ChrPageUIsEnabledInSet(page_, letter) & 1) != 0;
  };
  std::printf("letter  English alone: expected, page   English and the language that lists it: expected, page\n");
  for (const auto& [letter, listing, other] : cases) {
    const std::string shown = ToUtf8(std::u16string(1, letter));
    const bool english = enabled_with({LANG_ENG}, letter);
    const bool listed = enabled_with({LANG_ENG, listing}, letter);
    std::printf("%s       no, %-3s                  yes, %s\n", shown.c_str(), english ? "yes" : "no",
                listed ? "yes" : "no");
    EXPECT_FALSE(english) << shown;
    EXPECT_TRUE(listed) << shown;
    EXPECT_FALSE(enabled_with({LANG_ENG, other}, letter)) << shown << " with " << GetLanguageRow(other)->id;
  }
  // A plain letter shows that the refusals above do not come from a check that always says no.
  EXPECT_TRUE(enabled_with({LANG_ENG}, u'e'));
  // A caller that expects such letters on an English page names them as extra characters of the languages.
  ChrSetLanguagesplus(u"éç");
  EXPECT_TRUE(enabled_with({LANG_ENG}, u'é'));
  EXPECT_TRUE(enabled_with({LANG_ENG}, u'ç'));
  EXPECT_FALSE(enabled_with({LANG_ENG}, u'è'));
}

TEST_F(PageCharacters, LookAlikesChangeScript) {
  const std::tuple<LANGUAGES, char16_t, char16_t> cases[] = {{LANG_GRE, u'P', u'Ρ'},
                                                             {LANG_ENG, u'Ρ', u'P'},
                                                             {LANG_ENG, u'Π', u'Π'},
                                                             {LANG_RUS, u'Ë', u'Ё'},
                                                             {LANG_SRB, u'Ë', u'Ë'}};
  for (const auto& [language, letter, expected] : cases) {
    SetLanguage(language);
    // The letter stands second, after a hyphen, and is read back from index 1.
    CHR_CODE text[] = {U2I(u'-'), U2I(letter)};
    const RECERR result = ChrPageModify2Language(page_, language, sizeof text, text, nullptr);
    // A letter that stays as it was, such as the Greek Pi under English, must bring the warning; a
    // replaced one must not.
    EXPECT_EQ(result, letter == expected ? CHR_NOTINCODEPAGE_WARN : REC_OK);
    EXPECT_EQ(I2U(text[1]), expected);
  }
}

TEST(LetterArea, CountsEachRectangleOfTheZone) {
  LETTER letter{};
  letter.left = letter.top = letter.width = letter.height = 10;
  CZone zone;
  // The letter spans 10 to 20 both ways and only touches this zone at 20, which counts as nothing.
  zone.rect = {20, 0, 40, 40};
  EXPECT_EQ(LetterAreaInZone(letter, zone), 0u);
  const RECT overlapping[] = {{0, 0, 16, 40}, {14, 0, 40, 15}};
  zone.AssignRects(overlapping);
  zone.rect = {0, 0, 40, 40};
  // The first rectangle covers 6 by 10, the second 6 by 5. Their common 2 by 5 counts twice; the
  // union would be 80.
  EXPECT_EQ(LetterAreaInZone(letter, zone), 60u + 30u);
}

}  // namespace
}  // namespace velmora
