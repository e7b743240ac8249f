// Page numbers and other lines of a few figures, read on a drawn page below a paragraph.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "page/page.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The last word read.
std::string LastWord(const std::string& text) {
  const size_t end = text.find_last_not_of(" \n");
  if (end == std::string::npos) return {};
  const size_t space = text.find_last_of(" \n", end);
  const size_t start = space == std::string::npos ? 0 : space + 1;
  return text.substr(start, end + 1 - start);
}

// Figures stand as high as capitals, and a line of no more than a few of them shows no x-height of its own: framed as
// a line of small letters, they came out as small as small letters, and "11" was read as "1", or as a speck and left
// out.
TEST(PageNumbers, AFewFiguresAloneInTheirLineAreReadAsFigures) {
  const StartedLibrary library;
  const struct {
    const char* number;
    double points;  // beside text of 11 points
  } cases[] = {{"11", 8}, {"11", 12}, {"31", 8}, {"50", 12}};
  for (const auto& [number, points] : cases) {
    PagePainter painter(2480, 1300);
    painter.Paragraph({200, 200, 2280, 900}, Prose(60), {.points = 11});
    painter.Line(1200, 1100, number, {.points = points});
    const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_EQ(LastWord(read), number) << points << " points: " << read;
  }
}

}  // namespace
}  // namespace velmora::test

namespace velmora::reader {
namespace {

// Old-style figures: the 3 of "30" reaches below the baseline and its zero stands on it, where a degree sign stands at
// the top of the figures. Boxes on the page, beside capitals standing on a baseline at row 130.
TEST(PageNumbers, AnOldStyleZeroReadAsADegreeSignIsAZero) {
  TextLine line;
  for (int x = 200; x < 400; x += 25) line.spine.push_back({x, 100, x + 20, 130});
  line.size = 30;
  const struct {
    char16_t before;
    RECT ring;
    bool starts_word;
    char16_t expected;
  } cases[] = {
      {u'3', {120, 112, 136, 130}, false, u'0'},      {u'5', {120, 110, 136, 127}, false, u'0'},
      {u'3', {120, 100, 130, 110}, false, u'\u00B0'},  // 30°, as a temperature is written
      {u'a', {120, 112, 136, 130}, false, u'\u00B0'}, {u'3', {120, 112, 136, 130}, true, u'\u00B0'},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = c.before, .starts_word = true, .box = {100, 108, 118, 138}},
                                   {.code = u'\u00B0', .starts_word = c.starts_word, .box = c.ring}};
    ReadZerosOnTheBaseline(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << static_cast<char>(c.before) << " " << c.ring.top;
  }
  // A zone whose alphabet holds no zero keeps the degree sign.
  std::vector<Symbol> symbols = {{.code = u'3', .starts_word = true, .box = {100, 108, 118, 138}},
                                 {.code = u'\u00B0', .starts_word = false, .box = {120, 112, 136, 130}}};
  ReadZerosOnTheBaseline(line, symbols, Alphabet{.characters = u"3\u00B0"});
  EXPECT_EQ(symbols[1].code, u'\u00B0');
}

// A stroke read as a vertical bar alone between words, beside letters standing on a baseline at row 130: standing on
// it, it is the capital I; reaching below it, as the bar does, or inside a word, it stays.
TEST(PageNumbers, ALoneBarOnTheBaselineIsTheCapitalI) {
  TextLine line;
  for (int x = 200; x < 400; x += 25) line.spine.push_back({x, 100, x + 20, 130});
  line.size = 30;
  const struct {
    RECT bar;
    bool alone;
    char16_t expected;
  } cases[] = {
      {{120, 100, 124, 130}, true, u'I'},
      {{120, 101, 124, 132}, true, u'I'},
      {{120, 98, 124, 138}, true, u'|'},  // down to the descenders
      {{120, 100, 124, 130}, false, u'|'},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = u'a', .starts_word = true, .box = {100, 110, 118, 130}},
                                   {.code = u'|', .alternatives = u"l", .starts_word = c.alone, .box = c.bar},
                                   {.code = u'b', .starts_word = true, .box = {130, 100, 148, 130}}};
    ReadLoneBarsOnTheBaseline(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << c.bar.bottom << " " << c.alone;
    if (c.expected == u'I') {
      EXPECT_EQ(ToUtf8(symbols[1].alternatives), "|l");
    }
  }
  // A zone whose alphabet holds no I keeps the bar.
  std::vector<Symbol> symbols = {{.code = u'|', .starts_word = true, .box = {120, 100, 124, 130}}};
  ReadLoneBarsOnTheBaseline(line, symbols, Alphabet{.characters = u"|"});
  EXPECT_EQ(symbols[0].code, u'|');
}

// What worn print leaves of a lone small letter, read as a mark, beside letters standing on a baseline at row 130 with
// an x-height of 20 pixels: on the baseline and as high as the small letters, it is the first small letter that the
// recogniser considered for it. A quote hanging at the top, a guillemet clear of the baseline or below the x-height, a
// mark inside a word, one read with no small letter beside it, and one whose box leaves ink in the white around it out
// or cuts a piece of ink stay marks.
TEST(PageNumbers, ALoneMarkOnTheBaselineAtTheXHeightIsASmallLetter) {
  const auto blob = [](const RECT& box) {
    Blob ink;
    ink.box = box;
    ink.ink = Width(box) * Height(box) / 2;
    return ink;
  };
  const RECT pieces_of_a[] = {{121, 111, 134, 118}, {120, 121, 127, 130}, {130, 120, 136, 130}};
  const struct {
    char16_t mark;
    RECT box;
    std::u16string alternatives;
    bool alone;
    std::vector<RECT> other_ink;  // beside the pieces of the letter
    char16_t expected;
  } cases[] = {
      {u'\u00AB', {120, 111, 136, 130}, u"1a", true, {}, u'a'},
      {u'\u201C', {120, 110, 137, 130}, u"a", true, {}, u'a'},
      {u'"', {120, 111, 137, 132}, u"@a&", true, {}, u'a'},
      {u'\u201C', {120, 98, 134, 108}, u"a", true, {}, u'\u201C'},     // a quote at the top of the letters
      {u'\u00AB', {120, 116, 137, 126}, u"a", true, {}, u'\u00AB'},    // a guillemet within the x-height
      {u'\u00AB', {120, 118, 137, 130}, u"a", true, {}, u'\u00AB'},    // below the x-height
      {u'\u00AB', {120, 111, 136, 130}, u"1a", false, {}, u'\u00AB'},  // inside a word
      {u'\u00AB', {120, 111, 136, 130}, u"1#A", true, {}, u'\u00AB'},  // no small letter considered
      // The box placed on a stem broken off the letter before, and the mark's own ink beside it.
      {u'\u00BB', {120, 111, 136, 130}, u"s", true, {{140, 117, 146, 123}}, u'\u00BB'},
      {u'\u00BB', {120, 111, 136, 130}, u"s", true, {{110, 110, 124, 130}}, u'\u00BB'},  // cut from a letter
  };
  for (const auto& c : cases) {
    TextLine line;
    for (int x = 200; x < 400; x += 25) line.spine.push_back({x, 100, x + 20, 130});
    line.size = 30;
    line.x_height = 20;
    for (const RECT& piece : pieces_of_a) line.blobs.push_back(blob(piece));
    for (const RECT& other : c.other_ink) line.blobs.push_back(blob(other));
    std::vector<Symbol> symbols = {
        {.code = u'd', .starts_word = true, .box = {80, 100, 98, 130}},
        {.code = c.mark, .alternatives = c.alternatives, .starts_word = c.alone, .box = c.box},
        {.code = u'v', .starts_word = true, .box = {150, 110, 168, 130}}};
    ReadLoneMarksAtTheXHeightAsLetters(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << ToUtf8(std::u16string(1, c.mark)) << " " << c.box.top << " " << c.alone;
    if (c.expected != c.mark) {
      EXPECT_EQ(symbols[1].alternatives.front(), c.mark);
      EXPECT_EQ(symbols[1].alternatives.find(c.expected), std::u16string::npos);
    }
    // A zone whose alphabet holds no such letter keeps the mark.
    if (c.expected == c.mark) continue;
    symbols[1] = {.code = c.mark, .alternatives = c.alternatives, .starts_word = true, .box = c.box};
    ReadLoneMarksAtTheXHeightAsLetters(line, symbols, Alphabet{.characters = std::u16string(1, c.mark)});
    EXPECT_EQ(symbols[1].code, c.mark);
  }
}

// Tildes read on a line of letters 30 pixels high: a flat bar is a dash, a wave stays a tilde.
TEST(PageNumbers, AFlatTildeIsADash) {
  TextLine line;
  line.size = 30;
  const struct {
    RECT ink;
    std::u16string alternatives;
    char16_t expected;
  } cases[] = {
      {{100, 115, 111, 117}, u"", u'-'},              // two rows
      {{100, 115, 111, 118}, u"=\u2013", u'\u2013'},  // three rows, no taller than a tenth of the letters
      {{100, 112, 130, 119}, u"-", u'~'},             // seven rows: a wave
      {{}, u"-", u'~'},                               // no ink to tell
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = u'~', .alternatives = c.alternatives, .starts_word = true, .box = c.ink}};
    ReadFlatTildesAsDashes(line, symbols);
    EXPECT_EQ(symbols[0].code, c.expected) << Height(c.ink);
    if (c.expected != u'~') {
      EXPECT_EQ(symbols[0].alternatives.front(), u'~');
    }
  }
}

// A worn 7 alone at the end of a running head, read as an unsure "?" with the 7 its likeliest other reading, in a line
// of capitals 26 pixels high; a speck at the line's end is smaller than its letters, and another mark stays a mark.
TEST(PageNumbers, AFigureAloneAtAHeadsEndReadAsAMarkIsTheFigure) {
  constexpr int kLetterSize = 26;
  const struct {
    std::u16string_view read;  // the reading, then the other readings of its first symbol
    int ink_height;
    std::u16string_view characters;  // of the zone's alphabet; empty allows all
    char16_t expected;
  } cases[] = {
      {u"?72%", 35, u"", u'7'},     {u"?72%", 35, u"0123456789?", u'7'}, {u"?72%", 16, u"", u'?'},
      {u"?z7", 35, u"", u'?'},      {u"?72", 35, u"?ABCabc", u'?'},      {u"?", 35, u"", u'?'},
      {u"?\u20187", 35, u"", u'?'},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> read = {{.code = c.read[0], .alternatives = std::u16string(c.read.substr(1))}};
    ReadLoneFiguresReadAsMarks(read, {2146, 471, 2167, 471 + c.ink_height}, kLetterSize,
                               Alphabet{.characters = std::u16string(c.characters)});
    EXPECT_EQ(read[0].code, c.expected) << ToUtf8(c.read) << " " << c.ink_height;
  }
  // A stretch of two symbols is no lone figure.
  std::vector<Symbol> two = {{.code = u'?', .alternatives = u"7"}, {.code = u'.', .alternatives = u"7"}};
  ReadLoneFiguresReadAsMarks(two, {2146, 471, 2180, 506}, kLetterSize, Alphabet{});
  EXPECT_EQ(two[0].code, u'?');
}

// An old-style 1 read as I or l beside figures, as in "I8" for 18; among letters it stays a letter.
TEST(PageNumbers, AnOldStyleOneReadAsALetterAmongFiguresIsAOne) {
  const struct {
    std::u16string_view read;
    std::u16string_view characters;  // of the zone's alphabet; empty allows all
    std::u16string_view expected;
  } cases[] = {
      {u"I8", u"", u"18"},
      {u"lI6", u"", u"116"},
      {u"I", u"", u"I"},
      {u"I8a", u"", u"I8a"},
      {u"Il", u"", u"Il"},
      {u"I8", u"8I", u"I8"},
      {u"I8", u"0123456789I", u"18"},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> read;
    for (const char16_t code : c.read) read.push_back({.code = code});
    ReadOldStyleOnesAmongFigures(read, Alphabet{.characters = std::u16string(c.characters)});
    std::u16string codes;
    for (const Symbol& symbol : read) codes += symbol.code;
    EXPECT_EQ(ToUtf8(codes), ToUtf8(c.expected)) << ToUtf8(c.read);
  }
}

}  // namespace
}  // namespace velmora::reader
