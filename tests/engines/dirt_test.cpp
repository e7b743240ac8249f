// Which readings hold no text: the recogniser's own readings of a faint stamp beside lines that must stay.
#include "engines/reader/dirt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/images.h"

namespace velmora::reader {
namespace {

// A line written as the recogniser gives it: words apart, each symbol followed by its uncertainty in brackets.
std::vector<Symbol> Line(std::u16string_view written) {
  std::vector<Symbol> line;
  bool word_starts = true;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == u' ') {
      word_starts = true;
      continue;
    }
    Symbol symbol{.code = written[i], .starts_word = word_starts};
    word_starts = false;
    if (i + 1 < written.size() && written[i + 1] == u'[') {
      const size_t close = written.find(u']', i);
      for (size_t digit = i + 2; digit < close; ++digit)
        symbol.uncertainty = symbol.uncertainty * 10 + written[digit] - u'0';
      i = close;
    }
    line.push_back(symbol);
  }
  return line;
}

bool IsScatter(const std::vector<std::u16string_view>& zone) {
  ScatterTest test;
  for (const std::u16string_view line : zone) test.Add(Line(line));
  return test.IsScatter();
}

// A listing opens two braces, one of which a line closes beside its text; the recogniser reads the lone closing
// braces with little confidence. Only as many of them as the listing left open close a brace.
TEST(Dirt, ALoneClosingBraceClosesABraceThatTheZoneLeftOpen) {
  OpenBraces braces;
  const std::vector<std::u16string_view> zone = {u"int f(int x) {", u"while (x) {", u"x--; }", u"}[90]", u"return x;"};
  for (const std::u16string_view line : zone) braces.Add(Line(line));
  EXPECT_FALSE(braces.Closes(Line(u"return x;")));
  EXPECT_FALSE(braces.Closes(Line(u")[90]")));
  EXPECT_TRUE(braces.Closes(Line(u"}[90]")));
  EXPECT_FALSE(braces.Closes(Line(u"}[90]")));

  OpenBraces none;
  none.Add(Line(u"}[90]"));
  EXPECT_FALSE(none.Closes(Line(u"}[90]")));
}

TEST(Dirt, AShortLineIsDirtOnlyWhenNothingOfItIsSure) {
  EXPECT_TRUE(IsDirt(Line(u"?[91]*[100]")));
  EXPECT_TRUE(IsDirt({}));
  EXPECT_FALSE(IsDirt(Line(u"1[10]7[5]")));
  EXPECT_FALSE(IsDirt(Line(u"a[100] +[100] +[100] ~[100]")));
}

TEST(Dirt, AZoneOfStraySymbolsIsAScatterButTextAndNumbersStay) {
  struct Case {
    const char* what;
    std::vector<std::u16string_view> zone;
    bool scatter;
  };
  const Case cases[] = {
      // Three readings of one faint oval stamp by the three engines.
      {"stamp, first engine",
       {u"?[60]", u"o[100]e[100] +[100] +[26] a[100].[100]", u"f[100] .[85] .[100] \\[46]",
        u"'[100] k[50]e[64] .[69] a[88]", u"\\[63] +[100]", u"o[100]f[100]?[100]"},
       true},
      {"stamp, second engine",
       {u"?[91]*[100]", u"a[100] +[100] +[49] ~[100]", u"f[100] .[60] .[100] N[100]",
        u"'[100] h[86]e[67] .[100] a[100]O[100]", u"N[100]Y[100] .[100]", u"7[100]"},
       true},
      {"leader dots alone", {u". . . . . ."}, true},
      {"page number", {u"1[2]7[3]"}, false},
      {"heading numeral", {u"I[5]V[8].[4]"}, false},
      {"section break", {u"* * *"}, false},
      {"a word of three letters", {u"' .[90] the[10] . ,"}, false},
      {"sure lone letters", {u"a b c d e"}, false},
      {"a line of text", {u"was a race up to that time"}, false},
      {"nothing read", {}, false},
  };
  for (const Case& test : cases) EXPECT_EQ(IsScatter(test.zone), test.scatter) << test.what;
}

// The lines of a page as the engine read them, each with the ground that the gray scan shows under it.
struct GroundedLine {
  std::u16string_view read;
  int ground;
};

bool IsOnAPicture(const std::vector<GroundedLine>& page, const std::vector<GroundedLine>& zone) {
  PaperOfPage paper;
  for (const GroundedLine& line : page) paper.Add(Line(line.read), line.ground);
  for (const GroundedLine& line : zone) paper.Add(Line(line.read), line.ground);
  PictureGroundTest test;
  for (const GroundedLine& line : zone) test.Add(Line(line.read), line.ground);
  return test.IsOnAPicture(paper.Level());
}

TEST(Dirt, UnsureSpecksOnAPicturesTonesHoldNoTextButPrintOnATintStays) {
  // Two paragraphs on paper of level 238, and many short lines of specks below it, that do not move the paper.
  const std::vector<GroundedLine> page = {{u"was a race up to that time and the", 238},
                                          {u"so that the boats came in", 237},
                                          {u"e[90] .[100]", 180},
                                          {u"a[100]", 175},
                                          {u"7[95] -[100]", 182},
                                          {u"s[100]", 170}};
  struct Case {
    const char* what;
    std::vector<GroundedLine> zone;
    bool on_a_picture;
  };
  const Case cases[] = {
      {"specks of a smooth plate",
       {{u"a[100]r[97]e[100]c[99]s[100] =[100]", 185}, {u"t[99]e[98] M[97]t[90]", 162}},
       true},
      {"the same specks on paper", {{u"a[100]r[97]e[100]c[99]s[100] =[100]", 236}}, false},
      {"the same specks where the light falls off", {{u"a[100]r[97]e[100]c[99]s[100] =[100]", 226}}, false},
      {"text read sure on a dark tint", {{u"Notes on the harbour", 170}, {u"and the boats", 168}}, false},
      {"a light plate's specks among a sure caption", {{u"Plate VII. The Harbour", 200}, {u"a[100]", 190}}, false},
  };
  for (const Case& test : cases) EXPECT_EQ(IsOnAPicture(page, test.zone), test.on_a_picture) << test.what;
}

// A reading after the first reads again only the lines it doubts, here the specks of a wash, and copies the letters
// of the rest: the copied lines still hold the page's paper, or the wash would be taken for it.
TEST(Dirt, TheCopiedLinesOfAnEarlierReadingHoldThePaper) {
  std::vector<LETTER> copied(40);
  for (LETTER& letter : copied) letter.code = u'e';
  copied[5].code = u' ';
  copied[6].uncertainty = UNC_REJECTED;
  PaperOfPage paper;
  paper.Add(Line(u"h[60]e[47]t[100]k[100]e[100] o[74]m[79] e[100]e[94] O[100]M[100]"), 211);
  paper.Add(Line(u"r[60]N[70] r[99]E[79]"), 210);
  paper.Add(std::span<const LETTER>(copied), 253);
  EXPECT_EQ(paper.Level(), 253);
  PictureGroundTest zone;
  zone.Add(Line(u"h[60]e[47]t[100]k[100]e[100] o[74]m[79] e[100]e[94] O[100]M[100]"), 211);
  EXPECT_TRUE(zone.IsOnAPicture(paper.Level()));
}

// A speck or two of a wash is taken for a letter that the recogniser doubts, but not gives up on, and is no dirt; on
// the wash's tone it is a picture's. A page number or a short word printed on a tint reads sure.
TEST(Dirt, ADoubtfulSpeckOnAPicturesToneIsNoTextButAShortWordOnATintStays) {
  constexpr int kPaper = 250;
  struct Case {
    const char* what;
    std::u16string_view read;
    int ground;
    bool on_a_picture;
  };
  const Case cases[] = {
      {"a speck of the wash", u"6[50]", 205, true},
      {"two specks of the wash", u"t[71]e[55]", 164, true},
      {"the same specks on paper", u"t[71]e[55]", 246, false},
      {"the same specks where the light falls off", u"t[71]e[55]", 232, false},
      {"a page number on a tint", u"12", 190, false},
      {"a word half sure on a tint", u"t[71]o[10]", 190, false},
      {"a long line of the wash, judged with its zone", u"a[90]r[80]e[85]c[95]s[100]", 190, false},
      {"nothing read", u"", 190, false},
  };
  for (const Case& test : cases)
    EXPECT_EQ(IsLineOnAPicture(Line(test.read), test.ground, kPaper), test.on_a_picture) << test.what;
}

// A plate 1000 by 800 pixels at 300 dpi, its zone found too narrow: the specks of its light part beside it stand
// against its side, or against its foot or top where the zoning cut it in two; a column set beside it keeps a
// margin, and a caption stands under it.
TEST(Dirt, AZoneStandsAgainstAPictureOnlyAtItsSideWithNoMargin) {
  const std::vector<RECT> pictures = {{400, 700, 1400, 1500}};
  constexpr int kSlack = 4;
  const struct {
    const char* what;
    RECT zone;
    bool against;
  } cases[] = {
      {"specks at the right side", {1400, 700, 1800, 1100}, true},
      {"specks a few pixels off the left side", {100, 1200, 397, 1500}, true},
      {"a column a margin off the side", {1440, 700, 2200, 1500}, false},
      {"a caption under the picture", {400, 1540, 1400, 1580}, false},
      {"a zone at the side that reaches far below the picture", {1400, 1300, 1800, 2300}, false},
      {"the light part of the plate cut from under it", {400, 1500, 1400, 1900}, true},
      {"the light part of the plate cut from over it", {420, 500, 1380, 702}, true},
      {"a zone under it that reaches far wider", {0, 1500, 2400, 1600}, false},
  };
  for (const auto& test : cases)
    EXPECT_EQ(StandsAgainstAPicture(test.zone, pictures, kSlack), test.against) << test.what;
}

// The ground of an area is its paper where print covers less than a quarter of it, and the tone of a picture.
TEST(Dirt, TheGroundOfAnAreaIsItsPaperOrItsTone) {
  test::Picture picture(40, 20, 240);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 4; ++x) picture.At(x, y) = 20;  // a stem of print at the left
    for (int x = 20; x < 40; ++x) picture.At(x, y) = static_cast<uint8_t>(100 + 5 * (x - 20));  // a wash
  }
  const auto scan = test::ToImage(picture, 8);
  EXPECT_EQ(GroundOf(*scan, 1, {0, 0, 20, 20}), 240);
  EXPECT_EQ(GroundOf(*scan, 1, {20, 0, 40, 20}), 170);
  // Measured on an image twice as fine as the scan.
  EXPECT_EQ(GroundOf(*scan, 0.5, {0, 0, 40, 40}), 240);
}

}  // namespace
}  // namespace velmora::reader
