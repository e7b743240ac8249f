#include <gmock/gmock.h>

#include <velmora/languages.h>

#include <algorithm>
#include <random>
#include <utility>

#include "page/letters/letter_store.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/merge/letter_merge.h"
#include "vote/merge/mark_relinking.h"

namespace velmora::test {
namespace {

TEST(LetterMerge, EmptySidesGiveCopies) {
  StartedLibrary library;
  LetterLines lines;
  lines.Line(u"one two");
  CLetterCont empty;
  CLetterCont out;
  EXPECT_EQ(move_zlt_letters_to_tsh(&out, lines.Letters(), empty), lines.Letters().Count());
  EXPECT_EQ(Text(out), Text(lines.Letters()));
  EXPECT_EQ(move_zlt_letters_to_tsh(&out, empty, lines.Letters()), lines.Letters().Count());
}

TEST(LetterMerge, AgreeingLettersComeOnce) {
  StartedLibrary library;
  LetterLines first;
  first.Line(u"same text");
  LetterLines second(15);
  second.Line(u"same text");
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), Text(first.Letters()));
}

TEST(LetterMerge, LettersOfOneSideOnlyJoinInReadingOrder) {
  StartedLibrary library;
  LetterLines first;
  first.Line(u"left");
  LetterLines second(15);
  second.Line(u"left").Line(u"below", 100, 200);
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), Text(second.Letters()));
}

TEST(LetterMerge, AGroupOfSpacesTakesTheOtherReading) {
  StartedLibrary library;
  LetterLines first;
  first.Line(u"abxxcd");
  LetterLines second(15);
  second.Line(u"abxxcd");
  // The first reading has spaces where the second reads two letters.
  CLetterCont& spaced = first.Letters();
  for (const int k : {2, 3}) spaced[k].code = u' ';
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, spaced, second.Letters());
  EXPECT_EQ(Text(out), u"abxxcd ");
}

TEST(LetterMerge, RightToLeftTextKeepsOneSpaceOfEach) {
  StartedLibrary library;
  LetterLines first(17, LANG_ARA);
  first.Line(u"ab cd ef");
  LetterLines second(12);
  second.Line(u"ab cd ef");
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), u"ab cd ef ");
  for (const LETTER& letter : out) EXPECT_NE(letter.zone, 0xFFFF);
}

// The second engine alone reads a further line: the spaces between its words are held back one by one and each
// comes out before the next word, also when the first engine placed the letters just before that line.
TEST(LetterMerge, RightToLeftTextKeepsTheSpacesOfALineOnlyTheSecondReads) {
  StartedLibrary library;
  LetterLines first(17, LANG_ARA);
  first.Line(u"ab");
  LetterLines second(12);
  second.Line(u"ab").Line(u"cd ef gh", 100, 200);
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), u"ab cd ef gh ");
}

// A right-to-left engine reads two large letters from right to left; another engine reads only the small marks at
// their tops, from left to right. The geometric links of the pairs cross both reading orders.
class InnerMarks : public ::testing::Test {
 protected:
  static constexpr RECT kRightLetter = {200, 100, 240, 160};
  static constexpr RECT kLeftLetter = {150, 100, 190, 160};
  static constexpr char16_t kBeh = u'\u0628';
  static constexpr char16_t kTeh = u'\u062A';
  static constexpr char16_t kHamza = u'\u0621';
  static constexpr char16_t kSukun = u'\u0652';

  static void Add(CLetterCont& cont, char16_t code, const RECT& box, unsigned layout = 0) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, box);
    letter.baseLine = 160;
    letter.textSize = 60;
    letter.language = LANG_ARA;
    SetLayout(letter, layout);
    cont.AddLetter(letter);
  }
  static CLetterCont Letters() {
    CLetterCont cont;
    Add(cont, kBeh, kRightLetter);
    Add(cont, kTeh, kLeftLetter, POS_WORD_END);
    Add(cont, u' ', {150, 100, 150, 160}, POS_LINE_END);
    return cont;
  }
  // Marks of `height` at the left edges of the letters, `drop` below their tops.
  static CLetterCont Marks(int height = 8, int drop = 0, int width = 10) {
    CLetterCont cont;
    Add(cont, kHamza, {160, 100 + drop, 160 + width, 100 + drop + height});
    Add(cont, kSukun, {210, 100 + drop, 210 + width, 100 + drop + height}, POS_WORD_END);
    Add(cont, u' ', {240, 100, 240, 160}, POS_LINE_END);
    return cont;
  }
  StartedLibrary library;
};

TEST_F(InnerMarks, CrossingMarksAreLinkedInOrder) {
  CVoteRes letters, marks;
  letters.readLetters(Letters());
  marks.readLetters(Marks());
  CVSynchManager synchs;
  CVoteSync* old = synchs.getSynch(&letters, &marks, CVSynchManager::kHalfArea);
  ASSERT_EQ(old->GetLinksA()->FirstPartner(0), 1);
  ASSERT_TRUE(old->GetLinksA()->Has(0, DIFF_ORDER));

  const CVoteSync* fresh = relinkInnerMarks(synchs, *old);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(synchs.GetUsedSlots(), 1);
  EXPECT_EQ(synchs.GetSlot(0), fresh);
  const CVSyncArray& own = *fresh->GetLinksA();
  const CVSyncArray& theirs = *fresh->GetLinksB();
  for (int k = 0; k < 2; ++k) {
    EXPECT_THAT(own.Partners(k), ::testing::ElementsAre(k)) << k;
    EXPECT_THAT(theirs.Partners(k), ::testing::ElementsAre(k)) << k;
    EXPECT_FALSE(own.Has(k, DIFF_CROSSING)) << k;
    EXPECT_FALSE(theirs.Has(k, DIFF_CROSSING)) << k;
    EXPECT_TRUE(own.Has(k, DIFF_TEXT | DIFF_REGION)) << k;
  }
  EXPECT_FALSE(own.HasPartners(2));
  EXPECT_FALSE(theirs.HasPartners(2));
  EXPECT_EQ(own.List()[own.GetListLength()], marks.GetCount());
}

TEST_F(InnerMarks, OnlySmallMarksAtATopOrBottomAreLinkedAgain) {
  struct Case {
    const char* name;
    int height, drop, width;
    bool relinked;
  };
  for (const Case& c : {Case{"at the bottom", 8, 52, 10, true}, Case{"in the middle", 8, 20, 10, false},
                        Case{"a fifth of the letter", 24, 0, 20, false}}) {
    CVoteRes letters, marks;
    letters.readLetters(Letters());
    marks.readLetters(Marks(c.height, c.drop, c.width));
    CVSynchManager synchs;
    CVoteSync* old = synchs.getSynch(&letters, &marks, CVSynchManager::kHalfArea);
    ASSERT_TRUE(old->GetLinksA()->Has(0, DIFF_ORDER)) << c.name;
    EXPECT_EQ(relinkInnerMarks(synchs, *old) != nullptr, c.relinked) << c.name;
  }
}

TEST_F(InnerMarks, TheMergePlacesEachMarkOnce) {
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, Letters(), Marks());
  // Linked across, the left letter would follow both marks that already stand for its place.
  EXPECT_EQ(Text(out), (std::u16string{kHamza, kSukun, u' '}));
}

// Two lines of large letters and the marks on them, damaged at random: deleted, swapped, emptied or moved letters.
TEST_F(InnerMarks, SeededDamageIsHandledSafely) {
  std::mt19937 random(18);
  for (int round = 0; round < 60; ++round) {
    CLetterCont sides[2];
    for (int line = 0; line < 2; ++line) {
      const int top = 100 + 100 * line;
      for (int k = 0; k < 6; ++k) {
        // The first side reads right to left, the second left to right.
        const int left = 500 - 50 * k;
        const int markLeft = 255 + 50 * k;  // on the letter that the first side reads (5 - k)th
        const int markTop = k % 2 ? top : top + 52;
        Add(sides[0], k == 3 ? u' ' : kBeh, {left, top, left + 40, top + 60});
        Add(sides[1], k == 2 ? u' ' : kHamza, {markLeft, markTop, markLeft + 10, markTop + 8});
      }
      for (CLetterCont& side : sides) SetLayout(side.Last(), POS_LINE_END | POS_WORD_END);
    }
    for (CLetterCont& side : sides) {
      for (int k = side.Count() - 1; k >= 0; --k) {
        const unsigned dice = random() % 12;
        if (dice == 0) side.DeleteLetters(k, 1);
        if (dice == 1 && k + 1 < side.Count()) std::swap(side[k], side[k + 1]);
        if (dice == 2) side[k].width = side[k].height = 0;
        if (dice == 3) side[k].left = static_cast<uint16_t>(side[k].left + random() % 80);
      }
    }
    CLetterCont out;
    const int count = move_zlt_letters_to_tsh(&out, sides[0], sides[1]);
    EXPECT_EQ(count, out.Count()) << round;
    EXPECT_LE(count, sides[0].Count() + sides[1].Count()) << round;
  }
}

// The first reading puts a wide object that covers the second and third letters of the second reading before its
// reading of the first letter: the links cross both reading orders.
class CrossingGroup : public ::testing::Test {
 protected:
  static void Add(CLetterCont& cont, char16_t code, const RECT& box, unsigned layout = 0) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, box);
    letter.baseLine = 130;
    letter.textSize = 30;
    SetLayout(letter, layout);
    cont.AddLetter(letter);
  }
  // `wide` stands over b and c, then a over a; the line ends with a space.
  static CLetterCont First(char16_t wide, char16_t left) {
    CLetterCont cont;
    Add(cont, wide, {120, 100, 170, 130});
    Add(cont, left, {100, 100, 110, 130}, POS_WORD_END);
    Add(cont, u' ', {170, 100, 170, 130}, POS_LINE_END);
    return cont;
  }
  static CLetterCont Second() {
    CLetterCont cont;
    Add(cont, u'a', {100, 100, 110, 130});
    Add(cont, u'b', {120, 100, 140, 130});
    Add(cont, u'c', {150, 100, 170, 130}, POS_WORD_END);
    Add(cont, u' ', {170, 100, 170, 130}, POS_LINE_END);
    return cont;
  }
  StartedLibrary library;
};

TEST_F(CrossingGroup, TheSideThatIsCutStandsWhereItLinks) {
  CVoteRes first, second;
  first.readLetters(First(u' ', u'a'));
  second.readLetters(Second());
  CVSynchManager synchs;
  const CVSyncArray& links = *synchs.getSynch(&first, &second, CVSynchManager::kHalfArea)->GetLinksA();
  ASSERT_THAT(links.Partners(0), ::testing::ElementsAre(1, 2));
  ASSERT_TRUE(links.Has(0, DIFF_ORDER_MULTI));
  struct Case {
    char16_t wide;
    std::u16string merged;
  };
  // A letter over b and c: the second side's run comes before it. A space there: the space is cut into the second
  // side's reading before the b that it links to first. The a that both read is one group with the rest, and comes
  // once.
  for (const Case& c : {Case{u'm', u"bcm a "}, Case{u' ', u" bc a "}}) {
    CLetterCont out;
    move_zlt_letters_to_tsh(&out, First(c.wide, u'a'), Second());
    EXPECT_EQ(Text(out), c.merged) << static_cast<int>(c.wide);
  }
}

// The second reading holds the letters of one line in the other order: its first letter is the first reading's second.
// Both readings of each letter are one group, so each letter comes out once.
TEST(LetterMerge, ReadingsOfTheSameLettersInTheOtherOrderComeOnce) {
  StartedLibrary library;
  const auto add = [](CLetterCont& cont, char16_t code, int left, unsigned layout = 0) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, {left, 100, left + 40, 140});
    letter.baseLine = 140;
    letter.textSize = 40;
    SetLayout(letter, layout);
    cont.AddLetter(letter);
  };
  CLetterCont first, second, out;
  add(first, u'a', 0);
  add(first, u'b', 100, POS_LINE_END);
  add(second, u'b', 100);
  add(second, u'a', 0, POS_LINE_END);
  move_zlt_letters_to_tsh(&out, first, second);
  EXPECT_EQ(std::ranges::count(Text(out), u'a'), 1) << ToUtf8(Text(out));
  EXPECT_EQ(std::ranges::count(Text(out), u'b'), 1) << ToUtf8(Text(out));
}

}  // namespace
}  // namespace velmora::test
