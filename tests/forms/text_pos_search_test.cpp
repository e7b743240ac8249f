#include "forms/adapt/text_pos_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/forms/template_fixture.h"

namespace velmora::TextPosSearch {
namespace {

TextPosWord Word(std::u16string_view text, int left, int top) {
  std::vector<LETTER> letters;
  testing_forms::AddLetterLine(letters, text, left, top);
  letters.pop_back();  // the line's closing blank
  TextPosWord word;
  word.AddLetters(letters.data(), static_cast<int>(letters.size()));
  word.allowedDistance = AllowedDistance(static_cast<int>(word.text.size()));
  return word;
}

class EngineTest : public ::testing::Test {
 protected:
  void Index(std::vector<TextPosWord> words) {
    engine.Reset(1000, 1000);
    engine.SetWords(words);
    engine.BuildIndex();
  }
  TextPosSearchEngine engine;
};

TEST(TextPosWords, BudgetsGrowWithTheLengthUpToFive) {
  const struct {
    int length, budget;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {7, 1}, {8, 2}, {12, 2}, {13, 3}, {22, 4}, {23, 5}, {60, 5}};
  for (const auto& test : cases) EXPECT_EQ(AllowedDistance(test.length), test.budget) << test.length;
}

TEST(TextPosWords, MatchingUsesThePageWordsBudget) {
  const TextPosWord total = Word(u"Total", 0, 0);
  EXPECT_TRUE(Matches(total, u"Totals"));
  EXPECT_TRUE(Matches(total, u"Tatal"));
  EXPECT_FALSE(Matches(total, u"Tatel"));
  EXPECT_FALSE(Matches(Word(u"No", 0, 0), u"Na"));
  const TextPosWord spaced = Word(u"a b", 0, 0);
  EXPECT_EQ(spaced.left, 0);
  EXPECT_EQ(spaced.right, 30);
  EXPECT_EQ(spaced.text, u"a b");
}

TEST_F(EngineTest, RanksNumberTheMembersOfATextClass) {
  Index({Word(u"Name", 0, 0), Word(u"Date", 0, 100), Word(u"Name", 0, 200), Word(u"Name", 0, 300)});
  const std::vector<TextPosWord>& words = engine.Words();
  EXPECT_EQ(words[0].rank, 0);
  EXPECT_EQ(words[1].rank, 0);
  EXPECT_EQ(words[2].rank, 2);
  EXPECT_EQ(words[3].rank, 3);
  TextPosWord query = Word(u"Name", 500, 500);
  query.rank = 3;
  EXPECT_EQ(engine.FindWord(query, false), &words[3]);
}

TEST_F(EngineTest, SynonymsAndColonsMatch) {
  Index({Word(u"Sum:", 100, 100)});
  EXPECT_EQ(engine.FindWord(Word(u"Total:", 0, 0), false), &engine.Words()[0]);
  Index({Word(u"Total", 100, 300)});
  EXPECT_EQ(engine.FindWord(Word(u"Sum", 0, 0), false), &engine.Words()[0]);
  EXPECT_EQ(engine.FindWord(Word(u"Count", 0, 0), false), nullptr);
}

TEST_F(EngineTest, OnlyLongTextsThatOccurOnceAreFoundExactly) {
  Index({Word(u"Abcdefgh", 0, 0), Word(u"Signature", 0, 100), Word(u"Reference", 0, 200), Word(u"Reference", 0, 300)});
  EXPECT_EQ(engine.FindWord(Word(u"Abcdefgh", 0, 0), true), nullptr);
  EXPECT_EQ(engine.FindWord(Word(u"Signature", 0, 0), true), &engine.Words()[1]);
  EXPECT_EQ(engine.FindWord(Word(u"Reference", 0, 0), true), nullptr);
}

TEST_F(EngineTest, FindOrAddWordStoresAQueryWithoutAClass) {
  Index({Word(u"Name", 100, 100)});
  EXPECT_EQ(engine.FindOrAddWord(Word(u"Name", 101, 100)), &engine.Words()[0]);
  const TextPosWord* first = engine.FindOrAddWord(Word(u"Address", 100, 400));
  const TextPosWord* second = engine.FindOrAddWord(Word(u"Address", 100, 400));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->text, u"Address");
  EXPECT_EQ(engine.FindOrAddWord(Word(u"Name", 600, 600)), nullptr);
}

TEST_F(EngineTest, NeighboursInEachDirection) {
  const RECT box = {200, 200, 220, 220};  // a check box inside one 32-pixel column
  Index({Word(u"inside", 205, 195)});
  TextPosNeighbours in;
  in.Reset();
  engine.FindNeighbours(box, in);
  ASSERT_NE(in.words[In], nullptr);
  EXPECT_EQ(in.words[In]->text, u"inside");

  Index({Word(u"above", 200, 100), Word(u"left", 60, 210), Word(u"right", 290, 170), Word(u"far", 900, 900)});
  TextPosNeighbours square;
  square.Reset();
  engine.FindNeighbours(box, square);
  EXPECT_EQ(square.words[In], nullptr);
  ASSERT_NE(square.words[Up], nullptr);
  EXPECT_EQ(square.words[Up]->text, u"above");
  ASSERT_NE(square.words[Left], nullptr);
  EXPECT_EQ(square.words[Left]->text, u"left");
  ASSERT_NE(square.words[Right], nullptr);
  EXPECT_EQ(square.words[Right]->text, u"right");

  TextPosNeighbours wide;
  wide.Reset();
  engine.FindNeighbours({200, 200, 400, 220}, wide);
  EXPECT_EQ(wide.words[Right], nullptr);  // only a near-square probe looks right

  TextPosNeighbours outside;
  outside.Reset();
  engine.FindNeighbours({-5, 200, 15, 220}, outside);
  EXPECT_EQ(outside.words[In], nullptr);
}

TEST_F(EngineTest, RanksComeFromTheNearestWordOfTheOtherEdition) {
  Index({Word(u"Name", 0, 0), Word(u"Name", 0, 500)});
  TextPosSearchEngine other;
  other.Reset(1000, 1000);
  other.SetWords({Word(u"Name", 0, 0), Word(u"Name", 0, 250)});
  other.BuildIndex();
  // This edition is twice the size of the other: its second word lies where the other's second does.
  engine.TakeRanksFrom(other, {.x = 0.5, .y = 0.5});
  EXPECT_EQ(engine.Words()[0].rank, 0);
  EXPECT_EQ(engine.Words()[1].rank, 2);
  EXPECT_EQ(engine.Words()[1].previousRank, 2);
}

}  // namespace
}  // namespace velmora::TextPosSearch
