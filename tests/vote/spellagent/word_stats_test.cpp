#include <gmock/gmock.h>

#include <memory>

#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/align/vote_sync.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"

namespace velmora::test {
namespace {

CVoteRes Read(std::u16string_view line) {
  LetterLines letters;
  letters.Line(line);
  CVoteRes res;
  res.readLetters(letters.Letters());
  return res;
}

struct Aligned {
  Aligned(std::u16string_view a, std::u16string_view b) : x(Read(a)), y(Read(b)) {
    sync.Syncronize(&x, &y);
    sync.Differ();
    const CVoteRes* other = nullptr;
    xSide = Side(sync.GetArray(&x, &other));
    ySide = Side(sync.GetArray(&y, &other));
  }
  // The statistics of `count` objects of X from `from` on, against Y.
  SpellWordStats Stats(int from, int count, SpellWordStats stats = {}) {
    agent.GetWordStats(xSide, ySide, x, y, from, count, &stats, breaks, kBreakListSize);
    return stats;
  }
  CVoteRes x, y;
  CVoteSync sync;
  Side xSide, ySide;
  CVAgentSpell agent;
  int breaks[kBreakListSize];
};

TEST(SpellWordStats, EqualWordsHaveNoDifferences) {
  const StartedLibrary library(INIT_CHARACTERS);
  Aligned run(u"the fox", u"the fox");
  const SpellWordStats stats = run.Stats(0, 3);
  EXPECT_EQ(stats.differing, 0);
  EXPECT_EQ(stats.breaks, 0);
  EXPECT_EQ(stats.unmatched, 0);
  EXPECT_EQ(stats.meanWidth, LetterLines::kPitch - 4);
  EXPECT_EQ(run.breaks[0], -1);
}

TEST(SpellWordStats, ALetterReadDifferentlyCountsAsALetterDifference) {
  const StartedLibrary library(INIT_CHARACTERS);
  Aligned run(u"the fox", u"the fax");
  const SpellWordStats stats = run.Stats(4, 3);
  EXPECT_EQ(stats.differing, 1);
  EXPECT_EQ(stats.alphaDiffs, 1);
  EXPECT_EQ(stats.otherDiffs, 0);
}

TEST(SpellWordStats, AnEmptyOrNegativeRunLeavesTheStatisticsZero) {
  const StartedLibrary library(INIT_CHARACTERS);
  Aligned run(u"the fox", u"the fox");
  SpellWordStats stale;
  stale.differing = 7;
  stale.unmatched = 7;
  EXPECT_EQ(run.Stats(-1, 3, stale).differing, 0);
  EXPECT_EQ(run.Stats(0, 0, stale).unmatched, 0);
}

// Objects of X that have no partner in a much shorter Y: the partner's successor is looked up in Y, not in any
// other result, so the walk stays inside Y.
TEST(SpellWordStats, UnmatchedObjectsAgainstAShortReadingStayInsideIt) {
  const StartedLibrary library(INIT_CHARACTERS);
  Aligned run(u"the foxes jumped", u"the");
  const SpellWordStats stats = run.Stats(0, run.x.GetCount());
  EXPECT_GT(stats.unmatched, 0);
  EXPECT_EQ(stats.unmatched, stats.otherDiffs);
}

// The third reading of a vote is often the shortest: a word that it cuts short leaves objects of the first without
// partners at its very end, and the partner's successor is looked up in the third reading itself, which the second,
// longer reading would overrun.
TEST(SpellWordStats, AWordCutShortByTheThirdReadingGivesNoBreak) {
  const StartedLibrary library(INIT_CHARACTERS);
  const CVoteRes second = Read(u"the foxes ran");
  Aligned third(u"the fox", u"the f");
  ASSERT_LT(third.y.GetCount(), second.GetCount());
  const SpellWordStats stats = third.Stats(4, 3);
  EXPECT_EQ(stats.unmatched, 2);
  EXPECT_EQ(stats.breaks, 0);
  EXPECT_EQ(third.breaks[0], -1);
}

// An object without partners maps to the object after the last partner so far.
TEST(SpellWordStats, MappedPositionOfAnUnlinkedObject) {
  const StartedLibrary library(INIT_CHARACTERS);
  Aligned linked(u"the fox", u"the fox");
  for (int i = 0; i < linked.x.GetCount(); ++i) EXPECT_EQ(mappedPosition(linked.xSide, i), i) << i;
  // The last letter of "foox" and the space after "the" have no partner: each maps one past the partner of the
  // object before it.
  Aligned inserted(u"the foox", u"the fox");
  ASSERT_EQ(inserted.xSide.linkCount(7), 0);
  ASSERT_EQ(inserted.xSide.link(6, 0), 6);
  EXPECT_EQ(mappedPosition(inserted.xSide, 7), 7);
  Aligned cut(u"the fox", u"the");
  ASSERT_EQ(cut.xSide.linkCount(3), 0);
  EXPECT_EQ(mappedPosition(cut.xSide, 3), 3);
}

}  // namespace
}  // namespace velmora::test
