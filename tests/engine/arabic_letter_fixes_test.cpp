// The letter rules of the Arabic reading: quotes made of two alefs, the digits and marks of numbers, and a shape that
// the glyph patches know drawn on the page.
#include <gmock/gmock.h>

#include <tuple>

#include "engine/arabic/fix_context.h"
#include "engine/arabic/letter_fixes.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/text.h"
#include "tests/support/glyph_samples.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

constexpr int kBaseline = 200, kLineHeight = 40;

LETTER At(char16_t code, int left, int top, int width, int height) {
  LETTER letter = MakeLetter(code);
  SetBox(letter, {left, top, left + width, top + height});
  letter.baseLine = kBaseline;
  letter.textSize = kLineHeight;
  return letter;
}

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters.Letters()) text += letter.code;
  return text;
}

class ArabicLetterFixes : public ::testing::Test {
 protected:
  ArabicLetterFixes() : picture_(800, 400) { page_.Attach(II_OCR, ToImage(picture_)); }

  std::u16string Fixed(CLetterCont& letters) {
    AraFixContext context = MakeFixContext(page_, letters);
    EXPECT_EQ(FixArabicLetters(context), REC_OK);
    return TextOf(letters);
  }

  // Draws a glyph with its ink box at `left`, `top`; returns the box.
  RECT Draw(const std::string& font, char32_t character, int pixels_per_em, int left, int top) {
    return Paint(DrawGlyphs(font, std::u32string(1, character), pixels_per_em, false), left, top);
  }

  // Draws a run of Arabic letters, joined as they join before a letter that follows, with its ink box at `left`,
  // `top`; returns the box.
  RECT DrawRun(const std::string& font, std::u16string_view text, int pixels_per_em, int left, int top) {
    return Paint(DrawGlyphs(font, ArabicForms(text, ArabicContext::kBeforeJoin), pixels_per_em, true), left, top);
  }

  // A line of a letter "x" on the right of the drawn ink, then the letter `code` with the box `box`.
  static CLetterCont LineWith(char16_t code, const RECT& box) {
    CLetterCont letters;
    letters.AddLetter(At(u'x', 100, 160, 20, 40));
    LETTER letter = At(code, 0, 0, 0, 0);
    SetBox(letter, box);
    letters.AddLetter(letter);
    return letters;
  }

  RECT Paint(const GlyphSample& sample, int left, int top) {
    EXPECT_FALSE(sample.Empty());
    for (int y = 0; y < sample.height; ++y) {
      for (int x = 0; x < sample.width; ++x) {
        if (sample.pixels[y * sample.width + x]) picture_.At(left + x, top + y) = 0;
      }
    }
    page_.Attach(II_OCR, ToImage(picture_));
    return {left, top, left + sample.width, top + sample.height};
  }

  Picture picture_;
  CPage page_;
};

// A beh whose box holds a hah and a lam is read as the two. Where the box overlaps the lam beside it and starts on
// the lam's top row, it is the box of the joined piece, which holds the lam's ink: the beh stays.
TEST_F(ArabicLetterFixes, ABehSplitsOnlyWhereItsBoxIsItsOwn) {
  const RECT box = DrawRun("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", u"\u062C\u0644", 44, 300, 150);
  for (const bool shared_top : {false, true}) {
    CLetterCont letters = LineWith(u'\u0628', box);
    // The lam beside it, right of it on the page, overlapping the box by a few columns.
    const int lam_top = shared_top ? box.top : box.top + 10;
    letters.AddLetter(At(u'\u0644', box.right - 4, lam_top, 14, box.bottom - lam_top));
    EXPECT_EQ(Fixed(letters), shared_top ? u"x\u0628\u0644" : u"x\u062C\u0644\u0644") << shared_top;
  }
}

// A bracket is stored as the text means it: the shape of "(" is an opening bracket on a left-to-right line and a
// closing one on a right-to-left line, which shows its brackets mirrored.
TEST_F(ArabicLetterFixes, ABracketIsReadInTheDirectionOfItsLine) {
  const RECT box = Draw("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", U'(', 44, 300, 150);
  for (const auto& [neighbour, expected] : {std::pair{u'x', u'('}, std::pair{u'\u064A', u')'}}) {
    CLetterCont letters;
    letters.AddLetter(At(neighbour, 100, 160, 20, 40));
    letters.AddLetter(At(u' ', 270, 170, 20, 30));
    LETTER bracket = At(u'1', 0, 0, 0, 0);
    SetBox(bracket, box);
    bracket.baseLine = box.top + (box.bottom - box.top) / 2;
    letters.AddLetter(bracket);
    letters.AddLetter(At(neighbour, 340, 170, 20, 30));
    const std::u16string fixed = Fixed(letters);
    ASSERT_EQ(fixed.size(), 4u);
    EXPECT_EQ(fixed[2], expected) << ToUtf8(fixed);
  }
}

TEST_F(ArabicLetterFixes, TwoAlefsHighAboveTheLineAreADoubleQuote) {
  for (const auto& [above, expected] : {std::pair{6, u"x\""}, std::pair{5, u"x\u0627\u0627"}}) {
    CLetterCont letters;
    letters.AddLetter(At(u'x', 100, 160, 20, 40));
    letters.AddLetter(At(u'\u0627', 200, 170, 4, 30 - above));
    letters.AddLetter(At(u'\u0627', 206, 170, 4, 30 - above));
    EXPECT_EQ(Fixed(letters), expected) << above;
  }
}

TEST_F(ArabicLetterFixes, AnAlefWithTanweenIsLeftAlone) {
  CLetterCont letters;
  letters.AddLetter(At(u'x', 100, 160, 20, 40));
  letters.AddLetter(At(u'\u0627', 200, 170, 4, 24));
  letters.AddLetter(At(u'\u064B', 200, 150, 6, 4));
  EXPECT_EQ(Fixed(letters), u"x\u0627\u064B");
}

// A stroke that hangs below the line and looks like a bracket is a bracket at a word's edge; with an Arabic letter on
// both sides it is the alef of the word, drawn low after a joined letter in some faces.
TEST_F(ArabicLetterFixes, AnAlefHangingBelowTheLineIsABracketOnlyAtAWordsEdge) {
  const RECT box = Draw("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", U'(', 44, 300, 150);
  const auto hanging_alef = [&] {
    LETTER alef = At(u'\u0627', 0, 0, 0, 0);
    SetBox(alef, box);
    alef.baseLine = box.top + (box.bottom - box.top) / 2;
    return alef;
  };
  for (const bool inside_word : {false, true}) {
    CLetterCont letters;
    letters.AddLetter(At(u'x', 100, 160, 20, 40));
    letters.AddLetter(inside_word ? At(u'\u0631', 270, 170, 20, 30) : At(u' ', 270, 170, 20, 30));
    letters.AddLetter(hanging_alef());
    letters.AddLetter(At(u'\u064A', 340, 170, 20, 30));
    const std::u16string fixed = Fixed(letters);
    ASSERT_EQ(fixed.size(), 4u);
    if (inside_word) {
      EXPECT_EQ(fixed[2], u'\u0627');
    } else {
      EXPECT_TRUE(fixed[2] == u'(' || fixed[2] == u')') << ToUtf8(fixed);
    }
  }
}

TEST_F(ArabicLetterFixes, RepairsTheMarksOfNumbers) {
  struct Case {
    std::vector<LETTER> letters;
    std::u16string expected;
  };
  const Case cases[] = {
      // A flat zero is a dash.
      {{At(u'\u0661', 100, 170, 10, 30), At(u'\u0660', 112, 190, 12, 4), At(u'\u0662', 126, 170, 10, 30)},
       u"\u0661-\u0662"},
      // A small mark on the baseline beside a zero is a full stop.
      {{At(u'\u0661', 100, 170, 10, 30), At(u'\uFFFD', 112, 198, 7, 4), At(u'\u0660', 121, 185, 6, 6)},
       u"\u0661.\u0660"},
      // A one standing low is a comma; a comma standing high is a one.
      {{At(u'\u0662', 100, 170, 10, 30), At(u'\u0661', 112, 185, 4, 15), At(u',', 118, 170, 4, 30),
        At(u'\u0663', 124, 170, 10, 30)},
       u"\u0662,\u0661\u0663"},
      // A short seven low on the line is a comma; standing high, it is no comma.
      {{At(u'\u0662', 100, 170, 10, 30), At(u'7', 112, 186, 5, 12), At(u'\u0663', 119, 170, 10, 30)}, u"\u0662,\u0663"},
      {{At(u'\u0662', 100, 170, 10, 30), At(u'7', 112, 170, 5, 12), At(u'\u0663', 119, 170, 10, 30)}, u"\u06627\u0663"},
      // A one standing low at the end of a number separates no digits: a short digit of the face.
      {{At(u'\u0662', 100, 170, 10, 30), At(u'\u0661', 112, 185, 4, 15)}, u"\u0662\u0661"},
      // A zero dot on the line is a full stop; one beside a digit read for a zero, in the middle of its height, is not.
      {{At(u'\u0660', 100, 182, 6, 6), At(u'\u0660', 110, 194, 6, 6)}, u"\u0660."},
      {{At(u'\u0660', 100, 170, 10, 30), At(u'\u0660', 114, 181, 6, 6)}, u"\u0660\u0660"},
      // In a date of four, two and two digits, a zero read as a full stop is a zero again.
      {{At(u'\u0661', 100, 170, 10, 30), At(u'\u0669', 112, 170, 10, 30), At(u'\u0669', 124, 170, 10, 30),
        At(u'\u0669', 136, 170, 10, 30), At(u'/', 148, 170, 6, 30), At(u'\u0661', 156, 170, 10, 30),
        At(u'.', 168, 196, 4, 4), At(u'/', 174, 170, 6, 30), At(u'\u0662', 182, 170, 10, 30),
        At(u'\u0665', 194, 170, 10, 30)},
       u"\u0661\u0669\u0669\u0669/\u0661\u0660/\u0662\u0665"},
  };
  for (const Case& c : cases) {
    CLetterCont letters;
    for (const LETTER& letter : c.letters) letters.AddLetter(letter);
    EXPECT_EQ(Fixed(letters), c.expected);
  }
  // The full stop that a mark became is marked doubtful.
  CLetterCont letters;
  for (const LETTER& letter : cases[1].letters) letters.AddLetter(letter);
  Fixed(letters);
  EXPECT_EQ(letters[1].uncertainty, 128);
}

// An alef before a number, nearer to it than to the letter before, is a digit one. The gaps are those between the
// letters' boxes: the first alef of a word after a number stays, though the space between them was read narrower than
// the white it stands in.
TEST_F(ArabicLetterFixes, AnAlefNearerToTheNumberAfterItThanToTheLetterBeforeIsAOne) {
  struct Case {
    std::vector<LETTER> letters;
    std::u16string expected;
  };
  const Case cases[] = {
      {{At(u'\u0644', 60, 170, 23, 30), At(u' ', 83, 170, 17, 30), At(u'\u0627', 100, 170, 3, 30),
        At(u'\u0661', 106, 170, 10, 30), At(u'\u0662', 118, 170, 10, 30)},
       u"\u0644 \u0661\u0661\u0662"},
      {{At(u'\u0644', 60, 170, 23, 30), At(u'\u0627', 88, 170, 3, 30), At(u' ', 91, 170, 3, 30),
        At(u'\u0661', 104, 170, 10, 30), At(u'\u0662', 116, 170, 10, 30)},
       u"\u0644\u0627 \u0661\u0662"},
  };
  for (const Case& c : cases) {
    CLetterCont letters;
    for (const LETTER& letter : c.letters) letters.AddLetter(letter);
    EXPECT_EQ(ToUtf8(Fixed(letters)), ToUtf8(c.expected));
  }
}

// A heh in a number whose ink is one round blob is a zero; the space after it is passed over, and the number ends
// where it ended: a dash too wide to belong to it stays a dash.
TEST_F(ArabicLetterFixes, AHehInANumberPassesOverTheSpaceAfterItAndNoFurther) {
  for (int y = 180; y < 190; ++y) {
    for (int x = 113; x < 120; ++x) picture_.At(x, y) = 0;
  }
  page_.Attach(II_OCR, ToImage(picture_));
  CLetterCont letters;
  for (const LETTER& letter :
       {At(u'\u0662', 100, 170, 10, 20), At(u'\u0647', 112, 180, 9, 10), At(u' ', 121, 170, 4, 30),
        At(u'\u0663', 126, 170, 10, 20), At(u'-', 138, 170, 31, 30)}) {
    letters.AddLetter(letter);
  }
  EXPECT_EQ(Fixed(letters), u"\u0662\u0660\u0663-");
}

// A meem read beside a flat dal is a seen whose tail the recogniser took for a dal, where the two together show a
// seen; faces of wide, flat letters set the meem and dal of المدير so, and those stay.
TEST_F(ArabicLetterFixes, AMeemAndAFlatDalAreASeenOnlyWhereTheyShowOne) {
  struct Case {
    const char* font;
    std::u16string_view drawn;
    ArabicContext context;
    std::u16string_view expected;
  };
  // A seen that joins the letter after it, and the meem and dal of a word's start.
  const Case cases[] = {
      {"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", u"\u0633", ArabicContext::kBeforeJoin, u"x\u0633"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"\u0645\u062F", ArabicContext::kAlone, u"x\u062F\u0645"},
  };
  int left = 200;
  for (const Case& c : cases) {
    const GlyphSample sample = DrawGlyphs(c.font, ArabicForms(c.drawn, c.context), 44, true);
    const RECT box = Paint(sample, left, 150);
    left = box.right + 40;
    // The meem takes the right quarter of the ink over its whole height, the dal the rest of it, a little lower.
    const int split = box.left + (box.right - box.left) * 3 / 4, dal_top = box.top + 4;
    CLetterCont letters;
    letters.AddLetter(At(u'x', 100, 160, 20, 40));
    letters.AddLetter(At(u'\u062F', box.left, dal_top, split - box.left, box.bottom - dal_top));
    letters.AddLetter(At(u'\u0645', split, box.top, box.right - split, box.bottom - box.top));
    ASSERT_LT((box.bottom - dal_top) * 3 / 2, split - box.left) << ToUtf8(c.drawn);
    EXPECT_EQ(Fixed(letters), c.expected) << ToUtf8(c.drawn);
  }
}

// Three tall letters in a row, read as alef, lam and alef with tops that line up, are the teeth of a seen only where
// the three together show one: the article and alef of a word such as الاشارات stay.
TEST_F(ArabicLetterFixes, ThreeTeethAreASeenOnlyWhereTheyShowOne) {
  constexpr const char* kFont = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
  struct Case {
    std::u32string drawn;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {ArabicForms(u"\u0633", ArabicContext::kBeforeJoin), u"x\u0633"},
      {U"\u0627\u0644\u0627", u"x\u0627\u0644\u0627"},
  };
  int left = 200;
  for (const Case& c : cases) {
    const RECT box = Paint(DrawGlyphs(kFont, c.drawn, 44, true), left, 150);
    left = box.right + 40;
    // Thirds of the ink, read from the right, sharing the ink's top and bottom.
    const int third = (box.right - box.left) / 3, height = box.bottom - box.top;
    CLetterCont letters;
    letters.AddLetter(At(u'x', 100, 160, 20, 40));
    int right = box.right;
    for (const char16_t code : std::u16string_view(u"\u0627\u0644\u0627")) {
      LETTER letter = At(code, right - third, box.top, third, height);
      letter.baseLine = static_cast<uint16_t>(box.bottom);
      letters.AddLetter(letter);
      right -= third;
    }
    EXPECT_EQ(Fixed(letters), c.expected) << ToUtf8(c.expected);
  }
}

// A nine whose tail reaches below the line is a waw. A line that runs aslant has its base line above the letters at one
// end of it: there a nine that stands on the line of the digits beside it stays a nine, as does the nine of a time
// whose digits after the colon stand on that line, which became a waw that the line's order then put after them. A
// nine whose box reaches over the word beside it, wider than high, sinks with that word's ink and stays a nine.
TEST_F(ArabicLetterFixes, ANineBesideDigitsIsJudgedByTheirLine) {
  const auto line = [](std::u16string_view codes, int nine_bottom, int nine_width = 12) {
    CLetterCont letters;
    int left = 100;
    for (const char16_t code : codes) {
      const int bottom = code == u'9' ? nine_bottom : 210, height = code == u':' ? 14 : 24;
      const int width = code == u':' ? 4 : code == u'9' ? nine_width : 12;
      LETTER letter = At(code, left, bottom - height, width, height);
      letter.baseLine = kBaseline;
      letters.AddLetter(letter);
      left += 14;
    }
    return letters;
  };
  CLetterCont aslant = line(u"950", 210), waw = line(u"950", 222), time = line(u"9:00", 210),
              sunk_time = line(u"9:00", 222), spread = line(u"509", 222, 60);
  EXPECT_EQ(Fixed(aslant), u"950");
  EXPECT_EQ(Fixed(spread), u"509");
  EXPECT_EQ(Fixed(waw), u"\u064850");
  EXPECT_EQ(Fixed(time), u"9:00");
  EXPECT_EQ(Fixed(sunk_time), u"\u0648:00");
}

// A waw whose box holds a dal is a dal, unless the dal beside it has a box of its own within the waw's: then the
// recogniser read the two letters of "دو" with their boxes shifted, and the waw's box holds the dal's ink.
TEST_F(ArabicLetterFixes, AWawOnADalsInkStaysWhereTheDalHasABoxWithinIt) {
  const RECT box = Draw("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", U'\u062F', 44, 300, 160);
  for (const bool dal_beside : {false, true}) {
    CLetterCont letters = LineWith(u'\u0648', box);
    if (dal_beside) letters.AddLetter(At(u'\u062F', box.right - 6, box.top - 10, 6, box.bottom - box.top + 10));
    EXPECT_EQ(Fixed(letters), dal_beside ? u"x\u0648\u062F" : u"x\u062F");
  }
}

// A zain whose dot stands apart above its body stays a zain, in a face where the shape of a reh lies nearer to that
// body than the zain's own; a reh stays a reh.
TEST_F(ArabicLetterFixes, AZainWithItsDotApartStaysAZain) {
  constexpr const char* kFont = "/usr/share/fonts/truetype/harmattan/Harmattan-Regular.ttf";
  for (const int pixels_per_em : {30, 46, 58}) {
    for (const char16_t letter : {u'\u0632', u'\u0631'}) {
      picture_ = Picture(800, 400);
      const RECT box = Draw(kFont, letter, pixels_per_em, 300, 170);
      CLetterCont letters = LineWith(letter, box);
      EXPECT_EQ(Fixed(letters), std::u16string(u"x") + letter) << pixels_per_em << " " << static_cast<int>(letter);
    }
  }
}

// A tah read in two pieces, its stem as a lam and its body as a meem, is one letter again. A heh joined to a lam looks
// like a tah in a Kufi face: the two stay, and the lam is not lost.
TEST_F(ArabicLetterFixes, ALamAndTheLetterBesideItMakeATahOnlyWhereThatLetterIsATahsBody) {
  struct Case {
    const char* font;
    std::u16string_view drawn;
    char16_t body;  // the code read for the right piece
    std::u16string expected;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/fonts-arabeyes/ae_Salem.ttf", u"\u0637", u'\u0645', u"x\u0637"},
      {"/usr/share/fonts/truetype/fonts-arabeyes/ae_Granada.ttf", u"\u0647\u0644", u'\u0647', u"x\u0644\u0647"}};
  for (const Case& c : cases) {
    picture_ = Picture(800, 400);
    const RECT box = Paint(DrawGlyphs(c.font, ArabicForms(c.drawn, ArabicContext::kAlone), 60, true), 300, 150);
    // The stem on the left, the body on the right, as the recogniser's boxes of the two pieces meet.
    const int split = box.left + (box.right - box.left) * 2 / 5;
    CLetterCont letters;
    letters.AddLetter(At(u'x', 100, 160, 20, 40));
    letters.AddLetter(At(u'\u0644', box.left, box.top, split - box.left + 2, box.bottom - box.top));
    letters.AddLetter(At(c.body, split, box.top, box.right - split, box.bottom - box.top));
    EXPECT_EQ(Fixed(letters), c.expected) << ToUtf8(c.drawn);
  }
}

TEST_F(ArabicLetterFixes, KnowsABoxDrawnOnThePage) {
  const RECT box = Draw("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", U'\u274F', 44, 300, 160);
  CLetterCont letters = LineWith(u'\u0644', box);
  EXPECT_EQ(Fixed(letters), u"x\u274F");
}

}  // namespace
}  // namespace velmora::test
