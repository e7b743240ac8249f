#include <gmock/gmock.h>

#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/expert_statics.h"
#include "vote/link/link_agent.h"
#include "vote/link/link_expert.h"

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

}  // namespace
}  // namespace velmora::test
