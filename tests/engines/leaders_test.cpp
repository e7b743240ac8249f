// Dot leaders between the entries of a price list and their prices, read on a drawn page.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

constexpr double kScanNoise = 6;  // gray levels

constexpr const char* kEntries[][2] = {
    {"Tea, best Ceylon, per pound", "1.07"}, {"Coffee, roasted, the pound", "12.59"},
    {"Sugar, loaf, a pound", "2.52"},        {"Rice, per pound", "9.55"},
    {"Oatmeal, per stone", "6.54"},          {"Butter, fresh, per pound", "3.18"},
    {"Nails, wire, the pound", "0.45"},      {"Rope, hemp, per fathom", "4.20"},
};

const TextStyle kStyle{.font = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf", .points = 10};

// An entry from `left`, a leader of full stops after it and `number` set flush with `right`.
void DrawEntry(PagePainter& painter, int left, int right, int baseline, const std::string& entry,
               const std::string& number) {
  std::string leader = entry + " ";
  while (painter.TextWidth(leader + ". " + number, kStyle) < right - left) leader += '.';
  painter.Line(left, baseline, leader, kStyle);
  painter.Line(right - painter.TextWidth(number, kStyle), baseline, number, kStyle);
}

// The words read on the page scanned: blurred, with noise.
std::string ReadScanned(const PagePainter& painter) {
  const auto page = PageWith(ToImage(WithNoise(Blurred(painter.Pixels()), kScanNoise), 8, painter.Dpi()));
  EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  return RecognizedWords(*page);
}

// What is read between an entry and the number after it; nothing where either is not read.
std::optional<std::string> ReadBetween(const std::string& read, std::string_view entry, std::string_view number) {
  const size_t entry_at = read.find(entry);
  if (entry_at == std::string::npos) return std::nullopt;
  const size_t leader_at = entry_at + entry.size();
  const size_t number_at = read.find(number, leader_at);
  if (number_at == std::string::npos) return std::nullopt;
  return read.substr(leader_at, number_at - leader_at);
}

// A price list under its heading: each entry, a leader of full stops that fills the measure, and the price set flush
// right. The dots outnumber the letters, and taken for the letters of the print they made it as small as a full stop:
// the recogniser then read the entries in capitals or as strings of letters, and letters into the dots. The pages are
// scanned at two resolutions.
TEST(Leaders, APriceListReadsItsEntriesDotsAndPrices) {
  const StartedLibrary library;
  for (const int dpi : {300, 200}) {
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    PagePainter painter(scaled(1700), scaled(1400), dpi);
    painter.Line(scaled(200), scaled(200), "Harbour Stores: prices for the spring",
                 {.font = kStyle.font, .points = 13});
    for (int row = 0; row < static_cast<int>(std::size(kEntries)); ++row) {
      DrawEntry(painter, scaled(200), scaled(1500), scaled(320 + 75 * row), kEntries[row][0], kEntries[row][1]);
    }
    EXPECT_EQ(ReadScanned(painter), Squeezed(painter.Text())) << dpi << " dpi";
  }
}

// A price list on a page scanned a little askew and thresholded to black and white. Across a leader the line has no
// letters to measure its baseline on, and the baseline measured on the entry and on the price misses the middle of a
// long row by more than a dot's height: the dots there were read as letters. The row is followed from dot to dot.
TEST(Leaders, AListScannedAskewReadsItsLeaders) {
  const StartedLibrary library;
  constexpr double kTilt = 0.8;  // degrees
  PagePainter painter(1700, 1000, 300);
  for (int row = 0; row < 5; ++row) DrawEntry(painter, 200, 1500, 200 + 75 * row, kEntries[row][0], kEntries[row][1]);
  const Picture scan = WithNoise(Blurred(Skewed(painter.Pixels(), kTilt)), kScanNoise);
  const auto page = PageWith(ToImage(scan, 1, painter.Dpi()));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  EXPECT_EQ(RecognizedWords(*page), Squeezed(painter.Text()));
}

// An entry that ends in an abbreviation keeps its full stop, and the space after it, before the leader: the stop
// stands a space apart from the leader's evenly spaced dots, and was read as the leader's first dot.
TEST(Leaders, AnEntryEndingInAStopKeepsItBeforeItsLeader) {
  const StartedLibrary library;
  constexpr const char* kAbbreviated[][2] = {
      {"Butt hinge, brass, 3 in.", "0.45"}, {"Claw hammer, 16 oz.", "3.20"}, {"Rope, per ft.", "0.08"}};
  for (const int dpi : {300, 200}) {
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    PagePainter painter(scaled(1700), scaled(600), dpi);
    for (int row = 0; row < static_cast<int>(std::size(kAbbreviated)); ++row) {
      DrawEntry(painter, scaled(200), scaled(1500), scaled(200 + 75 * row), kAbbreviated[row][0], kAbbreviated[row][1]);
    }
    const std::string read = ReadScanned(painter);
    for (const auto& [entry, price] : kAbbreviated) {
      EXPECT_NE(read.find(std::string(entry) + " .."), std::string::npos)
          << entry << " at " << dpi << " dpi in " << read;
    }
  }
}

// The text with no space before a leader: the space between a short entry and its leader is a separate question, of
// the gaps that the line's words and dots leave.
std::string WithoutSpacesBeforeLeaders(std::string text) {
  for (size_t at = text.find(" .."); at != std::string::npos; at = text.find(" ..", at)) text.erase(at, 1);
  return text;
}

// A line of no more than four letters, as that of a short entry and its number, is read framed both as small print
// and as capitals; the leader between them is read from its ink either way.
TEST(Leaders, AShortEntryReadsItsLeader) {
  const StartedLibrary library;
  for (const int dpi : {300, 200}) {
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    PagePainter painter(scaled(1400), scaled(400), dpi);
    std::string line = "Ink ";
    while (painter.TextWidth(line + ". 7", kStyle) < scaled(1000)) line += '.';
    painter.Line(scaled(200), scaled(200), line + " 7", kStyle);
    EXPECT_EQ(WithoutSpacesBeforeLeaders(ReadScanned(painter)), WithoutSpacesBeforeLeaders(Squeezed(painter.Text())))
        << dpi << " dpi";
  }
}

// The text with each row of full stops, spaced or not, and the blanks beside it, as one mark.
std::string WithoutLeaders(const std::string& text) {
  static const std::regex kLeader(R"( ?(\. ?){2,})");
  return std::regex_replace(text, kLeader, " ~ ");
}

// A page of a list and where its rows stand, in pixels at 300 dpi: its entries' left side, its numbers' right side, the
// first baseline and the step from one baseline to the next.
struct ListPlace {
  int width, height, left, right, first_baseline, step;
};

// What a list reads, scanned, and what was painted.
struct ListRead {
  std::string read, painted;
};

// Paints each row's entry and its number set flush right at `dpi`, with a leader of full stops spaced a blank apart
// between them that ends a blank before the number, as a book sets them, and reads the page scanned.
template <typename Rows>
ListRead ReadSpacedLeaders(const Rows& rows, const TextStyle& style, int dpi, const ListPlace& place) {
  const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
  PagePainter painter(scaled(place.width), scaled(place.height), dpi);
  const int left = scaled(place.left);
  int baseline = scaled(place.first_baseline);
  for (const auto& [entry, number] : rows) {
    const int right = scaled(place.right) - painter.TextWidth(number, style);
    std::string leader;
    while (painter.TextWidth(std::string(entry) + " " + leader + ". . ", style) < right - left) leader += ". ";
    painter.Line(left, baseline, std::string(entry) + " " + leader, style);
    painter.Line(right, baseline, number, style);
    baseline += scaled(place.step);
  }
  return {ReadScanned(painter), painter.Text()};
}

// A list of figures whose leaders are full stops spaced a blank apart, as a book sets them. In a face with a small
// x-height the dots stand further apart than the height of the small letters, the line's size: the row was taken for
// separate stops, and the recogniser read it as strings of letters ("eeecee") and took the figure's number into them.
// The numbers begin with figures that stand on the baseline: read apart from its line, a short number of old-style
// figures whose first reaches below it still loses that figure ("52" read as "2"), as on a contents page.
TEST(Leaders, SpacedDotsReadAsALeaderInAFaceWithSmallLetters) {
  const StartedLibrary library;
  constexpr const char* kFigures[][2] = {
      {"Fig. 1. Harbour lights at dusk", "29"}, {"Fig. 2. The ropewalk", "62"}, {"Fig. 3. Net lofts on the quay", "68"},
      {"Fig. 4. A collier beached", "86"},      {"Fig. 5. Gulls", "103"},
  };
  for (const char* font : {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                           "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf"}) {
    const TextStyle style{.font = font, .points = 10.5};
    for (const int dpi : {300, 200}) {
      const ListRead list = ReadSpacedLeaders(kFigures, style, dpi, {1700, 900, 200, 1500, 200, 90});
      EXPECT_EQ(WithoutLeaders(list.read), WithoutLeaders(Squeezed(list.painted))) << font << " at " << dpi << " dpi";
    }
  }
}

// The first `rows` entries and their prices read, and nothing but marks between each entry and its price.
void ExpectNoLettersBetweenEntriesAndPrices(const std::string& read, int rows, const std::string& what) {
  for (int row = 0; row < rows; ++row) {
    const auto& [entry, price] = kEntries[row];
    const std::optional<std::string> leader = ReadBetween(read, entry, price);
    ASSERT_TRUE(leader) << entry << " and " << price << " in " << read;
    EXPECT_TRUE(std::ranges::none_of(*leader, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        << what << ": " << entry << *leader << price;
  }
}

// A price list of `rows` entries whose leaders are of square dots of `dot` pixels, `pitch` apart, standing `rise`
// pixels above the baseline: between each entry and its price the page reads no letters.
void ExpectLeadersReadAsDots(int dpi, int dot, int pitch, int rise, int rows) {
  const auto scaled = [&](int pixels) { return pixels * dpi / 200; };
  PagePainter painter(scaled(1150), scaled(600), dpi);
  for (int row = 0; row < rows; ++row) {
    const auto& [entry, price] = kEntries[row];
    const int baseline = scaled(150 + 70 * row);
    const RECT drawn = painter.Line(scaled(130), baseline, entry, kStyle);
    const int price_left = scaled(1000) - painter.TextWidth(price, kStyle);
    painter.Line(price_left, baseline, price, kStyle);
    for (int x = drawn.right + scaled(20); x + dot < price_left - scaled(15); x += pitch) {
      painter.Fill({x, baseline - rise - dot, x + dot, baseline - rise});
    }
  }
  ExpectNoLettersBetweenEntriesAndPrices(ReadScanned(painter), rows,
                                         std::to_string(dpi) + " dpi, dots of " + std::to_string(dot) + " every " +
                                             std::to_string(pitch) + ", " + std::to_string(rise) + " pixels up");
}

// A price list whose leaders' dots stand above the baseline by up to their own height, as the dots of a gray scan,
// thinned at their feet, stand above the round letters and figures that the baseline is measured on. Taken for no
// leader, such a row was read as strings of letters ("eeece").
TEST(Leaders, DotsStandingTheirHeightAboveTheBaselineReadAsALeader) {
  const StartedLibrary library;
  constexpr int kDot = 4;
  for (const int rise : {0, kDot}) ExpectLeadersReadAsDots(200, kDot, 12, rise, 5);
}

// A price list whose leaders' dots hang wholly below the baseline, no deeper than a comma reaches, as a face or a
// typewriter that sets its dots low leaves them. Their row stood on no baseline: the line building left the dots out
// of their entry's line, the white they left was taken for a table's column gap, and the reader, finding no dot on the
// baseline, read the rows as strings of letters ("cece eee").
TEST(Leaders, DotsHangingBelowTheBaselineReadAsALeader) {
  const StartedLibrary library;
  struct Case {
    int dpi, dot, pitch;
  };
  for (const Case& c : {Case{300, 5, 21}, Case{200, 4, 13}}) {
    ExpectLeadersReadAsDots(c.dpi, c.dot, c.pitch, -(c.dot + c.dpi / 200), 5);
  }
}

// An index scanned a little askew, its leaders' dots hung below the baseline, whose numbers of several figures
// outnumber the capitals of its entries: each line's size is that of its capital and its figures, and its baseline,
// measured on those alone, is the figures' along the whole leader. Beside an entry of one capital the dots hung deeper
// than a comma under it, and the line was read as letters ("ACCOUN T S o.o o cece"). On the page printed to one bit the
// first dots of each leader are a pixel smaller than the others, as binarizing leaves some, and so as small as
// specks: they were left out, and the leaders came out short.
TEST(Leaders, AnIndexScannedAskewReadsItsLowLeaders) {
  const StartedLibrary library;
  constexpr double kTilt = 0.3;  // degrees
  constexpr int kLeft = 300, kRight = 2200, kDot = 4, kPitch = 17, kDrop = 5, kSmallDots = 3;
  constexpr const char* kIndex[][2] = {
      {"Harbour, appendix", "306"}, {"Station", "69, 186, 374"}, {"Accounts", "116"}, {"Journal", "223, 324, 378"},
      {"Letters", "232, 305"},      {"Annual", "276"},           {"Mills", "15, 58"}, {"Water", "54, 199, 306"},
  };
  for (const bool gray : {true, false}) {
    PagePainter painter(2500, 1000, 300);
    std::ptrdiff_t drawn_dots = 0;
    for (int row = 0; row < static_cast<int>(std::size(kIndex)); ++row) {
      const auto& [entry, numbers] = kIndex[row];
      const int baseline = 150 + 90 * row;
      const RECT drawn = painter.Line(kLeft, baseline, entry, kStyle);
      const int numbers_left = kRight - painter.TextWidth(numbers, kStyle);
      painter.Line(numbers_left, baseline, numbers, kStyle);
      int dots = 0;
      for (int x = drawn.right + 25; x + kDot < numbers_left - 25; x += kPitch, ++dots) {
        const int dot = !gray && dots < kSmallDots ? kDot - 1 : kDot;
        painter.Fill({x, baseline + kDrop, x + dot, baseline + kDrop + dot});
      }
      drawn_dots += dots;
    }
    const Picture askew = Skewed(painter.Pixels(), kTilt);
    const auto page = PageWith(gray ? ToImage(WithNoise(Blurred(askew), kScanNoise), 8, painter.Dpi())
                                    : ToImage(askew, 1, painter.Dpi()));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    for (const auto& [entry, numbers] : kIndex) {
      const std::optional<std::string> leader = ReadBetween(read, entry, numbers);
      ASSERT_TRUE(leader) << entry << " and " << numbers << " in " << read;
      EXPECT_TRUE(std::ranges::all_of(*leader, [](char c) { return c == '.' || c == ' '; }))
          << (gray ? "gray: " : "1 bit: ") << entry << *leader << numbers;
    }
    EXPECT_EQ(std::ranges::count(read, '.'), drawn_dots) << (gray ? "gray: " : "1 bit: ") << read;
  }
}

// A table ruled in a grid of dashes, its row rules just under the baselines of the cells' words. The words cut each
// row rule into rows of dashes that hang below the baseline, alike and even as a low leader's dots, and they were read
// as leaders into the cells ("linden pine ........ 4590"). The rule runs on under the words, as no leader does. The
// page is printed to one bit, as a blur would join the dashes.
TEST(Leaders, ADashedRuleUnderATablesRowsIsNoLeader) {
  const StartedLibrary library;
  constexpr int kDpi = 200, kDash = 4, kPitch = 8, kRowHeight = 54, kRows = 8, kTop = 200;
  constexpr int kColumns[] = {180, 500, 900, 1120, 1380};
  struct Case {
    std::string font;
    int depth;  // pixels from the baseline down to the rule
  };
  for (const auto& [font, depth] :
       {Case{"/usr/share/fonts/truetype/vollkorn/Vollkorn-Regular.ttf", 10},
        Case{"/usr/share/fonts/truetype/vollkorn/Vollkorn-Regular.ttf", 12}, Case{kStyle.font, 8}}) {
    const TextStyle style{.font = font, .points = 11};
    PagePainter painter(1600, 900, kDpi);
    for (int row = 0; row <= kRows; ++row) {
      const int y = kTop + row * kRowHeight;
      for (int x = kColumns[0]; x < kColumns[4]; x += kPitch) painter.Fill({x, y, x + kDash, y + 1});
    }
    for (const int x : kColumns) {
      for (int y = kTop; y < kTop + kRows * kRowHeight; y += kPitch) painter.Fill({x, y, x + 1, y + kDash});
    }
    for (int row = 0; row < kRows; ++row) {
      const auto& [entry, price] = kEntries[row];
      const int baseline = kTop + (row + 1) * kRowHeight - depth;
      painter.Line(kColumns[1] + 10, baseline, std::string(entry).substr(0, std::string_view(entry).find(',')), style);
      painter.Line(kColumns[2] + 10, baseline, std::to_string(1000 + 37 * row), style);
      painter.Line(kColumns[3] + 10, baseline, price, style);
    }
    const auto page = PageWith(ToImage(painter.Pixels(), 1, painter.Dpi()));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_EQ(read.find(".."), std::string::npos) << font << ", " << depth << " pixels under the baseline: " << read;
  }
}

// Leaders of dots larger than a full stop of the print, some four tenths of the small letters' height, set several
// of their widths apart: a row of them, each alike and at one pitch, is a leader all the same. Cut at each dot a
// pixel over the full stop's size, the rows were read as letters ("seeee").
TEST(Leaders, RegularRowsOfLargeDotsReadAsALeader) {
  const StartedLibrary library;
  struct Case {
    int dpi, dot, pitch;
  };
  for (const Case& c : {Case{200, 6, 22}, Case{300, 9, 34}}) ExpectLeadersReadAsDots(c.dpi, c.dot, c.pitch, 0, 5);
}

// A contents page of short entries whose leaders' dots stand a full stop and a word space apart, in faces whose spaces
// are wide beside their stops: more than four of the dots' widths apart. The rows were taken for no leaders, the dots
// outnumbered the letters, and the print came out as small as the dots: each line was read dot by dot as strings of
// letters ("7 ss * ee ee").
TEST(Leaders, DotsSetWideApartReadAsALeader) {
  const StartedLibrary library;
  constexpr const char* kContents[][2] = {{"Tables", "7"}, {"Methods", "45, 58"}, {"Annual", "150"}, {"Water", "212"},
                                          {"Index", "9"},  {"Mills", "162"},      {"Preface", "38"}, {"Copper", "96"}};
  for (const char* font :
       {"/usr/share/fonts/opentype/didot/GFSDidot.otf", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"}) {
    const TextStyle wide{.font = font, .points = 11};
    for (const int dpi : {300, 200}) {
      const std::string read = ReadSpacedLeaders(kContents, wide, dpi, {2400, 1000, 300, 2200, 150, 90}).read;
      for (const auto& [entry, numbers] : kContents) {
        // The leader runs up to the first of the numbers.
        const std::string_view number = std::string_view(numbers).substr(0, std::string_view(numbers).find(','));
        const std::optional<std::string> leader = ReadBetween(read, entry, number);
        ASSERT_TRUE(leader) << entry << " and " << number << " in " << font << " at " << dpi << " dpi: " << read;
        EXPECT_TRUE(std::ranges::all_of(*leader, [](char c) { return c == '.' || c == ' '; }))
            << font << " at " << dpi << " dpi: " << entry << *leader << number;
      }
    }
  }
}

// A list at 600 dpi whose leaders hang from the baseline, far from their entries and their numbers, so that each row
// of dots is a line of its own; the dots grow with their pitch from row to row. The line's size is then the dots' own,
// none of them was small beside its letters, and the recogniser read the rows as strings of letters ("RRR eee"), each
// row of small dots enlarged to the recogniser's height and read by every engine, at many times the cost of the page.
TEST(Leaders, RowsOfDotsApartFromTheirEntriesReadAsLeaders) {
  const StartedLibrary library;
  constexpr const char* kWords[] = {"Tea", "Coffee", "Sugar", "Rice", "Oatmeal", "Butter", "Nails", "Rope"};
  constexpr int kDpi = 600, kFirstPitch = 12, kLargestDot = 20;
  const TextStyle style{.font = kStyle.font, .points = 8};
  PagePainter painter(3000, 200 + 100 * std::ssize(kWords), kDpi);
  for (int row = 0; row < std::ssize(kWords); ++row) {
    const int baseline = 160 + 100 * row, pitch = kFirstPitch + 6 * row, dot = std::min(pitch / 2, kLargestDot);
    painter.Line(100, baseline, kWords[row], style);
    painter.Line(2750, baseline, std::to_string(10 + row), style);
    for (int x = 800; x + dot < 2500; x += pitch) painter.Fill({x, baseline - 1, x + dot, baseline - 1 + dot});
  }
  // The entries and the numbers may be read in columns of their own, one after the other.
  std::string rest = ReadScanned(painter);
  for (int row = 0; row < std::ssize(kWords); ++row) {
    for (const std::string& word : {std::string(kWords[row]), std::to_string(10 + row)}) {
      const size_t at = rest.find(word);
      ASSERT_NE(at, std::string::npos) << word << " in " << rest;
      rest.erase(at, word.size());
    }
  }
  EXPECT_TRUE(std::ranges::none_of(rest, [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); })) << rest;
}

// A typewritten price list: each entry, a leader of stops typed in every other cell, and the price. The stops stand
// more than two and a half letter sizes apart, further than a typesetter's; cut where they did, the leaders were read
// as letters ("ee ee ee").
TEST(Leaders, ATypewritersLeaderOfStopsInEveryOtherCellReadsAsALeader) {
  const StartedLibrary library;
  const TextStyle typewriter{.font = "/usr/share/fonts/truetype/tlwg/TlwgMono.ttf", .points = 12};
  for (const int dpi : {200, 300}) {
    PagePainter painter(dpi * 6, dpi * 3, dpi);
    const int cells = 44;
    for (int row = 0; row < 6; ++row) {
      const auto& [entry, price] = kEntries[row];
      std::string line = std::string(entry) + " ";
      while (line.size() + 2 + std::string_view(price).size() < cells) line += ". ";
      line.resize(cells - std::string_view(price).size(), ' ');
      painter.Line(dpi / 2, dpi * 3 / 4 + row * dpi / 3, line + price, typewriter);
    }
    ExpectNoLettersBetweenEntriesAndPrices(ReadScanned(painter), 6, std::to_string(dpi) + " dpi");
  }
}

// A section of a plain text licence in small print, whose heading's row of hyphens opens the next line. At 6 points
// and 300 dpi a hyphen is a bar of six pixels by four with its foot five pixels above the baseline, no larger than a
// full stop, and the slack that lets a leader's dot stand its own height above the baseline reached the middle of the
// small letters, where the hyphens stand: the row was read as a leader of full stops.
TEST(Leaders, ARowOfHyphensAtTheMiddleOfSmallLettersIsNoLeader) {
  const StartedLibrary library;
  const TextStyle small{.font = "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf", .points = 6};
  constexpr int kHyphens = 32, kWidth = 6, kHeight = 4, kRise = 5, kPitch = 8;
  constexpr const char* kLines[] = {
      "otherwise, or (b) ownership of more than fifty percent (50%) of the outstanding shares or beneficial ownership "
      "of "
      "such entity. 2. License Grants and Conditions",
      "2.1. Grants Each Contributor hereby grants You a world-wide, royalty-free, non-exclusive license: (a) under "
      "intellectual property rights (other than patent or",
      "trademark) Licensable by such Contributor to use, reproduce, make available, modify, display, perform, "
      "distribute, and otherwise exploit its Contributions, either on an unmodified",
  };
  PagePainter painter(2480, 400, 300);
  for (int row = 0; row < static_cast<int>(std::size(kLines)); ++row) {
    const int baseline = 150 + 31 * row, left = 240 + (row == 1 ? kHyphens * kPitch + 12 : 0);
    painter.Line(left, baseline, kLines[row], small);
    for (int i = 0; row == 1 && i < kHyphens; ++i) {
      painter.Fill({240 + i * kPitch, baseline - kRise - kHeight, 240 + i * kPitch + kWidth, baseline - kRise});
    }
  }
  const std::string read = ReadScanned(painter);
  EXPECT_EQ(read.find("...."), std::string::npos) << read;
}

}  // namespace
}  // namespace velmora::test
