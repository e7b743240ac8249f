/*
 * Checks how agents record objections, which replace a run of one reading by a run of another, and
 * how such lists are merged, ordered and cut. The merge tests fill two agents by hand and let a
 * third combine them. The quote and reject tests build short readings, call Conduct and compare
 * what the agent recorded. Ranges turns a list into plain tuples for the comparison. The last
 * tests call free routines with link tables small enough to follow by hand.
 */
#include <gmock/gmock.h>

#include <tuple>
#include <vector>

#include "tests/vote/vote_fixture.h"
#include "vote/agents/quotes_agent.h"
#include "vote/agents/reject_agent.h"
#include "vote/agents/vote_agent.h"
#include "vote/align/synch_manager.h"
#include "vote/results/vote_result.h"

namespace velmora::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// first, count, sourceFirst, sourceCount
using Range = std::tuple<int, int, int, int>;

// Keeps the four range numbers and drops agents and text, so a test that cares about those reads
// the objection itself.
std::vector<Range> Ranges(const CVArray<CVObjection>& list) {
  std::vector<Range> ranges;
  for (const CVObjection& o : list) ranges.emplace_back(o.first, o.count, o.sourceFirst, o.sourceCount);
  return ranges;
}

class Agents : public ::testing::Test {
 protected:
  Agents() {
    // Merged objections carry the bit of the agent they came from together with the target's: 1 +
    // 256 = 257 for first, 2 + 256 = 258 for second.
    first.SetBit(1);
    second.SetBit(2);
    target.SetBit(256);
  }
  CVoteAgent first{"first"};
  CVoteAgent second{"second"};
  CVoteAgent target{"target"};
};

// First replaces objects 2 to 4 by 10 to 12, and second claims object 3. What is left of the first
// objection keeps its own sources: object 4 still takes 12, two past the start just as 4 is two
// past 2.
TEST_F(Agents, SecondObjectionStandsWholeWhereTheyOverlap) {
  first.AddObjection(2, 3, 10, 3);
  second.AddObjection(3, 1, 20, 1);
  target.MergeObjections(first, second);
  EXPECT_THAT(Ranges(target.Objections()), ElementsAre(Range{2, 1, 10, 1}, Range{3, 1, 20, 1}, Range{4, 1, 12, 1}));
  EXPECT_EQ(target.Objections()[0].agents, 257u);
  EXPECT_EQ(target.Objections()[1].agents, 258u);
}

// A source count of 0 makes a mark, which has no source run to divide. Its pieces, 0 to 1 and 4 to
// 5, therefore keep source 0, 0 instead of moving along as a replacement's would.
TEST_F(Agents, MarksKeepTheirPiecesAsMarks) {
  first.AddObjection(0, 6, 0, 0);
  second.AddObjection(2, 2, 5, 1);
  target.MergeObjections(first, second);
  EXPECT_THAT(Ranges(target.Objections()), ElementsAre(Range{0, 2, 0, 0}, Range{2, 2, 5, 1}, Range{4, 2, 0, 0}));
}

TEST_F(Agents, InsertionsStrictlyInsideAReplacedRunDisappear) {
  // The replaced run is 3 to 5. An insertion before 4 falls inside it and is lost; before 3 or
  // before 6 it touches a border and survives, which gives two objections.
  for (const auto& [at, kept] : std::vector<std::pair<int, bool>>{{4, false}, {3, true}, {6, true}}) {
    CVoteAgent one("one");
    CVoteAgent two("two");
    one.AddObjection(at, 0, 7, 1);
    two.AddObjection(3, 3, 9, 2);
    CVoteAgent merged("merged");
    merged.MergeObjections(one, two);
    EXPECT_EQ(merged.GetObjectionCount(), kept ? 2 : 1) << at;
  }
}

TEST_F(Agents, TextObjectionsKeepTheirTextThroughAMerge) {
  CVoteObj model;
  second.AddObjectionText(1, 2, u"xy", 2, model);
  first.AddObjectionText(0, 1, u"q", 1, model);
  target.MergeObjections(first, second);
  ASSERT_EQ(target.GetObjectionCount(), 2);
  EXPECT_EQ(target.ObjectionText(target.Objections()[0]), u"q");
  EXPECT_EQ(target.ObjectionText(target.Objections()[1]), u"xy");
  CVoteAgent removing("removing");
  removing.AddObjectionText(0, 2, nullptr, 0, model);
  EXPECT_EQ(removing.Objections()[0].textOffset, -1);
}

TEST_F(Agents, NotesAreCutAroundObjections) {
  // The note covers 0 to 3. The objection at 1 splits it into 0 and 2 to 3, and its sources split
  // alike.
  first.AddNote(0, 4, 0, 4);
  second.AddObjection(1, 1, 3, 1);
  second.AddNote(6, 1, 8, 1);
  target.MergeObjections(first, second);
  EXPECT_THAT(Ranges(target.Notes()), ElementsAre(Range{0, 1, 0, 1}, Range{2, 2, 2, 2}, Range{6, 1, 8, 1}));
}

TEST_F(Agents, OrdersInsertionsFromOneSource) {
  first.AddObjection(7, 0, 12, 1);
  first.AddObjection(7, 0, 9, 1);
  // This one has the lowest source position, 3, but comes from kSourceC, so it stays behind the
  // two others, which are sorted by position.
  first.AddObjection(7, 0, 3, 1, 0, kSourceC);
  first.OrderInsertions();
  EXPECT_THAT(Ranges(first.Objections()), ElementsAre(Range{7, 0, 9, 1}, Range{7, 0, 12, 1}, Range{7, 0, 3, 1}));
}

TEST(QuotesAgent, ReplacesAGraveAccentInsideAWordUnlessAnObjectionTakesPartOfTheSameRunOfB) {
  ReadLine a(u"x`y");
  ReadLine b(u"x'y");
  CVSynchManager synchs;
  CVAgentQuotes alone;
  alone.Conduct(&synchs, &a.res, &b.res, nullptr);
  EXPECT_THAT(Ranges(alone.Objections()), ElementsAre(Range{1, 1, 1, 1}));
  // An objection that already takes B's first two objects for A's first one leaves B's apostrophe to it.
  CVAgentQuotes after;
  after.AddObjection(0, 1, 0, 2);
  after.Conduct(&synchs, &a.res, &b.res, nullptr);
  EXPECT_THAT(Ranges(after.Objections()), ElementsAre(Range{0, 1, 0, 2}));
}

// Two single quotes before a word that B reads as one double quote give way to B's. The agent weighs the plain
// apostrophe, double quote and grave accent; typographic quotes in A are no marks to it and are left to the other
// agents.
TEST(QuotesAgent, TakesOneDoubleQuoteForTwoSingleOnes) {
  struct Case {
    std::u16string_view single, twice;
    bool replaced;
  };
  const Case cases[] = {{u"'", u"\"", true}, {u"\u2018", u"\u201C", false}, {u"\u2018", u"\"", false}};
  for (const Case& c : cases) {
    // The two marks, 100 to 106 and 110 to 116, both lie under B's single mark from 100 to 116, so
    // two objects face one.
    CVoteRes a =
        Make({{c.single, 100, 6}, {c.single, 110, 6}, {u"f", 125, 16}, {u"o", 145, 16}, {u"x", 165, 16, true}});
    CVoteRes b = Make({{c.twice, 100, 16}, {u"f", 125, 16}, {u"o", 145, 16}, {u"x", 165, 16, true}});
    CVSynchManager synchs;
    CVAgentQuotes agent;
    agent.Conduct(&synchs, &a, &b, nullptr);
    if (c.replaced) {
      EXPECT_THAT(Ranges(agent.Objections()), ElementsAre(Range{0, 2, 0, 1}));
    } else {
      // Other objections are allowed here; just the two-for-one replacement must be absent.
      EXPECT_THAT(Ranges(agent.Objections()), Not(Contains(Range{0, 2, 0, 1}))) << static_cast<int>(c.single[0]);
    }
  }
}

// A grave accent that B reads as an apostrophe at the start of a word keeps A's reading, also where the quote is
// a word of its own; A's reading is marked only at the first such place.
TEST(QuotesAgent, KeepsAGraveAccentThatBeginsAWord) {
  struct Case {
    bool quoteEndsWord;
    std::vector<Range> objections;
  };
  const Case cases[] = {{false, {Range{1, 1, 0, 0}}}, {true, {Range{1, 1, 0, 0}}}};
  for (const Case& c : cases) {
    const auto read = [&](std::u16string_view quote) {
      return Make({{u"a", 100, 16, true},
                   {quote, 125, 6, c.quoteEndsWord},
                   {u"b", 140, 16, true},
                   {quote, 165, 6},
                   {u"c", 180, 16, true}});
    };
    CVoteRes a = read(u"`");
    CVoteRes b = read(u"'");
    CVSynchManager synchs;
    CVAgentQuotes agent;
    agent.Conduct(&synchs, &a, &b, nullptr);
    EXPECT_EQ(Ranges(agent.Objections()), c.objections) << c.quoteEndsWord;
  }
}

TEST(RejectAgent, TakesTheOtherReadingOfARejectedCharacterThatSharesItsObject) {
  // A holds a rejected character and a letter in one object, which B reads as two letters in one object.
  CVoteRes a = Make({{u"a", 100, 20}, {u"\uFFFDb", 125, 30}, {u"c", 160, 20, true}});
  CVoteRes b = Make({{u"a", 100, 20}, {u"xb", 125, 30}, {u"c", 160, 20, true}});
  CVSynchManager synchs;
  CVAgentReject agent;
  agent.Conduct(&synchs, &a, &b, nullptr);
  EXPECT_THAT(Ranges(agent.Objections()), ElementsAre(Range{1, 1, 1, 1}));
}

TEST(AgentRoutines, MapsRunsThroughTheLinks) {
  // Objects 0..3 map to {4}, {4}, {5}, {7} in the other result; 4 to 6 map to {4, 5}, {5}, {6}.
  const HASH entries[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}, {7, 0}, {8, 0}, {8, 0}};
  const int list[] = {4, 4, 5, 7, 4, 5, 5, 6, 9};
  CVSyncArray side;
  side.Alloc(7);
  for (int i = 0; i < 7; ++i) {
    side.OpenEntry();
    // entries[i + 1].first is where the partners of object i end; for object 4 these are list[4]
    // and list[5], which gives 4 and 5.
    for (int k = entries[i].first; k < entries[i + 1].first; ++k) side.AppendToCurr(list[k]);
  }
  side.Close(7, 9);
  int first = 0;
  int count = 0;
  EXPECT_FALSE(getMappedRange(side, &first, &count, 0, 4));  // a gap from 5 to 7
  // The partners 4, 5, 5, 6 repeat one object but leave no gap, so they make a range of 3 from 4.
  EXPECT_TRUE(getMappedRange(side, &first, &count, 4, 3));
  EXPECT_EQ(first, 4);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(getMappedRange(side, &first, &count, 4, 0));
  side.Mark(5, 0x2);
  EXPECT_FALSE(getMappedRange2(side, &first, &count, 4, 3));
}

TEST(AgentRoutines, TrimsTheEdgesOfTheHeights) {
  const auto mean = [](std::vector<int> heights) {
    std::vector<CVoteObj> objs(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) objs[i].letter.height = static_cast<uint16_t>(heights[i]);
    unsigned short low = 0;
    unsigned short high = 0;
    return trimmedEdgeMean(false, &low, &high, objs.data(), static_cast<int>(objs.size()));
  };
  // This is the plain mean of all six, 90 / 6. In the next case the edges 10 and 26 drop out and
  // 48 / 4 = 12 remains, where the plain mean would be 14.
  EXPECT_EQ(mean({10, 10, 10, 10, 10, 40}), 15);
  EXPECT_EQ(mean({10, 12, 12, 12, 12, 26}), 12);
  EXPECT_EQ(mean({10, 20}), 15);
  EXPECT_EQ(mean({}), 0);
}

TEST(AgentRoutines, ListLookUps) {
  const unsigned codes[] = {3, 9, 27};
  EXPECT_TRUE(isCodeInList(codes, 3, 9));
  EXPECT_FALSE(isCodeInList(codes, 2, 27));
  const char16_t* words[] = {u"ab", u"abc"};
  // The length limits the word to abc, which must match an entry whole: with just ab in the list
  // the last call fails.
  EXPECT_TRUE(isWordInList(words, 2, u"abcd", 3));
  EXPECT_FALSE(isWordInList(words, 2, u"abcd", 4));
  EXPECT_FALSE(isWordInList(words, 1, u"abcd", 3));

  const HASH entries[] = {{0, 0}, {2, 0}, {3, 0}};
  const int links[] = {8, 4, 4};
  CVArray<int, int> objects;
  objects.Add(1);
  objects.Add(0);
  CVArray<int, int> indexes;
  // Object 1 gives 4; object 0 gives 8 and 4, and the repeated 4 is dropped. The second call has
  // nothing new to add and returns false.
  EXPECT_TRUE(collectLCindexes(objects, indexes, entries, links));
  EXPECT_THAT(std::vector<int>(indexes.begin(), indexes.end()), ElementsAre(4, 8));
  EXPECT_FALSE(collectLCindexes(objects, indexes, entries, links));
}

}  // namespace
}  // namespace velmora::test
