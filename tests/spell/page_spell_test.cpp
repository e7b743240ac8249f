// The spell set-up of pages, the zone checks, page-text checking and the exported spell calls.
#include <velmora/spelling.h>
#include <velmora/zones.h>

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "engine/spell_setup.h"
#include "engine/user_dictionary.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "spell/service.h"
#include "spell/spell.h"
#include "support/error.h"
#include "support/log.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "text/characters/character_state.h"

namespace velmora {
namespace {

constexpr uint32_t kInDictionary = CHARINFO_IN_DICTIONARY;

// Letters of a text in zone 0: a blank ends the word before it, "\n" ends a line at the letter before it.
std::vector<LETTER> LettersOf(std::u16string_view text) {
  std::vector<LETTER> letters;
  for (const char16_t c : text) {
    if (c == u'\n') {
      letters.back().layout |= POS_LINE_END;
      continue;
    }
    LETTER letter{};
    letter.code = c;
    letter.uncertainty = UNC_SUSPECT;
    letter.language = letter.secondLanguage = LETTER_NO_LANGUAGE;
    if (c == u' ' && !letters.empty()) letters.back().layout |= POS_WORD_END;
    letters.push_back(letter);
  }
  letters.back().layout |= POS_WORD_END;
  return letters;
}

CZone OcrZone(uint32_t check_control = 0, const char* section = "") {
  CZone zone;
  zone.rect = {0, 0, 400, 100};
  zone.type = ZT_FLOW;
  zone.chk_ctrl = check_control;
  std::strncpy(zone.chk_sect, section, sizeof zone.chk_sect - 1);
  return zone;
}

class PageSpelling : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(SpellWrapper(), nullptr);
    ASSERT_TRUE(SpellWrapper()->IsLoaded());
    dictionary_ = folder_.Write("user.txt", "Velmora\r\nZorblat\r\n");
    ASSERT_EQ(kRecSetSpellLanguage(0, LANG_ENG), REC_OK);
    ASSERT_EQ(kRecSetUserDictionaryU8(0, dictionary_.c_str(), nullptr), REC_OK);
    page_.InsertOCRZone(0, OcrZone());
  }
  void TearDown() override { kRecSetUserDictionaryU8(0, nullptr, nullptr); }

  HCHK SetUp(CPage& page) {
    EXPECT_EQ(SetUpSpell(page), REC_OK);
    return page.GetHCHK();
  }

  const test::StartedLibrary library_{INIT_ALL};
  const test::TempFolder folder_;
  std::string dictionary_;
  CPage page_;
};

TEST_F(PageSpelling, GivesAPageTheDictionariesOfItsSettings) {
  const HCHK handle = SetUp(page_);
  ASSERT_NE(handle, nullptr);
  int verdict = 0;
  EXPECT_EQ(ChkLangWord(handle, LANG_ENG, u"house", &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 3);
  EXPECT_EQ(ChkWord(handle, u"zorblat", &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 4);
  EXPECT_EQ(page_.OCRZone(0)->reserved & 0x3, 0x3);

  ASSERT_EQ(kRecSetSpellLanguage(0, static_cast<LANGUAGES>(127)), REC_OK);
  EXPECT_EQ(SetUpSpell(page_), API_PARAMETER_ERR);
  EXPECT_EQ(page_.GetHCHK(), handle);
  ASSERT_EQ(kRecSetSpell(0, 0), REC_OK);
  EXPECT_EQ(SetUpSpell(page_), REC_OK);
  EXPECT_EQ(page_.GetHCHK(), nullptr);
  EXPECT_EQ(page_.OCRZone(0)->reserved & 0x3, 0);
  kRecSetSpell(0, 1);
  kRecSetSpellLanguage(0, LANG_AUTO);
}

TEST_F(PageSpelling, MarksTheLettersOfKnownWordsAcrossLineBreaks) {
  page_.GetLetters().Attach(LettersOf(u"The hou-\nse is gren"));
  const HCHK handle = SetUp(page_);
  ASSERT_EQ(ChkText(page_.Handle(), handle), REC_OK);
  const std::span<const LETTER> letters = page_.GetLetters().Letters();
  const auto marked = [&](size_t i) { return (letters[i].charInfo & kInDictionary) != 0; };
  EXPECT_TRUE(marked(0) && marked(2));
  EXPECT_TRUE(marked(4) && marked(9));                      // h o u - s e
  EXPECT_TRUE(letters[7].charInfo & CHARINFO_HYPHENATION);  // the hyphen at the line end
  EXPECT_EQ(letters[4].uncertainty & UNC_SUSPECT, 0);
  EXPECT_FALSE(marked(14) || marked(17));  // gren
  EXPECT_EQ(letters[0].language, LANG_ENG);
  LANGUAGES first = LANG_NO, second = LANG_NO;
  page_.GetOCRZoneLang(0, &first, &second);
  EXPECT_EQ(first, LANG_ENG);
  EXPECT_EQ(second, LANG_NO);

  // An unknown word broken across lines is checked, whole and in halves, and stays unknown.
  CPage broken;
  broken.InsertOCRZone(0, OcrZone());
  broken.GetLetters().Attach(LettersOf(u"xqz-\nvbn -\n"));
  ASSERT_EQ(ChkText(broken.Handle(), SetUp(broken)), REC_OK);
  for (const LETTER& letter : broken.GetLetters().Letters().first(7)) EXPECT_FALSE(letter.charInfo & kInDictionary);

  // Spell checking off: every letter gets the first enabled language and loses both marks.
  kRecSetSpell(0, 0);
  ASSERT_EQ(ChkText(page_.Handle(), handle), REC_OK);
  EXPECT_FALSE(marked(0));
  kRecSetSpell(0, 1);
}

// Compounds of known words joined by hyphens are known by their halves, and stay whole: the check's split at a hyphen
// ends no word, which the written text would show as a blank before the hyphen. A long rule of hyphens stays whole too.
TEST_F(PageSpelling, CompoundsKnownByTheirHalvesStayWhole) {
  const std::u16string rule(76, u'-');
  page_.GetLetters().Attach(LettersOf(u"The ISO-8859-2 coding and a house-zorblat here " + rule));
  const HCHK handle = SetUp(page_);
  ASSERT_EQ(ChkText(page_.Handle(), handle), REC_OK);
  const std::span<const LETTER> letters = page_.GetLetters().Letters();
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    if (letters[i + 1].code != u' ') {
      EXPECT_FALSE(letters[i].layout & POS_WORD_END) << i;
    }
  }
  const auto marked = [&](size_t i) { return (letters[i].charInfo & kInDictionary) != 0; };
  EXPECT_TRUE(marked(28) && marked(40));  // house-zorblat: the two halves are known
}

// With Japanese enabled, a zone reads English first only where its Latin letters outnumber the Japanese ones three
// to one; a page without letters keeps the languages of its zones.
TEST_F(PageSpelling, GivesTheZonesOfAnAsianPageTheirLanguages) {
  page_.ChrStrucInit();
  page_.GetLangInfo()->languages[LANG_JPN] = 1;
  page_.SetOCRZoneLang(0, LANG_GER, LANG_NO);
  ASSERT_EQ(ChkAsianText(page_.Handle()), REC_OK);
  LANGUAGES first = LANG_NO, second = LANG_NO;
  page_.GetOCRZoneLang(0, &first, &second);
  EXPECT_EQ(first, LANG_GER);
  EXPECT_EQ(second, LANG_NO);

  page_.InsertOCRZone(1, OcrZone());
  std::vector<LETTER> letters = LettersOf(u"abcdefghij \u3042\u3044\u3046");
  for (LETTER& letter : LettersOf(u"abcdefghi \u3042\u3044\u3046")) letters.push_back((letter.zone = 1, letter));
  page_.GetLetters().Attach(letters);
  ASSERT_EQ(ChkAsianText(page_.Handle()), REC_OK);
  page_.GetOCRZoneLang(0, &first, &second);
  EXPECT_EQ(first, LANG_ENG);  // 25 x 10 > 75 x 3
  EXPECT_EQ(second, LANG_JPN);
  page_.GetOCRZoneLang(1, &first, &second);
  EXPECT_EQ(first, LANG_JPN);  // 25 x 9 is not more than 75 x 3
  EXPECT_EQ(second, LANG_ENG);
  const std::span<const LETTER> read = page_.GetLetters().Letters();
  EXPECT_EQ(read[0].language, LANG_ENG);
  EXPECT_EQ(read[11].language, LANG_JPN);
}

TEST_F(PageSpelling, ChecksZoneWordsOnlyWithTheSourcesTheZoneAllows) {
  page_.SetOCRZone(0, OcrZone(0x1 | 0x8));
  const HCHK handle = SetUp(page_);
  int verdict = 0;
  EXPECT_EQ(ChkZoneWord(page_.Handle(), 0, handle, LANG_NO, u"Zorblat,", &verdict, nullptr, 1), REC_OK);
  EXPECT_EQ(verdict, 4);
  const uint32_t flags = page_.OCRZone(0)->chk_ctrl;
  EXPECT_TRUE(flags & 0x20000);
  EXPECT_FALSE(flags & (0x10000 | 0x80000));
  // The language dictionaries are left out, so an English word is not found.
  EXPECT_EQ(ChkZoneWord(page_.Handle(), 0, handle, LANG_ENG, u"house", &verdict, nullptr, 1), REC_OK);
  EXPECT_EQ(verdict, 2);
  int first = 0, second = 0;
  page_.SetOCRZone(0, OcrZone());
  ChkClearCache(handle);
  EXPECT_EQ(ChkZoneWord2(page_.Handle(), 0, handle, u"house", &first, &second, 1), REC_OK);
  EXPECT_EQ(first, LANG_ENG);
  EXPECT_EQ(ChkZoneWord2(page_.Handle(), 0, handle, u"Velmora", &first, &second, 1), REC_OK);
  EXPECT_EQ(first, LANG_UD);
  EXPECT_EQ(ChkZoneWord2(page_.Handle(), 0, handle, u"x", &first, nullptr, 1), API_PARAMETER_ERR);
  EXPECT_EQ(ChkZoneWord(page_.Handle(), 5, handle, LANG_ENG, u"house", &verdict, nullptr, 1), ZONE_INDEX_ERR);
}

// The threads that read a page's lines for its worker ask the zones' dictionaries while the worker holds the page
// and waits for them: every question gets its zone's answer, whichever thread asks and whatever zone it asked before.
TEST_F(PageSpelling, AnswersTheQuestionsOfThreadsThatReadForThePagesHolder) {
  struct Zone {
    uint32_t check_control;
    bool knows_house, knows_zorblat;
  };
  const std::vector<Zone> zones = {{0, true, true}, {0x1 | 0x8, false, true}, {0x2, true, false}, {0, true, true}};
  page_.DeleteOCRZone(0);
  for (size_t i = 0; i < zones.size(); ++i) page_.InsertOCRZone(static_cast<int>(i), OcrZone(zones[i].check_control));
  SetUp(page_);
  const PageLock held(page_);
  PrepareWordQuestions(page_);
  constexpr int kReaders = 4, kRounds = 20;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> readers;
  for (int reader = 0; reader < kReaders; ++reader) {
    readers.emplace_back([&, reader] {
      for (int round = 0; round < kRounds; ++round) {
        for (size_t step = 0; step < zones.size(); ++step) {
          const size_t zone = (step + reader) % zones.size();
          const int index = static_cast<int>(zone);
          wrong += ZoneAcceptsWord(page_, index, u"house") != zones[zone].knows_house;
          wrong += ZoneAcceptsWord(page_, index, u"Zorblat,") != zones[zone].knows_zorblat;
          wrong += ZoneAcceptsWord(page_, index, u"qxvzw");
          wrong += !LanguageAcceptsWord(page_, LANG_ENG, u"house");
        }
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

// A handle that names no page is refused by every page check, and left as the thread's error for the host to read.
TEST_F(PageSpelling, RecordsAPageHandleThatNamesNoPage) {
  const HCHK handle = SetUp(page_);
  const HPAGE stray = reinterpret_cast<HPAGE>(&page_ + 1);
  int verdict = 0, first = 0, second = 0;
  const struct {
    const char* call;
    std::function<RECERR()> run;
  } cases[] = {
      {"ChkZoneWord", [&] { return ChkZoneWord(stray, 0, handle, LANG_ENG, u"house", &verdict, nullptr, 1); }},
      {"ChkZoneWord2", [&] { return ChkZoneWord2(stray, 0, handle, u"house", &first, &second, 1); }},
      {"ChkText", [&] { return ChkText(stray, handle); }},
      {"ChkDataRules", [&] { return ChkDataRules(stray); }},
  };
  for (const auto& [call, run] : cases) {
    ResetErrors();
    EXPECT_EQ(run(), PAGE_HANDLE_ERR) << call;
    EXPECT_EQ(LastError(), PAGE_HANDLE_ERR) << call;
  }
}

TEST_F(PageSpelling, MarksZonesWhoseTextFailsTheirDataRule) {
  const std::string rules = folder_.Write("rules.ud", "");
  ASSERT_EQ(kRecSetUserDictionaryU8(0, rules.c_str(), nullptr), REC_OK);
  ASSERT_EQ(kRecOpenMaintenanceUD(0), REC_OK);
  ASSERT_EQ(kRecAddItemUDU8(0, "digits", u"3-5", 0x400 | 0x80), REC_OK);
  ASSERT_EQ(kRecSaveUDU8(0, rules.c_str(), UD_SAVE_INTERNAL), REC_OK);
  ASSERT_EQ(kRecCloseMaintenanceUD(0), REC_OK);
  page_.SetOCRZone(0, OcrZone(0, "digits"));
  page_.InsertOCRZone(1, OcrZone(0, "digits"));
  std::vector<LETTER> letters = LettersOf(u"12a");
  for (LETTER& letter : LettersOf(u"1234")) letters.push_back((letter.zone = 1, letter));
  page_.GetLetters().Attach(letters);
  SetUp(page_);
  EXPECT_EQ(ChkDataRules(page_.Handle()), REC_OK);
  EXPECT_EQ(page_.OCRZone(0)->FTEZoneState, FTE_DATARULE_MISMATCH);
  EXPECT_EQ(page_.OCRZone(1)->FTEZoneState, FTE_OK);
}

TEST_F(PageSpelling, MaintainsTheCollectionsUserDictionary) {
  EXPECT_EQ(kRecAddItemUDU8(0, nullptr, u"word", 0), CHK_PARAMETER_ERR);
  ASSERT_EQ(kRecOpenMaintenanceUD(0), REC_OK);
  EXPECT_EQ(kRecAddItemUDU8(0, nullptr, u"", 0x100), REC_OK);
  EXPECT_EQ(kRecAddItemUDU8(0, nullptr, u"", 0x1), CHK_EMPTYWORD_ERR);
  EXPECT_EQ(kRecAddItemUDU8(0, nullptr, u"Velmora", 0), CHK_EXISTS_ERR);
  // A list adds what it can and reports the first failure.
  const std::string list = folder_.Write("more.txt", "Velmora\r\nQuixlon\r\n");
  EXPECT_EQ(kRecAddListUDU8(0, list.c_str(), nullptr), CHK_EXISTS_ERR);
  WCHAR item[64];
  int attributes = 0;
  std::vector<std::string> items;
  for (RECERR result = kRecGetFirstItemUDU8(0, nullptr, item, 64, &attributes); result == REC_OK;
       result = kRecGetNextItemUD(0, item, 64, &attributes)) {
    items.push_back(ToUtf8(item));
  }
  EXPECT_THAT(items, testing::ElementsAre("Quixlon", "Velmora", "Zorblat", "."));
  INTBOOL changed = 0;
  EXPECT_EQ(kRecGetUDState(0, &changed), REC_OK);
  EXPECT_TRUE(changed);
  WCHAR replacement[8] = u"x";
  const std::string log = folder_.Path("log");
  ASSERT_TRUE(SetLogFile(log));
  EXPECT_EQ(kRecGetFirstItemUDRep(0, nullptr, item, 64, &attributes, replacement, 8), REC_OK);
  EXPECT_EQ(replacement[0], 0);
  EXPECT_EQ(kRecGetNextItemUDRep(0, item, 64, &attributes, replacement, 8), REC_OK);
  SetLogFile("");
  // Log readers find the replacement-word walk under its own names.
  EXPECT_THAT(folder_.Read("log"), testing::AllOf(testing::HasSubstr(">kRecGetFirstItemUDRep(sid=0, section=(null)"),
                                                  testing::HasSubstr("kRecGetNextItemUDRep Return 0x0"),
                                                  testing::HasSubstr("kRecGetFirstItemUDRep:pUDItem=Quixlon"),
                                                  testing::Not(testing::HasSubstr("kRecGetFirstItemUD("))));
  ASSERT_EQ(kRecSaveUDU8(0, dictionary_.c_str(), UD_SAVE_AS_LOADED), REC_OK);
  ASSERT_EQ(kRecCloseMaintenanceUD(0), REC_OK);
  // The next set-up reads the saved file.
  const HCHK handle = SetUp(page_);
  int verdict = 0;
  EXPECT_EQ(ChkWord(handle, u"quixlon", &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 4);
  int distance = 0;
  EXPECT_EQ(kRecTestWordUDU8(dictionary_.c_str(), nullptr, u"Quixlon", &distance), REC_OK);
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(kRecTestWordUDU8(dictionary_.c_str(), nullptr, u"x", nullptr), API_PARAMETER_ERR);
}

// Naming the user dictionary: each step from the state before it, with the names kept and whether the dictionary is to
// be loaded anew.
TEST_F(PageSpelling, NamesTheUserDictionaryAndItsSection) {
  const std::string other = folder_.Write("other.txt", "Quixlon\r\n");
  struct Step {
    const char* file;
    const char* section;
    std::string kept_file, kept_section;
    bool reloads;
  };
  const Step steps[] = {
      {dictionary_.c_str(), "names", dictionary_, "names", true},
      {dictionary_.c_str(), "names", dictionary_, "names", false},
      {dictionary_.c_str(), "places", dictionary_, "places", true},
      {dictionary_.c_str(), nullptr, dictionary_, "", true},
      {dictionary_.c_str(), "", dictionary_, "", false},
      {other.c_str(), nullptr, other, "", true},
      {"", "names", "", "", true},
      {nullptr, nullptr, "", "", false},
  };
  for (const Step& step : steps) {
    CurrentSpellSession().reload = false;
    EXPECT_EQ(kRecSetUserDictionaryU8(0, step.file, step.section), REC_OK);
    char file[256] = "?", section[64] = "?";
    EXPECT_EQ(kRecGetUserDictionaryU8(0, file, sizeof file, section, sizeof section), REC_OK);
    const std::string shown =
        std::string(step.file ? step.file : "(null)") + " / " + (step.section ? step.section : "(null)");
    EXPECT_EQ(file, step.kept_file) << shown;
    EXPECT_EQ(section, step.kept_section) << shown;
    EXPECT_EQ(CurrentSpellSession().reload, step.reloads) << shown;
  }
}

TEST_F(PageSpelling, ListsEachSpellLanguageOnce) {
  std::vector<LANGUAGES> languages;
  LANGUAGES language = LANG_NO;
  for (RECERR result = kRecGetFirstSpellLanguage(&language); result == REC_OK;
       result = kRecGetNextSpellLanguage(&language)) {
    languages.push_back(language);
  }
  EXPECT_THAT(languages, testing::Contains(LANG_ENG));
  std::vector<LANGUAGES> unique = languages;
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
  int count = -1;
  EXPECT_EQ(kRecGetVerticalDictionaries(0, nullptr, 0, &count), REC_OK);
  EXPECT_EQ(count, 0);
  char name[REC_VERTICAL_NAME_SIZE] = "none";
  EXPECT_EQ(kRecSetVerticalDictionaries(0, name, 1), API_PARAMETER_ERR);
  char file[64], section[64];
  EXPECT_EQ(kRecGetUserDictionaryU8(0, file, 64, section, 64), REC_OK);
  EXPECT_EQ(std::string(file), dictionary_);
}

}  // namespace
}  // namespace velmora
