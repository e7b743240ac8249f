/*
 * Checks how a language is found from a name, code or number, how languages are filtered by a
 * pattern, and how languages and filters together decide which characters are enabled. The first
 * tests call the lookup functions directly. Those on the EnabledCharacters fixture run inside a
 * started character layer: Enable replaces the set of languages, and EnabledAmong shows which
 * characters of a sample are then left. Several of them build on the settings made earlier in the
 * same test, so the order of their steps matters.
 */
#include <gmock/gmock.h>
#include <velmora/errors.h>

#include <array>
#include <bit>
#include <thread>

#include "support/settings/collection.h"
#include "support/settings/tree.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "text/characters/character_state.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

TEST(FindLanguage, ResolvesNamesCodesTagsAndLocales) {
  // A region without a language of its own falls back, as de-AT does to German, while pt-BR has
  // its own entry. Numbers may be decimal or hexadecimal: 1033 and 0x409 are the same value, and
  // "40e" is read as hexadecimal without a prefix.
  const std::pair<const char*, LANGUAGES> cases[] = {
      {"German", LANG_GER},  {"ger", LANG_GER},         {"GER", LANG_GER},    {"deu", LANG_GER},
      {"de-AT", LANG_GER},   {"lang_hun", LANG_HUN},    {"hungar", LANG_HUN}, {"pt", LANG_POR},
      {"pt-BR", LANG_BRA},   {"sr-Latn-RS", LANG_SRL},  {"sr", LANG_SRB},     {"zh_TW", LANG_CHT},
      {"zh-Hans", LANG_CHS}, {"Traditional", LANG_CHT}, {"Latin", LANG_LTN},  {"Irish", LANG_GLI},
      {"Flemish", LANG_DUT}, {"ESP", LANG_SPA},         {"FRB", LANG_FRE},    {"kbd-RU", LANG_KAB},
      {"1033", LANG_ENG},    {"LCID_0x409", LANG_ENG},  {"0xC07", LANG_GER},  {"40e", LANG_HUN}};
  LANGUAGES found;
  for (const auto& [name, language] : cases) {
    EXPECT_EQ(kRecFindLanguageU8(name, &found), REC_OK) << name;
    EXPECT_EQ(found, language) << name;
  }
  // Includes a number too large for 32 bits and a prefix with no number after it.
  for (const char* name : {"", "Malayalam", "Klingon", "xx", "99999999999999", "LCID_"}) {
    EXPECT_EQ(kRecFindLanguageU8(name, &found), CHR_NOLANGUAGE_ERR) << name;
  }
  // A name that fits more than one language gives a warning of its own, different from the error
  // for an unknown name.
  EXPECT_EQ(kRecFindLanguageW(u"Chinese", &found), CHR_MULTIPLELANGUAGES_WARN);
  EXPECT_EQ(kRecFindLanguageU8(nullptr, &found), API_PARAMETER_ERR);
  EXPECT_EQ(ChrSelectLanguage(0x0C04, nullptr, &found, nullptr), REC_OK);
  EXPECT_EQ(found, LANG_CHT);
}

// Guards the table against clashes: if a new row used a name or code that another row already has,
// one of the two would lead to the wrong language.
TEST(FindLanguage, EachLanguageAnswersToItsOwnNames) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    const LANGUAGE_INFO& row = LanguageRows()[language];
    for (const auto& [coding, name] : {std::pair(LANGCODE_ALL, row.id),
                                       {LANGCODE_ENGLISH, row.english_name},
                                       {LANGCODE_639_2T, row.iso_639_2t},
                                       {LANGCODE_639_2B, row.iso_639_2b},
                                       {LANGCODE_WINDOWS, row.windows_code}}) {
      // Not each language has a code in each standard.
      if (!name) continue;
      LANGUAGES found;
      EXPECT_EQ(ChrSelectLanguage(coding, name, &found, nullptr), REC_OK) << name;
      EXPECT_EQ(found, language) << name;
    }
  }
}

// Turns the two arrays that ChrSelectLanguages fills into a list of passing languages with their
// levels, in the order of the language numbers, so that a test can state the whole result.
std::vector<std::pair<int, int>> Select(const LANGUAGE_INFO& pattern) {
  LANG_ENA passing;
  uint8_t levels[LANG_SIZE];
  ChrSelectLanguages(passing, levels, pattern);
  std::vector<std::pair<int, int>> found;
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (passing[language]) found.emplace_back(language, levels[language]);
  }
  return found;
}

// type_identity_t keeps the value out of type deduction. The type comes from the field alone, and
// a literal such as "pt" simply converts to the field's pointer type.
template <class Field>
auto SelectBy(Field LANGUAGE_INFO::*field, std::type_identity_t<Field> value) {
  // Fields left at zero do not restrict the selection, so just the one set below takes part.
  LANGUAGE_INFO pattern{};
  pattern.*field = value;
  return Select(pattern);
}

TEST(SelectLanguages, FiltersByEachKey) {
  const auto named = [](const char* name) { return SelectBy(&LANGUAGE_INFO::english_name, name); };
  // Case matters here: "ROM" also matches Romanian, at level 5, where "rom" gives LANG_ROY alone.
  EXPECT_THAT(named("rom"), ElementsAre(Pair(LANG_ROY, 3)));
  EXPECT_THAT(named("ROM"), ElementsAre(Pair(LANG_ROM, 5), Pair(LANG_ROY, 3)));
  EXPECT_THAT(named("zh"), ElementsAre(Pair(LANG_CHS, 2), Pair(LANG_CHT, 127)));
  EXPECT_THAT(named("Lt-sr-SP"), ElementsAre(Pair(LANG_SRL, 2)));
  EXPECT_THAT(named("lcid_0x40e"), ElementsAre(Pair(LANG_HUN, 0)));
  EXPECT_THAT(named("Elvish"), IsEmpty());
  EXPECT_THAT(SelectBy(&LANGUAGE_INFO::bcp47, "pt"), ElementsAre(Pair(LANG_POR, 127)));
  EXPECT_THAT(SelectBy(&LANGUAGE_INFO::bcp47, "sma-NO"), ElementsAre(Pair(LANG_SMS, 127)));
  // The list of letters ends with a zero code.
  const CHR_CODE letters[] = {U2I(u'ő'), 0};
  EXPECT_THAT(SelectBy(&LANGUAGE_INFO::letters, letters), ElementsAre(Pair(LANG_HUN, 127)));
  EXPECT_EQ(SelectBy(&LANGUAGE_INFO::continents, CONTINENT_ALL).size(), 127u);
}

TEST(LanguageTable, GivesShortTags) {
  char tag[CHR_SHORT_BCP47_SIZE];
  for (const auto& [language, expected] : {std::pair(LANG_ENG, "en"),
                                           {LANG_BRA, "pt-BR"},
                                           {LANG_MOL, "ro-MO"},
                                           {LANG_CHT, "zh-Hant"},
                                           {LANG_PAP, "pap"},
                                           {LANG_NO, ""}}) {
    EXPECT_TRUE(ChrGetLanguageShortBCP47Name(language, tag, sizeof tag));
    EXPECT_STREQ(tag, expected);
  }
  EXPECT_FALSE(ChrGetLanguageShortBCP47Name(LANG_AUTO, tag, sizeof tag));
  // "en" would fit into ten units, but the room is judged by itself and not by the length of the
  // tag.
  EXPECT_FALSE(ChrGetLanguageShortBCP47Name(LANG_ENG, tag, 10));
}

class EnabledCharacters : public testing::Test {
 protected:
  // Sets the whole language set, so languages from an earlier call are switched off. A failed
  // ASSERT leaves this function only, and the test goes on.
  static void Enable(std::initializer_list<LANGUAGES> enabled) {
    LANG_ENA languages{};
    for (const LANGUAGES language : enabled) languages[language] = 1;
    ASSERT_EQ(ChrSetLanguages(languages), REC_OK);
  }
  // Strikes out what is not enabled and keeps the order of the sample. The sample is taken by
  // value because it is changed.
  static std::string EnabledAmong(std::u16string sample = u"aZ1,$äéΩЖºł") {
    std::erase_if(sample, [](char16_t c) { return !ChrUIsEnabled(c); });
    return ToUtf8(sample);
  }
  static CBaseSettingData& Setting(const char* key) { return *StsManRoot().SearchChildNode(key)->GetSetting(); }

 private:
  test::StartedLibrary library_{INIT_CHARACTERS};
};

TEST_F(EnabledCharacters, FollowLanguagesAndFilters) {
  EXPECT_EQ(EnabledAmong(), "aZ1,$");
  Enable({LANG_GRE});
  // Greek adds 'Ω' to the characters that were enabled with no language at all.
  EXPECT_EQ(EnabledAmong(), "aZ1,$Ω");
  Enable({LANG_GER, LANG_RUS});
  EXPECT_EQ(EnabledAmong(), "aZ1,$äЖº");
  ChrSetEnachrs(FILTER_UPPERCASE);
  EXPECT_EQ(EnabledAmong(), "ZЖ");

  ChrSetEnabledplus(0, u"é");
  ChrSetEnabledplus(3, u"Ω");
  ChrSetLanguagesplus(u"ł");
  ChrSetEnachrs(FILTER_NUMBERS);
  // The digit passes the filter; 'é' from slot 0 and 'ł' from the language additions are enabled
  // although they are no numbers. The 'Ω' in slot 3 stays off.
  EXPECT_EQ(EnabledAmong(), "1éł");
  ChrSetEnachrs(static_cast<CHR_FILTER>(FILTER_ALL | FILTER_PLUS_3));
  Enable({});
  // Naming slot 3 in the filter brings in its 'Ω' and leaves out the 'é' of slot 0, while 'ł'
  // stays. The count below shows that nothing outside the sample is enabled either.
  EXPECT_EQ(EnabledAmong(), "Ωł");
  EXPECT_EQ(GlobalCharacterState().enabled_count, 2);
}

TEST_F(EnabledCharacters, BelongToTheirCollection) {
  Enable({LANG_GER});
  {
    const TemporaryCollection copy;
    // The temporary collection starts as a copy, so German is still enabled in it. The one made
    // with kNoCollection starts from the defaults, with no language.
    EXPECT_EQ(EnabledAmong(u"äé"), "ä");
    Enable({LANG_FRE});
    const TemporaryCollection defaults(kNoCollection);
    EXPECT_EQ(EnabledAmong(u"aäé"), "a");
  }
  StsManRoot().SearchChildNode("Kernel.Chr")->SetSubtreeToDefault();
  // French was enabled in the copy only, so 'é' is still off here once both temporary collections
  // are gone.
  EXPECT_EQ(EnabledAmong(u"äé"), "ä");
}

TEST_F(EnabledCharacters, SettingsCorrectThemselvesEvenAfterAStop) {
  EXPECT_EQ(ChrSetEnabledplus(0, u"中"), CHR_RANGE_ERR);
  EXPECT_EQ(ChrSetEnabledplus(4, u"a"), API_PARAMETER_ERR);
  EXPECT_EQ(ChrSetEnabledplus(4, u"中"), CHR_RANGE_ERR) << "the characters are judged before the slot";
  EXPECT_EQ(ChrSetEnachrs(FILTER_SIZE), CHR_RANGE_ERR);
  // An entry may be 0 or 1; any other value makes the whole set invalid.
  const LANG_ENA invalid = {2};
  EXPECT_EQ(ChrSetLanguages(invalid), API_PARAMETER_ERR);

  // The character layer is stopped first, to show that the settings still check what is written to
  // them.
  ChrQuit();
  // Each row holds a key, the text written and the text kept. Letters are sorted and doubles
  // dropped, one unknown character empties the whole value, and numbers out of range go back to
  // the default; 94 is the code of '^'.
  const char* const cases[][3] = {{"Kernel.Chr.FilterPlus", "BAB", "AB"},
                                  {"Kernel.Chr.LanguagesPlus", "a中", ""},
                                  {"Kernel.Chr.DefaultFilter", "1024", "FILTER_ALL"},
                                  {"Kernel.Chr.Missing", "65536", "94"}};
  for (const auto& [key, written, kept] : cases) {
    EXPECT_TRUE(Setting(key).SetValueAsString(written));
    EXPECT_EQ(Setting(key).GetValueAsString(), kept);
  }
}

// Host threads change the languages and the filter of one collection while another reads them: the reader sees one
// language set or the other, never a mix, and the record of enabled characters ends up made from the last values.
TEST_F(EnabledCharacters, FollowChangesFromSeveralThreads) {
  constexpr int kChanges = 200;
  LANG_ENA english{};
  LANG_ENA german{};
  english[LANG_ENG] = 1;
  german[LANG_GER] = 1;
  {
    // The threads join at the end of this block, so the checks after it see the final values. The
    // last round has i = 199, which is odd, and leaves German and the uppercase filter set.
    const std::jthread languages([&] {
      for (int i = 0; i < kChanges; ++i) ChrSetLanguages(i % 2 ? german : english);
    });
    const std::jthread filter([] {
      for (int i = 0; i < kChanges; ++i) ChrSetEnachrs(i % 2 ? FILTER_UPPERCASE : FILTER_ALL);
    });
    for (int i = 0; i < kChanges; ++i) {
      LANG_ENA seen;
      ChrGetLanguages(seen);
      EXPECT_TRUE(std::ranges::equal(seen, english) || std::ranges::equal(seen, german));
      EXPECT_LE(GlobalCharacterState().language_count, 1);
      // 'Z' belongs to both languages and passes both filters, so it must be enabled whatever the
      // other threads have just done.
      EXPECT_TRUE(ChrUIsEnabled(u'Z'));
    }
  }
  using Words = std::array<int, sizeof(HCHR) / sizeof(int)>;
  // Copies the whole record as integers so that it can be compared at once. Setting German again
  // must change nothing; a record left over from an earlier value would differ.
  const auto settled = std::bit_cast<Words>(GlobalCharacterState());
  Enable({LANG_GER});
  EXPECT_EQ(std::bit_cast<Words>(GlobalCharacterState()), settled);
  EXPECT_EQ(EnabledAmong(), "Z");
}

TEST_F(EnabledCharacters, SuggestALanguage) {
  constexpr int kWesternModule = 2;
  Enable({LANG_HUN});
  LANGUAGES language;
  ChrRecommendLanguage(kWesternModule, &language);
  EXPECT_EQ(language, LANG_HUN);
  Enable({LANG_GRE, LANG_RUS});
  ChrRecommendLanguage(kWesternModule, &language);
  // Neither Greek nor Russian suits this module, and LANG_SIZE stands for no suggestion.
  EXPECT_EQ(language, LANG_SIZE);

  int counts[LANG_SIZE] = {};
  EXPECT_EQ(ChrRecommendLanguageTnd(LANG_DAN, counts), LANG_SIZE);
  counts[LANG_FRE] = counts[LANG_NOR] = 1;
  // French and Norwegian have the same count, and for Danish the tie goes to Norwegian.
  EXPECT_EQ(ChrRecommendLanguageTnd(LANG_DAN, counts), LANG_NOR);

  WCHAR similar[8];
  // The room is given in bytes. The accented variants come first and the bare letter last.
  EXPECT_EQ(ChrCollectSimilarAccents(LANG_HUN, u'õ', similar, sizeof similar), REC_OK);
  EXPECT_EQ(ToUtf8(similar), "öóőo");
}

}  // namespace
}  // namespace velmora
