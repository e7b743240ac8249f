#include <gmock/gmock.h>

#include <random>
#include <vector>

#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/expert_statics.h"
#include "vote/link/link_agent.h"
#include "vote/link/link_expert.h"
#include "vote/link/link_queries.h"

namespace velmora::test {
namespace {

class LinkAgent : public ::testing::Test {
 protected:
  ~LinkAgent() override { VoteFreeExpertStatics(); }

  // Objections of A = `first` against B = `second`, each one line of text.
  const CVArray<CVObjection>& Conduct(std::u16string_view first, std::u16string_view second) {
    LetterLines lines_a, lines_b;
    lines_a.Line(first);
    lines_b.Line(second);
    a_.readLetters(lines_a.Letters());
    b_.readLetters(lines_b.Letters());
    agent_.Conduct(&synchs_, &a_, &b_, nullptr);
    return agent_.Objections();
  }

  StartedLibrary library;
  CVoteRes a_, b_;
  CVSynchManager synchs_;
  CLinkAgent agent_;
};

TEST_F(LinkAgent, EqualReadingsRaiseNoObjection) {
  EXPECT_EQ(Conduct(u"the quick fox", u"the quick fox").GetCount(), 0);
  EXPECT_EQ(agent_.Notes().GetCount(), 0);
}

TEST_F(LinkAgent, DifferencesOfTextAloneAreLeftToTheOtherAgents) {
  EXPECT_EQ(Conduct(u"the qulck fox", u"the quick fox").GetCount(), 0);
  EXPECT_EQ(CVExpertStatics::Get().LinkExperts().GetCount(), 0);
}

// Objects of one line as (text, left), 16 wide, with the word end after the last.
CVoteRes Line(std::initializer_list<std::pair<std::u16string_view, int>> objects) {
  CVoteRes res;
  for (const auto& [text, left] : objects) {
    CVoteObj obj;
    obj.letter.left = static_cast<uint16_t>(left);
    obj.letter.top = 100;
    obj.letter.width = 16;
    obj.letter.height = 30;
    obj.letter.baseLine = 130;
    obj.letter.textSize = 30;
    obj.letter.language = LANG_ENG;
    res.Append(obj, text.data(), static_cast<int>(text.size()));
  }
  res.GetObj(res.GetCount() - 1).letter.layout |= POS_WORD_END | POS_LINE_END;
  return res;
}

TEST_F(LinkAgent, ReadingOrdersThatCrossAreWeighed) {
  a_ = Line({{u"x", 100}, {u"b", 140}, {u"a", 120}, {u"y", 160}});
  b_ = Line({{u"x", 100}, {u"a", 120}, {u"b", 140}, {u"y", 160}});
  agent_.Conduct(&synchs_, &a_, &b_, nullptr);
  CLinkExpArray& experts = CVExpertStatics::Get().LinkExperts();
  ASSERT_GT(experts.GetCount(), 0);
  // Without a dictionary the words weigh alike: a note, no objection.
  EXPECT_EQ(agent_.Objections().GetCount(), 0);
  EXPECT_EQ(agent_.Notes().GetCount(), 1);

  const int made = experts.GetCount();
  CLinkExp* expert = experts[0];
  int index = -1;
  FindLinkExpert(&index, expert->View(), expert->Diff());
  EXPECT_EQ(index, 0);
  EXPECT_EQ(experts.GetCount(), made);
}

// An object that the other engine did not read goes where its box puts it among the objects taken in the other
// result's order: into the line that it meets, or into a line of its own before a line that it stands above.
TEST_F(LinkAgent, UnreadObjectsArePlacedByTheirBoxes) {
  struct Case {
    int top;
    std::vector<int> order;
  };
  for (const Case& c : {Case{40, {3, 0, 1, 2, 4}}, Case{105, {0, 1, 2, 3, 4}}}) {
    SCOPED_TRACE(c.top);
    a_ = Line({{u"x", 100}, {u"a", 120}, {u"b", 140}, {u"q", 150}, {u"y", 160}});
    a_.GetObj(3).letter.top = static_cast<uint16_t>(c.top);
    a_.GetObj(3).letter.height = 20;
    b_ = Line({{u"x", 100}, {u"a", 120}, {u"b", 140}, {u"y", 160}});
    agent_.Conduct(&synchs_, &a_, &b_, nullptr);
    CVArray<int, int> objects;
    CVArray<uint32_t, uint32_t> gaps;
    agent_.OrderByOther(objects, gaps, &b_, 0, b_.GetCount(), 0, a_.GetCount());
    EXPECT_THAT(std::vector<int>(objects.begin(), objects.end()), ::testing::ElementsAreArray(c.order));
    EXPECT_EQ(gaps.GetCount(), objects.GetCount() + 1);
    agent_.Reset();
    VoteFreeExperts();
  }
}

// Seeded damage: objects moved, split, dropped and emptied. The agent must stay inside A and finish.
TEST_F(LinkAgent, DamagedReadingsAreHandledSafely) {
  std::mt19937 random(11);
  constexpr std::u16string_view kLetters = u"abcdefghilmnorstu \uFFFD";
  for (int round = 0; round < 200; ++round) {
    VoteFreeExperts();
    agent_.Reset();
    CVoteRes a, b;
    const int count = 2 + static_cast<int>(random() % 20);
    for (int i = 0; i < count; ++i) {
      CVoteObj obj;
      obj.letter.left = static_cast<uint16_t>(100 + 20 * i);
      obj.letter.top = static_cast<uint16_t>(100 + (i > count / 2 ? 40 : 0));
      obj.letter.width = static_cast<uint16_t>(random() % 4 == 0 ? 0 : 16);
      obj.letter.height = 30;
      obj.letter.baseLine = static_cast<uint16_t>(obj.letter.top + 30);
      obj.letter.language = LANG_ENG;
      if (random() % 5 == 0) obj.letter.layout = POS_WORD_END;
      if (random() % 7 == 0) {  // a drop capital over two lines
        obj.letter.style = STY_DROPCAP;
        obj.letter.height = 70;
      }
      if (random() % 9 == 0) obj.letter.layout |= POS_LINE_END;
      const char16_t c = kLetters[random() % kLetters.size()];
      a.Append(obj, &c, 1);
      const int damage = static_cast<int>(random() % 6);
      if (damage == 0) continue;                                                       // dropped
      if (damage == 1) obj.letter.left = static_cast<uint16_t>(obj.letter.left + 25);  // out of order
      if (damage == 2) {
        obj.letter.width = 8;
        b.Append(obj, &c, 1);
        obj.letter.left = static_cast<uint16_t>(obj.letter.left + 8);
      }
      b.Append(obj, &c, 1);
    }
    if (b.IsEmpty()) continue;
    a.GetObj(a.GetCount() - 1).letter.layout |= POS_LINE_END;
    b.GetObj(b.GetCount() - 1).letter.layout |= POS_LINE_END;
    CVSynchManager synchs;
    agent_.Conduct(&synchs, &a, &b, nullptr);
    for (const CVObjection& objection : agent_.Objections()) {
      EXPECT_GE(objection.first, 0);
      EXPECT_LE(objection.first + objection.count, a.GetCount());
    }
  }
}

TEST(LinkWordVote, TheSharesOfDictionaryWordsDecide) {
  const auto stat = [](int words, int letters, int letters4, int digits) {
    CVSpellExpert::CVChrStat s;
    s.words = words;
    s.dictLetters = letters;
    s.dictLetters4 = letters4;
    s.dictDigits = digits;
    return s;
  };
  EXPECT_EQ(VoteWordStats(stat(4, 4, 3, 0), stat(4, 4, 1, 0)), 1);  // 800 > 496, and 300 > 80
  EXPECT_EQ(VoteWordStats(stat(4, 4, 1, 0), stat(4, 4, 3, 0)), 2);
  EXPECT_EQ(VoteWordStats(stat(1, 0, 0, 0), stat(1, 0, 0, 0)), 0);    // nothing accepted: close
  EXPECT_EQ(VoteWordStats(stat(3, 10, 5, 0), stat(3, 10, 6, 0)), 0);  // 1000 <= 3100: close, several words
  EXPECT_EQ(VoteWordStats(stat(1, 10, 6, 0), stat(1, 10, 5, 0)), 1);  // close, single words: the longer wins
}

}  // namespace
}  // namespace velmora::test
