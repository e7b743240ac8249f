// The repairs of the Arabic reading that measure letters against their neighbours: the turn between reading and
// display order, and the spacing rules.
#include <gmock/gmock.h>

#include "engine/arabic/display_order.h"
#include "engine/arabic/fix_context.h"
#include "engine/arabic/number_fixes.h"
#include "engine/arabic/spacing_rules.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/text.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

constexpr int kTop = 100, kBaseline = 130;

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters.Letters()) text += letter.code;
  return text;
}

LETTER LetterAt(char16_t code, int left, int width, int line_height = 30) {
  LETTER letter = MakeLetter(code);
  SetBox(letter, {left, kTop, left + width, kBaseline});
  letter.baseLine = kBaseline;
  letter.textSize = static_cast<uint16_t>(line_height);
  return letter;
}

// A line of letters laid out left to right: each entry is a code and the gap before it; a space fills its gap.
struct Placed {
  char16_t code;
  int gap;
  int width = 12;
};
CLetterCont DisplayLine(std::initializer_list<Placed> placed, int line_height = 30) {
  CLetterCont letters;
  int x = 100;
  for (const Placed& letter : placed) {
    if (letter.code == u' ') {
      letters.AddLetter(LetterAt(u' ', x, letter.gap, line_height));
      x += letter.gap;
      continue;
    }
    x += letter.gap;
    letters.AddLetter(LetterAt(letter.code, x, letter.width, line_height));
    x += letter.width;
  }
  letters.AddLineEnd();
  return letters;
}

TEST(ArabicDisplayOrder, TurnsRightToLeftLinesAndKeepsNumbersAndLatinWords) {
  CLetterCont letters;
  // Reading order: two Arabic letters, the number 12, a Latin word, one more Arabic letter; then a Latin line.
  const std::u16string reading = u"\u0628\u0627 12 ab \u062C";
  for (const char16_t code : reading) letters.AddLetter(MakeLetter(code));
  letters.AddLineEnd();
  for (const char16_t code : std::u16string_view(u"xy")) letters.AddLetter(MakeLetter(code));
  letters.AddLineEnd();
  const std::u16string before = TextOf(letters);
  TurnRightToLeftLines(letters);
  EXPECT_EQ(TextOf(letters), u"\u062C 12 ab \u0627\u0628 xy ");
  EXPECT_TRUE(EndsLine(letters[reading.size()]));
  EXPECT_TRUE(EndsWord(letters[0]));  // the jeem, before a space
  TurnRightToLeftLines(letters);
  EXPECT_EQ(TextOf(letters), before);
}

// The recogniser's box of a joined letter can reach over the next word: a line of Arabic alone, with its punctuation,
// keeps the engine's reading order through the display order. A line that holds a Latin word or a number is put in the
// order of the places, word by word, since the engine's order of such a line need not be the reading order, and comes
// back in reading order with its brackets and spaces where they were.
TEST(ArabicDisplayOrder, KeepsTheEngineOrderOfAnArabicLineAndSortsAMixedOneByPlace) {
  struct Placed {
    char16_t code;
    int left, width;
  };
  struct Case {
    std::vector<Placed> engine_order;
    std::u16string shown;
  };
  const Case cases[] = {
      // beh, a space, then a jeem whose box reaches past the beh, and a meem
      {{{u'\u0628', 200, 30}, {u' ', 170, 30}, {u'\u062C', 80, 280}, {u'\u0645', 40, 30}}, u"\u0645\u062C \u0628 "},
      // the same line closed by a full stop, which is no Latin word
      {{{u'\u0628', 200, 30}, {u' ', 170, 30}, {u'\u062C', 80, 280}, {u'\u0645', 40, 30}, {u'.', 20, 10}},
       u".\u0645\u062C \u0628 "},
      {{{u'a', 100, 20}, {u'b', 130, 20}, {u' ', 160, 40}, {u'\u0628', 200, 30}}, u"ab \u0628 "},
      // "(1)" before a beh: the brackets hold the codes of the reading order and stay outside the number
      {{{u'(', 330, 10}, {u'1', 315, 12}, {u')', 300, 10}, {u' ', 270, 30}, {u'\u0628', 230, 40}}, u"\u0628 )1( "},
      // a beh, the number 12 and a jeem whose box reaches over the 1, as does the space before the jeem
      {{{u'\u0628', 300, 30}, {u' ', 270, 30}, {u'1', 240, 12}, {u'2', 252, 12}, {u' ', 247, 1}, {u'\u062C', 200, 48}},
       u"\u062C 12 \u0628 "},
      // a beh, the number 6 and a word of sad and alef: the sad's box runs on over the 6 and the space before it,
      // as the recogniser gives it on a monospaced page
      {{{u'\u0628', 300, 30},
        {u' ', 270, 30},
        {u'6', 240, 25},
        {u' ', 237, 3},
        {u'\u0635', 238, 62},
        {u'\u0627', 215, 20}},
       u"\u0627\u0635 6 \u0628 "},
      // a beh and a Latin word in brackets, which the recogniser reads with the word from the left
      {{{u'\u0628', 300, 30}, {u' ', 270, 30}, {u'[', 200, 8}, {u'a', 210, 20}, {u'b', 232, 20}, {u']', 255, 8}},
       u"[ab] \u0628 "},
  };
  for (const Case& c : cases) {
    CLetterCont letters;
    for (const Placed& placed : c.engine_order) letters.AddLetter(LetterAt(placed.code, placed.left, placed.width));
    letters.AddLineEnd();
    const std::u16string before = TextOf(letters);
    std::u16string shown;
    {
      const DisplayOrderScope display_order(letters);
      shown = TextOf(letters);
    }
    EXPECT_EQ(shown, c.shown);
    if (c.shown.front() != u'a') {
      EXPECT_EQ(TextOf(letters), before);
    }
  }
}

// The recogniser sets a number of an Arabic line between invisible direction marks, and their boxes, sorted by place
// with the digits, can put one between two digits: the number comes back with its digits in their order all the same.
// On a drawn page in KacstOne at 14 points, the "\u06612" that the recogniser read for 12 came back as "2\u0661".
TEST(ArabicDisplayOrder, KeepsTheDigitsOfANumberInOrderAroundADirectionMark) {
  struct Placed {
    char16_t code;
    int left, width;
  };
  constexpr char16_t kLeftToRightMark = u'\u200E', kRightToLeftMark = u'\u200F';
  const std::vector<Placed> cases[] = {
      // a beh, then the number "\u06612" whose closing mark stands between the two digits
      {{u'\u0628', 300, 30},
       {u' ', 270, 30},
       {kLeftToRightMark, 238, 0},
       {u'\u0661', 240, 10},
       {u'2', 252, 12},
       {kRightToLeftMark, 250, 1}},
      // a beh, then the number 1980 with the closing mark between the 8 and the 0
      {{u'\u0628', 300, 30},
       {u' ', 270, 30},
       {kLeftToRightMark, 180, 0},
       {u'1', 180, 10},
       {u'9', 192, 12},
       {u'8', 206, 12},
       {u'0', 220, 12},
       {kRightToLeftMark, 216, 1}},
  };
  for (const std::vector<Placed>& engine_order : cases) {
    CLetterCont letters;
    std::u16string reading;
    for (const Placed& placed : engine_order) {
      letters.AddLetter(LetterAt(placed.code, placed.left, placed.width));
      if (placed.code != kLeftToRightMark && placed.code != kRightToLeftMark) reading += placed.code;
    }
    letters.AddLineEnd();
    { const DisplayOrderScope display_order(letters); }
    std::u16string read = TextOf(letters);
    std::erase_if(read, [&](char16_t code) { return code == kLeftToRightMark || code == kRightToLeftMark; });
    EXPECT_EQ(read, reading + u" ");
  }
}

// The mark that the recogniser reads after a Latin word of an Arabic line can have a box among the word's letters:
// back in reading order it closes the word, which a strong mark in its midst would cut into two runs that the display
// order sets in reverse ("nLondo").
// The recogniser reads a number of Arabic-Indic digits from the right, as it reads the letters, and hands its boxes
// out from the left: "10" drawn comes as zero on the tall stroke and one on the dot. The shapes of zero and one
// show such a run; a run whose codes fit their boxes, or that holds neither a zero nor a one, keeps its order.
TEST(ArabicNumbers, TurnsBackTheDigitsOfANumberReadFromTheRight) {
  constexpr char16_t kZero = u'\u0660', kOne = u'\u0661', kTwo = u'\u0662', kFive = u'\u0665';
  constexpr char16_t kRightToLeftMark = u'\u200F';
  enum Shape { kDot, kStroke, kWide };
  struct Digit {
    char16_t code;
    Shape shape;
  };
  struct Case {
    std::vector<Digit> digits;  // in display order, left to right
    std::u16string turned;
  };
  const std::vector<Case> cases = {
      {{{kZero, kStroke}, {kOne, kDot}}, u"\u0661\u0660"},                                  // 10 read as 01
      {{{kZero, kWide}, {kOne, kStroke}, {kFive, kDot}}, u"\u0665\u0661\u0660"},            // 510 read as 015
      {{{kZero, kStroke}, {kRightToLeftMark, kDot}, {kOne, kDot}}, u"\u0661\u200F\u0660"},  // a mark between
      {{{kOne, kStroke}, {kZero, kDot}}, u"\u0661\u0660"},                                  // read right
      {{{kTwo, kWide}, {kFive, kWide}}, u"\u0662\u0665"},                                   // nothing shows it
      {{{kZero, kStroke}, {kOne, kStroke}}, u"\u0660\u0661"},  // turned, a zero stands on a stroke
      {{{kZero, kStroke}, {kOne, kDot}, {u' ', kDot}, {kOne, kStroke}}, u"\u0661\u0660 \u0661"},  // runs apart
  };
  CPage page;
  for (const Case& c : cases) {
    CLetterCont letters;
    int x = 100;
    for (const Digit& digit : c.digits) {
      const int width = digit.shape == kWide ? 16 : 7;
      LETTER letter = LetterAt(digit.code, x, width);
      if (digit.shape == kDot) SetBox(letter, {x, kBaseline - 18, x + width, kBaseline - 11});
      letters.AddLetter(letter);
      x += width + 4;
    }
    letters.AddLineEnd();
    AraFixContext context{page, nullptr, letters};
    TurnMirroredDigitRuns(context);
    std::u16string text = TextOf(letters);
    while (!text.empty() && text.back() == u' ') text.pop_back();
    EXPECT_EQ(text, c.turned) << "case " << (&c - cases.data());
  }
}

TEST(ArabicDisplayOrder, PutsTheMarkInALatinWordBehindIt) {
  struct Placed {
    char16_t code;
    int left, width;
  };
  // a beh, then "London" followed by the mark, whose box lies over the last two letters
  const Placed engine_order[] = {{u'\u0628', 300, 30}, {u' ', 270, 30}, {u'L', 150, 20},
                                 {u'o', 172, 16},      {u'n', 190, 16}, {u'd', 208, 16},
                                 {u'o', 226, 16},      {u'n', 244, 16}, {u'\u200F', 240, 2}};
  CLetterCont letters;
  for (const Placed& placed : engine_order) letters.AddLetter(LetterAt(placed.code, placed.left, placed.width));
  letters.AddLineEnd();
  { const DisplayOrderScope display_order(letters); }
  EXPECT_EQ(TextOf(letters), u"\u0628 London\u200F ");
}

class SpacingRules : public ::testing::Test {
 protected:
  SpacingRules() { page_.Attach(II_OCR, ToImage(Picture(2000, 400))); }

  std::u16string Fixed(CLetterCont letters) {
    AraFixContext context = MakeFixContext(page_, letters);
    EXPECT_EQ(FixArabicByRules(context), REC_OK);
    std::u16string text = TextOf(letters);
    while (!text.empty() && text.back() == u' ') text.pop_back();
    return text;
  }

  // A page inked from `top` down to the base line over the columns from `from` to `to` that `inked` keeps.
  template <typename Keep>
  static Picture Inked(int top, int from, int to, Keep inked) {
    Picture picture(2000, 400);
    for (int y = top; y < kBaseline; ++y) {
      for (int x = from; x < to; ++x) {
        if (inked(x)) picture.At(x, y) = 0;
      }
    }
    return picture;
  }

  // Ink across the gap, on the base line: a joining stroke.
  void Stroke(int left, int right) {
    Picture picture(2000, 400);
    for (int x = left; x < right; ++x) {
      for (int y = kBaseline - 4; y < kBaseline; ++y) picture.At(x, y) = 0;
    }
    page_.Attach(II_OCR, ToImage(picture));
  }

  CPage page_;
};

// A lam and an alef 6 pixels apart with a space between them, on a line 30 high: 6 is below a quarter of 30, and the
// line holds a gap as wide before an alef inside a word, that of the beh and alef beside them.
TEST_F(SpacingRules, DropsASpaceThatTheLetterPairNeverHas) {
  constexpr char16_t kLam = u'\u0644', kAlef = u'\u0627', kBeh = u'\u0628';
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kLam, 0}, {u' ', 5}, {kAlef, 1}, {kBeh, 10}, {kAlef, 6}})),
            u"\u0628\u0644\u0627\u0628\u0627");
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kLam, 0}, {u' ', 5}, {kAlef, 3}, {kBeh, 10}, {kAlef, 6}})),
            u"\u0628\u0644 \u0627\u0628\u0627");
}

// Faces set the spaces between words as narrow as the gaps inside the words of others: a space beside an alef, or
// in front of a dal, stays where the line holds no gap as wide beside such a letter inside a word.
TEST_F(SpacingRules, KeepsANarrowSpaceWhereTheLinesWordsHoldNoGapAsWide) {
  constexpr char16_t kLam = u'\u0644', kAlef = u'\u0627', kBeh = u'\u0628', kMeem = u'\u0645', kDal = u'\u062F';
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kLam, 0}, {u' ', 5}, {kAlef, 1}, {kBeh, 10}, {kAlef, 4}})),
            u"\u0628\u0644 \u0627\u0628\u0627");
  EXPECT_EQ(Fixed(DisplayLine({{kLam, 0}, {u' ', 5}, {kAlef, 1}})), u"\u0644 \u0627");
  // A meem and a dal 7 pixels apart, below a quarter of the line height: the gap in front of the line's other dal,
  // inside a word, is narrower.
  EXPECT_EQ(Fixed(DisplayLine({{kMeem, 0}, {u' ', 6}, {kDal, 1}, {u' ', 20}, {kBeh, 0}, {kDal, 3}})),
            u"\u0645 \u062F \u0628\u062F");
  EXPECT_EQ(Fixed(DisplayLine({{kMeem, 0}, {u' ', 6}, {kDal, 1}, {u' ', 20}, {kBeh, 0}, {kDal, 7}})),
            u"\u0645\u062F \u0628\u062F");
}

// A narrow space inside brackets or before a colon goes; the one that follows a colon or a closing bracket, or stands
// before an opening one, stays. An Arabic line holds its marks with the codes of reading order, so a bracket that
// closes stands on the left of its words: the sides are those of the line's direction.
TEST_F(SpacingRules, DropsANarrowSpaceOnlyOnTheInnerSideOfAMark) {
  constexpr char16_t kBeh = u'\u0628';
  struct Case {
    std::initializer_list<Placed> line;
    std::u16string_view fixed;
  };
  const Case cases[] = {
      {{{kBeh, 0}, {u' ', 9}, {u')', 1}}, u"\u0628 )"},  // after ")" in reading: stays
      {{{u')', 0}, {u' ', 9}, {kBeh, 1}}, u")\u0628"},   // before ")" in reading: goes
      {{{u'(', 0}, {u' ', 9}, {kBeh, 1}}, u"( \u0628"},  // before "(": stays
      {{{kBeh, 0}, {u' ', 9}, {u'(', 1}}, u"\u0628("},   // after "(": goes
      {{{kBeh, 0}, {u' ', 9}, {u':', 1}}, u"\u0628 :"},  // after ":": stays
      {{{u':', 0}, {u' ', 9}, {kBeh, 1}}, u":\u0628"},   // before ":": goes
      {{{u'(', 0}, {u' ', 9}, {u')', 1}}, u"( )"},       // between two brackets: not this rule's business
      {{{u'b', 0}, {u' ', 9}, {u')', 1}}, u"b)"},        // a Latin line keeps its own sides
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(DisplayLine(c.line)), c.fixed) << ToUtf8(c.fixed);
}

// A mark's box and a word's box may stand close where their ink stands a word space apart: the recogniser reads the
// Latin word of an Arabic line as a bracket and letters ("Linux" as "»نا"), and the space before it stays.
TEST_F(SpacingRules, DropsANarrowSpaceAtAMarkOnlyWhereTheInkStandsAsClose) {
  constexpr char16_t kAlef = u'\u0627', kNoon = u'\u0646', kMeem = u'\u0645', kBeh = u'\u0628';
  // In display order "نا»" and a word of two letters, the boxes of the mark and the meem 10 apart on a line 30 high.
  const auto line = [] {
    return DisplayLine({{kAlef, 0}, {kNoon, 0}, {u'\u00BB', 0}, {u' ', 9}, {kMeem, 1}, {kBeh, 0}});
  };
  const Picture close = Inked(kTop + 5, 100, 170, [](int x) { return x < 136 || x >= 146; });
  // The mark's ink ends short of its box: the page shows a gap of 17, more than a third of the line height.
  const Picture apart = Inked(kTop + 5, 100, 170, [](int x) { return x < 129 || x >= 146; });
  page_.Attach(II_OCR, ToImage(close));
  EXPECT_EQ(Fixed(line()), u"\u0627\u0646\u00BB\u0645\u0628");
  page_.Attach(II_OCR, ToImage(apart));
  EXPECT_EQ(Fixed(line()), u"\u0627\u0646\u00BB \u0645\u0628");
}

// Letters whose boxes overlap are one piece, and the space that the recogniser put between them is wrong, unless the
// page shows white where the space stands: the boxes of a stacked feh and yeh can reach over the next word.
TEST_F(SpacingRules, DropsASpaceBetweenOverlappingLettersOnlyWhereInkJoinsThem) {
  constexpr char16_t kYeh = u'\u064A';
  // Two yehs whose boxes share most of their columns, and the space a little to their left.
  const auto overlapping = [] {
    CLetterCont letters;
    letters.AddLetter(LetterAt(kYeh, 110, 30));
    letters.AddLetter(LetterAt(u' ', 105, 3));
    letters.AddLetter(LetterAt(kYeh, 115, 25));
    letters.AddLineEnd();
    return letters;
  };
  const Picture joined = Inked(kTop, 90, 140, [](int) { return true; });
  const Picture apart = Inked(kTop, 90, 140, [](int x) { return x < 102 || x >= 109; });
  page_.Attach(II_OCR, ToImage(joined));
  EXPECT_EQ(Fixed(overlapping()), u"\u064A\u064A");
  page_.Attach(II_OCR, ToImage(apart));
  EXPECT_EQ(Fixed(overlapping()), u"\u064A \u064A");
  // A digit that the recogniser read for a word it could not read makes no word with the letters beside it.
  page_.Attach(II_OCR, ToImage(joined));
  CLetterCont digit = overlapping();
  digit[2].code = u'5';
  EXPECT_EQ(Fixed(std::move(digit)), u"\u064A 5");
}

// A lone letter beside a whole word is what is left of a word whose other letters the recogniser lost, such as the
// meem of a لم whose lam it missed: the narrow gap after an alef joins no such letter to the word. Two lone letters
// are the halves of one word.
TEST_F(SpacingRules, JoinsNoLoneLetterToAWholeWord) {
  constexpr char16_t kMeem = u'\u0645', kNoon = u'\u0646', kAlef = u'\u0627', kHeh = u'\u0647', kKaf = u'\u0643';
  constexpr char16_t kBeh = u'\u0628';
  struct Case {
    std::initializer_list<Placed> line;
    std::u16string_view fixed;
  };
  // Each line ends in a word that holds a gap before an alef as wide as the one at the space.
  const Case cases[] = {
      {{{kMeem, 0}, {u' ', 5}, {kAlef, 1}, {kHeh, 0}, {kKaf, 0}, {u' ', 20}, {kBeh, 0}, {kAlef, 6}},
       u"\u0645 \u0627\u0647\u0643 \u0628\u0627"},
      {{{kNoon, 0}, {kMeem, 0}, {u' ', 5}, {kAlef, 1}, {kHeh, 0}, {kKaf, 0}, {u' ', 20}, {kBeh, 0}, {kAlef, 6}},
       u"\u0646\u0645\u0627\u0647\u0643 \u0628\u0627"},
      {{{kMeem, 0}, {u' ', 5}, {kAlef, 1}, {u' ', 20}, {kBeh, 0}, {kAlef, 6}}, u"\u0645\u0627 \u0628\u0627"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(DisplayLine(c.line)), c.fixed) << ToUtf8(c.fixed);
}

TEST_F(SpacingRules, LearnsTheLineGapsBeforeLettersThatDoNotJoin) {
  constexpr char16_t kBeh = u'\u0628', kReh = u'\u0631', kWaw = u'\u0648', kDal = u'\u062F';
  // Equal gaps everywhere: nothing to learn, nothing inserted.
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kReh, 4}, {kBeh, 4}, {kDal, 4}, {kBeh, 4}, {kReh, 4}}, 100)),
            u"\u0628\u0631\u0628\u062F\u0628\u0631");
  // A waw after a gap of more than a fifth of the line height starts a word, unless a stroke joins it.
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kWaw, 8}})), u"\u0628 \u0648");
  Stroke(100, 140);
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kWaw, 8}})), u"\u0628\u0648");
}

// A waw never joins the letter after it, so a gap stands there inside words too; in a face of wide, even letters
// that gap comes near a space. It counts as a missed space only where it is more than half as wide as the
// narrowest space that the recogniser read on the line.
TEST_F(SpacingRules, PutsNoSpaceAfterAWawWhereTheLinesSpacesAreMuchWider) {
  constexpr char16_t kBeh = u'\u0628', kWaw = u'\u0648';
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kWaw, 8}, {u' ', 20}, {kBeh, 0}})), u"\u0628\u0648 \u0628");
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kWaw, 8}, {u' ', 14}, {kBeh, 0}})), u"\u0628 \u0648 \u0628");
}

// Nor where the line holds another gap as wide before a waw that the recogniser read inside a word: in a monospaced
// face every gap after a waw or a reh is that wide.
TEST_F(SpacingRules, PutsNoSpaceBeforeAWawWhereAnotherGapInAWordIsAsWide) {
  constexpr char16_t kBeh = u'\u0628', kWaw = u'\u0648';
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kWaw, 8}, {kBeh, 0}, {kWaw, 8}})), u"\u0628\u0648\u0628\u0648");
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {kWaw, 8}, {kBeh, 0}, {kWaw, 4}})), u"\u0628 \u0648\u0628\u0648");
}

// A space that stands in a gap wider than every gap that the recogniser read inside a word stays, though the line's
// gap classes, split over too few gaps, put its gap among the narrow ones.
TEST_F(SpacingRules, KeepsASpaceWiderThanTheGapsInsideWords) {
  constexpr char16_t kBeh = u'\u0628', kReh = u'\u0631';
  const std::u16string fixed = Fixed(DisplayLine({{kBeh, 0},
                                                  {kReh, 0},
                                                  {kBeh, 1},
                                                  {kReh, 0},
                                                  {kBeh, 5},
                                                  {kReh, 0},
                                                  {kBeh, 10},
                                                  {kReh, 1},
                                                  {u' ', 17},
                                                  {kReh, 0},
                                                  {kBeh, 4},
                                                  {u' ', 44},
                                                  {kReh, 0}},
                                                 54));
  EXPECT_EQ(std::ranges::count(fixed, u' '), 2) << ToUtf8(fixed);
}

// A full stop with a wide space on one side and a gap nearly as wide on the other gets a space there too, where that
// space follows it in reading order: on its left in an Arabic line, on its right in a Latin one. No space is put
// before a full stop.
TEST_F(SpacingRules, SpacesBothSidesOfASentenceMark) {
  constexpr char16_t kBeh = u'\u0628';
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {u'.', 12, 4}, {u' ', 12}, {kBeh, 0}})), u"\u0628 . \u0628");
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {u'.', 2, 4}, {u' ', 12}, {kBeh, 0}})), u"\u0628. \u0628");
  EXPECT_EQ(Fixed(DisplayLine({{kBeh, 0}, {u' ', 12}, {u'.', 0, 4}, {kBeh, 12}})), u"\u0628 .\u0628");
  EXPECT_EQ(Fixed(DisplayLine({{u'b', 0}, {u' ', 12}, {u'.', 0, 4}, {u'b', 12}})), u"b . b");
}

TEST(GapSplits, SplitTheHistogramBetweenItsClasses) {
  const uint16_t two_classes[] = {0, 5, 5, 0, 0, 0, 0, 4, 4, 0};
  EXPECT_EQ(otsu_split(two_classes), 2);
  const uint16_t empty[] = {0, 0, 0};
  EXPECT_EQ(otsu_split(empty), -1);
  EXPECT_EQ(otsu_split({}), -1);
}

}  // namespace
}  // namespace velmora::test
