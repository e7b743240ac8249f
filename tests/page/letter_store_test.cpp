#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "geometry/rect.h"
#include "tests/page/letter_samples.h"

namespace velmora {
namespace {

using test::DecoratedWord;
using test::Meaning;
using test::StoreOf;
using test::TextOf;
using testing::ElementsAre;

// Index -5 is taken as 0, which turns abc into cabc; index 4 is one past the end and is refused.
// The space and the leader add nothing either, so the last deletion starts from cabc.
TEST(LetterStore, BadIndexesAreClampedOrRefused) {
  CLetterCont store = StoreOf(u"abc");
  store.InsertLetter(-5, store[2]);
  store.DeleteLetter(4);
  EXPECT_EQ(LastError(), API_PARAMETER_ERR);
  EXPECT_EQ(store.InsertSpace(0, 0, 1, false), store.GetText());
  EXPECT_EQ(store.InsertLeader(1, 9, {}, 1, LEADER_TAB), nullptr);
  // 2 + INT32_MAX does not fit an int; the count has to be cut to the two letters that remain.
  store.DeleteLetters(2, INT32_MAX);
  EXPECT_EQ(TextOf(store), u"ca");
}

// Positions run from 0 to the size of the list, so choices land in front, between and at the end,
// and lengths from 0 to 3 include empty choices. The fixed seed repeats the same sequence in each
// run.
TEST(LetterStore, ChoicesMatchAListForEachLetter) {
  std::mt19937 random(3);
  CLetterCont store = StoreOf(u"abcd");
  std::vector<std::u16string> model[4];
  for (char16_t code = 1; code < 200; ++code) {
    const int index = random() % 4, position = random() % (model[index].size() + 1);
    const std::u16string text(random() % 4, code);
    ASSERT_TRUE(store.insertAltern(CLetterCont::Alternatives::kChoices, store[index], position, text));
    model[index].insert(model[index].begin() + position, text);
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::ranges::equal(store.Choices(store[i]), model[i]));
  EXPECT_EQ(store.Validate(), CLetterCont::kValid);
  // From the last unit of the choice text, the choices that the letter counts can no longer all
  // end inside the store.
  store[2].choiceOffset = static_cast<uint32_t>(store.ChoiceStr().size() - 1);
  EXPECT_EQ(store.Validate(), CLetterCont::kUnterminatedChoice);
}

// The letter already has 255 choices when one more is refused. After a face name of 65536
// characters a new face and a link are refused too, yet "Small", which is already stored, can
// still be referred to.
TEST(LetterStore, ReferencesThatWouldNotFitChangeNothing) {
  CLetterCont store = StoreOf(u"a");
  for (COLORREF colour = 1; colour <= 255; ++colour) {
    ASSERT_TRUE(store.AddChoice(store[0], u"x") && store.AddFGColour(store[0], colour));
  }
  ASSERT_TRUE(store.AddFontFace(store[0], "Small") && store.AddFontFace(store[0], std::string(65536, 'f')));
  const CLetterCont before = store;
  EXPECT_FALSE(store.AddChoice(store[0], u"y"));
  EXPECT_FALSE(store.AddFontFace(store[0], "Other"));
  EXPECT_FALSE(store.AddLink(store[0], "link"));
  EXPECT_TRUE(store == before);

  EXPECT_TRUE(store.AddFontFace(store[0], "Small"));
  // Kept after the comparison with the earlier copy, because a refused colour does change the
  // letter: its colour index becomes 0.
  EXPECT_FALSE(store.AddFGColour(store[0], 256));
  EXPECT_EQ(store[0].fgColour, 0);
}

TEST(LetterStore, SpacesTakeOverEndFlagsAndFillTheGap) {
  CLetterCont store = DecoratedWord(u"a");
  store.DeleteLetter(1);
  store[0].layout = POS_WORD_END | POS_LINE_END | POS_IN_TABLE;
  const auto box_of_space = [&](auto add) {
    CLetterCont copy = store;
    const LETTER space = copy[add(copy)];
    EXPECT_EQ(copy[0].layout, POS_WORD_END | POS_IN_TABLE);
    EXPECT_EQ(space.layout, POS_LINE_END | POS_IN_TABLE);
    EXPECT_EQ(space.cntChoices + space.cntSuggestions + space.ext, 0u);
    return Box(space);
  };
  // The top is base line minus text size, 50 - 20 = 30, and the left is the letter's right edge,
  // 108. A right edge of 90 lies before that, so the space becomes 3 wide; 0xFFFF gives it the
  // letter's own box.
  EXPECT_EQ(box_of_space([](CLetterCont& s) { return s.AddSpace(130, 2, false); }), (RECT{108, 30, 130, 50}));
  EXPECT_EQ(box_of_space([](CLetterCont& s) { return s.AddSpace(90, 2, false); }), (RECT{108, 30, 111, 50}));
  EXPECT_EQ(box_of_space([](CLetterCont& s) { return s.AddSpace(0xFFFF, 2, false); }), Box(store[0]));
  EXPECT_EQ(box_of_space([](CLetterCont& s) { return s.AddBiDiSpace(80, 2, false); }), (RECT{80, 30, 100, 50}));
  EXPECT_EQ(box_of_space([](CLetterCont& s) { return s.AddAsianVerticalSpace(70, 2, false); }),
            (RECT{100, 50, 108, 70}));

  // A leader keeps its given box except for the top, which rises from 48 to 30 as for a space. It
  // takes over the line end but, unlike a space, not the table flag.
  store.InsertLeader(1, 0, {110, 48, 200, 53}, 9, LEADER_DOTS);
  EXPECT_EQ(Box(store[1]), (RECT{110, 30, 200, 53}));
  EXPECT_EQ(store[1].layout, POS_LINE_END);
}

// Glyphs that a text layer gives no character leave the letters, and the ends they carried stay with the text.
TEST(LetterStore, LettersWithoutCodeLeaveAndHandTheirEndsOn) {
  // The length is passed because the text holds zero codes, at 2, 4 and 5. Their end flags go to
  // the nearest letter kept before them, b or c, but the table flag of letter 4 is not handed on.
  CLetterCont store = StoreOf(std::u16string_view(u"ab\0c\0\0", 6));
  store[2].layout = POS_WORD_END;
  store[4].layout = POS_IN_TABLE;
  store[5].layout = POS_LINE_END | POS_PARA_END;
  store[1].layout = POS_IN_TABLE;
  DropLettersWithoutCode(store);
  EXPECT_EQ(TextOf(store), u"abc");
  EXPECT_EQ(store[1].layout, POS_IN_TABLE | POS_WORD_END);
  EXPECT_EQ(store[2].layout, POS_LINE_END | POS_PARA_END);

  // With no letter in front there is nothing to take the line end, so it is dropped rather than
  // given to the x behind it.
  CLetterCont leading = StoreOf(std::u16string_view(u"\0x", 2));
  leading[0].layout = POS_LINE_END;
  DropLettersWithoutCode(leading);
  EXPECT_EQ(TextOf(leading), u"x");
  EXPECT_EQ(leading[0].layout, 0u);
}

TEST(LetterStore, ALineEndGetsASpaceUnlessAWordIsBroken) {
  // A hyphen breaks a word only directly after a letter: "co-" stays as it is, while "a -" and a
  // lone "-" get the space. The letter before an added space becomes a word end; where none is
  // added, the last letter does not.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"co", u"co "}, {u"co-", u"co-"}, {u"a -", u"a - "}, {u"-", u"- "}, {u"a\u00AD", u"a\u00AD"}, {u"a ", u"a "}};
  for (const auto& [text, closed] : cases) {
    CLetterCont store = StoreOf(text);
    EXPECT_TRUE(EndsLine(store[store.AddLineEnd()]));
    EXPECT_EQ(TextOf(store), closed);
    EXPECT_EQ(EndsWord(store[static_cast<int>(text.size()) - 1]), text != closed);
  }
  EXPECT_EQ(CLetterCont().AddLineEnd(), 0);
}

TEST(LetterStore, CopiesKeepTheMeaningOfTheLetters) {
  const CLetterCont one = DecoratedWord(u"one"), two = DecoratedWord(u"two");
  CLetterCont added = one, inserted = one, doubled = one;
  added.AddFrom(two);
  EXPECT_EQ(Meaning(added), Meaning(one) + Meaning(two));
  EXPECT_EQ(added.Last().ext, 0u);

  // The count of 99 is cut to the 4 letters of the source. Letters that shared a suggestion and a
  // link there must still share them in the copy.
  ASSERT_TRUE(inserted.InsertCopyItem(0, two, 0, 99));
  EXPECT_EQ(Meaning(inserted), Meaning(two) + Meaning(one));
  EXPECT_EQ(inserted[0].suggestionOffset, inserted[2].suggestionOffset);
  EXPECT_EQ(inserted.GetLink_ndx(inserted[0]), inserted.GetLink_ndx(inserted[2]));
  EXPECT_FALSE(inserted.CopyItem(two, two.Count(), 1));

  // Source and target are one store, so the copy has to survive the growth of the letters and side
  // data it reads from.
  ASSERT_TRUE(doubled.CopyItem(doubled, 0, doubled.Count()));
  EXPECT_EQ(Meaning(doubled), Meaning(one) + Meaning(one));
}

TEST(LetterStore, MergesByZoneAndCell) {
  const CLetterCont a = DecoratedWord(u"aa", 0), b = DecoratedWord(u"bb", 1), c = DecoratedWord(u"cc", 2),
                    d = DecoratedWord(u"dd", 2), e = DecoratedWord(u"ee", 2), f = DecoratedWord(u"ff", LETTER_NO_ZONE);
  CLetterCont later_cell = DecoratedWord(u"gg", 2);
  for (LETTER& letter : later_cell) letter.cellIndex = 1;
  CLetterCont store = a, others[] = {b, {}, d};
  store.AddFrom(c);
  store.AddFrom(later_cell);
  others[0].AddFrom(e);
  others[2].AddFrom(f);
  // Zone decides first, then cell: c, d and e of zone 2 precede the letters of cell 1 in the same
  // zone, and the letters without a zone come last.
  store.MoveFromAndMerge(others);
  EXPECT_EQ(Meaning(store),
            Meaning(a) + Meaning(b) + Meaning(c) + Meaning(d) + Meaning(e) + Meaning(later_cell) + Meaning(f));
  EXPECT_EQ(store[3].suggestionOffset, store[4].suggestionOffset);
  EXPECT_TRUE(others[0] == CLetterCont());

  int first, last;
  ASSERT_TRUE(store.GetFromTo(1, &first, &last));
  EXPECT_THAT((std::array{first, last}), ElementsAre(3, 5));
}

TEST(LetterStore, BlocksComeIntoZoneOrderEvenWithGapsAndOverlaps) {
  for (const std::vector<int>& zones : {std::vector{2, 3, 0, 1, 4}, {0, 1, 2, 0, 1}, {5, 5, 0, 3, 3}}) {
    CLetterCont store = StoreOf(u"abcde");
    for (int i = 0; i < store.Count(); ++i) store[i].zone = zones[i];
    store.ReMergeBlocksByZone(true);
    EXPECT_EQ(store.Count(), 5);
    // The codes rise from a to e, so sorting by zone and code also demands that letters of one
    // zone keep their order: zones 0, 1, 2, 0, 1 must give a, d, b, e, c.
    EXPECT_TRUE(std::ranges::is_sorted(store, {}, [](const LETTER& l) { return std::pair(l.zone, l.code); }));
  }
}

// Capitals stand for right-to-left letters.
CLetterCont MixedLine(std::u16string_view text) {
  CLetterCont store = StoreOf(text);
  for (LETTER& letter : store) SetLayout(letter, POS_RTL, letter.code >= 'A' && letter.code <= 'Z');
  SetLayout(store.Last(), POS_LINE_END);
  return store;
}

TEST(LetterStore, ReversesRunsAgainstTheLine) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"ABxyzC", u"ABzyxC"}, {u"Ax yz B", u"Azy x B"}, {u"A xy", u"A yx"}, {u"AxB", u"AxB"}};
  for (const auto& [text, expected] : cases) {
    CLetterCont store = MixedLine(text);
    EXPECT_EQ(order_ltr2rtl_line(store.Letters(), true), text != expected);
    EXPECT_EQ(TextOf(store), expected);
    // The line end belongs to the last place, not to a letter: in "A xy" it starts on y and must
    // be on x after the reversal.
    EXPECT_TRUE(EndsLine(store.Last()));
  }
}

TEST(LetterStore, RightToLeftSpacesReachAroundEmbeddedRuns) {
  CLetterCont store = MixedLine(u"A xy B ");
  // Letters are 8 wide, so the run xy covers 200 to 218. The first space reaches from the run's
  // far edge, 218, to A at 300, not just to x; the second fills 108 to 200, between B and the run.
  // The last has no letter after it and starts at B's left edge, 100.
  const int lefts[] = {300, 0, 200, 210, 0, 100, 0};
  for (int i = 0; i < store.Count(); ++i) {
    store[i].left = lefts[i];
    if (IsSpace(store[i])) SetLayout(store[i], POS_RTL);
  }
  store.CalculateRectOfBiDiSpaces();
  EXPECT_THAT((std::array<int, 5>{store[1].left, Right(store[1]), store[4].left, Right(store[4]), store[6].left}),
              ElementsAre(218, 300, 108, 200, 100));
}

}  // namespace
}  // namespace velmora
