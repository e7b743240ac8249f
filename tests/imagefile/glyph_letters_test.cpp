#include "imagefile/render/glyph_letters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "page/letters/letter.h"

namespace velmora::test {
namespace {

constexpr int kDpi = 300;
constexpr double kEm = 40;  // pixels

// A glyph of one letter whose em has the axes (a, b) along its line and (c, d) up it, in pixels that grow down the
// page, drawn with its pen at (x, y) and its box as given.
VORN_CHAR Glyph(char16_t code, double a, double b, double c, double d, double x, double y, RECT box) {
  VORN_CHAR glyph{};
  glyph.a = a, glyph.b = b, glyph.c = c, glyph.d = d;
  glyph.originX = x, glyph.originY = y;
  glyph.left = box.left, glyph.top = box.top, glyph.right = box.right, glyph.bottom = box.bottom;
  glyph.count = 1;
  glyph.units[0] = code;
  return glyph;
}

// Upside down, a letter hangs from its base line and its pen moves to the left.
VORN_CHAR UpsideDown(char16_t code, double x, double y) {
  return Glyph(
      code, -kEm, 0, 0, kEm, x, y,
      RECT{static_cast<int>(x - kEm / 2), static_cast<int>(y - 8), static_cast<int>(x), static_cast<int>(y + 30)});
}

TEST(GlyphLetters, KeepGlyphsThatStandAlongAnAxisOfThePage) {
  const struct {
    const char* name;
    double a, b, c, d;
    bool readable, upright;
  } kGlyphs[] = {{"upright", kEm, 0, 0, -kEm, true, true},
                 {"upside down", -kEm, 0, 0, kEm, true, false},
                 {"mirrored left to right", -kEm, 0, 0, -kEm, false, false},
                 {"turned to read upward", 0, -kEm, -kEm, 0, true, false},
                 {"slanted", kEm * 0.7, kEm * 0.7, kEm * 0.7, -kEm * 0.7, false, false}};
  for (const auto& [name, a, b, c, d, readable, upright] : kGlyphs) {
    const VORN_CHAR glyph = Glyph(u'a', a, b, c, d, 100, 100, {90, 70, 110, 110});
    EXPECT_EQ(IsReadableGlyph(glyph), readable) << name;
    EXPECT_EQ(IsUprightGlyph(glyph), upright) << name;
  }
}

// A glyph mirrored left to right on an upright line, as a logo reverses one letter, reads as the upright glyph in the
// same box, its pen at the box's left; the others stay as they are.
TEST(GlyphLetters, TurnAGlyphMirroredLeftToRightBackIntoTheUprightOne) {
  const RECT box{90, 70, 110, 110};
  const VORN_CHAR mirrored = Glyph(u'E', -kEm, 0, 0, -kEm, 110, 100, box);
  const VORN_CHAR unmirrored = UnmirroredGlyph(mirrored);
  EXPECT_TRUE(IsUprightGlyph(unmirrored));
  EXPECT_EQ(unmirrored.originX, box.left);
  EXPECT_EQ(unmirrored.originY, mirrored.originY);
  EXPECT_EQ(GlyphBox(unmirrored).left, box.left);
  EXPECT_EQ(GlyphBox(unmirrored).right, box.right);
  for (const VORN_CHAR& other : {Glyph(u'E', kEm, 0, 0, -kEm, 90, 100, box), UpsideDown(u'E', 110, 100)}) {
    const VORN_CHAR kept = UnmirroredGlyph(other);
    EXPECT_EQ(kept.a, other.a);
    EXPECT_EQ(kept.originX, other.originX);
  }
}

// The invisible text over a skewed scan stands at the scan's slant: levelled, it stands along the axis near it, at its
// size and on its side, while text at a real slant and text mirrored left to right stay as they are.
TEST(GlyphLetters, LevelTheGlyphsOfASkewedScanOntoTheirAxis) {
  const struct {
    const char* name;
    double a, b, c, d, degrees;
    bool readable, upright;
  } kGlyphs[] = {{"upright, skewed up", kEm, 0, 0, -kEm, 2, true, true},
                 {"upright, skewed down", kEm, 0, 0, -kEm, -4.5, true, true},
                 {"turned to read upward, skewed", 0, -kEm, -kEm, 0, 3, true, false},
                 {"upright, slanted", kEm, 0, 0, -kEm, 30, false, false},
                 {"mirrored left to right, skewed", -kEm, 0, 0, -kEm, 1, false, false}};
  for (const auto& [name, a, b, c, d, degrees, readable, upright] : kGlyphs) {
    const double radians = degrees * std::numbers::pi / 180, cosine = std::cos(radians), sine = std::sin(radians);
    const VORN_CHAR skewed = Glyph(u'a', a * cosine - b * sine, a * sine + b * cosine, c * cosine - d * sine,
                                   c * sine + d * cosine, 100, 100, {90, 70, 110, 110});
    const VORN_CHAR levelled = LevelledScanGlyph(skewed);
    EXPECT_EQ(IsReadableGlyph(levelled), readable) << name;
    EXPECT_EQ(IsUprightGlyph(levelled), upright) << name;
    EXPECT_NEAR(GlyphSize(levelled), kEm, 1e-9) << name;
    EXPECT_EQ(GlyphBox(levelled).left, GlyphBox(skewed).left) << name;
  }
}

// A heading set at a tilt, up to a little more than a sixth of a quarter turn from its axis, is levelled onto that
// axis; text set further off stays as it is, and is dropped.
TEST(GlyphLetters, LevelTheGlyphsOfATiltedHeadingOntoTheirAxis) {
  const struct {
    double degrees;
    bool readable, upright;
  } kTilts[] = {{12, true, true}, {-18, true, true}, {75, true, false}, {30, false, false}, {-45, false, false}};
  for (const auto& [degrees, readable, upright] : kTilts) {
    const double radians = degrees * std::numbers::pi / 180, cosine = std::cos(radians), sine = std::sin(radians);
    const VORN_CHAR tilted =
        Glyph(u'a', kEm * cosine, kEm * sine, kEm * sine, -kEm * cosine, 100, 100, {90, 70, 110, 110});
    const VORN_CHAR levelled = LevelledTiltedGlyph(tilted);
    EXPECT_EQ(IsReadableGlyph(levelled), readable) << degrees;
    EXPECT_EQ(IsUprightGlyph(levelled), upright) << degrees;
    EXPECT_NEAR(GlyphSize(levelled), kEm, 1e-9) << degrees;
  }
}

// A line of glyphs drawn at a tilt, as a typesetter draws it: each glyph's cell, `advance` along the base line from
// its pen and from 10 below to 30 above it, turned about the first pen by `degrees` (counter-clockwise on the page).
std::vector<SteepGlyph> TiltedLine(double degrees, int count, double advance, double x = 1000, double y = 1000) {
  const double radians = degrees * std::numbers::pi / 180, cosine = std::cos(radians), sine = std::sin(radians);
  // Pixels grow down the page: the base line runs along (cos, -sin), and up the glyph is (-sin, -cos).
  const auto at = [&](double along, double up) {
    return std::pair{x + along * cosine - up * sine, y - along * sine - up * cosine};
  };
  std::vector<SteepGlyph> line;
  for (int k = 0; k < count; ++k) {
    const double pen = k * advance;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const auto& [along, up] :
         {std::pair{pen, -10.0}, {pen + advance, -10.0}, {pen + advance, 30.0}, {pen, 30.0}}) {
      const auto [px, py] = at(along, up);
      left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
    }
    const auto [pen_x, pen_y] = at(pen, 0);
    VORN_CHAR glyph =
        Glyph(static_cast<char16_t>(u'a' + k), kEm * cosine, -kEm * sine, -kEm * sine, -kEm * cosine, pen_x, pen_y, {});
    glyph.left = left, glyph.top = top, glyph.right = right, glyph.bottom = bottom;
    line.push_back({glyph, advance, 40});
  }
  return line;
}

// A line at a steeper tilt than a heading's, as a map sets a street's name, is turned back whole about its first pen:
// its glyphs stand on one base line at their advances, in cells of their own size. A line that would read upside down
// and a lone glyph at a slant stay as drawn, and are dropped.
TEST(GlyphLetters, TurnLinesSetAtASteepTiltBackWhole) {
  const struct {
    double degrees;
    int count;
    bool levelled, upright;
  } kLines[] = {{30, 5, true, true},   {-40, 4, true, true},   {60, 3, true, false},
                {-70, 3, true, false}, {150, 4, false, false}, {35, 1, false, false}};
  constexpr double kAdvance = 20;
  for (const auto& [degrees, count, levelled, upright] : kLines) {
    std::vector<SteepGlyph> line = TiltedLine(degrees, count, kAdvance);
    const VORN_CHAR first = line.front().glyph;
    LevelSteepLines(line);
    for (int k = 0; k < count; ++k) {
      const VORN_CHAR& glyph = line[k].glyph;
      ASSERT_EQ(IsReadableGlyph(glyph), levelled) << degrees << " glyph " << k;
      if (!levelled) continue;
      EXPECT_EQ(IsUprightGlyph(glyph), upright) << degrees;
      EXPECT_NEAR(GlyphSize(glyph), kEm, 1e-9) << degrees;
      // Along the axis the pens stand an advance apart from the first, which stays; across it they share the line.
      const double along = upright ? glyph.originX - first.originX : std::abs(glyph.originY - first.originY);
      const double across = upright ? glyph.originY - first.originY : glyph.originX - first.originX;
      EXPECT_NEAR(along, k * kAdvance, 1e-6) << degrees << " glyph " << k;
      EXPECT_NEAR(across, 0, 1e-6) << degrees << " glyph " << k;
      const RECT box = GlyphBox(glyph);
      EXPECT_NEAR(upright ? box.right - box.left : box.bottom - box.top, kAdvance, 1) << degrees;
      EXPECT_NEAR(upright ? box.bottom - box.top : box.right - box.left, 40, 1) << degrees;
    }
  }
}

// Two labels at one slant, the second away from where the first left the pen, each turn about their own start.
TEST(GlyphLetters, TurnEachSteepLineAboutItsOwnStart) {
  std::vector<SteepGlyph> glyphs = TiltedLine(30, 3, 20, 1000, 1000);
  const std::vector<SteepGlyph> second = TiltedLine(30, 3, 20, 400, 1800);
  glyphs.insert(glyphs.end(), second.begin(), second.end());
  LevelSteepLines(glyphs);
  for (const SteepGlyph& glyph : glyphs) ASSERT_TRUE(IsUprightGlyph(glyph.glyph));
  EXPECT_NEAR(glyphs[3].glyph.originX, 400, 1e-6);
  EXPECT_NEAR(glyphs[3].glyph.originY, 1800, 1e-6);
  EXPECT_NEAR(glyphs[5].glyph.originX, 440, 1e-6);
  EXPECT_NEAR(glyphs[5].glyph.originY, 1800, 1e-6);
}

// A line of text set upside down parts its words and lines as upright text does, in its own frame: it runs to the left,
// and its next line lies above it on the page.
TEST(GlyphLetters, UpsideDownTextPartsItsWordsAndLinesInItsOwnFrame) {
  const VORN_CHAR glyphs[] = {UpsideDown(u'a', 1000, 500), UpsideDown(u'b', 980, 500), UpsideDown(u'c', 940, 500),
                              UpsideDown(u'd', 1000, 452)};
  GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
  CLetterCont letters;
  for (const VORN_CHAR& glyph : glyphs) {
    builder.MarkEnds(glyph, letters);
    builder.Add(glyph, letters, {});
    builder.Remember(glyph, GlyphAdvance::kOwn);
  }
  ASSERT_EQ(letters.Count(), 4);
  EXPECT_FALSE(EndsWord(letters[0]));
  EXPECT_TRUE(EndsWord(letters[1]) && !EndsLine(letters[1]));
  EXPECT_TRUE(EndsLine(letters[2]));
  for (const LETTER& letter : letters) {
    EXPECT_TRUE(IsUpsideDown(letter)) << static_cast<char>(letter.code);
    EXPECT_FALSE(IsVertical(letter)) << static_cast<char>(letter.code);
  }
  EXPECT_EQ(letters[0].baseLine, 500);
  EXPECT_EQ(Box(letters[1]), (RECT{960, 492, 980, 530}));
}

// A face drawn oblique by its matrix, as a typesetter slants a face that has no italic: each glyph's box reaches past
// its advance by the slant over the box's height, into the gap after it, and a word space as wide as that reach was
// lost. The gaps are the pens' own, upright and in a line that runs up the page.
TEST(GlyphLetters, WordsOfAFaceSlantedByItsMatrixKeepTheirSpaces) {
  constexpr double kSlant = 0.5, kAdvance = 20, kAscent = 30, kDescent = 10;
  constexpr double kWordSpace = 8, kLetterSpace = 1;  // pixels; a tenth of an em parts words of a text layer
  const double pens[] = {0, kAdvance + kLetterSpace, 2 * kAdvance + kLetterSpace + kWordSpace,
                         3 * kAdvance + 2 * kLetterSpace + kWordSpace};
  for (const bool upward : {false, true}) {
    GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
    CLetterCont letters;
    for (const double pen : pens) {
      VORN_CHAR glyph;
      if (upward) {
        const double y = 1000 - pen, x = 500;
        glyph = Glyph(u'a', 0, -kEm, -kEm, -kSlant * kEm, x, y,
                      RECT{static_cast<int>(x - kAscent), static_cast<int>(y - kAdvance - kSlant * kAscent),
                           static_cast<int>(x + kDescent), static_cast<int>(y + kSlant * kDescent)});
      } else {
        const double x = 100 + pen, y = 500;
        glyph = Glyph(u'a', kEm, 0, kSlant * kEm, -kEm, x, y,
                      RECT{static_cast<int>(x - kSlant * kDescent), static_cast<int>(y - kAscent),
                           static_cast<int>(x + kAdvance + kSlant * kAscent), static_cast<int>(y + kDescent)});
      }
      builder.MarkEnds(glyph, letters);
      builder.Add(glyph, letters, {});
      builder.Remember(glyph, GlyphAdvance::kOwn);
    }
    ASSERT_EQ(letters.Count(), 4);
    EXPECT_FALSE(EndsWord(letters[0])) << upward;
    EXPECT_TRUE(EndsWord(letters[1]) && !EndsLine(letters[1])) << upward;
    EXPECT_FALSE(EndsWord(letters[2])) << upward;
  }
}

// The number that a typesetter raises before a footnote's text, its text a tenth of a point after it, is a word of its
// own, as pdftotext parts it: "2 Tree numbers", not "2Tree". A raised number after a word stays with the word, as a
// note's mark in the text does, and a number on the text's own base line stays with what follows it ("2nd").
TEST(GlyphLetters, TheRaisedNumberBeforeAFootnotePartsFromItsText) {
  struct Placed {
    char16_t code;
    double em, raise;  // pixels; the raise lifts the base line
    GlyphText text = GlyphText::kCharacters;
  };
  const auto line_of = [](const std::vector<Placed>& glyphs) {
    constexpr double kAdvanceShare = 0.5, kTouching = 1;  // of the em; pixels
    GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
    CLetterCont letters;
    double pen = 100;
    for (const Placed& placed : glyphs) {
      const double advance = kAdvanceShare * placed.em, base = 500 - placed.raise;
      const VORN_CHAR glyph = Glyph(placed.code, placed.em, 0, 0, -placed.em, pen, base,
                                    RECT{static_cast<int>(pen), static_cast<int>(base - 0.7 * placed.em),
                                         static_cast<int>(pen + advance), static_cast<int>(base + 0.2 * placed.em)});
      builder.MarkEnds(glyph, letters);
      builder.Add(glyph, letters, {}, 0, placed.text);
      builder.Remember(glyph, GlyphAdvance::kOwn, placed.text);
      pen += advance + kTouching;
    }
    return letters;
  };
  constexpr double kNote = 24, kMark = 20, kRaise = 10;
  const CLetterCont note = line_of({{u'2', kMark, kRaise}, {u'T', kNote, 0}, {u'r', kNote, 0}, {u'e', kNote, 0}});
  EXPECT_TRUE(EndsWord(note[0]));
  EXPECT_FALSE(EndsWord(note[1]));
  const CLetterCont two_digits =
      line_of({{u'1', kMark, kRaise}, {u'2', kMark, kRaise}, {u'T', kNote, 0}, {u'r', kNote, 0}});
  EXPECT_FALSE(EndsWord(two_digits[0]));
  EXPECT_TRUE(EndsWord(two_digits[1]));
  const CLetterCont mark_in_text =
      line_of({{u'o', kNote, 0}, {u'n', kNote, 0}, {u'.', kNote, 0}, {u'1', kMark, kRaise}});
  EXPECT_FALSE(EndsWord(mark_in_text[2]));
  const CLetterCont ordinal = line_of({{u'2', kNote, 0}, {u'n', kNote, 0}, {u'd', kNote, 0}});
  EXPECT_FALSE(EndsWord(ordinal[0]));
  // A font without a Unicode map gives its glyph numbers as text, "S" where it draws the "1": raised before the note,
  // such a glyph is its number all the same. Raised after a word it stays with the word, a whole raised word of glyph
  // numbers is no number, and a raised letter that the font names is none either.
  constexpr GlyphText kNumber = GlyphText::kGlyphNumber;
  const CLetterCont numbered = line_of({{u'S', kMark, kRaise, kNumber},
                                        {u'D', kNote, 0, kNumber},
                                        {u'e', kNote, 0, kNumber},
                                        {u'p', kNote, 0, kNumber}});
  EXPECT_TRUE(EndsWord(numbered[0]));
  EXPECT_FALSE(EndsWord(numbered[1]));
  const CLetterCont numbered_mark = line_of({{u'o', kNote, 0, kNumber},
                                             {u'n', kNote, 0, kNumber},
                                             {u'Y', kNote, 0, kNumber},
                                             {u'S', kMark, kRaise, kNumber}});
  EXPECT_FALSE(EndsWord(numbered_mark[2]));
  const CLetterCont raised_word = line_of({{u'a', kMark, kRaise, kNumber},
                                           {u'b', kMark, kRaise, kNumber},
                                           {u'c', kMark, kRaise, kNumber},
                                           {u'd', kMark, kRaise, kNumber},
                                           {u'T', kNote, 0, kNumber}});
  EXPECT_FALSE(EndsWord(raised_word[3]));
  const CLetterCont named_letter = line_of({{u'a', kMark, kRaise}, {u'T', kNote, 0, kNumber}});
  EXPECT_FALSE(EndsWord(named_letter[0]));
}

// A vowel sign that the font sets after its consonant with an advance of its own, as some Malayalam fonts set "ു",
// carries the consonant's reach to its end: the next letter close after it stays in the word. A mark that the font
// gives no advance has a made-up box of half an em, which is no measure of where the word ends: the space after it
// still parts the words, as after the "ё" of "ещё раз".
TEST(GlyphLetters, OnlyAMarksOwnAdvanceCarriesItsLettersReach) {
  constexpr double kY = 500, kLetter = 20, kLeft = 100;
  const struct {
    GlyphAdvance advance;
    double mark_advance, next_pen;
    bool word_end;
  } kCases[] = {{GlyphAdvance::kOwn, 10, kLeft + kLetter + 10 + 1, false},
                {GlyphAdvance::kUnknown, kEm / 2, kLeft + kLetter + 8, true}};
  for (const auto& [advance, mark_advance, next_pen, word_end] : kCases) {
    const auto upright = [&](char16_t code, double x, double width) {
      return Glyph(
          code, kEm, 0, 0, -kEm, x, kY,
          RECT{static_cast<int>(x), static_cast<int>(kY - 30), static_cast<int>(x + width), static_cast<int>(kY + 10)});
    };
    const VORN_CHAR glyphs[] = {upright(u'\u0D33', kLeft, kLetter), upright(u'\u0D41', kLeft + kLetter, mark_advance),
                                upright(u'\u0D1F', next_pen, kLetter)};
    GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
    CLetterCont letters;
    for (const VORN_CHAR& glyph : glyphs) {
      builder.MarkEnds(glyph, letters);
      builder.Add(glyph, letters, {});
      builder.Remember(glyph, &glyph == &glyphs[1] ? advance : GlyphAdvance::kOwn);
    }
    ASSERT_EQ(letters.Count(), 3);
    EXPECT_EQ(EndsWord(letters[1]), word_end) << mark_advance;
  }
}

// A combining mark set after its letter is drawn over it and takes the letter's span, as the acute of "é". A font
// without a Unicode map gives its glyph numbers as text, and the number of the "p" of "depth" may fall on the
// combining acute all the same: that glyph is a letter with a box of its own, beside the "e", not over it.
TEST(GlyphLetters, AGlyphNumberOnACombiningMarkKeepsItsOwnBox) {
  constexpr double kY = 500, kLetter = 20, kLeft = 100;
  const auto upright = [&](char16_t code, double x) {
    return Glyph(
        code, kEm, 0, 0, -kEm, x, kY,
        RECT{static_cast<int>(x), static_cast<int>(kY - 30), static_cast<int>(x + kLetter), static_cast<int>(kY + 10)});
  };
  const VORN_CHAR glyphs[] = {upright(u'e', kLeft), upright(u'\u0301', kLeft + kLetter),
                              upright(u't', kLeft + 2 * kLetter)};
  const struct {
    GlyphText text;
    int mark_left;
  } kCases[] = {{GlyphText::kCharacters, static_cast<int>(kLeft)},
                {GlyphText::kGlyphNumber, static_cast<int>(kLeft + kLetter)}};
  for (const auto& [text, mark_left] : kCases) {
    GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
    CLetterCont letters;
    for (const VORN_CHAR& glyph : glyphs) {
      builder.MarkEnds(glyph, letters);
      builder.Add(glyph, letters, {}, 0, text);
      builder.Remember(glyph, GlyphAdvance::kOwn, text);
    }
    ASSERT_EQ(letters.Count(), 3);
    EXPECT_EQ(letters[1].left, mark_left);
    EXPECT_EQ(letters[1].width, kLetter);
    EXPECT_FALSE(EndsWord(letters[1]));
  }
}

// A file's matrices and widths may place a glyph anywhere or nowhere: its box and letter stay within the page's
// coordinates, and a glyph of an ordinary page keeps its own.
TEST(GlyphLetters, HoldGlyphsOfAbsurdPlaceAndSizeWithinThePage) {
  constexpr double kHuge = 1e300, kInfinity = std::numeric_limits<double>::infinity();
  const double kNotANumber = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double em, left, top, right, bottom;
  } kGlyphs[] = {{"far to the left and above", kEm, -kHuge, -kHuge, -kHuge, -kHuge},
                 {"reaching across everything", kEm, -kHuge, -kHuge, kHuge, kHuge},
                 {"at infinity", kEm, -kInfinity, kInfinity, kInfinity, -kInfinity},
                 {"nowhere", kNotANumber, kNotANumber, kNotANumber, kNotANumber, kNotANumber},
                 {"of a huge em", 1e30, 10, 10, 20, 20}};
  GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
  for (const auto& [name, em, left, top, right, bottom] : kGlyphs) {
    VORN_CHAR glyph = Glyph(u'a', em, 0, 0, em, left, bottom, {});
    glyph.left = left, glyph.top = top, glyph.right = right, glyph.bottom = bottom;
    const RECT box = GlyphBox(glyph);
    // Its width and height are taken without overflow.
    EXPECT_LT(std::abs(int64_t{box.right} - box.left), std::numeric_limits<int32_t>::max()) << name;
    EXPECT_LT(std::abs(int64_t{box.bottom} - box.top), std::numeric_limits<int32_t>::max()) << name;
    CLetterCont letters;
    builder.Add(glyph, letters, {});
    EXPECT_EQ(letters.Count(), 1) << name;
  }
  EXPECT_EQ(GlyphBox(Glyph(u'a', kEm, 0, 0, kEm, 100, 100, {90, 70, 110, 110})), (RECT{90, 70, 110, 110}));
}

}  // namespace
}  // namespace velmora::test
