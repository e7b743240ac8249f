#include <gmock/gmock.h>
#include <velmora/page_images.h>

#include <random>
#include <vector>

#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "spell/spell.h"
#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/align/differences.h"
#include "vote/align/synch_manager.h"
#include "vote/decider/superior.h"
#include "vote/experts/expert_statics.h"
#include "vote/link/link_agent.h"
#include "vote/link/link_expert.h"
#include "vote/vote.h"

namespace velmora::test {
namespace {

// One object drawn by hand: its text, box and layout.
struct Drawn {
  std::u16string_view text;
  int left = 0;
  int top = 100;
  int width = 16;
  int height = 30;
  unsigned layout = 0;
  unsigned style = 0;
};

CVoteRes Draw(std::initializer_list<Drawn> objects) {
  CVoteRes res;
  for (const Drawn& d : objects) {
    CVoteObj obj;
    obj.letter.left = static_cast<uint16_t>(d.left);
    obj.letter.top = static_cast<uint16_t>(d.top);
    obj.letter.width = static_cast<uint16_t>(d.width);
    obj.letter.height = static_cast<uint16_t>(d.height);
    obj.letter.baseLine = static_cast<uint16_t>(d.top + d.height);
    obj.letter.textSize = static_cast<uint16_t>(d.height);
    obj.letter.language = LANG_ENG;
    obj.letter.layout = static_cast<uint16_t>(d.layout);
    obj.letter.style = static_cast<uint16_t>(d.style);
    res.Append(obj, d.text.data(), static_cast<int>(d.text.size()));
  }
  return res;
}

// The piece of a side that begins with the object, or null.
const LINKPIECE* PieceAt(const CLinkExp& expert, int side, int object) {
  for (const LINKPIECE* piece : expert.Pieces(side)) {
    if (piece->first == object && piece->count > 0) return piece;
  }
  return nullptr;
}

// Its kind; a placeholder stands for no such piece.
PieceKind KindAt(const CLinkExp& expert, int side, int object) {
  const LINKPIECE* piece = PieceAt(expert, side, object);
  return piece != nullptr ? piece->kind : PieceKind::kPlaceholder;
}

constexpr unsigned kWordEnd = POS_WORD_END;
constexpr unsigned kLineEnd = POS_WORD_END | POS_LINE_END;

class LinkRules : public ::testing::Test {
 protected:
  ~LinkRules() override { VoteFreeExpertStatics(); }

  // Runs the agent with (a, b) and gives its objections.
  const CVArray<CVObjection>& Conduct() {
    agent_.Conduct(&synchs_, &a_, &b_, nullptr);
    return agent_.Objections();
  }

  CLinkExpArray& Experts() { return CVExpertStatics::Get().LinkExperts(); }

  // The first result of the last run with the agent's objections applied, as text. A rebuilt line ends in a space
  // object of its own, which the results drawn here lack, so spaces before a line end are left out.
  std::u16string Applied() {
    CSuperior superior;
    CVoteRes out;
    EXPECT_TRUE(superior.ApplyObjections(&agent_, &out));
    return Lines(out);
  }

  static std::u16string Lines(const CVoteRes& res) {
    std::u16string text = Text(res);
    for (size_t at = text.find(u" |"); at != std::u16string::npos; at = text.find(u" |")) text.erase(at, 1);
    return text;
  }

  StartedLibrary library;
  CVoteRes a_, b_;
  CVSynchManager synchs_;
  CLinkAgent agent_;
};

// ---- Moving blocks of pieces ----

struct PieceList {
  explicit PieceList(int n) {
    for (int k = 0; k < n; ++k) {
      auto* piece = new LINKPIECE;
      piece->first = k;
      piece->count = 1;
      piece->rect = CVRect(static_cast<uint32_t>(10 * k), 0, static_cast<uint32_t>(10 * k + 8), 10);
      piece->kind = PieceKind::kOpen;
      pieces.Add(piece);
    }
  }
  ~PieceList() {
    for (LINKPIECE* piece : pieces) delete piece;
  }
  PieceList(const PieceList&) = delete;
  PieceList& operator=(const PieceList&) = delete;
  std::vector<int> Order() const {
    std::vector<int> order;
    for (const LINKPIECE* piece : pieces) order.push_back(piece->first);
    return order;
  }
  PieceArray pieces;
};

TEST(LinkMovePieces, BlocksMoveWholeToTheirPlace) {
  struct Case {
    const char* name;
    std::vector<int> listed;
    int at;
    int target;
    std::vector<PieceKind> kinds;  // of pieces 0.., the rest open
    std::vector<int> order;
    int first, last;
  };
  const std::vector<Case> cases = {
      {"one piece forward past the target", {5}, 5, 1, {}, {0, 1, 5, 2, 3, 4, 6}, 2, 2},
      {"a block back to end at the target", {1, 2}, 1, 4, {}, {0, 3, 4, 1, 2, 5, 6}, 3, 4},
      {"settled pieces after the block go with it",
       {4},
       4,
       0,
       {PieceKind::kOpen, PieceKind::kOpen, PieceKind::kOpen, PieceKind::kOpen, PieceKind::kOpen, PieceKind::kLinked},
       {0, 4, 5, 1, 2, 3, 6},
       1,
       2},
      {"a partner is left in its place",
       {4},
       4,
       0,
       {PieceKind::kOpen, PieceKind::kOpen, PieceKind::kOpen, PieceKind::kOpen, PieceKind::kOpen, PieceKind::kPartner},
       {0, 4, 1, 2, 3, 5, 6},
       1,
       1},
      {"a target inside the block moves nothing", {2, 3, 4}, 3, 3, {}, {0, 1, 2, 3, 4, 5, 6}, 2, 4},
      {"the only listed run around `at` moves", {1, 4}, 4, 6, {}, {0, 1, 2, 3, 5, 6, 4}, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceList list(7);
    for (size_t k = 0; k < c.kinds.size(); ++k) list.pieces[static_cast<int>(k)]->kind = c.kinds[k];
    CVArray<int, int> positions;
    for (const int p : c.listed) positions.Add(p);
    int first = -1, last = -1;
    CLinkExp::MovePieces(&first, &last, list.pieces, positions, c.at, c.target);
    EXPECT_EQ(list.Order(), c.order);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST(LinkMovePieces, ASettledPieceOnANewLineStaysBehind) {
  PieceList list(5);
  list.pieces[3]->kind = PieceKind::kLinked;
  list.pieces[3]->before = kGapLineEnd;
  CVArray<int, int> positions;
  positions.Add(2);
  int first = -1, last = -1;
  CLinkExp::MovePieces(&first, &last, list.pieces, positions, 2, 0);
  EXPECT_EQ(list.Order(), (std::vector<int>{0, 2, 1, 3, 4}));
  EXPECT_THROW(CLinkExp::MovePieces(&first, &last, list.pieces, positions, 2, 9), voteerr);
}

// ---- Line statistics ----

TEST_F(LinkRules, LineStatisticsLeaveOutSmallMarksAndTheExtremesOfLongLines) {
  // Line 1: twenty letters of heights 30 but one of 40 and one of 20, then a reading difference. Line 2: marks alone.
  CVoteRes a, b;
  for (int k = 0; k < 20; ++k) {
    const int height = k == 3 ? 40 : k == 7 ? 20 : 30;
    const int top = 100 + (30 - height);
    const std::initializer_list<Drawn> one = {{u"m", 100 + 20 * k, top, 16, height, 0}};
    for (CVoteRes* res : {&a, &b}) res->Append(Draw(one).GetObj(0), u"m", 1);
  }
  const CVoteRes tail_a = Draw({{u"x", 520, 100, 16, 30, kWordEnd},
                                {u"y", 540, 100, 16, 30, kLineEnd},
                                {u".", 100, 160, 4, 4, 0},
                                {u",", 110, 164, 4, 6, kLineEnd}});
  const CVoteRes tail_b = Draw({{u"y", 540, 100, 16, 30, kWordEnd},
                                {u"x", 520, 100, 16, 30, kLineEnd},
                                {u".", 100, 160, 4, 4, 0},
                                {u",", 110, 164, 4, 6, kLineEnd}});
  for (int k = 0; k < tail_a.GetCount(); ++k) {
    a.Append(tail_a.GetObj(k), tail_a.GetObjText(k).data(), 1);
    b.Append(tail_b.GetObj(k), tail_b.GetObjText(k).data(), 1);
  }
  a_ = a;
  b_ = b;
  Conduct();
  ASSERT_GT(Experts().GetCount(), 0);
  CLinkExp& expert = *Experts()[0];
  LineRecords records;
  expert.LineStats(1, records);
  ASSERT_EQ(records.GetCount(), 2);
  // 22 tall objects: without the highest and lowest of each edge, the tops and bottoms are those of the others.
  EXPECT_EQ(records[0].top, 100u);
  EXPECT_EQ(records[0].bottom, 130u);
  EXPECT_EQ(records[0].base, 130u);
  // The marks alone: their own means.
  EXPECT_EQ(records[1].top, 162u);
  EXPECT_EQ(records[1].bottom, 167u);
}

// ---- Pieces across lines ----

// The lines of the tests below as the first engine reads them, or crossed as the second one does.
CVoteRes TwoLines(bool crossed) {
  const Drawn cd[] = {{u"c", 150}, {u"d", 170, 100, 16, 30, crossed ? kWordEnd : kLineEnd}};
  const Drawn ef[] = {{u"e", 100, 140}, {u"f", 120, 140, 16, 30, crossed ? kLineEnd : kWordEnd}};
  const Drawn& c = crossed ? ef[0] : cd[0];
  const Drawn& d = crossed ? ef[1] : cd[1];
  const Drawn& e = crossed ? cd[0] : ef[0];
  const Drawn& f = crossed ? cd[1] : ef[1];
  return Draw({{u"a", 100},
               {u"b", 120, 100, 16, 30, kWordEnd},
               {u" ", 136},
               c,
               d,
               e,
               f,
               {u" ", 136, 140},
               {u"g", 150, 140},
               {u"h", 170, 140, 16, 30, kLineEnd}});
}

// "ab cd|ef gh|" read by the second engine as "ab ef|cd gh|": each of the two middle words taken into the other line.
TEST_F(LinkRules, WordsReadInTheOtherLineLeaveTheRightReadingAlone) {
  a_ = TwoLines(false);
  b_ = TwoLines(true);
  // Without a dictionary neither reading is better: nothing is changed.
  EXPECT_EQ(Conduct().GetCount(), 0);
  EXPECT_EQ(Applied(), Lines(a_));
  ASSERT_GT(Experts().GetCount(), 0);
  // The pieces read out of order are linked one to one.
  int linked = 0;
  for (CLinkExp* expert : Experts()) {
    for (const int side : {1, 2}) {
      for (const LINKPIECE* piece : expert->Pieces(side)) {
        if ((piece->diff & DIFF_ORDER) == 0) continue;
        EXPECT_EQ(piece->kind, PieceKind::kLinked);
        ++linked;
      }
    }
  }
  EXPECT_EQ(linked, 2);
}

// Where linking joins two lines of a side into one, the objects after the difference that stood on its last line
// are on the joined line, and those of later lines keep their own lines.
TEST_F(LinkRules, LinesJoinedByLinkingNumberTheObjectsAfterTheDifference) {
  const std::initializer_list<Drawn> third = {{u"i", 100, 180}, {u"j", 120, 180, 16, 30, kLineEnd}};
  a_ = TwoLines(false);
  b_ = TwoLines(true);
  for (CVoteRes* res : {&a_, &b_}) {
    const CVoteRes line = Draw(third);
    for (int k = 0; k < line.GetCount(); ++k) res->Append(line.GetObj(k), line.GetObjText(k).data(), 1);
  }
  Conduct();
  CLinkExp* spanning = nullptr;
  for (CLinkExp* expert : Experts()) {
    if (expert->Start(1) <= 4 && expert->End(1) >= 5 && expert->End(1) < 8) spanning = expert;
  }
  ASSERT_NE(spanning, nullptr);
  CLinkExp& expert = *spanning;
  const CVoteRes* res = expert.Res(1);
  const int last_inside = expert.End(1);
  const int line_before = expert.LineOfObject(res, last_inside, -1);
  // Join the difference's lines: no piece ends a line any more, and the line copy is made again from the pieces.
  for (LINKPIECE* piece : expert.Pieces(1)) {
    piece->before &= ~kGapLineEnd;
    piece->after &= ~kGapLineEnd;
  }
  LineRecords records;
  expert.LineStats(1, records);
  const int joined = expert.LineOfObject(res, last_inside, -1);
  EXPECT_EQ(joined, line_before - 1);
  // "g" follows the difference on its last line; "i" stands on the next line.
  EXPECT_EQ(expert.LineOfObject(res, 8, -1), joined);
  EXPECT_EQ(expert.LineOfObject(res, 10, -1), joined + 1);
  EXPECT_TRUE(expert.OnSameLine(res, -1, 8, last_inside));
  EXPECT_FALSE(expert.OnSameLine(res, -1, 10, last_inside));
}

// ---- Drop capitals ----

// "When the|it|" with a drop capital W over both lines. The second engine reads the W after the first line, as the
// start of the second.
CVoteRes DropCapitalFirst(int capital_left = 100) {
  return Draw({{u"W", capital_left, 100, 50, 70, kWordEnd, STY_DROPCAP},
               {u"h", 156},
               {u"e", 176},
               {u"n", 196, 100, 16, 30, kWordEnd},
               {u" ", 212},
               {u"t", 226},
               {u"h", 246},
               {u"e", 266, 100, 16, 30, kLineEnd},
               {u"i", 156, 140},
               {u"t", 176, 140, 16, 30, kLineEnd}});
}

CVoteRes DropCapitalLater(int capital_top, int capital_height) {
  return Draw({{u"h", 156},
               {u"e", 176},
               {u"n", 196, 100, 16, 30, kWordEnd},
               {u" ", 212},
               {u"t", 226},
               {u"h", 246},
               {u"e", 266, 100, 16, 30, kLineEnd},
               {u"W", 100, capital_top, 50, capital_height, kWordEnd, STY_DROPCAP},
               {u"i", 156, 140},
               {u"t", 176, 140, 16, 30, kLineEnd}});
}

TEST_F(LinkRules, ADropCapitalReadAfterItsLineIsLinkedAsItStands) {
  a_ = DropCapitalFirst();
  b_ = DropCapitalLater(100, 70);
  Conduct();
  EXPECT_EQ(Applied(), Lines(a_));
  ASSERT_GT(Experts().GetCount(), 0);
  for (CLinkExp* expert : Experts()) {
    for (const int side : {1, 2}) {
      for (const LINKPIECE* piece : expert->Pieces(side)) EXPECT_NE(piece->kind, PieceKind::kPlaceholder);
    }
  }
}

TEST_F(LinkRules, ADropCapitalMisreadInTheNextLineGetsAPlaceholder) {
  a_ = DropCapitalFirst();
  b_ = DropCapitalLater(140, 30);  // read as a letter of the second line only
  Conduct();
  ASSERT_GT(Experts().GetCount(), 0);
  int placeholders = 0;
  for (CLinkExp* expert : Experts()) {
    for (const int side : {1, 2}) {
      for (const LINKPIECE* piece : expert->Pieces(side)) {
        if (piece->kind != PieceKind::kPlaceholder) continue;
        ++placeholders;
        EXPECT_EQ(side, 2);
        EXPECT_EQ(piece->sourceFirst, 0);  // A's drop capital
        EXPECT_EQ(piece->sourceCount, 1);
      }
    }
  }
  EXPECT_EQ(placeholders, 1);
  // The first engine's reading stands; the second's gets the capital where it belongs.
  EXPECT_EQ(Applied(), Lines(a_));
  VoteFreeExperts();
  agent_.Reset();
  agent_.Conduct(&synchs_, &b_, &a_, nullptr);
  EXPECT_EQ(Applied(), u"When the|it|");
}

// A capital set apart from its lines still starts them: the lines that it spans stand at its height.
TEST_F(LinkRules, ADropCapitalSetApartFromItsLinesGetsAPlaceholder) {
  a_ = DropCapitalFirst(60);  // 46 pixels left of its text, most of its own width
  b_ = DropCapitalLater(140, 30);
  Conduct();
  int placeholders = 0;
  for (CLinkExp* expert : Experts()) {
    for (const LINKPIECE* piece : expert->Pieces(2)) {
      if (piece->kind == PieceKind::kPlaceholder && piece->sourceFirst == 0 && piece->sourceCount == 1) ++placeholders;
    }
  }
  EXPECT_EQ(placeholders, 1);
}

// The same capital after a mark of each reading that only it has, each on a line of its own: A's mark stands before
// the capital, so where A reads the capital nothing links to; B's mark lies above and left of the capital. When the
// second engine's capital moves to the front of its pieces, where the first engine reads it, B's mark stays before it.
TEST_F(LinkRules, AMarkAboveADropCapitalStaysBeforeItWhenTheCapitalMovesToTheFront) {
  const auto after_mark = [](CVoteRes mark, const CVoteRes& text) {
    for (int k = 0; k < text.GetCount(); ++k) mark.Append(text.GetObj(k), text.GetObjText(k).data(), 1);
    return mark;
  };
  a_ = after_mark(Draw({{u".", 300, 50, 6, 6, kLineEnd}}), DropCapitalFirst());
  b_ = after_mark(Draw({{u"'", 40, 60, 6, 10, kLineEnd}}), DropCapitalLater(100, 70));
  Conduct();
  ASSERT_EQ(Experts().GetCount(), 1);
  std::vector<int> order;
  for (const LINKPIECE* piece : Experts()[0]->Pieces(2)) order.push_back(piece->first);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{0, 8, 1}));  // ', W, "hen the"
  EXPECT_EQ(Applied(), Lines(a_));
}

// ---- A tall letter against letters of two lines ----

// "xl ab|cd|" with a tall l that reaches into the second line. The other engine reads two short letters there, one
// in each line: when neither is the same letter, they are what the lines hold and the tall letter is absorbed.
TEST_F(LinkRules, ATallLetterOverTwoLinesGivesWayToTheLettersOfThoseLines) {
  for (const std::u16string_view upper : {u"i", u"l"}) {
    SCOPED_TRACE(std::string(upper.begin(), upper.end()));
    VoteFreeExperts();
    agent_.Reset();
    a_ = Draw({{u"x", 100},
               {u"l", 120, 100, 16, 70, kWordEnd},
               {u" ", 136},
               {u"a", 150},
               {u"b", 170, 100, 16, 30, kLineEnd},
               {u"c", 150, 140},
               {u"d", 170, 140, 16, 30, kLineEnd}});
    b_ = Draw({{u"x", 100},
               {upper, 120, 100, 16, 30, kWordEnd},
               {u" ", 136},
               {u"a", 150},
               {u"b", 170, 100, 16, 30, kLineEnd},
               {u"i", 120, 140, 16, 30, kWordEnd},
               {u"c", 150, 140},
               {u"d", 170, 140, 16, 30, kLineEnd}});
    Conduct();
    EXPECT_EQ(Applied(), Lines(a_));
    ASSERT_GT(Experts().GetCount(), 0);
    const CLinkExp& expert = *Experts()[0];
    if (upper == u"i") {
      EXPECT_EQ(KindAt(expert, 1, 1), PieceKind::kAbsorbed);
      EXPECT_EQ(KindAt(expert, 2, 1), PieceKind::kLinked);
      EXPECT_EQ(KindAt(expert, 2, 5), PieceKind::kLinked);
    } else {
      EXPECT_NE(KindAt(expert, 1, 1), PieceKind::kAbsorbed);
    }
  }
}

// Three lines. The other engine puts the first s of the first line in the box of the second line and cuts that line's
// comma and two g's as one piece: the first engine's "gg" stands against that piece and the moved s. Only the other
// engine's pair stands out of its line's order, so the whole group is linked, the moved s with it.
TEST_F(LinkRules, APairOutOfItsLineOrderLinksItsWholeGroup) {
  a_ = Draw({{u"\uFFFD", 100},
             {u"g", 120},
             {u"s", 140},
             {u" ", 160},
             {u"s", 180, 100, 16, 30, kLineEnd},
             {u",", 100, 140},
             {u"g", 120, 140},
             {u"g", 140, 140, 16, 30, kLineEnd},
             {u"W", 100, 180},
             {u"d", 120, 180},
             {u"W", 140, 180, 0, 30},
             {u"\uFFFD", 160, 180, 16, 30, kWordEnd},
             {u"f", 180, 180},
             {u"m", 200, 180},
             {u",", 220, 180},
             {u"e", 240, 180, 0, 30},
             {u"\uFFFD", 260, 180, 0, 30, kLineEnd}});
  b_ = Draw({{u"\uFFFD", 100},
             {u"g", 120},
             {u"s", 140, 140},
             {u" ", 160},
             {u"s", 180, 100, 16, 30, kLineEnd},
             {u",", 125, 140},
             {u"g", 120, 140, 16, 30, POS_LINE_END},
             {u"g", 140, 140, 16, 30, kWordEnd},
             {u"W", 100, 180},
             {u"d", 120, 180},
             {u"f", 180, 180},
             {u"m", 200, 220},
             {u",", 220, 180},
             {u"e", 265, 180, 0, 30},
             {u"\uFFFD", 260, 180, 0, 30, kLineEnd}});
  Conduct();
  ASSERT_EQ(Experts().GetCount(), 1);
  const CLinkExp& expert = *Experts()[0];
  EXPECT_EQ(KindAt(expert, 1, 6), PieceKind::kLinked);  // "gg"
  EXPECT_EQ(KindAt(expert, 2, 5), PieceKind::kLinked);  // ",gg"
  EXPECT_EQ(KindAt(expert, 2, 2), PieceKind::kLinked);  // the moved s
}

// ---- One piece against several ----

// "xyl ab|cd|" with a tall l that reaches into the second line. The other engine reads y and x in the other order,
// a reject where the l stands, and an l at the end of the second line. The reject goes as noise; since the readings
// do not arrive at it by the same link, the l of the second line is not taken for the tall one, and both stand as
// they were read.
TEST_F(LinkRules, ANoisyBestPieceReachedByAnotherLinkKeepsTheOtherPiecesApart) {
  a_ = Draw({{u"x", 80},
             {u"y", 100},
             {u"l", 120, 100, 16, 70, kWordEnd},
             {u" ", 136},
             {u"a", 150},
             {u"b", 170, 100, 16, 30, kLineEnd},
             {u"c", 150, 140},
             {u"d", 170, 140, 16, 30, kLineEnd}});
  b_ = Draw({{u"y", 100},
             {u"x", 80},
             {u"\uFFFD", 120, 100, 16, 30, kWordEnd},
             {u" ", 136},
             {u"a", 150},
             {u"b", 170, 100, 16, 30, kLineEnd},
             {u"c", 150, 140},
             {u"d", 170, 140, 16, 30, kWordEnd},
             {u"l", 120, 140, 16, 30, kLineEnd}});
  Conduct();
  ASSERT_GT(Experts().GetCount(), 0);
  const CLinkExp& expert = *Experts()[0];
  EXPECT_EQ(KindAt(expert, 2, 2), PieceKind::kAbsorbed);  // the reject
  EXPECT_EQ(KindAt(expert, 1, 2), PieceKind::kGivenUp);   // the tall l
  EXPECT_EQ(KindAt(expert, 2, 8), PieceKind::kGivenUp);   // the l of the second line
  EXPECT_EQ(Applied(), Lines(a_));
}

// "the cloud" with the h read by the second engine as two stacked fragments, the upper one a little to the right of
// the lower one, and with the d of "cloud" read first. Linked by their left edges, the fragments cross the second
// engine's reading order, so the h starts a group of its own; the d passes over the rest of its word, which keeps
// most of the difference a matter of letters passed over rather than of crossings. The fragments lie under the h in
// reading order, so the upper one, read first, stands for the h's start: it follows the same link as the h, and the
// h and both fragments are linked as they stand. Taken for the larger lower fragment, the h would be merged with the
// fragments into one piece that is given up, or cut down to the lower fragment's height.
// Pairing carries a group on over a piece whose links all end in the group already, so that the letters read apart
// next to it join the same group.
TEST_F(LinkRules, PairingGoesOnPastAPieceLinkedIntoTheGroupAlready) {
  a_ = Draw({{u"t", 100},
             {u"i", 122, 100, 16, 11},
             {u"n", 120, 112, 16, 18},
             {u"h", 140, 100, 16, 30, kWordEnd},
             {u"a", 170, 100, 16, 30, kLineEnd}});
  b_ = Draw({{u"t", 100},
             {u"h", 120},
             {u"i", 142, 100, 16, 11},
             {u"n", 140, 112, 16, 18, kWordEnd},
             {u"a", 170, 100, 16, 30, kLineEnd}});
  Conduct();
  ASSERT_GT(Experts().GetCount(), 0);
  const CLinkExp& expert = *Experts()[0];
  // "in" for "h" and "h" for "in" side by side: one group of both readings' three letters.
  for (const int side : {1, 2}) {
    SCOPED_TRACE(side);
    const LINKPIECE* piece = PieceAt(expert, side, 1);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->count, 3);
  }
}

TEST_F(LinkRules, ALetterReadAsStackedFragmentsIsLinkedToBoth) {
  for (const int upper_left : {122, 124}) {  // the upper fragment overlaps the h by 14 and by 12 of its 16 pixels
    SCOPED_TRACE(upper_left);
    VoteFreeExperts();
    agent_.Reset();
    a_ = Draw({{u"t", 100},
               {u"h", 120},
               {u"e", 140, 100, 16, 30, kWordEnd},
               {u"c", 170},
               {u"l", 190},
               {u"o", 210},
               {u"u", 230},
               {u"d", 250, 100, 16, 30, kLineEnd}});
    b_ = Draw({{u"t", 100},
               {u"i", upper_left, 100, 16, 11},
               {u"n", 120, 112, 16, 18},
               {u"e", 140, 100, 16, 30, kWordEnd},
               {u"d", 250},
               {u"c", 170},
               {u"l", 190},
               {u"o", 210},
               {u"u", 230, 100, 16, 30, kLineEnd}});
    EXPECT_EQ(Conduct().GetCount(), 0);
    ASSERT_EQ(Experts().GetCount(), 1);
    const CLinkExp& expert = *Experts()[0];
    for (const auto& [side, object] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{2, 2}}) {
      SCOPED_TRACE(testing::Message() << "side " << side << ", object " << object);
      const LINKPIECE* piece = PieceAt(expert, side, object);
      EXPECT_TRUE(piece != nullptr && piece->count == 1 && piece->kind == PieceKind::kLinked);
    }
    CSuperior superior;
    CVoteRes out;
    ASSERT_TRUE(superior.ApplyObjections(&agent_, &out));
    EXPECT_EQ(Lines(out), Lines(a_));
    ASSERT_GT(out.GetCount(), 1);
    EXPECT_EQ(out.GetObj(1).Rect(), a_.GetObj(1).Rect());
  }
}

// English words are checked in the zone of a page that holds both readings.
class EnglishPage {
 public:
  EnglishPage() {
    EXPECT_EQ(SpellInit(), REC_OK);
    LANG_ENA english{};
    english[LANG_ENG] = 1;
    EXPECT_EQ(ChkAddEnabledLangDicts(english, &check_), REC_OK);
    EXPECT_EQ(kRecCreateImg(0, 800, 400, 300, 300, 1, &handle_), REC_OK);
    CZone zone;
    zone.rect = {0, 0, 800, 400};
    zone.langs = {LANG_ENG, LANG_NO};
    static_cast<CPage*>(handle_)->InsertOCRZone(0, zone);
  }
  ~EnglishPage() {
    kRecFreeImg(handle_);
    ChkFreeCheckHandle(check_);
    SpellQuit();
  }
  EnglishPage(const EnglishPage&) = delete;
  EnglishPage& operator=(const EnglishPage&) = delete;
  CPage* Page() const { return static_cast<CPage*>(handle_); }
  HCHK Check() const { return check_; }
  void Attach(CVoteRes& res) const {
    res.SetCheck(check_);
    res.SetPage(static_cast<CPage*>(handle_));
  }

 private:
  HCHK check_ = nullptr;
  HPAGE handle_ = nullptr;
};

// Letters of one line as an engine delivers them, closed by a zero-width space that ends the line.
CLetterCont Letters(std::initializer_list<Drawn> objects, int module) {
  CLetterCont cont;
  const auto add = [&](const Drawn& d) {
    LETTER letter = MakeLetter(d.text[0]);
    SetBox(letter, {d.left, d.top, d.left + d.width, d.top + d.height});
    letter.baseLine = static_cast<uint16_t>(d.top + d.height);
    letter.textSize = static_cast<uint16_t>(d.height);
    letter.language = LANG_ENG;
    SetModuleId(letter, module);
    SetLayout(letter, d.layout);
    cont.AddLetter(letter);
  };
  int right = 0;
  for (const Drawn& d : objects) {
    add(d);
    right = std::max(right, d.left + d.width);
  }
  add({u" ", right, 100, 0, 30, POS_LINE_END});
  return cont;
}

// "thousand" read whole by one engine and by the other with the h as two stacked fragments, the upper one a little to
// the right of the lower one, and with the d read fourth.
const std::initializer_list<Drawn> kFragmentedThousand = {{u"t", 100},
                                                          {u"i", 122, 100, 16, 11},
                                                          {u"n", 120, 112, 16, 18},
                                                          {u"d", 240},
                                                          {u"o", 140},
                                                          {u"u", 160},
                                                          {u"s", 180},
                                                          {u"a", 200},
                                                          {u"n", 220, 100, 16, 30, kWordEnd}};
const std::initializer_list<Drawn> kWholeThousand = {
    {u"t", 100}, {u"h", 120}, {u"o", 140}, {u"u", 160},
    {u"s", 180}, {u"a", 200}, {u"n", 220}, {u"d", 240, 100, 16, 30, kWordEnd}};
constexpr int kTindral = 12, kSumbrak = 2, kZelto = 15;

// With a dictionary attached, the whole h stands for both fragments, which stand as they were read: nothing of the
// whole reading is added to the fragmented one, neither its t, which the fragmented reading holds, nor its h, which
// the fragments hold, and the fragmented reading keeps each of its letters once, on its one line.
TEST_F(LinkRules, AWholeLetterAgainstItsFragmentsAddsNothingTheFragmentedReadingHolds) {
  const EnglishPage page;
  a_.readLetters(Letters(kFragmentedThousand, kTindral));
  b_.readLetters(Letters(kWholeThousand, kSumbrak));
  page.Attach(a_);
  page.Attach(b_);
  Conduct();
  for (CLinkExp* expert : Experts()) {
    for (const LINKPIECE* piece : expert->Pieces(1)) {
      if (piece->kind != PieceKind::kPlaceholder) continue;
      ADD_FAILURE() << "a placeholder for " << piece->sourceCount << " objects from " << piece->sourceFirst;
    }
  }
  EXPECT_EQ(Applied(), Lines(a_));
}

// The same readings in whole two-engine votes, each engine first: the voted line is one of the two readings, on one
// line, never a mixture with a letter lost or a letter left over.
TEST(LinkVote, AWholeLetterAgainstItsFragmentsLeavesNoStrayLetter) {
  const StartedLibrary library;
  const EnglishPage page;
  for (const auto& [strong, weak] :
       {std::pair{kTindral, kSumbrak}, std::pair{kSumbrak, kTindral}, std::pair{kZelto, kTindral}}) {
    SCOPED_TRACE(testing::Message() << "engines " << strong << " and " << weak);
    CLetterCont fragmented = Letters(kFragmentedThousand, strong);
    CLetterCont whole = Letters(kWholeThousand, weak);
    CLetterCont voted;
    ASSERT_EQ(VoteUltoA(&voted, page.Page(), page.Check(), &fragmented, &whole), REC_OK);
    EXPECT_THAT(Text(voted), testing::AnyOf(Text(fragmented), Text(whole)));
    _VoteQuit();
  }
}

// ---- Placeholders inside a rebuilt run ----

// Two lines from seeded damage: the second engine reads a drop capital b at the start of the second line, where the
// first reads nothing, and reads a few letters of the first line otherwise. The capital's placeholder falls inside
// the run of the first reading that is rebuilt: the capital must come out once, and no letter of the rebuilt run may
// be left over on a line of its own.
TEST_F(LinkRules, APlaceholderInsideARebuiltRunKeepsItsLetterAndLeavesNoneOver) {
  constexpr unsigned kEnds = POS_WORD_END | POS_LINE_END;
  const CVoteRes second_line = Draw({{u"r", 120, 140},
                                     {u"m", 140, 140},
                                     {u"u", 160, 140, 0, 30, kWordEnd},
                                     {u"s", 180, 140},
                                     {u"i", 200, 140, 16, 30, kWordEnd},
                                     {u"c", 220, 140, 16, 6, kEnds}});
  const auto with_second_line = [&](CVoteRes res) {
    for (int k = 0; k < second_line.GetCount(); ++k)
      res.Append(second_line.GetObj(k), second_line.GetObjText(k).data(), 1);
    return res;
  };
  a_ = with_second_line(Draw({{u"a", 100, 100, 40, 70},
                              {u"g", 145, 100, 16, 30, kWordEnd},
                              {u"i", 160, 100, 8, 30, kWordEnd},
                              {u"i", 168, 100, 8, 30, kWordEnd},
                              {u"n", 200, 100, 16, 30, kWordEnd},
                              {u"\uFFFD", 220, 100, 0, 30, kEnds}}));
  b_ = with_second_line(Draw({{u"a", 100, 100, 40, 70},
                              {u"g", 120, 100, 16, 30, kWordEnd},
                              {u"c", 140, 100, 0, 30},
                              {u"i", 160, 100, 16, 30, kWordEnd},
                              {u"l", 180, 100},
                              {u"n", 200, 100, 16, 30, kWordEnd},
                              {u"\uFFFD", 220, 100, 0, 30, kEnds},
                              {u"b", 100, 140, 40, 70, 0, STY_DROPCAP}}));
  Conduct();
  int placeholders = 0;
  for (CLinkExp* expert : Experts()) {
    for (const LINKPIECE* piece : expert->Pieces(1)) placeholders += piece->kind == PieceKind::kPlaceholder;
  }
  ASSERT_EQ(placeholders, 1);
  const std::u16string out = Applied();
  EXPECT_EQ(std::count(out.begin(), out.end(), u'b'), 1) << std::string(out.begin(), out.end());
  EXPECT_EQ(std::count(out.begin(), out.end(), u'\uFFFD'), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), u'|'), 2);
}

// ---- Oversize pieces ----

// A tall blot at the start of a page, read by the other engine as a word of two narrow rejects, the first in italics.
// The rejects make one piece much larger than the others of their group that stands over another: a reject piece that
// ends its word, which is no dictionary word, is a misreading, and the italics of its first object, a lone reject, do
// not keep it.
TEST_F(LinkRules, AnOversizeRejectPieceIsJudgedAsAReject) {
  a_ = Draw({{u"\uFFFD", 100, 100, 40, 70},
             {u",", 120},
             {u" ", 140},
             {u"l", 160},
             {u"m", 180, 100, 16, 30, kWordEnd},
             {u"u", 200, 100, 0, 30, kLineEnd},
             {u"f", 100, 140},
             {u".", 120, 140},
             {u"o", 140, 140, 0, 30, kWordEnd},
             {u"d", 160, 140, 16, 30, kWordEnd},
             {u"s", 180, 140, 16, 6, kLineEnd}});
  b_ = Draw({{u"\uFFFD", 100, 100, 8, 70, 0, STY_ITALIC},
             {u"\uFFFD", 108, 100, 8, 70, kWordEnd},
             {u" ", 140},
             {u"l", 160},
             {u"m", 180, 100, 8, 30, kWordEnd},
             {u"m", 188, 100, 8, 30, kWordEnd},
             {u"u", 225, 100, 0, 30, kLineEnd},
             {u"f", 100, 140, 8, 30},
             {u"f", 108, 140, 8, 30},
             {u".", 145, 140},
             {u"o", 140, 140, 0, 30, kWordEnd},
             {u"d", 160, 140, 16, 30, kLineEnd}});
  Conduct();
  ASSERT_GT(Experts().GetCount(), 0);
  EXPECT_EQ(KindAt(*Experts()[0], 2, 0), PieceKind::kAbsorbed);
}

// ---- Seeded damage over several lines ----

// Lines of letters, drop capitals and tall blots; the second reading moves words to neighbouring lines, reorders,
// splits, drops and empties objects. Link building must finish, settle every group and stay inside both results.
TEST_F(LinkRules, DamageAcrossLinesIsHandledSafely) {
  std::mt19937 random(29);
  constexpr std::u16string_view kLetters = u"abcdefghilmnorstuW.,- \uFFFD";
  for (int round = 0; round < 300; ++round) {
    VoteFreeExperts();
    agent_.Reset();
    CVoteRes a, b;
    const int lines = 1 + static_cast<int>(random() % 4);
    std::vector<std::pair<CVoteObj, char16_t>> moved;  // objects that the second reading puts on the next line
    for (int line = 0; line < lines; ++line) {
      const int count = 1 + static_cast<int>(random() % 9);
      const int top = 100 + 40 * line;
      for (int i = 0; i < count; ++i) {
        CVoteObj obj;
        obj.letter.left = static_cast<uint16_t>(100 + 20 * i);
        obj.letter.top = static_cast<uint16_t>(top);
        obj.letter.width = static_cast<uint16_t>(random() % 6 == 0 ? 0 : 16);
        obj.letter.height = static_cast<uint16_t>(random() % 8 == 0 ? 6 : 30);
        obj.letter.language = LANG_ENG;
        if (random() % 4 == 0) obj.letter.layout = POS_WORD_END;
        if (i == 0 && random() % 5 == 0) {  // a drop capital or a tall blot at the line's start
          obj.letter.style = random() % 2 == 0 ? STY_DROPCAP : 0;
          obj.letter.height = 70;
          obj.letter.width = 40;
        }
        obj.letter.baseLine = static_cast<uint16_t>(obj.letter.top + obj.letter.height);
        obj.letter.textSize = obj.letter.height;
        if (i + 1 == count) obj.letter.layout |= POS_LINE_END | POS_WORD_END;
        const char16_t c = kLetters[random() % kLetters.size()];
        a.Append(obj, &c, 1);
        for (const auto& [m, mc] : moved) b.Append(m, &mc, 1);
        moved.clear();
        const int damage = static_cast<int>(random() % 9);
        if (damage == 0) continue;                                                       // dropped
        if (damage == 1) obj.letter.left = static_cast<uint16_t>(obj.letter.left + 25);  // out of order
        if (damage == 2) {                                                               // split
          obj.letter.width = 8;
          b.Append(obj, &c, 1);
          obj.letter.left = static_cast<uint16_t>(obj.letter.left + 8);
        }
        if (damage == 3) obj.letter.top = static_cast<uint16_t>(obj.letter.top + 40);  // into the next line
        if (damage == 4 && i + 1 == count && line + 1 < lines) {                       // read on the next line
          obj.letter.layout &= static_cast<uint16_t>(~POS_LINE_END);
          moved.emplace_back(obj, c);
          if (b.GetCount() > 0) b.GetObj(b.GetCount() - 1).letter.layout |= POS_LINE_END;
          continue;
        }
        b.Append(obj, &c, 1);
      }
    }
    for (const auto& [m, mc] : moved) b.Append(m, &mc, 1);
    if (b.IsEmpty()) continue;
    a.GetObj(a.GetCount() - 1).letter.layout |= POS_LINE_END;
    b.GetObj(b.GetCount() - 1).letter.layout |= POS_LINE_END;
    for (const bool reversed : {false, true}) {
      CVSynchManager synchs;
      agent_.Reset();
      CVoteRes& first = reversed ? b : a;
      CVoteRes& second = reversed ? a : b;
      agent_.Conduct(&synchs, &first, &second, nullptr);
      for (const CVObjection& objection : agent_.Objections()) {
        EXPECT_GE(objection.first, 0);
        EXPECT_LE(objection.first + objection.count, first.GetCount());
      }
      for (CLinkExp* expert : Experts()) {
        for (const int side : {1, 2}) {
          const CVoteRes& res = *expert->Res(side);
          for (const LINKPIECE* piece : expert->Pieces(side)) {
            EXPECT_GE(piece->first, 0);
            EXPECT_LE(piece->first + piece->count, res.GetCount());
            if (piece->kind == PieceKind::kPlaceholder) {
              EXPECT_EQ(piece->count, 0);
              const CVoteRes& other = *expert->Res(3 - side);
              EXPECT_LE(piece->sourceFirst + piece->sourceCount, other.GetCount());
            }
          }
        }
      }
      VoteFreeExperts();
    }
  }
}

}  // namespace
}  // namespace velmora::test
