// The decimal points and thousands separators of the numbers in a table, whose short cells the recogniser reads one
// by one, the stops of the numbers of a list's items, which it reads apart from their text, and the stop and comma
// after an abbreviation.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "page/page.h"
#include "tests/engines/symbol_text.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

// A solid blob filling the rectangle.
Blob SolidBlob(int left, int top, int right, int bottom) {
  Blob ink;
  for (int y = top; y < bottom; ++y) ink.Add({y, left, right});
  return ink;
}

// Two figures on a baseline at row 130, 30 pixels high, and the ink between them.
TEST(DecimalPoints, AnUnreadDotBetweenFiguresIsTheirSeparator) {
  TextLine line;
  for (int x = 100; x < 300; x += 25) line.spine.push_back({x, 100, x + 18, 130});
  line.size = 30;
  const struct {
    const char* what;
    char16_t before, after;
    Blob mark;
    bool starts_word;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"a point", u'4', u'1', SolidBlob(122, 126, 126, 130), false, u"", u"4.1"},
      {"a comma", u'4', u'1', SolidBlob(122, 126, 126, 137), false, u"", u"4,1"},
      {"a raised dot", u'4', u'1', SolidBlob(122, 112, 126, 116), false, u"", u"41"},
      {"a speck", u'4', u'1', SolidBlob(123, 129, 124, 130), false, u"", u"41"},
      {"a stroke", u'4', u'1', SolidBlob(122, 120, 125, 130), false, u"", u"41"},
      {"between letters", u'a', u'b', SolidBlob(122, 126, 126, 130), false, u"", u"ab"},
      {"between words", u'4', u'1', SolidBlob(122, 126, 126, 130), true, u"", u"41"},
      {"beyond the alphabet", u'4', u'1', SolidBlob(122, 126, 126, 130), false, u"0123456789", u"41"},
  };
  for (const auto& c : cases) {
    line.blobs = {SolidBlob(100, 100, 118, 130), c.mark, SolidBlob(130, 100, 140, 130)};
    std::vector<Symbol> symbols = {{.code = c.before, .starts_word = true, .box = line.blobs[0].box},
                                   {.code = c.after, .starts_word = c.starts_word, .box = line.blobs[2].box}};
    ReadSeparatorsLeftOut(line, symbols, Alphabet{.characters = c.alphabet});
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, c.expected) << c.what;
  }
  // The figure placed beside the dot took it into its box, and gives it back.
  line.blobs = {SolidBlob(100, 100, 118, 130), SolidBlob(122, 126, 126, 130), SolidBlob(130, 100, 140, 130)};
  std::vector<Symbol> symbols = {{.code = u'4', .starts_word = true, .box = {100, 100, 126, 130}},
                                 {.code = u'1', .box = line.blobs[2].box}};
  ReadSeparatorsLeftOut(line, symbols, Alphabet{});
  ASSERT_EQ(symbols.size(), 3U);
  EXPECT_EQ(symbols[1].code, u'.');
  EXPECT_EQ(symbols[0].box, line.blobs[0].box);
  // A mark read between them keeps the dot.
  symbols = {{.code = u'4', .starts_word = true, .box = line.blobs[0].box},
             {.code = u'1', .box = line.blobs[2].box},
             {.code = u'\'', .box = {121, 125, 127, 131}}};
  ReadSeparatorsLeftOut(line, symbols, Alphabet{});
  EXPECT_EQ(symbols.size(), 3U);
}

// Two figures on a baseline at row 130, 30 pixels high, and a point or comma that the recogniser read between them:
// one on no ink, or on a sliver or a piece of a figure's ink shaped as no dot, goes where no dot stands between the
// figures ("62.4" for "624"); one on a dot of its own stays, and so does one on no ink where a dot lies there that its
// box missed.
TEST(DecimalPoints, APointReadOnNoInkOfItsOwnBetweenFiguresGoes) {
  TextLine line;
  for (int x = 100; x < 300; x += 25) line.spine.push_back({x, 100, x + 18, 130});
  line.size = 30;
  const Blob two = SolidBlob(100, 100, 118, 130), four = SolidBlob(122, 100, 140, 138),
             dot = SolidBlob(120, 126, 124, 130);
  const struct {
    const char* what;
    std::vector<Blob> ink;
    char16_t mark;
    RECT box;
    std::u16string expected;
  } cases[] = {
      {"a point on a sliver of the 4", {two, four}, u'.', {122, 130, 123, 131}, u"24"},
      {"a comma on no ink", {two, four}, u',', {}, u"24"},
      {"a point on a dot",
       {two, SolidBlob(119, 126, 122, 130), SolidBlob(123, 100, 140, 138)},
       u'.',
       {119, 126, 122, 130},
       u"2.4"},
      {"a point on no ink beside a dot", {two, dot, SolidBlob(125, 100, 140, 138)}, u'.', {}, u"2.4"},
      {"a point on a piece of a figure as large as a dot", {two, four}, u'.', {122, 126, 126, 130}, u"2.4"},
      {"a point on the foot of a figure's stem", {two, four}, u'.', {122, 126, 126, 138}, u"24"},
      {"a point on a piece of a figure wider than a dot", {two, four}, u'.', {122, 126, 134, 130}, u"24"},
  };
  for (const auto& c : cases) {
    line.blobs = c.ink;
    std::vector<Symbol> symbols = {{.code = u'2', .starts_word = true, .box = c.ink.front().box},
                                   {.code = c.mark, .box = c.box},
                                   {.code = u'4', .box = c.ink.back().box}};
    DropPointsWithoutInkBetweenFigures(line, symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, c.expected) << c.what;
  }
}

// A number 30 pixels high on a baseline at row 130 from column 130, and a mark before it that the recogniser left out
// or read as a tilde.
TEST(MinusSigns, AnUnreadBarCloseBeforeAFigureIsItsMinus) {
  TextLine line;
  line.spine = {{130, 100, 300, 130}};
  line.size = 30;
  const struct {
    const char* what;
    Blob mark;
    char16_t read;  // 0 where nothing was read on the mark
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"a minus left out", SolidBlob(112, 113, 124, 117), 0, u"", u"-81"},
      {"a stubby minus read as a tilde", SolidBlob(115, 113, 124, 117), u'~', u"", u"-81"},
      {"a minus a space before", SolidBlob(100, 113, 112, 117), 0, u"", u"81"},
      {"a bar on the baseline", SolidBlob(112, 127, 124, 130), 0, u"", u"81"},
      {"a stop", SolidBlob(118, 125, 123, 130), 0, u"", u"81"},
      {"a wave read as a tilde", SolidBlob(112, 108, 124, 116), u'~', u"", u"~81"},
      {"beyond the alphabet", SolidBlob(112, 113, 124, 117), 0, u"0123456789", u"81"},
  };
  for (const auto& c : cases) {
    line.blobs = {c.mark, SolidBlob(130, 100, 148, 130), SolidBlob(155, 100, 173, 130)};
    std::vector<Symbol> symbols = {{.code = u'8', .starts_word = true, .box = line.blobs[1].box},
                                   {.code = u'1', .box = line.blobs[2].box}};
    if (c.read) symbols.insert(symbols.begin(), {.code = c.read, .starts_word = true, .box = c.mark.box});
    if (c.read) symbols[1].starts_word = false;
    ReadMinusSignsLeftOut(line, symbols, Alphabet{.characters = c.alphabet});
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, c.expected) << c.what;
    EXPECT_TRUE(symbols.front().starts_word) << c.what;
    EXPECT_FALSE(symbols[1].starts_word) << c.what;
  }
  // The figure's box took in the minus left out, snapped to the ink beside it: the figure keeps its own ink. A bar on
  // the baseline so taken in stays the figure's, and so does the crossbar of a 4, which worn print breaks off.
  const struct {
    const char* what;
    Blob mark;
    char16_t figure;
    std::u16string expected;
  } taken[] = {
      {"a minus in the figure's box", SolidBlob(112, 113, 124, 117), u'8', u"-81"},
      {"a bar on the baseline in the figure's box", SolidBlob(112, 127, 124, 130), u'8', u"81"},
      {"the crossbar of a 4", SolidBlob(112, 113, 124, 117), u'4', u"41"},
  };
  for (const auto& c : taken) {
    line.blobs = {c.mark, SolidBlob(130, 100, 148, 130), SolidBlob(155, 100, 173, 130)};
    std::vector<Symbol> symbols = {{.code = c.figure, .starts_word = true, .box = Union(c.mark.box, line.blobs[1].box)},
                                   {.code = u'1', .box = line.blobs[2].box}};
    ReadMinusSignsLeftOut(line, symbols, Alphabet{});
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, c.expected) << c.what;
    if (symbols.size() == 3) {
      EXPECT_EQ(symbols[1].box, line.blobs[1].box) << c.what;
    }
  }
}

// Figures 30 pixels high on a baseline at row 130, from column 100, each 18 wide and 7 apart, the ink after them, and
// a word further on. The I's, V's and X's of a list numbered in roman capitals lose their stop so too.
TEST(ListNumbers, AnUnreadDotCloseAfterTheFiguresOfALinesFirstWordIsItsStop) {
  TextLine line;
  line.spine = {{100, 100, 600, 130}};
  line.size = 30;
  const struct {
    const char* what;
    std::u16string figures;
    Blob mark;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"after one figure", u"1", SolidBlob(121, 126, 126, 130), u"", u"1.Word"},
      {"after two", u"12", SolidBlob(146, 126, 151, 130), u"", u"12.Word"},
      {"a space off", u"1", SolidBlob(160, 126, 165, 130), u"", u"1Word"},
      {"a raised dot", u"1", SolidBlob(121, 112, 126, 116), u"", u"1Word"},
      {"a speck", u"1", SolidBlob(122, 129, 123, 130), u"", u"1Word"},
      {"after a letter", u"a", SolidBlob(121, 126, 126, 130), u"", u"aWord"},
      {"after a year", u"1990", SolidBlob(196, 126, 201, 130), u"", u"1990Word"},
      {"after a roman I", u"I", SolidBlob(121, 126, 126, 130), u"", u"I.Word"},
      {"after a roman IV", u"IV", SolidBlob(146, 126, 151, 130), u"", u"IV.Word"},
      {"after a word of capitals", u"IVY", SolidBlob(171, 126, 176, 130), u"", u"IVYWord"},
      {"after a numeral of other letters", u"LI", SolidBlob(146, 126, 151, 130), u"", u"LIWord"},
      {"beyond the alphabet", u"1", SolidBlob(121, 126, 126, 130), u"0123456789Wdor", u"1Word"},
  };
  for (const auto& c : cases) {
    line.blobs.clear();
    std::vector<Symbol> symbols;
    for (size_t i = 0; i < c.figures.size(); ++i) {
      const int left = 100 + 25 * static_cast<int>(i);
      line.blobs.push_back(SolidBlob(left, 100, left + 18, 130));
      symbols.push_back({.code = c.figures[i], .starts_word = i == 0, .box = line.blobs.back().box});
    }
    line.blobs.push_back(c.mark);
    for (const char16_t code : std::u16string_view(u"Word")) {
      const int left = 300 + 25 * static_cast<int>(symbols.size());
      line.blobs.push_back(SolidBlob(left, 100, left + 18, 130));
      symbols.push_back({.code = code, .starts_word = code == u'W', .box = line.blobs.back().box});
    }
    ReadStopsOfListNumbersLeftOut(line, symbols, Alphabet{.characters = c.alphabet});
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, c.expected) << c.what;
  }
  // The figure placed beside the dot took it into its box, and gives it back; a mark read on the dot keeps it.
  line.blobs = {SolidBlob(100, 100, 118, 130), SolidBlob(121, 126, 126, 130)};
  std::vector<Symbol> symbols = {{.code = u'1', .starts_word = true, .box = {100, 100, 126, 130}}};
  ReadStopsOfListNumbersLeftOut(line, symbols, Alphabet{});
  ASSERT_EQ(symbols.size(), 2U);
  EXPECT_EQ(symbols[0].box, line.blobs[0].box);
  EXPECT_EQ(symbols[1].box, line.blobs[1].box);
  symbols = {{.code = u'1', .starts_word = true, .box = line.blobs[0].box},
             {.code = u',', .box = {120, 125, 127, 131}}};
  ReadStopsOfListNumbersLeftOut(line, symbols, Alphabet{});
  EXPECT_EQ(symbols.size(), 2U);
}

// A list's mark "(c)" or "(a)" opening a line of letters 30 pixels high on a baseline at row 130, read as a copyright
// or an at sign with or without its parentheses, is the mark; a sign alone on the baseline opening a line, as a
// copyright sign or a misread "d'" is, a sign with no word after it, and one beyond the alphabet stay as they were
// read.
TEST(ListMarks, AMarkReadAsACopyrightOrAnAtSignIsTheMark) {
  TextLine line;
  line.spine = {{100, 100, 600, 130}};
  line.size = 30;
  const struct {
    const char* what;
    std::u16string mark;
    int bottom;  // of the sign's box
    std::u16string word, alphabet, expected;
  } cases[] = {
      {"a copyright sign for the letter and its closing parenthesis", u"(©", 136, u"Tar", u"", u"(c) Tar"},
      {"for the letter and its opening one", u"©)", 136, u"Tar", u"", u"(c) Tar"},
      {"for the letter alone", u"(©)", 130, u"Tar", u"", u"(c) Tar"},
      {"an at sign for the whole mark", u"@", 136, u"Oats", u"", u"(a) Oats"},
      {"a copyright sign below the baseline", u"©", 137, u"Rope", u"", u"(c) Rope"},
      {"a copyright sign on it", u"©", 130, u"Crown", u"", u"© Crown"},
      {"before a year", u"©", 137, u"1990", u"", u"© 1990"},
      {"with no word after it", u"(©)", 130, u"", u"", u"(©)"},
      {"an at sign on the baseline", u"@", 130, u"Anjou", u"", u"@ Anjou"},
      {"beyond the alphabet", u"@", 136, u"Oats", u"@Oats", u"@ Oats"},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols;
    int left = 100;
    for (size_t i = 0; i < c.mark.size(); ++i, left += 25) {
      const bool sign = c.mark[i] != u'(' && c.mark[i] != u')';
      symbols.push_back(
          {.code = c.mark[i], .starts_word = i == 0, .box = {left, 98, left + 18, sign ? c.bottom : 136}});
    }
    left += 40;
    for (size_t i = 0; i < c.word.size(); ++i, left += 25) {
      symbols.push_back({.code = c.word[i], .starts_word = i == 0, .box = {left, 100, left + 18, 130}});
    }
    ReadListMarksReadAsSigns(line, symbols, Alphabet{.characters = c.alphabet});
    std::u16string codes;
    for (const Symbol& symbol : symbols)
      codes += std::u16string(symbol.starts_word && !codes.empty(), u' ') + symbol.code;
    EXPECT_EQ(codes, c.expected) << c.what;
    EXPECT_TRUE(std::ranges::is_sorted(symbols, {}, [](const Symbol& symbol) { return symbol.box.left; })) << c.what;
  }
}

// "g.” He" on a baseline at row 130, letters 30 pixels high, set as a face that kerns its closing quote over the stop
// before it; the recogniser read the quote alone, and gave the stop to the box of the quote or of the letter.
TEST(StopsUnderClosingQuotes, AStopUnderTheQuoteIsRead) {
  TextLine line;
  line.spine = {{100, 100, 300, 130}};
  line.size = 30;
  const Blob g = SolidBlob(100, 108, 120, 130), quote = SolidBlob(124, 98, 136, 110);
  const Blob h = SolidBlob(160, 100, 180, 130), e = SolidBlob(183, 108, 200, 130);
  const Blob stop = SolidBlob(123, 125, 128, 130);
  const struct {
    const char* what;
    std::vector<Blob> marks;
    bool stop_in_the_letter = false;
    char16_t quote = u'\u201D';
    bool apostrophe = false;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"the stop in the quote's box", {stop}, false, u'\u201D', false, u"", u"g.\u201D He"},
      {"the stop in the letter's box", {stop}, true, u'\u201D', false, u"", u"g.\u201D He"},
      {"a comma", {SolidBlob(123, 124, 127, 137)}, false, u'\u2019', false, u"", u"g,\u2019 He"},
      {"no stop", {}, false, u'\u201D', false, u"", u"g\u201D He"},
      {"a speck above the baseline", {SolidBlob(123, 114, 127, 118)}, false, u'\u201D', false, u"", u"g\u201D He"},
      {"the apostrophe of a word", {stop}, false, u'\u2019', true, u"", u"g\u2019He"},
      {"beyond the alphabet", {stop}, false, u'\u201D', false, u"gHe\u201D ", u"g\u201D He"},
  };
  for (const auto& c : cases) {
    line.blobs = {g, quote, h, e};
    RECT marks{};
    for (const Blob& mark : c.marks) {
      line.blobs.push_back(mark);
      marks = Union(marks, mark.box);
    }
    std::vector<Symbol> symbols = {
        {.code = u'g', .starts_word = true, .box = c.stop_in_the_letter ? Union(g.box, marks) : g.box},
        {.code = c.quote, .box = c.stop_in_the_letter ? quote.box : Union(quote.box, marks)},
        {.code = u'H', .starts_word = !c.apostrophe, .box = h.box},
        {.code = u'e', .box = e.box}};
    ReadStopsUnderClosingQuotesLeftOut(line, symbols, Alphabet{.characters = c.alphabet});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, c.expected) << c.what;
    if (symbols.size() == 5) {
      EXPECT_EQ(symbols[0].box, g.box) << c.what;
      EXPECT_EQ(symbols[1].box, c.marks.front().box) << c.what;
      EXPECT_EQ(symbols[2].box, quote.box) << c.what;
    }
  }
}

// "as.’ we" in a heavy face whose small letters, 22 pixels high, set a full stop wider than a separator between
// figures: the recogniser read the quote alone and boxed it on the stop too.
TEST(StopsUnderClosingQuotes, AHeavyStopUnderTheQuoteIsRead) {
  TextLine line;
  line.spine = {{80, 108, 300, 130}};
  line.size = 22;
  const Blob a = SolidBlob(80, 108, 98, 130), s = SolidBlob(100, 108, 118, 130), w = SolidBlob(160, 108, 180, 130),
             e = SolidBlob(183, 108, 200, 130);
  const Blob stop = SolidBlob(120, 123, 128, 130), quote = SolidBlob(127, 98, 131, 110);
  line.blobs = {a, s, w, e, stop, quote};
  std::vector<Symbol> symbols = {{.code = u'a', .starts_word = true, .box = a.box},
                                 {.code = u's', .box = s.box},
                                 {.code = u'\u2019', .box = Union(stop.box, quote.box)},
                                 {.code = u'w', .starts_word = true, .box = w.box},
                                 {.code = u'e', .box = e.box}};
  ReadStopsUnderClosingQuotesLeftOut(line, symbols, Alphabet{});
  ASSERT_EQ(symbols.size(), 6U);
  EXPECT_EQ(symbols[2].code, u'.');
  EXPECT_EQ(symbols[2].box, stop.box);
  EXPECT_EQ(symbols[3].box, quote.box);
}

// "g,” he" on a baseline at row 130, small letters 22 pixels high, set as a face that kerns its closing quote over the
// comma before it; the recogniser read a question mark on the ink of both. A question mark's own dot rests on the
// baseline, and its hook reaches down to the small letters' middle.
TEST(CommasAndQuotes, AQuestionMarkReadOnACommaAndAQuoteIsThem) {
  TextLine line;
  line.spine = {{100, 108, 300, 130}};
  line.size = 30;
  line.x_height = 22;
  const Blob g = SolidBlob(100, 108, 120, 130), h = SolidBlob(160, 100, 180, 130), e = SolidBlob(183, 108, 200, 130);
  const Blob comma = SolidBlob(123, 125, 127, 137), stroke = SolidBlob(124, 98, 128, 110);
  const struct {
    const char* what;
    std::vector<Blob> ink;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"a comma and a single quote", {comma, stroke}, u"", u"g,\u2019 he"},
      {"a comma and a double quote", {comma, stroke, SolidBlob(130, 98, 134, 110)}, u"", u"g,\u201D he"},
      {"a question mark", {SolidBlob(122, 98, 134, 122), SolidBlob(126, 126, 130, 130)}, u"", u"g? he"},
      {"a dot on the baseline under a quote", {SolidBlob(124, 126, 128, 130), stroke}, u"", u"g? he"},
      {"three strokes", {comma, stroke, SolidBlob(129, 98, 132, 110), SolidBlob(134, 98, 137, 110)}, u"", u"g? he"},
      {"beyond the alphabet", {comma, stroke}, u"ghe?\u2019 ", u"g? he"},
  };
  for (const auto& c : cases) {
    line.blobs = {g, h, e};
    RECT mark{};
    for (const Blob& blob : c.ink) {
      line.blobs.push_back(blob);
      mark = Union(mark, blob.box);
    }
    std::vector<Symbol> symbols = {{.code = u'g', .starts_word = true, .box = g.box},
                                   {.code = u'?', .box = mark},
                                   {.code = u'h', .starts_word = true, .box = h.box},
                                   {.code = u'e', .box = e.box}};
    ReadCommasAndQuotesReadAsQuestionMarks(line, symbols, Alphabet{.characters = c.alphabet});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, c.expected) << c.what;
    if (symbols.size() == 5) {
      EXPECT_EQ(symbols[1].box, comma.box) << c.what;
      EXPECT_FALSE(symbols[2].starts_word) << c.what;
    }
  }
}

// "g.’ he" and "g,’ he" on a baseline at row 130, small letters 22 pixels high, set as a face that kerns its closing
// quote over the stop or comma before it; the recogniser read one mark on the ink of both. A colon's upper dot stands
// no higher than the small letters, and an exclamation mark's stroke reaches down towards its dot.
TEST(CommasAndQuotes, AMarkReadOnAStopAndAQuoteIsThem) {
  TextLine line;
  line.spine = {{100, 108, 300, 130}};
  line.size = 22;
  line.x_height = 22;
  const Blob g = SolidBlob(100, 108, 120, 130), h = SolidBlob(160, 100, 180, 130), e = SolidBlob(183, 108, 200, 130);
  const Blob stop = SolidBlob(122, 126, 126, 130), comma = SolidBlob(123, 125, 127, 137);
  const Blob stroke = SolidBlob(124, 98, 128, 110), second_stroke = SolidBlob(130, 98, 134, 110);
  const struct {
    const char* what;
    char16_t read;
    std::vector<Blob> ink;
    bool second_stroke_read_apart = false;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"a colon of a stop and a single quote", u':', {stop, stroke}, false, u"", u"g.\u2019 he"},
      {"a semicolon of a comma and a single quote", u';', {comma, stroke}, false, u"", u"g,\u2019 he"},
      {"a brace of a comma and a single quote", u'}', {comma, stroke}, false, u"", u"g,\u2019 he"},
      {"an exclamation mark of a stop and a double quote",
       u'!',
       {stop, stroke, second_stroke},
       false,
       u"",
       u"g.\u201D he"},
      {"a double quote run into one blob", u':', {stop, SolidBlob(124, 98, 134, 110)}, false, u"", u"g.\u201D he"},
      {"the second stroke read as a quote of its own", u';', {comma, stroke}, true, u"", u"g,\u201D he"},
      {"the heavy stop of an old face", u':', {SolidBlob(121, 123, 129, 130), stroke}, false, u"", u"g.\u2019 he"},
      {"a colon", u':', {stop, SolidBlob(122, 110, 126, 114)}, false, u"", u"g: he"},
      {"an exclamation mark", u'!', {stop, SolidBlob(123, 98, 127, 118)}, false, u"", u"g! he"},
      {"a stop without its quote", u':', {stop}, false, u"", u"g: he"},
      {"beyond the alphabet", u':', {stop, stroke}, false, u"ghe:\u2019 ", u"g: he"},
  };
  for (const auto& c : cases) {
    line.blobs = {g, h, e};
    RECT mark{};
    for (const Blob& blob : c.ink) {
      line.blobs.push_back(blob);
      mark = Union(mark, blob.box);
    }
    std::vector<Symbol> symbols = {{.code = u'g', .starts_word = true, .box = g.box}, {.code = c.read, .box = mark}};
    if (c.second_stroke_read_apart) {
      line.blobs.push_back(second_stroke);
      symbols.push_back({.code = u'\u2019', .box = second_stroke.box});
    }
    symbols.push_back({.code = u'h', .starts_word = true, .box = h.box});
    symbols.push_back({.code = u'e', .box = e.box});
    ReadStopsAndQuotesReadAsOneMark(line, symbols, Alphabet{.characters = c.alphabet});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, c.expected) << c.what;
    if (symbols.size() == 5) {
      EXPECT_EQ(symbols[1].box, c.ink.front().box) << c.what;
      EXPECT_FALSE(symbols[2].starts_word) << c.what;
    }
  }
}

// "as.’ we" on a baseline at row 130, small letters 22 pixels high: the recogniser read the stop and left out the
// closing quote kerned close after it, and the stop's box went to the quote's stroke, the dot left to no symbol. A
// stop or comma so boxed on one or two strokes hanging over the small letters, its dot between the letter and them, is
// read with its quote; one boxed on its own dot, one with no dot left beside it, one on a stroke as low as the small
// letters and one whose quote the alphabet lacks stay as they are.
TEST(CommasAndQuotes, AStopBoxedOnTheQuoteAfterItIsReadWithIt) {
  TextLine line;
  line.spine = {{80, 108, 300, 130}};
  line.size = 22;
  line.x_height = 22;
  const Blob a = SolidBlob(80, 108, 98, 130), s = SolidBlob(100, 108, 120, 130), w = SolidBlob(160, 108, 180, 130),
             e = SolidBlob(183, 108, 200, 130);
  const Blob stop = SolidBlob(122, 126, 126, 130), stroke = SolidBlob(127, 98, 131, 110);
  const Blob comma = SolidBlob(122, 125, 126, 137), second = SolidBlob(133, 98, 137, 110);
  const struct {
    const char* what;
    char16_t read;
    std::vector<Blob> point, strokes;
    bool boxed_on_the_point = false;
    std::u16string alphabet;
    std::u16string expected;
    bool boxed_on_both = false;
    bool in_the_letter = false;
  } cases[] = {
      {"a stop and a single quote", u'.', {stop}, {stroke}, false, u"", u"as.\u2019 we"},
      {"a stop boxed with the quote kerned over it", u'.', {stop}, {stroke}, false, u"", u"as.\u2019 we", true},
      {"a comma boxed with a double quote", u',', {comma}, {stroke, second}, false, u"", u"as,\u201D we", true},
      {"a heavy comma kerned under the letter",
       u',',
       {SolidBlob(117, 125, 125, 137)},
       {stroke},
       false,
       u"",
       u"as,\u2019 we",
       false,
       true},
      {"a stop and a double quote", u'.', {stop}, {stroke, SolidBlob(133, 98, 137, 110)}, false, u"", u"as.\u201D we"},
      {"a comma and a single quote", u',', {SolidBlob(122, 125, 126, 137)}, {stroke}, false, u"", u"as,\u2019 we"},
      {"the stop boxed on its dot", u'.', {stop}, {stroke}, true, u"", u"as. we"},
      {"no dot left beside the stroke", u'.', {}, {stroke}, false, u"", u"as. we"},
      {"a stroke as low as the small letters", u'.', {stop}, {SolidBlob(127, 112, 131, 124)}, false, u"", u"as. we"},
      {"beyond the alphabet", u'.', {stop}, {stroke}, false, u"asw,. ", u"as. we"},
  };
  for (const auto& c : cases) {
    line.blobs = {a, s, w, e};
    RECT quote{};
    for (const Blob& blob : c.strokes) line.blobs.push_back(blob), quote = Union(quote, blob.box);
    for (const Blob& blob : c.point) line.blobs.push_back(blob);
    const RECT mark =
        c.boxed_on_the_point ? c.point.front().box : (c.boxed_on_both ? Union(quote, c.point.front().box) : quote);
    std::vector<Symbol> symbols = {{.code = u'a', .starts_word = true, .box = a.box},
                                   {.code = u's', .box = c.in_the_letter ? Union(s.box, c.point.front().box) : s.box},
                                   {.code = c.read, .box = mark},
                                   {.code = u'w', .starts_word = true, .box = w.box},
                                   {.code = u'e', .box = e.box}};
    ReadClosingQuotesReadAsTheirStops(line, symbols, Alphabet{.characters = c.alphabet});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, c.expected) << c.what;
    if (symbols.size() == 6) {
      EXPECT_EQ(symbols[1].box, s.box) << c.what;
      EXPECT_EQ(symbols[2].box, c.point.front().box) << c.what;
      EXPECT_EQ(symbols[3].box, quote) << c.what;
      EXPECT_FALSE(symbols[3].starts_word) << c.what;
    }
  }
  // A quote read right after the stop keeps its strokes, of which the stop's box took the first.
  line.blobs = {a, s, w, e, stop, stroke, second};
  std::vector<Symbol> symbols = {{.code = u'a', .starts_word = true, .box = a.box},
                                 {.code = u's', .box = s.box},
                                 {.code = u'.', .box = stroke.box},
                                 {.code = u'\u2019', .box = second.box},
                                 {.code = u'w', .starts_word = true, .box = w.box},
                                 {.code = u'e', .box = e.box}};
  ReadClosingQuotesReadAsTheirStops(line, symbols, Alphabet{});
  EXPECT_EQ(symbols.size(), 6U);
}

// "ff.," on a baseline at row 130, letters 30 pixels high, and a page number after it; the recogniser read one mark
// where the ink holds a stop and a comma.
TEST(StopsBeforeCommas, AStopAndACommaReadAsOneMarkAreBothRead) {
  TextLine line;
  line.spine = {{100, 100, 300, 130}};
  line.size = 30;
  const Blob f = SolidBlob(100, 100, 130, 130), figure = SolidBlob(170, 100, 188, 130);
  const struct {
    const char* what;
    char16_t read;
    Blob first, second;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"the comma read", u',', SolidBlob(133, 126, 137, 130), SolidBlob(141, 126, 145, 136), u"", u"f., 1"},
      {"the stop read", u'.', SolidBlob(133, 126, 137, 130), SolidBlob(141, 126, 145, 136), u"", u"f., 1"},
      {"the stop kerned under the letter", u',', SolidBlob(128, 126, 132, 130), SolidBlob(136, 126, 140, 136), u"",
       u"f., 1"},
      {"two stops", u'.', SolidBlob(133, 126, 137, 130), SolidBlob(141, 126, 145, 130), u"", u"f. 1"},
      {"a raised speck before the comma", u',', SolidBlob(133, 112, 137, 116), SolidBlob(141, 126, 145, 136), u"",
       u"f, 1"},
      {"a speck far after the stop", u'.', SolidBlob(133, 126, 137, 130), SolidBlob(158, 126, 162, 136), u"", u"f. 1"},
      {"a piece of a serif before the stop", u'.', SolidBlob(133, 126, 137, 130), SolidBlob(141, 126, 145, 131), u"",
       u"f. 1"},
      {"a blot for a comma", u'.', SolidBlob(133, 126, 137, 130), SolidBlob(141, 122, 151, 136), u"", u"f. 1"},
      {"beyond the alphabet", u',', SolidBlob(133, 126, 137, 130), SolidBlob(141, 126, 145, 136), u"f,1 ", u"f, 1"},
  };
  for (const auto& c : cases) {
    line.blobs = {f, c.first, c.second, figure};
    const RECT marks = Union(c.first.box, c.second.box);
    std::vector<Symbol> symbols = {{.code = u'f', .starts_word = true, .box = Union(f.box, c.first.box)},
                                   {.code = c.read, .box = c.read == u',' ? marks : c.first.box},
                                   {.code = u'1', .starts_word = true, .box = figure.box}};
    ReadStopsBeforeCommasLeftOut(line, symbols, Alphabet{.characters = c.alphabet});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, c.expected) << c.what;
    if (codes.size() == 5) {
      EXPECT_EQ(symbols[1].box, c.first.box) << c.what;
      EXPECT_EQ(symbols[2].box, c.second.box) << c.what;
      EXPECT_EQ(symbols[0].box, f.box) << c.what;
    }
  }
}

// "par.,” held": the quotation closes after the comma, and its strokes stand right of the two marks.
TEST(StopsBeforeCommas, AStopAndACommaBeforeAClosingQuoteAreBothRead) {
  TextLine line;
  line.spine = {{100, 100, 300, 130}};
  line.size = 30;
  const Blob r = SolidBlob(100, 110, 130, 130), stop = SolidBlob(133, 126, 137, 130),
             comma = SolidBlob(141, 126, 145, 136), first_stroke = SolidBlob(149, 100, 152, 110),
             second_stroke = SolidBlob(155, 100, 158, 110), word = SolidBlob(180, 100, 200, 130);
  line.blobs = {r, stop, comma, first_stroke, second_stroke, word};
  const RECT quote = Union(first_stroke.box, second_stroke.box);
  for (const char16_t read : {u',', u'.'}) {
    std::vector<Symbol> symbols = {{.code = u'r', .starts_word = true, .box = r.box},
                                   {.code = read, .box = Union(stop.box, comma.box)},
                                   {.code = u'\u201D', .box = quote},
                                   {.code = u'h', .starts_word = true, .box = word.box}};
    ReadStopsBeforeCommasLeftOut(line, symbols, Alphabet{});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, u"r.,\u201D h") << static_cast<int>(read);
  }
}

// "Dr" at the end of a line, on a baseline at row 130, letters 30 pixels high; the recogniser left out the mark after
// it. The r's stem and the arm that reaches over the stop of a face that kerns it.
TEST(MarksAtTheLineEnd, AnUnreadMarkCloseAfterTheLastLetterIsRead) {
  TextLine line;
  line.spine = {{100, 100, 300, 130}};
  line.size = 30;
  const Blob capital = SolidBlob(100, 100, 118, 130);
  Blob r = SolidBlob(121, 110, 126, 130);
  for (int y = 110; y < 114; ++y) r.Add({y, 126, 134});
  const struct {
    const char* what;
    std::vector<Blob> marks;
    std::u16string read, alphabet, expected;
  } cases[] = {
      {"a stop", {SolidBlob(137, 126, 141, 130)}, u"Dr", u"", u"Dr."},
      {"a comma", {SolidBlob(137, 126, 141, 137)}, u"Dr", u"", u"Dr,"},
      {"a stop kerned under the arm", {SolidBlob(131, 126, 136, 130)}, u"Dr", u"", u"Dr."},
      {"a stop read", {SolidBlob(137, 126, 141, 130)}, u"Dr.", u"", u"Dr."},
      {"a speck a space away", {SolidBlob(150, 126, 154, 130)}, u"Dr", u"", u"Dr"},
      {"a raised dot", {SolidBlob(137, 104, 141, 108)}, u"Dr", u"", u"Dr"},
      {"a speck over the baseline", {SolidBlob(137, 122, 141, 126)}, u"Dr", u"", u"Dr"},
      {"a stroke", {SolidBlob(137, 112, 140, 130)}, u"Dr", u"", u"Dr"},
      {"more ink left out", {SolidBlob(137, 126, 141, 130), SolidBlob(145, 104, 148, 112)}, u"Dr", u"", u"Dr"},
      {"beyond the alphabet", {SolidBlob(137, 126, 141, 130)}, u"Dr", u"Dr", u"Dr"},
  };
  for (const auto& c : cases) {
    line.blobs = {capital, r};
    line.blobs.insert(line.blobs.end(), c.marks.begin(), c.marks.end());
    // The snapping to the ink gave the letter the stop kerned under it.
    RECT last = r.box;
    for (const Blob& mark : c.marks) {
      if (mark.box.left < r.box.right) last = Union(last, mark.box);
    }
    std::vector<Symbol> symbols = {{.code = u'D', .starts_word = true, .box = capital.box},
                                   {.code = u'r', .box = last}};
    if (c.read.size() == 3) symbols.push_back({.code = u'.', .box = c.marks.front().box});
    ReadMarksLeftOutAtTheLineEnd(line, symbols, Alphabet{.characters = c.alphabet});
    const std::u16string codes = TextRead(symbols);
    EXPECT_EQ(codes, c.expected) << c.what;
    if (codes.size() == 3 && c.read.size() == 2) {
      EXPECT_EQ(symbols[2].box, c.marks.front().box) << c.what;
      EXPECT_EQ(symbols[1].box, r.box) << c.what;
    }
  }
  // Under a letter over which no face kerns a stop, the ink is a piece cut from the letter: the end of a c's stroke.
  line.blobs = {capital, r, SolidBlob(131, 126, 136, 130)};
  std::vector<Symbol> symbols = {{.code = u'D', .starts_word = true, .box = capital.box},
                                 {.code = u'c', .box = Union(r.box, line.blobs[2].box)}};
  ReadMarksLeftOutAtTheLineEnd(line, symbols, Alphabet{});
  EXPECT_EQ(TextRead(symbols), u"Dc");
}

// "in!" at the end of a line, on a baseline at row 130, small letters 30 pixels high; the recogniser left out the
// closing quote after the exclamation mark.
TEST(MarksAtTheLineEnd, AnUnreadQuoteAfterTheLastMarkIsRead) {
  TextLine line;
  line.spine = {{100, 100, 300, 130}};
  line.size = 30;
  const Blob letter = SolidBlob(100, 100, 116, 130), stroke = SolidBlob(120, 92, 124, 122),
             dot = SolidBlob(120, 126, 124, 130);
  const struct {
    const char* what;
    std::vector<Blob> marks;
    std::u16string alphabet, expected;
  } cases[] = {
      {"a single quote", {SolidBlob(128, 93, 132, 104)}, u"", u"n!\u2019"},
      {"a double quote", {SolidBlob(128, 93, 132, 104), SolidBlob(135, 93, 139, 104)}, u"", u"n!\u201D"},
      {"a plain quote", {SolidBlob(128, 93, 132, 104)}, u"n!'", u"n!'"},
      {"a speck on the baseline", {SolidBlob(128, 126, 132, 130)}, u"", u"n!"},
      {"a stroke down among the letters", {SolidBlob(128, 108, 132, 122)}, u"", u"n!"},
      {"a stroke a space away", {SolidBlob(140, 93, 144, 104)}, u"", u"n!"},
      {"strokes apart", {SolidBlob(128, 93, 132, 104), SolidBlob(142, 93, 146, 104)}, u"", u"n!"},
  };
  for (const auto& c : cases) {
    line.blobs = {letter, stroke, dot};
    line.blobs.insert(line.blobs.end(), c.marks.begin(), c.marks.end());
    std::vector<Symbol> symbols = {{.code = u'n', .starts_word = true, .box = letter.box},
                                   {.code = u'!', .box = Union(stroke.box, dot.box)}};
    ReadMarksLeftOutAtTheLineEnd(line, symbols, Alphabet{.characters = c.alphabet});
    EXPECT_EQ(TextRead(symbols), c.expected) << c.what;
  }
}

// "„Ügy" on a baseline at row 130, small letters 22 pixels high: the low double quote, two strokes side by side that
// hang from the baseline, read as a comma, as an "s" that begins a word, or as an "s" and a full stop. A comma of one
// stroke, two strokes as high as the letters, an "s" within a word and an alphabet without the quote stay as read.
TEST(LowQuotes, TwoStrokesUnderTheMiddleReadAsACommaAreTheQuote) {
  TextLine line;
  line.spine = {{100, 100, 300, 130}};
  line.size = 22;
  const Blob first = SolidBlob(100, 124, 105, 137), second = SolidBlob(108, 124, 113, 137);
  const Blob u = SolidBlob(125, 100, 145, 130), g = SolidBlob(148, 108, 166, 137), y = SolidBlob(168, 108, 186, 137);
  const Blob comma = SolidBlob(104, 124, 109, 137), high = SolidBlob(108, 100, 113, 113);
  const struct {
    const char* what;
    std::vector<Blob> marks;
    std::u16string read;  // the symbols read on the marks, one on each or one on all
    bool within_a_word = false;
    std::u16string alphabet;
    std::u16string expected;
  } cases[] = {
      {"a comma", {first, second}, u",", false, u"", u"\u201E \u00DCgy"},
      {"an s", {first, second}, u"s", false, u"", u"\u201E \u00DCgy"},
      {"an s and a stop", {first, second}, u"s.", false, u"", u"\u201E \u00DCgy"},
      {"a comma of one stroke", {comma}, u",", false, u"", u", \u00DCgy"},
      {"two strokes as high as the letters", {first, high}, u",", false, u"", u", \u00DCgy"},
      {"an s within a word", {first, second}, u"s", true, u"", u"as\u00DCgy"},
      {"beyond the alphabet", {first, second}, u",", false, u",s\u00DCgya", u", \u00DCgy"},
  };
  for (const auto& c : cases) {
    line.blobs = {u, g, y};
    RECT marks{};
    for (const Blob& mark : c.marks) {
      line.blobs.push_back(mark);
      marks = IsEmpty(marks) ? mark.box : Union(marks, mark.box);
    }
    std::vector<Symbol> symbols;
    if (c.within_a_word) symbols.push_back({.code = u'a', .starts_word = true, .box = SolidBlob(70, 108, 95, 130).box});
    if (c.read.size() == 1) {
      symbols.push_back({.code = c.read[0], .starts_word = !c.within_a_word, .box = marks});
    } else {
      symbols.push_back({.code = c.read[0], .starts_word = true, .box = c.marks[0].box});
      symbols.push_back({.code = c.read[1], .box = c.marks[1].box});
    }
    symbols.push_back({.code = u'\u00DC', .starts_word = !c.within_a_word, .box = u.box});
    symbols.push_back({.code = u'g', .box = g.box});
    symbols.push_back({.code = u'y', .box = y.box});
    ReadLowQuotesReadAsCommas(line, symbols, Alphabet{.characters = c.alphabet});
    EXPECT_EQ(TextRead(symbols), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace velmora::reader

namespace velmora::test {
namespace {

constexpr const char* kStations[] = {"Aldergrove", "Braemore", "Dalwhinnie", "Fenwick", "Glenanne", "Hurn"};
constexpr const char* kReadings[][3] = {{"94.2", "12.8", "4.1"}, {"131.7", "10.3", "2.6"}, {"148.4", "8.9", "0.7"},
                                        {"58.1", "15.1", "6.8"}, {"103.6", "12.0", "4.9"}, {"71.4", "15.6", "4.4"}};

// How many of the words hold a decimal point.
int WordsWithAPoint(const std::string& text) {
  std::istringstream words(text);
  int count = 0;
  for (std::string word; words >> word;) count += word.find('.') != std::string::npos;
  return count;
}

// A face drawn at a resolution and a depth of the picture.
struct DrawnFace {
  const char* font;
  int dpi;
  int bits;
};

// An unruled table of a name and three measures a row, such as a report sets its figures in, drawn in faces and at
// resolutions apart from those of the other pages. Its cells stand wide apart, and the recogniser reads each alone:
// "4.1" came out as "41".
TEST(DecimalPoints, TheNumbersOfATableKeepTheirPoints) {
  const StartedLibrary library;
  const DrawnFace cases[] = {
      {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", 300, 8},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 300, 1},
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 200, 8},
  };
  for (const auto& c : cases) {
    const auto scaled = [&](int pixels) { return pixels * c.dpi / 300; };
    PagePainter painter(scaled(2480), scaled(1200), c.dpi);
    const TextStyle style{.font = c.font, .points = 10};
    int drawn = 0;
    for (int row = 0; row < static_cast<int>(std::size(kStations)); ++row) {
      const int baseline = scaled(300 + 60 * row);
      painter.Line(scaled(300), baseline, kStations[row], style);
      for (int column = 0; column < 3; ++column) {
        painter.Line(scaled(900 + 300 * column), baseline, kReadings[row][column], style);
        ++drawn;
      }
    }
    const auto page = PageWith(ToImage(painter.Pixels(), c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_EQ(WordsWithAPoint(read), drawn) << c.font << " at " << c.dpi << " dpi: " << read;
  }
}

// A ruled timetable whose amounts stand alone in their cells, in lining figures that look like the capitals T, A, L and
// O: framed in the rows of its cell, "71.71" came out as "TLTL", "9.41" as "OAL" and "41.17" as "ALT", each short of a
// blob, and "4.71" as "4.7".
TEST(DecimalPoints, TheAmountsOfARuledTableAreNotReadAsCapitals) {
  const StartedLibrary library;
  constexpr const char* kAmounts[][2] = {{"71.71", "9.41"}, {"8.14", "41.17"}, {"7.47", "14.12"},
                                         {"17.74", "4.71"}, {"1.74", "74.11"}, {"9.17", "41.47"}};
  constexpr const char* kCaslon = "/usr/share/fonts/truetype/fonts-georgewilliams/CaslonRoman.ttf";
  const struct {
    const char* font;
    double points;
    int bits;
  } cases[] = {{kCaslon, 7.5, 1}, {kCaslon, 10, 1}, {"/usr/share/fonts/truetype/adf/TribunADFStd-Regular.otf", 9.2, 8}};
  for (const auto& c : cases) {
    PagePainter painter(2480, 1300, 300);
    const TextStyle style{.font = c.font, .points = c.points};
    painter.Paragraph({200, 100, 2200, 250}, Prose(30), style);
    constexpr int kTop = 320, kRowHeight = 66, kLeft = 200, kPadding = 16, kBaseline = 46;
    constexpr int kColumnEdges[] = {kLeft, 760, 1020, 1280};
    const int rows = static_cast<int>(std::size(kAmounts));
    painter.Grid({kLeft, kTop, kColumnEdges[3], kTop + rows * kRowHeight}, rows, 3);
    for (int row = 0; row < rows; ++row) {
      const int baseline = kTop + row * kRowHeight + kBaseline;
      painter.Line(kLeft + kPadding, baseline, kStations[row], style);
      for (int column = 0; column < 2; ++column) {
        const char* amount = kAmounts[row][column];
        const int right = kColumnEdges[column + 2] - kPadding;
        painter.Line(right - painter.TextWidth(amount, style), baseline, amount, style);
      }
    }
    const auto page = PageWith(ToImage(painter.Pixels(), c.bits, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    std::istringstream stream(read);
    const std::vector<std::string> words{std::istream_iterator<std::string>(stream), {}};
    for (const auto& row : kAmounts) {
      for (const char* amount : row)
        EXPECT_NE(std::ranges::find(words, amount), words.end()) << c.font << " " << c.points << " points, " << amount;
    }
  }
}

// A column of balances, some overdrawn, each alone at the start of its line as a cell of a statement holds it, in faces
// whose minus is short: "-504.87" came out as "504.87" or "~504.87".
TEST(MinusSigns, TheBalancesOfAStatementKeepTheirMinus) {
  const StartedLibrary library;
  constexpr const char* kBalances[] = {"-504.87", "1,266.10", "-758.03", "-2,555.39", "93.41", "-3,471.93", "-86.20"};
  for (const char* font :
       {"/usr/share/fonts/truetype/culmus/ShofarRegular.ttf", "/usr/share/fonts/truetype/tlwg/TlwgTypist.ttf"}) {
    PagePainter painter(2480, 1100, 300);
    const TextStyle style{.font = font, .points = 8};
    for (int row = 0; row < static_cast<int>(std::size(kBalances)); ++row)
      painter.Line(300, 200 + 110 * row, kBalances[row], style);
    const auto page = PageWith(ToImage(painter.Pixels(), 8, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    std::istringstream words(read);
    std::vector<std::string> balances{std::istream_iterator<std::string>(words), {}};
    ASSERT_EQ(balances.size(), std::size(kBalances)) << font << ": " << read;
    for (size_t row = 0; row < balances.size(); ++row)
      EXPECT_EQ(balances[row].front() == '-', kBalances[row][0] == '-') << font << ": " << read;
  }
}

// A numbered list set with its numbers hanging far out from their items, as a word processor sets them at a tab,
// drawn in faces and at resolutions apart from those of the other pages: the numbers' stops were left out.
TEST(ListNumbers, TheNumbersOfAListKeepTheirStops) {
  const StartedLibrary library;
  constexpr int kItems = 7;
  const DrawnFace cases[] = {
      {"/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf", 200, 1},
      {"/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", 200, 1},
      {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 300, 8},
  };
  for (const auto& c : cases) {
    const auto scaled = [&](int pixels) { return pixels * c.dpi / 300; };
    PagePainter painter(scaled(2480), scaled(2000), c.dpi);
    const TextStyle style{.font = c.font, .points = 11};
    const double size = style.points * c.dpi / 72, pitch = size * style.line_spacing;
    double top = scaled(300);
    for (int item = 1; item <= kItems; ++item) {
      // Every other item wraps onto a second line.
      const int lines = item % 2 == 1 ? 2 : 1;
      const double first_baseline = top + size * 0.8, bottom = first_baseline + (lines - 1) * pitch + size * 0.25;
      painter.Line(scaled(375), static_cast<int>(first_baseline), std::to_string(item) + ".", style);
      painter.Paragraph({scaled(500), static_cast<int>(top), scaled(2180), static_cast<int>(bottom) + 1},
                        Prose(lines == 2 ? 22 : 5, item), style);
      top = bottom + pitch / 2;
    }
    const auto page = PageWith(ToImage(painter.Pixels(), c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    std::istringstream words(read);
    int numbers = 0;
    for (std::string word; words >> word;) numbers += word.size() == 2 && word[0] >= '1' && word[1] == '.';
    EXPECT_EQ(numbers, kItems) << c.font << " at " << c.dpi << " dpi: " << read;
  }
}

}  // namespace

}  // namespace velmora::test
