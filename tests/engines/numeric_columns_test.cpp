// Cells of a table's column of numbers whose figures were read as letters, told by the other cells of the column.
#include "engines/reader/numeric_columns.h"

#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

TEST(NumericColumns, TheShapeOfANumberIsItsSeparatorAndDecimals) {
  const struct {
    std::u16string_view read;
    std::optional<NumberShape> shape;
  } cases[] = {
      {u"7915", NumberShape{}},
      {u"771.14", NumberShape{u'.', 2}},
      {u"1,250", NumberShape{u',', 3}},
      {u"7.5", NumberShape{u'.', 1}},
      {u"TAT", std::nullopt},
      {u"7A7", std::nullopt},
      {u"12-30", std::nullopt},
      {u"1.2.3", std::nullopt},
      {u".50", std::nullopt},
      {u"50.", std::nullopt},
      {u"12 34", std::nullopt},  // two words
      {u"", std::nullopt},
  };
  for (const auto& [read, shape] : cases) {
    EXPECT_EQ(ShapeOfNumber(SymbolsRead(read)), shape) << std::string(read.begin(), read.end());
  }
}

// A column of cells, one under the other, each read as `read` on so many blobs.
struct DrawnCell {
  std::u16string_view read;
  size_t blobs;
};

struct DrawnColumns {
  explicit DrawnColumns(std::initializer_list<std::vector<DrawnCell>> columns) {
    constexpr int kColumnWidth = 200, kRowHeight = 60;
    int left = 100;
    for (const std::vector<DrawnCell>& column : columns) {
      int top = 100;
      for (const DrawnCell& cell : column) {
        readings.push_back(SymbolsRead(cell.read));
        boxes.push_back({left, top, left + kColumnWidth, top + kRowHeight});
        blobs.push_back(cell.blobs);
        top += kRowHeight;
      }
      left += kColumnWidth;
    }
  }

  // The misread cells' readings, each with its column's shape.
  std::vector<std::pair<std::u16string, NumberShape>> Misread() const {
    std::vector<CellReading> cells;
    for (size_t i = 0; i < readings.size(); ++i) cells.push_back({boxes[i], readings[i], blobs[i]});
    std::vector<std::pair<std::u16string, NumberShape>> found;
    for (const NumberMisread& misread : NumbersMisreadInColumns(cells)) {
      std::u16string text;
      for (const Symbol& symbol : readings[misread.cell]) text += symbol.code;
      found.emplace_back(text, misread.shape);
    }
    return found;
  }

  std::vector<std::vector<Symbol>> readings;
  std::vector<RECT> boxes;
  std::vector<size_t> blobs;
};

using Found = std::vector<std::pair<std::u16string, NumberShape>>;
constexpr NumberShape kWhole{}, kHundredths{u'.', 2};

TEST(NumericColumns, ACellOfAColumnOfNumbersReadAsNoWordIsANumberMisread) {
  // Between the column's numbers, above them under its head, and below them.
  EXPECT_EQ(DrawnColumns({{{u"Tons", 4}, {u"7915", 4}, {u"TAL", 4}, {u"4410", 4}, {u"8123", 4}}}).Misread(),
            (Found{{u"TAL", kWhole}}));
  EXPECT_EQ(DrawnColumns({{{u"Early", 5}, {u"TAT", 4}, {u"8.12", 4}, {u"8.40", 4}, {u"9.11", 4}}}).Misread(),
            (Found{{u"TAT", kHundredths}}));
  EXPECT_EQ(DrawnColumns({{{u"7.15", 4}, {u"4.10", 4}, {u"8.23", 4}, {u"O1T", 4}}}).Misread(),
            (Found{{u"O1T", kHundredths}}));
  // One that mixes figures with letters, with a symbol on every blob.
  EXPECT_EQ(DrawnColumns({{{u"Tons", 4}, {u"7915", 4}, {u"S595", 4}, {u"4410", 4}, {u"8123", 4}}}).Misread(),
            (Found{{u"S595", kWhole}}));
  // Letters alone on every blob stay, however like a number's they are.
  EXPECT_EQ(DrawnColumns({{{u"Tons", 4}, {u"7915", 4}, {u"TONS", 4}, {u"4410", 4}, {u"8123", 4}}}).Misread(), Found{});
}

TEST(NumericColumns, OnlyAColumnOfNumbersTellsItsCells) {
  const Found none;
  // Two numbers are too few.
  EXPECT_EQ(DrawnColumns({{{u"7915", 4}, {u"TAL", 4}, {u"4410", 4}}}).Misread(), none);
  // Words make up more than a quarter of the cells between the numbers.
  EXPECT_EQ(
      DrawnColumns({{{u"7915", 4}, {u"tin", 3}, {u"4410", 4}, {u"rye", 3}, {u"8123", 4}, {u"hops", 4}}}).Misread(),
      none);
  // The numbers of another column tell nothing of this one.
  EXPECT_EQ(DrawnColumns({{{u"Hull", 4}, {u"Cork", 4}, {u"Bath", 4}, {u"Ayr", 3}},
                          {{u"7915", 4}, {u"4410", 4}, {u"8123", 4}, {u"6021", 4}}})
                .Misread(),
            none);
  // Numbers of other shapes do not count with them.
  EXPECT_EQ(DrawnColumns({{{u"7915", 4}, {u"4.41", 4}, {u"TAL", 4}, {u"81.2", 4}, {u"6021", 4}}}).Misread(), none);
}

TEST(NumericColumns, ACellTooSmallOrTooLargeForANumberOrOfMarksIsLeft) {
  const Found none;
  EXPECT_EQ(DrawnColumns({{{u"7915", 4}, {u"4410", 4}, {u"I", 1}, {u"8123", 4}, {u"6021", 4}}}).Misread(), none);
  EXPECT_EQ(DrawnColumns({{{u"7915", 4}, {u"4410", 4}, {u"", 1}, {u"8123", 4}, {u"6021", 4}}}).Misread(), none);
  EXPECT_EQ(DrawnColumns({{{u"7915", 4}, {u"4410", 4}, {u"carried", 10}, {u"8123", 4}, {u"6021", 4}}}).Misread(), none);
  EXPECT_EQ(DrawnColumns({{{u"7915", 4}, {u"4410", 4}, {u"-", 2}, {u"8123", 4}, {u"6021", 4}}}).Misread(), none);
  // An amount stands on its figures, its point and its decimals at least.
  EXPECT_EQ(DrawnColumns({{{u"7.15", 4}, {u"4.10", 4}, {u"TA", 3}, {u"8.23", 4}}}).Misread(), none);
}

TEST(NumericColumns, AReadingAgainIsKeptAsANumberOfTheColumnWithASymbolOnEachBlob) {
  EXPECT_TRUE(ReadsAsNumberOfColumn(SymbolsRead(u"7.47"), kHundredths, 4));
  EXPECT_FALSE(ReadsAsNumberOfColumn(SymbolsRead(u"747"), kHundredths, 4));   // the point still unread
  EXPECT_FALSE(ReadsAsNumberOfColumn(SymbolsRead(u"7.47"), kHundredths, 5));  // a blob left out
  EXPECT_FALSE(ReadsAsNumberOfColumn(SymbolsRead(u"7.4"), kHundredths, 3));   // another shape
  EXPECT_TRUE(ReadsAsNumberOfColumn(SymbolsRead(u"7915"), kWhole, 4));
  EXPECT_EQ(FiguresOf(kHundredths), u".0123456789");
  EXPECT_EQ(FiguresOf(kWhole), u"0123456789");
}

// The symbols of `text`, each boxed from and to the columns that `boxes` gives it in turn.
std::vector<Symbol> Boxed(std::u16string_view text, std::initializer_list<std::pair<int, int>> boxes) {
  std::vector<Symbol> symbols = SymbolsRead(text);
  auto box = boxes.begin();
  for (Symbol& symbol : symbols) {
    symbol.box = {box->first, 0, box->second, 20};
    ++box;
  }
  return symbols;
}

TEST(NumericColumns, AReadingAgainKeepsTheFiguresThatTheFirstReadingsLettersLookLike) {
  // "TAT" on the ink of "7.47": the T at 0 to 16, the point at 20 to 24 lost, the A at 28 to 44, the T at 48 to 64.
  const std::vector<Symbol> first = Boxed(u"TAT", {{0, 16}, {28, 44}, {48, 64}});
  EXPECT_TRUE(ReadsAsTheSameInk(first, Boxed(u"7.47", {{0, 16}, {20, 24}, {28, 44}, {48, 64}})));
  // A figure that the letter under it does not look like was not printed there.
  EXPECT_FALSE(ReadsAsTheSameInk(first, Boxed(u"1.47", {{0, 16}, {20, 24}, {28, 44}, {48, 64}})));
  // Nor one where the first reading has nothing.
  EXPECT_FALSE(ReadsAsTheSameInk(first, Boxed(u"7.477", {{0, 16}, {20, 24}, {28, 44}, {48, 64}, {66, 70}})));
  // The lost point may lie in the box of a letter beside it.
  EXPECT_TRUE(ReadsAsTheSameInk(Boxed(u"7A7", {{0, 16}, {17, 44}, {48, 64}}),
                                Boxed(u"7.47", {{0, 16}, {20, 24}, {28, 44}, {48, 64}})));
  // Each figure stands on the ink of one figure of the column's width: an "8" on the ink of "13" that touch is none.
  EXPECT_TRUE(StandsOnOneFigureEach(Boxed(u"8.51", {{0, 16}, {20, 24}, {28, 44}, {48, 62}}), 15));
  EXPECT_FALSE(StandsOnOneFigureEach(Boxed(u"8.51", {{0, 26}, {30, 34}, {38, 54}, {58, 72}}), 15));
  EXPECT_FALSE(StandsOnOneFigureEach(Boxed(u"8.51", {{0, 16}, {20, 24}, {28, 44}, {48, 62}}), 0));  // unknown
  // Figures read as small letters: an "l" looks like a 1, an "r" like no figure.
  EXPECT_TRUE(ReadsAsTheSameInk(Boxed(u"Sl", {{0, 14}, {18, 30}}), Boxed(u"51", {{0, 14}, {18, 30}})));
  EXPECT_FALSE(ReadsAsTheSameInk(Boxed(u"or", {{0, 14}, {18, 30}}), Boxed(u"01", {{0, 14}, {18, 30}})));
}

}  // namespace
}  // namespace velmora::reader

#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// A timetable set without rules, its times flush right under their heads, in lining figures whose 7 and 4 look like
// a T and an A: framed alone, "7.47" in the first row of its column came out as "TAT", "7AT" or "7A7".
TEST(NumericColumns, TheTimesOfATimetableAreReadAsTimes) {
  constexpr const char* kStations[] = {"Hull",  "Truro",  "Hull", "Bath",        "Wells",
                                       "Truro", "Exeter", "Hull", "Exeter Road", "Ripon"};
  constexpr const char* kTimes[][3] = {
      {"7.47", "12.27", "19.57"},  {"8.12", "12.47", "20.04"}, {"8.40", "13.13", "20.29"}, {"8.55", "13.22", "20.44"},
      {"9.11", "13.40", "21.01"},  {"9.25", "14.01", "21.22"}, {"9.38", "14.09", "21.45"}, {"9.52", "14.30", "22.00"},
      {"10.11", "14.45", "22.14"}, {"10.38", "15.10", "22.40"}};
  const struct {
    const char* font;
    double points;
    int bits;
  } cases[] = {{"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrebonum-regular.otf", 7.5, 1},
               {"/usr/share/fonts/truetype/adf/BaskervaldADFStd.otf", 7.5, 8},
               {"/usr/share/fonts/truetype/adf/TribunADFStd-Regular.otf", 8, 1},
               {"/usr/share/fonts/truetype/adf/BaskervaldADFStd.otf", 9.2, 8}};
  const StartedLibrary library;
  for (const auto& c : cases) {
    PagePainter painter(2550, 2000, 300);
    const TextStyle style{.font = c.font, .points = c.points};
    painter.Paragraph({200, 120, 2100, 300}, Prose(30), style);
    constexpr int kTop = 360, kRowHeight = 66, kPadding = 16, kBaseline = 46;
    constexpr int kEdges[] = {200, 720, 920, 1140, 1360, 1580};
    constexpr const char* kHeads[] = {"Early", "Noon", "Night"};
    painter.Line(kEdges[0] + kPadding, kTop + kBaseline, "Station", style);
    for (int column = 0; column < 3; ++column)
      painter.Line(kEdges[column + 2] + kPadding, kTop + kBaseline, kHeads[column], style);
    for (int row = 0; row < static_cast<int>(std::size(kStations)); ++row) {
      const int baseline = kTop + (row + 1) * kRowHeight + kBaseline;
      painter.Line(kEdges[0] + kPadding, baseline, kStations[row], style);
      for (int column = 0; column < 3; ++column) {
        const char* time = kTimes[row][column];
        painter.Line(kEdges[column + 3] - kPadding - painter.TextWidth(time, style), baseline, time, style);
      }
    }
    const auto page = PageWith(ToImage(painter.Pixels(), c.bits, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    std::istringstream stream(read);
    const std::vector<std::string> words{std::istream_iterator<std::string>(stream), {}};
    for (const auto& row : kTimes) {
      for (const char* time : row)
        EXPECT_NE(std::ranges::find(words, time), words.end()) << c.font << " " << c.points << " points, " << time;
    }
  }
}

}  // namespace
}  // namespace velmora::test
