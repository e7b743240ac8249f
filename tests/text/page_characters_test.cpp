#include "page/characters/page_characters.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/letters.h>

#include "page/characters/letter_area.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

class PageCharacters : public testing::Test {
 protected:
  void SetLanguage(LANGUAGES language, LanguageLevel level = LanguageLevel::kRecognition) {
    LANG_ENA languages{};
    languages[language] = 1;
    ASSERT_EQ(ChrPageSetLanguages(page_, languages, level, REC_OK), REC_OK);
  }

  test::StartedLibrary library_{INIT_CHARACTERS};
  CPage page_;
};

TEST_F(PageCharacters, FollowThePagesLanguagesAndKeepZoneSets) {
  ChrSetLanguagesplus(u"ł");
  SetLanguage(LANG_GER, LanguageLevel::kOrientation);
  EXPECT_TRUE(ChrPageUIsEnabled(page_, u'ä'));
  EXPECT_FALSE(ChrPageUIsEnabled(page_, u'ł'));
  SetLanguage(LANG_GER);
  EXPECT_EQ(ChrPageSetZoneCharset(page_, 3), CHR_RANGE_ERR);
  EXPECT_EQ(ChrPageSetZoneCharset(page_, 1), REC_OK);

  ChrSetEnachrs(FILTER_DIGIT);
  EXPECT_EQ(ChrPageSetSectionEnabled(page_, u"x", true), REC_OK);
  EXPECT_EQ(ChrPageSetSectionEnabled(page_, u"y中", true), CHR_RANGE_ERR);
  ChrPageSetZoneCharset(page_, 4);
  std::u16string set(ChrPageGetNumberOfEnabledInSet(page_, 4), u' ');
  ChrPageUGetEnabledInSet(page_, 4, set.data());
  EXPECT_EQ(set, u"0123456789Xłx");
  EXPECT_EQ(ChrPageUIsEnabledInSet(page_, u'7'), 5u);
  EXPECT_EQ(ChrPageUIsEnabledInSet(page_, u'ä'), 1u);
}

TEST_F(PageCharacters, LookAlikesChangeScript) {
  const std::tuple<LANGUAGES, char16_t, char16_t> cases[] = {{LANG_GRE, u'P', u'Ρ'},
                                                             {LANG_ENG, u'Ρ', u'P'},
                                                             {LANG_ENG, u'Π', u'Π'},
                                                             {LANG_RUS, u'Ë', u'Ё'},
                                                             {LANG_SRB, u'Ë', u'Ë'}};
  for (const auto& [language, letter, expected] : cases) {
    SetLanguage(language);
    CHR_CODE text[] = {U2I(u'-'), U2I(letter)};
    const RECERR result = ChrPageModify2Language(page_, language, sizeof text, text, nullptr);
    EXPECT_EQ(result, letter == expected ? CHR_NOTINCODEPAGE_WARN : REC_OK);
    EXPECT_EQ(I2U(text[1]), expected);
  }
}

TEST(LetterArea, CountsEachRectangleOfTheZone) {
  LETTER letter{};
  letter.left = letter.top = letter.width = letter.height = 10;
  CZone zone;
  zone.rect = {20, 0, 40, 40};
  EXPECT_EQ(LetterAreaInZone(letter, zone), 0u);
  const RECT overlapping[] = {{0, 0, 16, 40}, {14, 0, 40, 15}};
  zone.AssignRects(overlapping);
  zone.rect = {0, 0, 40, 40};
  EXPECT_EQ(LetterAreaInZone(letter, zone), 60u + 30u);
}

}  // namespace
}  // namespace velmora
