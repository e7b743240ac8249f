// The spell expert over the installed English dictionary, on a page whose one zone is English.
#include <gmock/gmock.h>
#include <velmora/page_images.h>

#include <optional>

#include "page/page.h"
#include "page/zones/zone.h"
#include "spell/spell.h"
#include "support/memory.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/expert_statics.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"
#include "vote/results/vote_string.h"

namespace velmora::test {
namespace {

class SpellExpert : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SpellInit(), REC_OK);
    LANG_ENA english{};
    english[LANG_ENG] = 1;
    ASSERT_EQ(ChkAddEnabledLangDicts(english, &check_), REC_OK);
    ASSERT_FALSE(ChkIsEmptyDictSet(check_));
    ASSERT_EQ(kRecCreateImg(0, 400, 200, 300, 300, 1, &handle_), REC_OK);
    page_ = static_cast<CPage*>(handle_);
    CZone zone;
    zone.rect = {0, 0, 400, 200};
    zone.langs = {LANG_ENG, LANG_NO};
    ASSERT_TRUE(page_->InsertOCRZone(0, zone));
    CVoteObj obj;
    obj.letter.language = LANG_ENG;
    obj.letter.width = obj.letter.height = 10;
    res_.Append(obj, u"x", 1);
    res_.SetPage(page_);
    res_.SetCheck(check_);
  }
  void TearDown() override {
    VoteFreeExpertStatics();
    kRecFreeImg(handle_);
    ChkFreeCheckHandle(check_);
    SpellQuit();
  }

  bool Check(std::u16string_view word, int hyphen = 0) {
    return spell().CheckWord(&res_, 0, word.data(), static_cast<int>(word.size()), hyphen);
  }
  bool CheckHyphen(std::u16string_view word, int hyphen = 0) {
    return spell().CheckHyphenWord(&res_, 0, word.data(), static_cast<int>(word.size()), hyphen);
  }
  CVSpellExpert& spell() {
    if (!spell_) spell_.emplace(res_, true);
    return *spell_;
  }

  StartedLibrary library;
  HCHK check_ = nullptr;
  HPAGE handle_ = nullptr;
  CPage* page_ = nullptr;
  CVoteRes res_;
  std::optional<CVSpellExpert> spell_;
};

TEST_F(SpellExpert, WordsAreCheckedInTheZonesLanguage) {
  EXPECT_TRUE(Check(u"house"));
  EXPECT_EQ(spell().DictId(), LANG_ENG);
  EXPECT_TRUE(Check(u"(house),"));
  EXPECT_FALSE(Check(u"hqusez"));
  EXPECT_EQ(spell().DictId(), kDictNoneAccepted);
  EXPECT_FALSE(Check(u""));
  EXPECT_FALSE(Check(u"--"));
  EXPECT_TRUE(Check(u"H2O"));  // from the built-in list
  EXPECT_EQ(spell().DictId(), kDictBuiltIn);
}

TEST_F(SpellExpert, HyphensAndCompoundsAreLookedThrough) {
  EXPECT_TRUE(Check(u"hou-se", 3));  // a word broken at a line end
  EXPECT_FALSE(Check(u"hou-se", 0));
  EXPECT_TRUE(CheckHyphen(u"house/garden"));
  EXPECT_TRUE(CheckHyphen(u"house-garden-12"));
  EXPECT_FALSE(CheckHyphen(u"house/gqrdxn"));
  EXPECT_TRUE(CheckHyphen(u"gar-den/house", 3));
}

TEST_F(SpellExpert, AnElidedArticleBeforeAWordIsLookedThrough) {
  EXPECT_TRUE(Check(u"l\u2019Empire"));
  EXPECT_TRUE(Check(u"d'Orient"));
  EXPECT_TRUE(Check(u"l\u2019hou-se", 5));  // and a word broken at a line end after it
  EXPECT_FALSE(Check(u"l\u2019hqusez"));    // the word after it must be one
  EXPECT_FALSE(Check(u"l\u2019garden"));    // an elision goes before a vowel or an h only
  EXPECT_FALSE(Check(u"x\u2019Empire"));    // of an article or a preposition
  EXPECT_FALSE(Check(u"l\u2019a"));         // before a word of two letters or more
}

TEST_F(SpellExpert, TheDocumentsOwnWordsCountOnceSeenTwice) {
  CSpellExp& set = spell();
  const auto add = [&](std::u16string_view text) {
    auto* word = static_cast<char16_t*>(D_RmAlloc((text.size() + 1) * sizeof(char16_t)));
    std::copy(text.begin(), text.end(), word);
    word[text.size()] = 0;
    set.AddAdaptiveWord(static_cast<int>(text.size()), &word, 2);
  };
  add(u"zorbly");
  EXPECT_FALSE(Check(u"zorbly"));
  add(u"zorbly");
  EXPECT_TRUE(Check(u"zorbly"));
}

TEST_F(SpellExpert, AccentsOfAnotherLanguageAreReplacedByOwnLetters) {
  CVoteString found;
  EXPECT_EQ(spell().searchCorrectAccentedWord(&found, res_, 0, false, u"caf\u00E9", 4, LANG_FRE, 0), 1);
  EXPECT_EQ(std::u16string_view(found.GetBuffer(), found.GetLength()), u"cafe");
  EXPECT_EQ(spell().searchCorrectAccentedWord(&found, res_, 0, false, u"", 0, LANG_FRE, 0), 0);
  // An empty run of an aligned result has no word to mend either.
  CVoteRes other = res_;
  CVoteSync sync;
  sync.Syncronize(&res_, &other);
  EXPECT_EQ(spell().searchCorrectAccentedWord(&found, false, sync, res_, 0, 0), 0);
  EXPECT_EQ(found.GetLength(), 0);
}

// A result of one line, one object a character, on the fixture's page.
CVoteRes Reading(std::u16string_view text, CPage* page, HCHK check, LANGUAGES language) {
  CVoteRes res;
  int left = 10;
  for (const char16_t c : text) {
    CVoteObj obj;
    obj.letter.left = static_cast<uint16_t>(left);
    obj.letter.top = 50;
    obj.letter.width = 10;
    obj.letter.height = 20;
    obj.letter.language = static_cast<int16_t>(language);
    if (c == u' ') res.GetObj(res.GetCount() - 1).letter.layout |= POS_WORD_END;
    res.Append(obj, &c, 1);
    left += 12;
  }
  res.GetObj(res.GetCount() - 1).letter.layout |= POS_WORD_END | POS_LINE_END;
  res.SetPage(page);
  res.SetCheck(check);
  return res;
}

TEST_F(SpellExpert, ReadingsThatDifferInAccentsCanBeOneWord) {
  const CVoteRes plain = Reading(u"cafe", page_, check_, LANG_ENG);
  const CVoteRes accented = Reading(u"caf\u00E9", page_, check_, LANG_FRE);
  EXPECT_TRUE(spell().possibleSameWord(&plain, 0, 4, &accented, 0, 4));
  EXPECT_FALSE(spell().possibleSameWord(&accented, 0, 4, &plain, 0, 4));  // English has no accent to lose
  EXPECT_FALSE(spell().possibleSameWord(&plain, 0, 3, &accented, 0, 4));
}

TEST_F(SpellExpert, TheStatisticsCountDictionaryWordsByLength) {
  const CVoteRes res = Reading(u"the house 1234 xqzv", page_, check_, LANG_ENG);
  CVSpellExpert::CVChrStat stat;
  stat.DoChrStat(res, 0, res.GetCount());
  EXPECT_EQ(stat.words, 4);
  EXPECT_EQ(stat.digits, 4);
  EXPECT_EQ(stat.dictShort, 1);     // the
  EXPECT_GE(stat.dictLetters4, 1);  // house
  EXPECT_LE(stat.dictLetters, 2);   // not xqzv
}

}  // namespace
}  // namespace velmora::test
