#include <gmock/gmock.h>

#include <velmora/languages.h>

#include <memory>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/combined/pass_choice.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class PassChoice : public ::testing::Test {
 protected:
  PassChoice() {
    page.ChrStrucInit();
    for (int language = 0; language < LANG_SIZE; ++language) page.GetEnabledLanguages()[language] = 0;
    page.GetEnabledLanguages()[LANG_ENG] = 1;
  }
  void Enable(std::initializer_list<LANGUAGES> languages) {
    for (const LANGUAGES language : languages) page.GetEnabledLanguages()[language] = 1;
  }
  StartedLibrary library;
  CPage page;
};

TEST_F(PassChoice, EnglishPagesRunAllThreeEnginesAndVote) {
  EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_ACCURATE, true), 0x31A);
  EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_BALANCED, true), 0x31A | kPassPass2);
  EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_ACCURATE, false), 0x1C);
  EXPECT_EQ(SelectUltoOrder(page), 0x4321);
  EXPECT_TRUE(WillZeltoRun(page, RM_PLIXFONT_ULTO3W));
  EXPECT_FALSE(WillZeltoRun(page, RM_PLIXFONT_TND));
}

TEST_F(PassChoice, LanguagesChooseTheOrder) {
  struct Case {
    std::initializer_list<LANGUAGES> languages;
    int twoWayMask;
    int order;
  };
  for (const Case& c :
       {Case{{LANG_RUS}, 0x16, 0x4213}, Case{{LANG_TUR}, 0x16, 0x4213}, Case{{LANG_POL}, 0x1C, 0x4321},
        Case{{LANG_GER}, 0x1C, 0x4321}, Case{{LANG_GER, LANG_FRE}, 0x1C, 0x4312}, Case{{LANG_GRE}, 0x16, 0x4213}}) {
    PassChoice::SetUp();
    for (int language = 1; language < LANG_SIZE; ++language) page.GetEnabledLanguages()[language] = 0;
    Enable(c.languages);
    EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_ACCURATE, false), c.twoWayMask) << *c.languages.begin();
    EXPECT_EQ(SelectUltoOrder(page), c.order) << *c.languages.begin();
  }
  page.GetEnabledLanguages()[LANG_GRE] = 1;
  EXPECT_FALSE(WillZeltoRun(page, RM_PLIXFONT_ULTO2W));
}

TEST(UltoResults, PickTheBestSlotsInOrder) {
  UltoResultSet set;
  set.Init(nullptr, 0x4321);
  const auto letters = [] {
    auto cont = std::make_unique<CLetterCont>();
    cont->AddLetter(MakeLetter(u'a'));
    return cont;
  };
  set.Set(UltoResultSet::kTindral, letters());
  set.Set(UltoResultSet::kZelto, letters());
  set.Set(UltoResultSet::kSumbrak, letters());
  set.Set(UltoResultSet::kOrlet, std::make_unique<CLetterCont>());  // empty: not kept
  set.RankPresent();
  EXPECT_EQ(set.PickBest(), UltoResultSet::kZelto);
  EXPECT_EQ(set.PickBest(), UltoResultSet::kSumbrak);
  EXPECT_EQ(set.PickBest(), UltoResultSet::kTindral);
  EXPECT_EQ(set.PickBest(), -1);
  const std::unique_ptr<CLetterCont> taken = set.Take(UltoResultSet::kZelto);
  EXPECT_EQ(taken->Count(), 1);
  EXPECT_FALSE(set.Holds(UltoResultSet::kZelto));
}

TEST(CombinedEngines, DropATallOneOnARuleLine) {
  StartedLibrary library;
  CPage page;
  RLINE rule{};
  rule.x1 = rule.x2 = 125;
  rule.y1 = 90;
  rule.y2 = 160;
  rule.flags = RL_VERTICAL;
  ASSERT_TRUE(page.InsertLine(0, rule));
  CLetterCont letters;
  const auto add = [&](char16_t code, int left, int top, int width, int height) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, {left, top, left + width, top + height});
    letters.AddLetter(letter);
  };
  add(u'5', 100, 110, 10, 20);
  add(u'7', 111, 110, 10, 20);
  add(u'1', 123, 90, 4, 70);
  SetLayout(letters.Last(), POS_WORD_END);
  DropTallOnes(page, letters);
  ASSERT_EQ(letters.Count(), 2);
  EXPECT_TRUE(EndsWord(letters[1]));
}

}  // namespace
}  // namespace velmora::test
