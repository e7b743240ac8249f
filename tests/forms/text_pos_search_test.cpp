/*
 * Checks the word search engine at three levels: the edit budget of a single word, lookups by
 * text, rank and place, and the search for a probe's nearest neighbours. Words are built from
 * letter lines by Word and handed to the engine by Index, after which the tests query it and
 * compare the returned pointers with entries of engine.Words(). The last test holds the engine's
 * grid walk against a plain loop over all words, on random pages.
 */
#include "forms/adapt/text_pos_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/forms/template_fixture.h"

namespace velmora::TextPosSearch {
namespace {

// Builds a page word or a query from text. The budget is set here from the text's length, so the
// closing blank has to go first or it could count as a letter.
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
  // Starts the engine afresh on a page of 1000 by 1000, so one test can index several pages in
  // turn. The index is built last, from the words just set.
  void Index(std::vector<TextPosWord> words) {
    engine.Reset(1000, 1000);
    engine.SetWords(words);
    engine.BuildIndex();
  }
  TextPosSearchEngine engine;
};

// The rows sit on both sides of the steps and agree with (length + 2) / 5 in whole numbers, capped
// at 5: 7 gives 1, 8 gives 2, and 60 would give 12 but stays at 5.
TEST(TextPosWords, BudgetsGrowWithTheLengthUpToFive) {
  const struct {
    int length, budget;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {7, 1}, {8, 2}, {12, 2}, {13, 3}, {22, 4}, {23, 5}, {60, 5}};
  for (const auto& test : cases) EXPECT_EQ(AllowedDistance(test.length), test.budget) << test.length;
}

// Total has five letters and so a budget of one edit: Totals adds one letter and Tatal changes
// one, but Tatel changes two. No has two letters and a budget of 0, so a single changed letter
// already fails.
TEST(TextPosWords, MatchingUsesThePageWordsBudget) {
  const TextPosWord total = Word(u"Total", 0, 0);
  EXPECT_TRUE(Matches(total, u"Totals"));
  EXPECT_TRUE(Matches(total, u"Tatal"));
  EXPECT_FALSE(Matches(total, u"Tatel"));
  EXPECT_FALSE(Matches(Word(u"No", 0, 0), u"Na"));
  const TextPosWord spaced = Word(u"a b", 0, 0);
  EXPECT_EQ(spaced.left, 0);
  // Three characters of ten pixels each: the inner blank takes up width and stays in the text.
  EXPECT_EQ(spaced.right, 30);
  EXPECT_EQ(spaced.text, u"a b");
}

// The first word of a text gets rank 0 and repeats count on from 2, so rank 1 does not occur here.
// Date, alone in its class, has rank 0 as well. A query with rank 3 gets the third Name.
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

// Sum and Total are too far apart for the edit budget, so these matches rest on their being
// synonyms, with a colon on both sides or on neither. Count belongs to no such pair here and finds
// nothing.
TEST_F(EngineTest, SynonymsAndColonsMatch) {
  Index({Word(u"Sum:", 100, 100)});
  EXPECT_EQ(engine.FindWord(Word(u"Total:", 0, 0), false), &engine.Words()[0]);
  Index({Word(u"Total", 100, 300)});
  EXPECT_EQ(engine.FindWord(Word(u"Sum", 0, 0), false), &engine.Words()[0]);
  EXPECT_EQ(engine.FindWord(Word(u"Count", 0, 0), false), nullptr);
}

// The second argument asks for the exact search. Eight letters are too few for it and nine are
// enough, but Reference, though long enough, occurs twice and is ambiguous.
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
  // Read after the second call on purpose: a pointer handed out earlier must survive a later
  // addition.
  EXPECT_EQ(first->text, u"Address");
  // Name has a class on this page, but its only member is far away, so the query is neither
  // matched nor stored.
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
  // The probe begins left of the page, at x = -5; the search must cope with that and report
  // nothing inside.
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
  // The scale takes this word's top from 500 to 250, where the other edition's second Name lies,
  // and that one has rank 2.
  EXPECT_EQ(engine.Words()[1].rank, 2);
  EXPECT_EQ(engine.Words()[1].previousRank, 2);
}

// A naive model of the In and Up searches: every word of the page is looked at, with no grid to walk and no pruning.
// The grid walk must find the same nearest distance.
struct NaiveNeighbours {
  // These repeat the page size that Index sets and the limits the grid walk works with. If the
  // engine's limits change, these must change too, or the comparison fails.
  static constexpr int kSize = 1000, kSegment = 32, kInCap = 20, kUpBand = 80;
  const std::vector<TextPosWord>& words;

  static double Distance(int x0, int y0, int x1, int y1) { return std::hypot(x1 - x0, y1 - y0); }
  static bool LeftEndOnPage(const TextPosWord& word) {
    return word.left >= 0 && word.left < kSize && word.BaseLine() < kSize;
  }

  // Words whose left end lies in a segment of the widened probe that reaches the probe, and that reach it themselves.
  double In(const RECT& probe) const {
    // The probe grows by a tenth of its size, at most 20 pixels: a width of 150 gives 15, a width
    // of 260 gives 20 and not 26.
    const int x_grow = std::min(kInCap, static_cast<int>((probe.right - probe.left) * 0.1));
    const int y_grow = std::min(kInCap, static_cast<int>((probe.bottom - probe.top) * 0.1));
    const int c0 = std::max(probe.left - x_grow, 0) / kSegment,
              c1 = std::min(probe.right + x_grow, kSize - 1) / kSegment;
    const int r0 = std::max(probe.top - y_grow, 0) / kSegment,
              r1 = std::min(probe.bottom + y_grow, kSize - 1) / kSegment;
    double best = TextPosNeighbours::kFar;
    for (const TextPosWord& word : words) {
      if (!LeftEndOnPage(word)) continue;
      const int column = word.left / kSegment, row = word.BaseLine() / kSegment;
      if (column < c0 || column > c1 || row < r0 || row > r1) continue;
      const int segment_left = column * kSegment, segment_right = segment_left + kSegment - 1;
      const int segment_bottom = row * kSegment + kSegment - 1;
      // Drops what the growth added on the left, right and top, so it counts only downward. With
      // left 100 and width 150, column 2 (64 to 95) is visited but ends before 100. With bottom
      // 250 and height 150, row 8 (256 to 287) stays in.
      if (segment_left > probe.right || segment_right < probe.left || segment_bottom < probe.top) continue;
      if (word.right >= probe.left && word.left <= probe.right && word.bottom >= probe.top)
        best = std::min(best, Distance(probe.left, probe.top, word.left, word.BaseLine()));
    }
    return best;
  }

  // Words whose left end lies in the probe's row of segments or above, within the band of the probe's left edge.
  double Up(const RECT& probe) const {
    // Rows are compared whole, so a base line slightly below the probe's top still counts: with
    // top 200, row 6 runs from 192 to 223. The band includes a distance of exactly 80.
    double best = TextPosNeighbours::kFar;
    for (const TextPosWord& word : words)
      if (LeftEndOnPage(word) && word.BaseLine() / kSegment <= probe.top / kSegment &&
          std::abs(probe.left - word.left) <= kUpBand)
        best = std::min(best, Distance(probe.left, probe.top, word.left, word.BaseLine()));
    return best;
  }
};

TEST_F(EngineTest, TheGridWalkFindsWhatANaiveLookAtEveryWordFinds) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> place(0, 960), length(1, 8), size(10, 260);
  for (int page = 0; page < 20; ++page) {
    std::vector<TextPosWord> words;
    for (int i = 0; i < 120; ++i)
      words.push_back(Word(std::u16string(length(random), u'w'), place(random), place(random)));
    Index(words);
    // Holds a reference to the engine's words, so it is made anew after each Index.
    const NaiveNeighbours naive{engine.Words()};
    for (int probe_number = 0; probe_number < 50; ++probe_number) {
      const int left = place(random), top = place(random);
      const RECT probe = {left, top, left + size(random), top + size(random)};
      TextPosNeighbours found;
      found.Reset();
      engine.FindNeighbours(probe, found);
      SCOPED_TRACE(testing::Message() << "page " << page << " probe " << left << "," << top << "," << probe.right << ","
                                      << probe.bottom);
      // Distances are compared, not words, since two words may be equally near. With nothing
      // found, both sides must be kFar.
      EXPECT_DOUBLE_EQ(found.distances[In], naive.In(probe));
      EXPECT_DOUBLE_EQ(found.distances[Up], naive.Up(probe));
    }
  }
}

}  // namespace
}  // namespace velmora::TextPosSearch
