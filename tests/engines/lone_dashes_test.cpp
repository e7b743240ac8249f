// Table cells that hold a lone dash: a timetable's stop where a service does not call, a ledger's nil amount. The
// dash is lower than any letter, and the recogniser, shown it alone, hardly knows it from an underscore.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reader/dirt.h"
#include "engines/reader/line_reader.h"
#include "engines/reader/lines.h"
#include "page/page.h"
#include "tests/engines/solid_blob.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

// A cell from row 400 to row 472 of a table whose letters are 31 rows high.
TEST(LineOfLoneDash, IsFoundForADashAloneAndForNothingElse) {
  constexpr RECT kCell = {870, 400, 1140, 472};
  constexpr int kSize = 31;
  const struct {
    const char* what;
    std::vector<RECT> ink;
    bool found;
  } cases[] = {
      {"an em dash of two rows", {{985, 434, 1025, 436}}, true},
      {"a hyphen", {{996, 432, 1012, 436}}, true},
      {"a dash with a speck beside it", {{985, 434, 1025, 436}, {1060, 450, 1062, 452}}, true},
      {"a speck", {{1000, 430, 1003, 433}}, false},
      {"a dot", {{1000, 430, 1006, 436}}, false},
      {"two dashes set close", {{970, 434, 990, 436}, {994, 434, 1014, 436}}, true},
      // A typewriter face sets its hyphens a cell apart, and binarizing leaves them stubby.
      {"two stubby hyphens a cell apart", {{975, 432, 985, 437}, {1005, 432, 1015, 437}}, true},
      {"a stubby hyphen alone", {{990, 432, 1000, 437}}, false},
      {"stubby hyphens more than a cell apart", {{955, 432, 965, 437}, {1005, 432, 1015, 437}}, false},
      {"the last dots of a leader before two hyphens",
       {{880, 440, 885, 445}, {900, 440, 905, 445}, {970, 434, 990, 436}, {994, 434, 1014, 436}},
       true},
      {"two dashes far apart", {{900, 434, 930, 436}, {1000, 434, 1030, 436}}, false},
      {"a dash and a dot", {{970, 434, 990, 436}, {994, 430, 1000, 436}}, false},
      {"a rule's remnant along the cell's top", {{900, 400, 1100, 402}}, false},
      {"a remnant along its bottom", {{985, 470, 1025, 472}}, false},
      {"a bar too thick for a dash", {{985, 425, 1025, 440}}, false},
      {"a line longer than any dash", {{880, 434, 1130, 436}}, false},
      {"nothing", {}, false},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs;
    for (const RECT& box : test.ink) blobs.push_back(SolidBlob(box));
    const std::vector<TextLine> lines = LineOfLoneDash(blobs, kSize, kCell);
    ASSERT_EQ(lines.size(), test.found ? 1U : 0U) << test.what;
    if (!test.found) continue;
    const TextLine& line = lines.front();
    EXPECT_TRUE(line.lone_dash) << test.what;
    EXPECT_EQ(line.size, kSize) << test.what;
    // The dash stands between the baseline and the letters' top, nearer the baseline.
    const int baseline = line.BaselineAt(Center(line.box).x);
    EXPECT_GT(baseline, line.box.bottom) << test.what;
    EXPECT_LT(baseline - line.Ascent(), line.box.top) << test.what;
    EXPECT_LT(baseline - Center(line.box).y, kSize / 2) << test.what;
  }
  EXPECT_TRUE(LineOfLoneDash({SolidBlob({985, 434, 1025, 436})}, 0, kCell).empty());
}

// The same cell with a row of stops ("...") in it, solid dots of 5 pixels.
TEST(LineOfStops, IsFoundForARowOfStopsAloneAndForNothingElse) {
  constexpr RECT kCell = {870, 400, 1140, 472};
  constexpr int kSize = 31;
  const struct {
    const char* what;
    std::vector<RECT> ink;
    bool found;
  } cases[] = {
      {"three stops", {{990, 440, 995, 445}, {1000, 440, 1005, 445}, {1010, 440, 1015, 445}}, true},
      {"two stops and a speck", {{990, 440, 995, 445}, {1000, 440, 1005, 445}, {1060, 420, 1062, 422}}, true},
      {"a lone stop", {{990, 440, 995, 445}}, false},
      {"stops on two baselines", {{990, 440, 995, 445}, {1000, 430, 1005, 435}}, false},
      {"stops far apart", {{900, 440, 905, 445}, {1000, 440, 1005, 445}}, false},
      {"bullets too large for stops", {{980, 430, 992, 442}, {1000, 430, 1012, 442}}, false},
      {"a dash beside a stop", {{970, 440, 990, 443}, {1000, 440, 1005, 445}}, false},
      {"the dots of a rule along the cell's bottom", {{990, 467, 995, 472}, {1000, 467, 1005, 472}}, false},
      {"four stops", {{970, 440, 975, 445}, {980, 440, 985, 445}, {990, 440, 995, 445}, {1000, 440, 1005, 445}}, false},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs;
    for (const RECT& box : test.ink) blobs.push_back(SolidBlob(box));
    const std::vector<TextLine> lines = LineOfStops(blobs, kSize, kCell);
    ASSERT_EQ(lines.size(), test.found ? 1U : 0U) << test.what;
    if (!test.found) continue;
    EXPECT_TRUE(lines.front().stops) << test.what;
    EXPECT_EQ(lines.front().BaselineAt(995), 445) << test.what;
  }
}

Symbol Read(char16_t code, std::u16string alternatives, int uncertainty = 90) {
  return {.code = code, .alternatives = std::move(alternatives), .uncertainty = uncertainty, .starts_word = true};
}

TEST(ReadAsLoneDash, TakesTheLikeliestDashOfWhatTheRecogniserSaw) {
  const struct {
    const char* what;
    std::vector<Symbol> symbols;
    bool dash;
    char16_t code;
  } cases[] = {
      {"an underscore, an em dash likelier than a hyphen", {Read(u'_', u"\u2014-=")}, true, u'\u2014'},
      {"an equals sign", {Read(u'=', u"_-\u2014")}, true, u'-'},
      {"a dash", {Read(u'\u2013', u"")}, true, u'\u2013'},
      {"a dash read as two symbols", {Read(u'_', u"-"), Read(u'\u2014', u"_")}, true, u'-'},
      {"an underscore alone", {Read(u'_', u"=")}, false, u'_'},
      {"a letter", {Read(u'r', u"-")}, false, u'r'},
      {"a dash beside a letter", {Read(u'-', u""), Read(u'a', u"")}, false, u'-'},
      {"nothing", {}, false, 0},
  };
  for (const auto& test : cases) {
    std::vector<Symbol> symbols = test.symbols;
    EXPECT_EQ(ReadAsLoneDash(symbols), test.dash) << test.what;
    if (test.dash) {
      ASSERT_EQ(symbols.size(), 1U) << test.what;
      EXPECT_EQ(symbols.front().alternatives.find(symbols.front().code), std::u16string::npos) << test.what;
    } else {
      EXPECT_EQ(symbols.size(), test.symbols.size()) << test.what;
    }
    if (!symbols.empty()) {
      EXPECT_EQ(symbols.front().code, test.code) << test.what;
    }
  }
}

// Shown a lone bar, the English data may read an equals sign with no dash among its readings: a bar of a dash's shape
// alone in its stretch is a dash still, where the recogniser read one symbol that is a dash or looks like one.
TEST(LooksLikeADashAlone, TellsOneSymbolThatADashAloneIsTakenFor) {
  const struct {
    const char* what;
    std::vector<Symbol> symbols;
    bool dash;
  } cases[] = {
      {"an equals sign with no dash among its readings", {Read(u'=', u"")}, true},
      {"an underscore", {Read(u'_', u"")}, true},
      {"a dash", {Read(u'\u2014', u"")}, true},
      {"two symbols", {Read(u'=', u""), Read(u'=', u"")}, false},
      {"a letter", {Read(u'r', u"-")}, false},
      {"nothing", {}, false},
  };
  for (const auto& test : cases) EXPECT_EQ(LooksLikeADashAlone(test.symbols), test.dash) << test.what;
}

TEST(ReadAsDashes, TakesEachSymbolsLikeliestDash) {
  std::vector<Symbol> two = {Read(u'_', u"-"), Read(u'=', u"\u2014_")};
  EXPECT_TRUE(ReadAsDashes(two));
  ASSERT_EQ(two.size(), 2U);
  EXPECT_EQ(two[0].code, u'-');
  EXPECT_EQ(two[1].code, u'\u2014');
  std::vector<Symbol> one_unsure = {Read(u'-', u""), Read(u'_', u"=")};
  EXPECT_FALSE(ReadAsDashes(one_unsure));
  EXPECT_EQ(one_unsure[1].code, u'_');
  std::vector<Symbol> none;
  EXPECT_FALSE(ReadAsDashes(none));
}

// A line of five letters 30 rows high on a baseline at row 130, from column 100 to 240, and a blank answer far to its
// right: the dashes join the line, and the specks between them and the letters stay out of it.
TEST(FindLines, GiveADashFarAfterTheLineToIt) {
  const struct {
    const char* what;
    std::vector<RECT> far_off;
    size_t joined;
  } cases[] = {
      {"two hyphens", {{600, 117, 612, 121}, {616, 117, 628, 121}}, 2},
      {"an em dash", {{600, 117, 640, 120}}, 1},
      {"a dot", {{600, 117, 605, 122}}, 0},
      {"an underline on the baseline", {{600, 128, 640, 131}}, 0},
      {"a rule", {{600, 117, 900, 120}}, 0},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs;
    for (int x = 100; x < 240; x += 30) blobs.push_back(SolidBlob({x, 100, x + 22, 130}));
    blobs.push_back(SolidBlob({400, 118, 403, 121}));
    blobs.push_back(SolidBlob({500, 110, 505, 114}));
    for (const RECT& box : test.far_off) blobs.push_back(SolidBlob(box));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_FALSE(lines.empty()) << test.what;
    const TextLine& line = lines.front();
    EXPECT_EQ(line.blobs.size(), 5 + test.joined) << test.what;
    for (const Blob& blob : line.blobs) EXPECT_TRUE(blob.box.left < 300 || blob.box.left >= 600) << test.what;
  }
}

// The figures of an amount, 30 rows high on a baseline at row 130 from column 600, and a nil amount of the column
// before it that the table finder joined to it: the dashes stand far before the figures, and join their line.
TEST(FindLines, GiveDashesFarBeforeTheFiguresToThem) {
  const struct {
    const char* what;
    std::vector<RECT> far_off;
    size_t joined;
  } cases[] = {
      {"two hyphens", {{300, 117, 312, 121}, {316, 117, 328, 121}}, 2},
      {"two stubby hyphens a cell apart", {{300, 116, 310, 121}, {330, 116, 340, 121}}, 2},
      {"a stubby hyphen alone", {{300, 116, 310, 121}}, 0},
      {"two stubby hyphens under the baseline", {{300, 131, 310, 136}, {330, 131, 340, 136}}, 0},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs;
    for (int x = 600; x < 740; x += 30) blobs.push_back(SolidBlob({x, 100, x + 22, 130}));
    for (const RECT& box : test.far_off) blobs.push_back(SolidBlob(box));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_FALSE(lines.empty()) << test.what;
    size_t held = 0;
    for (const TextLine& line : lines) held = std::max(held, line.blobs.size());
    EXPECT_EQ(held, 5 + test.joined) << test.what;
  }
}

// A line of letters 30 pixels high on a baseline at row 130, ending in two hyphens ("--") read as one symbol boxed
// over the first alone, or over both. Each hyphen is then a dash; a dash over a bar whose neighbour another symbol
// holds, or over a bar with no other beside it, stays as read.
TEST(ReadRowsOfDashesReadAsOne, GivesEachBarOfARowItsDash) {
  TextLine line;
  for (int x = 100; x < 240; x += 30) line.Add(SolidBlob({x, 100, x + 22, 130}));
  line.Add(SolidBlob({400, 116, 410, 121}));
  line.Add(SolidBlob({420, 116, 430, 121}));
  line.spine = {{100, 100, 430, 130}};
  line.size = 30;
  const auto letters = [] {
    std::vector<Symbol> symbols;
    for (int x = 100; x < 240; x += 30)
      symbols.push_back({.code = u'a', .starts_word = x == 100, .box = {x, 100, x + 22, 130}});
    return symbols;
  };
  const struct {
    const char* what;
    std::vector<Symbol> read;
    std::u16string_view expected;
  } cases[] = {
      {"a tilde turned dash over the first",
       {{.code = u'-', .starts_word = true, .box = {400, 116, 410, 121}}},
       u"aaaaa--"},
      {"a figure over both", {{.code = u'7', .starts_word = true, .box = {400, 116, 430, 121}}}, u"aaaaa--"},
      {"a dash and a figure, one on each",
       {{.code = u'-', .starts_word = true, .box = {400, 116, 410, 121}}, {.code = u'7', .box = {420, 116, 430, 121}}},
       u"aaaaa-7"},
      {"a figure over the first alone", {{.code = u'7', .starts_word = true, .box = {400, 116, 410, 121}}}, u"aaaaa7"},
  };
  for (const auto& test : cases) {
    std::vector<Symbol> symbols = letters();
    symbols.insert(symbols.end(), test.read.begin(), test.read.end());
    ReadRowsOfDashesReadAsOne(line, symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, test.expected) << test.what;
    if (codes.ends_with(u"--")) {
      EXPECT_TRUE(symbols[5].starts_word) << test.what;
      EXPECT_FALSE(symbols[6].starts_word) << test.what;
      EXPECT_EQ(symbols[6].box, (RECT{420, 116, 430, 121})) << test.what;
    }
  }
  // An em dash that the scan broke a pixel apart is one dash.
  TextLine broken = line;
  broken.blobs.resize(5);
  broken.Add(SolidBlob({400, 116, 421, 119}));
  broken.Add(SolidBlob({422, 116, 440, 119}));
  std::vector<Symbol> symbols = letters();
  symbols.push_back({.code = u'\u2014', .box = {400, 116, 440, 119}});
  ReadRowsOfDashesReadAsOne(broken, symbols);
  EXPECT_EQ(symbols.size(), 6U);
}

// A word of letters 30 pixels high on a baseline at row 130, and after it a dash read as a hyphen and an em dash
// ("exclaims-—"). On one bar, or on a bar broken a pixel apart, they are the em dash; on two bars a row's gap apart,
// or with a word space between them, they are two marks, and so are two hyphens on one bar.
TEST(JoinDashesReadOnOneBar, JoinsTheDashesOfOneBarIntoTheLonger) {
  const auto line_with = [](std::vector<RECT> bars) {
    TextLine line;
    for (int x = 100; x < 240; x += 30) line.Add(SolidBlob({x, 100, x + 22, 130}));
    for (const RECT& bar : bars) line.Add(SolidBlob(bar));
    line.spine = {{100, 100, 240, 130}};
    line.size = 30;
    return line;
  };
  const struct {
    const char* what;
    std::vector<RECT> bars;
    char16_t first, second;
    bool second_starts_word;
    std::u16string_view expected;
  } cases[] = {
      {"a hyphen and an em dash on one bar", {{250, 116, 300, 120}}, u'-', u'\u2014', false, u"aaaaa\u2014"},
      {"an em dash and a hyphen on one bar", {{250, 116, 300, 120}}, u'\u2014', u'-', false, u"aaaaa\u2014"},
      {"an en dash and an em dash on one bar", {{250, 116, 300, 120}}, u'\u2013', u'\u2014', false, u"aaaaa\u2014"},
      {"a bar broken a pixel apart",
       {{250, 116, 262, 120}, {263, 116, 300, 120}},
       u'-',
       u'\u2014',
       false,
       u"aaaaa\u2014"},
      {"two bars a row's gap apart",
       {{250, 116, 262, 120}, {268, 116, 300, 120}},
       u'-',
       u'\u2014',
       false,
       u"aaaaa-\u2014"},
      {"a word space between them", {{250, 116, 300, 120}}, u'-', u'\u2014', true, u"aaaaa-\u2014"},
      {"two hyphens on one bar", {{250, 116, 300, 120}}, u'-', u'-', false, u"aaaaa--"},
  };
  for (const auto& test : cases) {
    const TextLine line = line_with(test.bars);
    std::vector<Symbol> symbols;
    for (int x = 100; x < 240; x += 30)
      symbols.push_back({.code = u'a', .starts_word = x == 100, .box = {x, 100, x + 22, 130}});
    symbols.push_back({.code = test.first, .box = {250, 116, 262, 120}});
    symbols.push_back({.code = test.second, .starts_word = test.second_starts_word, .box = {262, 116, 300, 120}});
    JoinDashesReadOnOneBar(line, symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(codes, test.expected) << test.what;
    if (symbols.size() == 6) {
      EXPECT_EQ(symbols.back().box, (RECT{250, 116, 300, 120})) << test.what;
    }
  }
}

}  // namespace
}  // namespace velmora::reader

namespace velmora::test {
namespace {

constexpr const char* kStops[] = {"Ashgrove", "Fellside", "Petham", "Ludwell", "Dunmere", "Corran"};
// Where a service does not call, its cell holds an em dash or an en dash; the other cells a time.
constexpr const char* kCalls[][4] = {{"07:12", "\u2014", "09:40", "10:05"},  {"07:19", "08:26", "\u2013", "10:12"},
                                     {"\u2014", "08:31", "09:52", "\u2014"}, {"07:33", "\u2013", "09:58", "10:24"},
                                     {"07:41", "08:44", "\u2014", "10:31"},  {"07:48", "08:52", "10:09", "\u2013"}};

int Dashes(const std::string& text) {
  std::istringstream words(text);
  int count = 0;
  for (std::string word; words >> word;) count += word == "\u2014" || word == "\u2013" || word == "-";
  return count;
}

// A ruled timetable in faces and at resolutions apart from the other pages'; in one, specks of toner lie in cells
// that are empty, and must not come out as dashes. No dash came out before: the line finder found no line in a cell
// that held nothing as high as a letter.
TEST(LoneDashes, ATimetableKeepsTheDashesOfItsCells) {
  const StartedLibrary library;
  const struct {
    const char* font;
    int dpi;
    int bits;
    bool specks;
  } cases[] = {
      {"/usr/share/fonts/truetype/adf/RomandeADFStd-Regular.otf", 300, 8, false},
      {"/usr/share/fonts/truetype/adf/BerenisADFPro-Regular.otf", 200, 1, false},
      {"/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 300, 1, true},
  };
  for (const auto& c : cases) {
    const auto scaled = [&](int pixels) { return pixels * c.dpi / 300; };
    PagePainter painter(scaled(2480), scaled(1200), c.dpi);
    const TextStyle style{.font = c.font, .points = 10};
    const int rows = static_cast<int>(std::size(kStops)), row_height = scaled(72);
    const int first = scaled(200), name_width = scaled(560), cell_width = scaled(270);
    const int columns = 4, last_row = std::size(kStops) + (c.specks ? 1 : 0);
    painter.Grid({first, first, first + name_width + columns * cell_width, first + last_row * row_height}, last_row, 1,
                 scaled(3));
    for (int column = 0; column <= columns; ++column) {
      const int x = first + name_width + column * cell_width;
      painter.Fill({x, first, x + scaled(3), first + last_row * row_height});
    }
    int drawn = 0;
    for (int row = 0; row < rows; ++row) {
      const int baseline = first + row * row_height + scaled(50);
      painter.Line(first + scaled(20), baseline, kStops[row], style);
      for (int column = 0; column < columns; ++column) {
        const std::string_view call = kCalls[row][column];
        const int centre = first + name_width + column * cell_width + cell_width / 2;
        painter.Line(centre - painter.TextWidth(call, style) / 2, baseline, call, style);
        drawn += call.size() != 5;
      }
    }
    if (c.specks) {
      // A last row of empty cells, with a speck and a smudge in them.
      const int top = first + rows * row_height;
      for (int column = 0; column < columns; ++column) {
        const int left = first + name_width + column * cell_width + cell_width / 3;
        painter.Fill({left, top + scaled(30), left + 3, top + scaled(30) + 3});
        painter.Fill({left + 60, top + scaled(40), left + 66, top + scaled(40) + 5});
      }
    }
    const auto page = PageWith(ToImage(painter.Pixels(), c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_EQ(Dashes(read), drawn) << c.font << " at " << c.dpi << " dpi: " << read;
    EXPECT_NE(read.find("Ashgrove"), std::string::npos) << read;
  }
}

int Count(const std::string& text, const std::string& mark) {
  std::istringstream words(text);
  int count = 0;
  for (std::string word; words >> word;) count += word == mark;
  return count;
}

// A form whose blank answers are dashes far after their labels, and a price list whose prices not given are stars,
// each alone at the end of its row. The dashes were dropped with the line's stray end, and the stars as specks, so
// that no zone held them.
TEST(LoneDashes, BlankAnswersAndPricesNotGivenStayOnThePage) {
  const StartedLibrary library;
  constexpr const char* kLabels[] = {"Floor", "Room", "Contact", "Account", "Deputy", "Extension"};
  constexpr const char* kAnswers[] = {"--", "Harbour", "--", "Ledger", "--", "Fourteen"};
  constexpr const char* kItems[] = {"Copper kettle", "Garden shears", "Oak stool", "Lamp shade", "Brass hinge"};
  constexpr const char* kPrices[] = {"12.40", "*", "38.15", "*", "4.75"};
  const struct {
    const char* font;
    int dpi;
    int bits;
  } cases[] = {
      {"/usr/share/fonts/truetype/adf/RomandeADFStd-Regular.otf", 300, 1},
      {"/usr/share/fonts/truetype/adf/BaskervaldADFStd.otf", 300, 8},
  };
  for (const auto& c : cases) {
    const auto scaled = [&](int pixels) { return pixels * c.dpi / 300; };
    const TextStyle style{.font = c.font, .points = 11};
    PagePainter form(scaled(2480), scaled(1000), c.dpi);
    for (int row = 0; row < static_cast<int>(std::size(kLabels)); ++row) {
      const int baseline = scaled(200 + 105 * row);
      form.Line(scaled(240), baseline, kLabels[row], style);
      form.Line(scaled(720), baseline, kAnswers[row], style);
    }
    const auto form_page = PageWith(ToImage(form.Pixels(), c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, form_page.get()), REC_OK);
    const std::string answers = RecognizedWords(*form_page);
    EXPECT_EQ(Count(answers, "-") + Count(answers, "--") + Count(answers, "\u2014"), 3) << c.font << ": " << answers;

    PagePainter list(scaled(2480), scaled(1000), c.dpi);
    std::vector<RECT> stars;
    for (int row = 0; row < static_cast<int>(std::size(kItems)); ++row) {
      const int baseline = scaled(200 + 90 * row);
      list.Line(scaled(270), baseline, kItems[row], style);
      const RECT price = list.Line(scaled(1950) - list.TextWidth(kPrices[row], style), baseline, kPrices[row], style);
      if (std::string_view(kPrices[row]) == "*") stars.push_back(price);
    }
    const auto list_page = PageWith(ToImage(list.Pixels(), c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, list_page.get()), REC_OK);
    for (const RECT& star : stars) EXPECT_GE(ZoneOf(*list_page, star), 0) << c.font << ": " << star.top;
  }
}

// A ruled ledger whose cells hold amounts, or a star that refers to a note, two hyphens or three stops where no amount
// is given. The star is the cell's one line, and shown at its own size it filled the picture and read as letters
// ("oe"), which came out "OK"; the hyphens and the stops are lower than any letter, and no line was found for them.
TEST(LoneSigns, ALedgerKeepsTheStarsDashesAndStopsOfItsCells) {
  const StartedLibrary library;
  constexpr const char* kGoods[] = {"Copper pipe", "Drill bits", "Hinge set", "Cable ties", "Wall plugs"};
  constexpr const char* kEntries[][3] = {
      {"12.40", "*", "38.15"}, {"--", "7.20", "*"}, {"4.75", "...", "*"}, {"*", "--", "61.30"}, {"8.10", "*", "..."}};
  // A typewriter face sets its hyphens a cell apart, and thresholding leaves them stubby.
  for (const char* font : {"/usr/share/fonts/truetype/adf/RomandeADFStd-Regular.otf",
                           "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
                           "/usr/share/fonts/opentype/fonts-hosny-thabit/Thabit.ttf"}) {
    const TextStyle style{.font = font, .points = 12};
    PagePainter painter(2480, 1000, 300);
    constexpr int kFirst = 200, kRowHeight = 64, kNameWidth = 500, kCellWidth = 300, kColumns = 3;
    const int rows = static_cast<int>(std::size(kGoods));
    painter.Grid({kFirst, kFirst, kFirst + kNameWidth + kColumns * kCellWidth, kFirst + rows * kRowHeight}, rows, 1, 3);
    for (int column = 0; column <= kColumns; ++column) {
      const int x = kFirst + kNameWidth + column * kCellWidth;
      painter.Fill({x, kFirst, x + 3, kFirst + rows * kRowHeight});
    }
    std::map<std::string, int> signs;
    for (int row = 0; row < rows; ++row) {
      const int baseline = kFirst + row * kRowHeight + 46;
      painter.Line(kFirst + 20, baseline, kGoods[row], style);
      for (int column = 0; column < kColumns; ++column) {
        const char* entry = kEntries[row][column];
        const int right = kFirst + kNameWidth + (column + 1) * kCellWidth - 30;
        painter.Line(right - painter.TextWidth(entry, style), baseline, entry, style);
        if (!std::isdigit(entry[0])) ++signs[entry];
      }
    }
    const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    for (const auto& [sign, count] : signs) EXPECT_EQ(Count(read, sign), count) << font << ": " << read;
    EXPECT_NE(read.find("38.15"), std::string::npos) << read;
  }
}

}  // namespace
}  // namespace velmora::test
