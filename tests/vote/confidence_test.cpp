/*
 * Checks how agreement between readings is turned into a confidence grade. CompareLinkedCodes
 * rates two texts with a level; SetConfidenceLevel aligns whole results through the
 * synchronisation manager and writes a grade into their letters, from 0 for agreement up to 90
 * here for e against c.
 */
#include <gmock/gmock.h>

#include <string_view>

#include "tests/vote/vote_fixture.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/decider/confidence.h"
#include "vote/results/vote_result.h"

namespace velmora::test {
namespace {

// Masks out the other bits of uncertainty, so that just the grade is compared.
int Confidence(const CVoteRes& res, int i) { return res.GetObj(i).letter.uncertainty & UNC_GRADE_MASK; }

TEST(Confidence, ComparesLinkedTexts) {
  // The pair O and 0 gives kAgreeAlmost even where the second letter differs, as in Oa and 0b. A
  // shared beginning is not enough when the lengths differ: ab and abc give kAgreeNone, r and rn
  // do not.
  const struct {
    std::u16string_view a, b;
    int level;
  } cases[] = {
      {u"abc", u"abc", kAgreeAll},  {u"O", u"0", kAgreeAlmost},   {u"aO", u"a0", kAgreeAlmost},
      {u"Oa", u"0b", kAgreeAlmost}, {u"ab", u"ax", kAgreePartly}, {u"e", u"c", kAgreeNone},
      {u"r", u"rn", kAgreeAlmost},  {u"rn", u"n", kAgreeAlmost},  {u"rn", u"mm", kAgreeNone},
      {u"ab", u"abc", kAgreeNone},
  };
  for (const auto& c : cases) {
    int level = -5;
    CompareLinkedCodes(c.a.data(), c.b.data(), {0, static_cast<int>(c.a.size())}, {0, static_cast<int>(c.b.size())},
                       level);
    EXPECT_EQ(level, c.level) << static_cast<char>(c.a[0]) << c.a.size() << static_cast<char>(c.b[0]) << c.b.size();
  }
}

TEST(Confidence, TwoEnginesRateAgreementsAndDisagreements) {
  CVoteRes a = Make({{u"a", 100, 20}, {u"O", 125, 20}, {u"e", 150, 20, true}});
  CVoteRes b = Make({{u"a", 100, 20}, {u"0", 125, 20}, {u"c", 150, 20, true}});
  CVSynchManager synchs;
  SetConfidenceLevel(&synchs, &a, &b, nullptr);
  EXPECT_EQ(Confidence(a, 0), 0);
  EXPECT_EQ(Confidence(a, 1), 20);
  EXPECT_EQ(Confidence(a, 2), 90);
  EXPECT_EQ(Confidence(b, 2), 90);
}

// The line-end space, which links to nothing, pairs with the other side's line-end space that follows the last object
// any earlier object links to, also where the reading orders cross just before it.
TEST(Confidence, ALineEndSpacePairsWithTheOneAfterTheLastLinkedObject) {
  CVoteRes a = Make({{u"x", 100, 20}, {u"y", 200, 20}, {u" ", 230, 0}});
  CVoteRes b = Make({{u"y", 200, 20}, {u"x", 100, 20}, {u" ", 230, 0}});
  CVSynchManager synchs;
  SetConfidenceLevel(&synchs, &a, &b, nullptr);
  // x links to 1 and y to 0, so the last object linked is 1 and the space pairs with 2. Following
  // y alone would lead to 1, which is x.
  EXPECT_EQ(Confidence(a, 2), 0);
  EXPECT_EQ(Confidence(b, 2), 0);
}

}  // namespace
}  // namespace velmora::test
