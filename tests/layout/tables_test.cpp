// Tables without ruling, found from the letters of drawn pages whose truth is known.
#include <gtest/gtest.h>
#include <velmora/image_files.h>
#include <velmora/output.h>
#include <velmora/page_images.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>
#include <velmora/tables.h>
#include <velmora/zoning.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/keys/image.h"
#include "core/settings/keys/layout.h"
#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/page_description.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_search.h"
#include "layout/tables/ng_table.h"
#include "layout/tables/ng_words.h"
#include "layout/tables/table_zones.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/settings/collection.h"
#include "support/text.h"
#include "tests/support/edit_distance.h"
#include "tests/support/hand_letters.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using test::PagePainter;
using test::TextStyle;

constexpr unsigned kAutoPage = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;

// Gives each letter the OCR zone that holds its centre, keeping the letters in zone order.
void PutLettersIntoZones(CPage& page) {
  std::vector<LETTER> letters(page.GetLetters().begin(), page.GetLetters().end());
  for (LETTER& letter : letters) {
    const RECT box{letter.left, letter.top, Right(letter), Bottom(letter)};
    letter.zone = static_cast<uint16_t>(std::max(0, test::ZoneOf(page, box)));
    letter.layout &= ~POS_ZONE_END;
  }
  std::ranges::stable_sort(letters, {}, &LETTER::zone);
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i + 1 == letters.size() || letters[i + 1].zone != letters[i].zone)
      letters[i].layout |= POS_ZONE_END | POS_LINE_END;
  }
  page.GetLetters().Attach(std::move(letters));
}

// A table drawn without rules: the text of each cell, row by row.
struct DrawnTable {
  RECT area{};
  std::vector<std::vector<std::string>> cells;
  int Rows() const { return static_cast<int>(cells.size()); }
  int Columns() const { return static_cast<int>(cells.front().size()); }
};

std::string CellText(std::mt19937& random, int column) {
  static const char* kNames[] = {"Oak", "Birch panel", "Cedar", "Maple board", "Pine", "Walnut",
                                 "Ash", "Elm beam",    "Larch", "Spruce",      "Yew",  "Beech strip"};
  if (column == 0) return kNames[random() % std::size(kNames)];
  switch (random() % 3) {
    case 0: return std::to_string(100 + random() % 9000);
    case 1: return std::to_string(random() % 90 + 10) + "." + std::to_string(random() % 90 + 10);
    default: return std::to_string(random() % 9 + 1) + "," + std::to_string(100 + random() % 900);
  }
}

DrawnTable DrawUnruledTable(PagePainter& painter, POINT origin, int rows, int columns, unsigned seed,
                            const TextStyle& style = {}) {
  std::mt19937 random(seed);
  DrawnTable table;
  const int dpi = painter.Dpi();
  const int first_width = 2 * dpi, column_width = 5 * dpi / 4, pitch = dpi / 3;
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> texts;
    for (int column = 0; column < columns; ++column) {
      const std::string text = CellText(random, column);
      const int left = origin.x + (column == 0 ? 0 : first_width + (column - 1) * column_width);
      painter.Line(left, origin.y + row * pitch + pitch, text, style);
      texts.push_back(text);
    }
    table.cells.push_back(texts);
  }
  table.area = {origin.x, origin.y, origin.x + first_width + (columns - 1) * column_width, origin.y + rows * pitch};
  return table;
}

// Tables of other fonts, sizes, widths and alignments, some under a row of column titles.
DrawnTable DrawVariedTable(PagePainter& painter, POINT origin, unsigned seed) {
  static const char* kFonts[] = {"LiberationSerif-Regular", "LiberationSans-Regular", "LiberationMono-Regular"};
  static const char* kTitles[] = {"Kind", "Stock", "Price", "Weight", "Count", "Share"};
  std::mt19937 random(seed);
  const TextStyle style{.font = kFonts[seed % 3], .points = 9.0 + random() % 4};
  const int dpi = painter.Dpi();
  const int rows = 4 + static_cast<int>(random() % 6), columns = 2 + static_cast<int>(random() % 4);
  const bool titled = random() % 2 == 0, right_aligned = random() % 2 == 0;
  // At most five columns, which stay on the page.
  const int first_width = 7 * dpi / 4, column_width = dpi + static_cast<int>(random() % (dpi / 4));
  const int pitch = static_cast<int>(style.points * dpi / 72 * 1.6);
  DrawnTable table;
  for (int row = 0; row < rows + (titled ? 1 : 0); ++row) {
    std::vector<std::string> texts;
    for (int column = 0; column < columns; ++column) {
      const std::string text = titled && row == 0 ? kTitles[(column + seed) % 6] : CellText(random, column);
      int left = origin.x + (column == 0 ? 0 : first_width + (column - 1) * column_width);
      if (right_aligned && column > 0) left += column_width * 3 / 4 - painter.TextWidth(text, style);
      painter.Line(left, origin.y + (row + 1) * pitch, text, style);
      texts.push_back(text);
    }
    table.cells.push_back(texts);
  }
  table.area = {origin.x, origin.y, origin.x + first_width + (columns - 1) * column_width,
                origin.y + static_cast<int>(table.cells.size()) * pitch};
  return table;
}

class Tables : public testing::Test {
 protected:
  test::StartedLibrary library_;
};

std::vector<int> TableZones(const CPage& page) {
  std::vector<int> zones;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->type == ZT_TABLE && page.OCRZone(i)->table) zones.push_back(i);
  }
  return zones;
}

std::string ReadCell(CPage& page, int zone, int cell) {
  char* text = nullptr;
  int length = 0;
  if (kRecGetOCRTableCellTextU8(0, page.Handle(), zone, cell, &text, &length) != REC_OK || !text) return {};
  std::string result(text, length);
  kRecFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) result.pop_back();
  return result;
}

TEST_F(Tables, DrawnUnruledTablesGetTheirGridAndCellTexts) {
  int tables = 0, exact = 0, cells = 0, right = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    PagePainter painter = PagePainter::A4(300);
    painter.Line(300, 450, "Quarterly stock of the timber yard", {.points = 16});
    const DrawnTable truth = DrawVariedTable(painter, {200, 700}, seed);
    auto page = test::RecognisedPage(painter);
    ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
    ++tables;
    const std::vector<int> zones = TableZones(*page);
    if (zones.size() != 1) continue;
    CTable& grid = *page->OCRZone(zones[0])->table;
    int found_rows = 0, found_columns = 0;
    grid.GetDimensions(&found_rows, &found_columns);
    if (found_rows == truth.Rows() && found_columns == truth.Columns()) ++exact;
    ASSERT_TRUE(SortLettersByCells(*page));
    for (int row = 0; row < truth.Rows(); ++row) {
      for (int column = 0; column < truth.Columns(); ++column) {
        ++cells;
        if (found_rows != truth.Rows() || found_columns != truth.Columns()) continue;
        const std::string read = ReadCell(*page, zones[0], row * truth.Columns() + column);
        if (read == truth.cells[row][column]) ++right;
      }
    }
  }
  RecordProperty("exact_grids", exact);
  RecordProperty("cells_read_right", right);
  RecordProperty("cells", cells);
  EXPECT_GE(exact * 10, tables * 8) << exact << " of " << tables << " grids exact";
  EXPECT_GE(right * 10, cells * 9) << right << " of " << cells << " cells read right";
}

// An amount of money in hundredths, with a comma between thousands: "12,345.67".
std::string Amount(int64_t hundredths) {
  const std::string units = std::to_string(hundredths / 100);
  std::string grouped;
  for (size_t i = 0; i < units.size(); ++i) {
    if (i > 0 && (units.size() - i) % 3 == 0) grouped += ',';
    grouped += units[i];
  }
  return grouped + "." + std::to_string(100 + hundredths % 100).substr(1);
}

// Amounts set flush right line their decimal points up, and in a condensed face at 200 dpi the white after each point
// parts the figures into two word boxes: it runs down the column like a column gap. Each amount stays whole in one
// cell, and the columns are the three that were drawn.
TEST_F(Tables, AmountsWhosePointsLineUpStayWholeInTheirCells) {
  constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
  constexpr const char* kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf";
  const std::pair<const char*, double> cases[] = {{kSans, 9}, {kSans, 11}, {kSerif, 9}, {kSerif, 11}};
  static const char* kItems[] = {"Copper wire", "Brass hinge", "Oak panel", "Steel bolt", "Glass pane",
                                 "Clay tile",   "Lamp oil",    "Rope coil", "Tin bucket", "Iron nail"};
  for (const auto& [face, points] : cases) {
    SCOPED_TRACE(testing::Message() << face << " at " << points << " pt");
    std::mt19937 random(7);
    PagePainter painter = PagePainter::A4(200);
    const TextStyle style{.font = face, .points = points};
    const int pitch = painter.Dpi() / 4, price_right = 560, amount_right = 760;
    painter.Line(150, 200, "Price list", style);
    std::vector<std::string> amounts;
    for (int row = 0; row < 10; ++row) {
      const int baseline = 260 + row * pitch;
      const int cents = 100 + static_cast<int>(random() % 99900), count = 1 + static_cast<int>(random() % 250);
      const std::string price = Amount(cents), amount = Amount(int64_t{cents} * count);
      painter.Line(150, baseline, kItems[row], style);
      painter.Line(price_right - painter.TextWidth(price, style), baseline, price, style);
      painter.Line(amount_right - painter.TextWidth(amount, style), baseline, amount, style);
      amounts.push_back(price);
      amounts.push_back(amount);
    }
    const auto page = test::PageOf(painter);
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::vector<int> zones = TableZones(*page);
    ASSERT_EQ(zones.size(), 1u);
    const CZone& zone = *page->OCRZone(zones[0]);
    int rows = 0, columns = 0;
    zone.table->GetDimensions(&rows, &columns);
    EXPECT_EQ(columns, 3);
    for (const test::DrawnWord& word : painter.Words()) {
      if (std::ranges::find(amounts, word.text) == amounts.end()) continue;
      const auto holds = [&](const CTableCell& cell) { return Contains(CellOnPage(zone, cell), word.box); };
      EXPECT_TRUE(std::ranges::any_of(zone.table->Cells(), holds)) << word.text << " is cut";
    }
  }
}

// A faxed statement in a typewriter face at 200 dpi: order numbers, dates and two columns of amounts set flush right,
// the last of them further off, its title over its left. The last column of amounts is no column of text beside a
// table but the table's own, and the table holds every amount of both columns in a cell of its own.
TEST_F(Tables, TheLastColumnOfAmountsJoinsTheTableOfItsRows) {
  constexpr const char* kTyped = "/usr/share/fonts/truetype/hack/Hack-Regular.ttf";
  constexpr int kRows = 16;
  std::mt19937 random(5);
  PagePainter painter = PagePainter::A4(200);
  const TextStyle style{.font = kTyped, .points = 10};
  const int dpi = painter.Dpi(), left = dpi, pitch = 26 * dpi / 100;
  const int date_left = left + 13 * dpi / 10, charged_right = left + 41 * dpi / 10, paid_right = left + 58 * dpi / 10;
  painter.Line(dpi / 8, dpi / 12 + pitch / 2, "02/11/2026 09:10 FROM HALVERN 4410 P.01/03", style);
  painter.Line(left, dpi / 2 + pitch / 2, "STATEMENT OF ACCOUNT", style);
  const int head = 9 * dpi / 10 + pitch / 2;
  painter.Line(left, head, "Order", style);
  painter.Line(date_left, head, "Date", style);
  painter.Line(charged_right - 6 * dpi / 5, head, "Charged", style);
  painter.Line(paid_right - 6 * dpi / 5, head, "Paid", style);
  std::vector<std::string> amounts;
  for (int row = 0; row < kRows; ++row) {
    const int baseline = head + (row + 1) * pitch;
    const int64_t charged = 50000 + static_cast<int64_t>(random() % 450000);
    const int64_t paid = random() % 3 == 0 ? 1000 + static_cast<int64_t>(random() % (charged - 1000)) : charged;
    painter.Line(left, baseline, std::to_string(10000 + random() % 90000), style);
    painter.Line(date_left, baseline,
                 std::to_string(10 + random() % 18) + "/" + std::to_string(10 + random() % 3) + "/2026", style);
    for (const auto& [right, value] : {std::pair{charged_right, charged}, std::pair{paid_right, paid}}) {
      const std::string text = Amount(value);
      painter.Line(right - painter.TextWidth(text, style), baseline, text, style);
      amounts.push_back(text);
    }
  }
  painter.Line(left, head + (kRows + 2) * pitch, "Balance due 4,130.78", style);
  const auto page = test::PageOf(painter);
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  const CZone& zone = *page->OCRZone(zones[0]);
  std::vector<const CTableCell*> taken;
  for (const test::DrawnWord& word : painter.Words()) {
    if (std::ranges::find(amounts, word.text) == amounts.end()) continue;
    const auto holds = [&](const CTableCell& cell) { return Contains(CellOnPage(zone, cell), word.box); };
    const auto cell = std::ranges::find_if(zone.table->Cells(), holds);
    ASSERT_NE(cell, zone.table->Cells().end()) << word.text << " is not in a cell";
    EXPECT_EQ(std::ranges::find(taken, &*cell), taken.end()) << word.text << " shares its cell";
    taken.push_back(&*cell);
  }
}

// A gray page scanned at 200 dpi and read at twice its size: a table of three columns under titles set white on black,
// between paragraphs, all in 13 point type. Its entries are ordinary table type, however many pixels they have grown
// to in the enlarged image: the table is found, with its rows and columns, and holds every entry in a cell.
TEST_F(Tables, TheEntriesOfAScanEnlargedForReadingStayInTheirTable) {
  constexpr const char* kFace = "/usr/share/fonts/truetype/lato/Lato-Medium.ttf";
  static const char* kWords[] = {"lantern", "orchard", "freight", "copper", "ledger", "harbour", "beacon", "market"};
  sts_imgResolEnhancement = RE_YES;
  const TextStyle style{.font = kFace, .points = 13};
  PagePainter painter = PagePainter::A4(200);
  const int dpi = painter.Dpi(), left = dpi, right = left + 29 * dpi / 5, pitch = 7 * dpi / 25;
  painter.Paragraph({left, dpi, right, dpi + 5 * pitch}, test::Prose(60, 3), style);
  const int columns[] = {left, left + 11 * dpi / 5, left + 21 * dpi / 5};
  const int top = dpi + 6 * pitch;
  // The column titles stand white on a black bar, and a rule closes the table.
  const int head = top + pitch;
  painter.Fill({left - dpi / 12, head - 3 * pitch / 4, left + 6 * dpi, head + pitch / 4});
  const TextStyle title{.font = kFace, .points = 13, .gray = 255};
  painter.Line(columns[0], head, "Section", title);
  painter.Line(columns[1], head, "Owner", title);
  painter.Line(columns[2], head, "Region", title);
  for (int row = 1; row < 6; ++row) {
    const std::string cells[] = {kWords[row], std::to_string(1000 + 1379 * row), kWords[7 - row]};
    for (int column = 0; column < 3; ++column) painter.Line(columns[column], head + row * pitch, cells[column], style);
  }
  painter.Fill({left - dpi / 12, head + 5 * pitch + pitch / 3, left + 6 * dpi, head + 5 * pitch + pitch / 3 + 2});
  painter.Paragraph({left, top + 7 * pitch, right, top + 13 * pitch}, test::Prose(70, 5), style);
  const auto page = test::PageWith(test::ToImage(painter.Pixels(), 8, dpi));
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_GE(page->GetEnhRatePre2Ocr(), 2.0F);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  ASSERT_FALSE(test::RecognizedWords(*page).empty());
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  const CZone& zone = *page->OCRZone(zones[0]);
  int rows = 0, found_columns = 0;
  zone.table->GetDimensions(&rows, &found_columns);
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(found_columns, 3);
  for (const test::DrawnWord& word : painter.Words()) {
    if (word.box.top < top || word.box.bottom > top + 7 * pitch) continue;
    RECT box{};
    ASSERT_EQ(page->TransPre2Ocr(word.box, box), REC_OK);
    // The enlarged image doubles the pixel that the drawn box and the found one may differ by: the word's middle
    // counts.
    const auto holds = [&](const CTableCell& cell) { return Contains(CellOnPage(zone, cell), Center(box)); };
    EXPECT_TRUE(std::ranges::any_of(zone.table->Cells(), holds)) << word.text << " is in no cell";
  }
}

// A timetable's times line their colons up, and so do amounts set in type whose letters all have one width: the white
// on both sides of the colon or the point runs down the column like a narrow column gap, and the word boxes part there.
// Each time and each amount stays whole in its cell, and the columns are those drawn.
TEST_F(Tables, TimesAndAmountsWhoseMarksLineUpStayWholeInTheirCells) {
  struct Case {
    const char* face;
    double points;
    int dpi;
    bool amounts;
  };
  constexpr const char* kSchoolbook = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-regular.otf";
  constexpr const char* kTyped = "/usr/share/fonts/opentype/courier-prime/Courier Prime Sans.otf";
  const Case cases[] = {
      {kSchoolbook, 7, 300, false}, {kSchoolbook, 9, 200, false}, {kTyped, 10, 200, true}, {kTyped, 12, 300, false}};
  static const char* kStops[] = {"Mill Bridge", "High Street", "Harbour", "Station Road",
                                 "Hospital",    "College",     "Market",  "Old Quay"};
  constexpr int kColumns = 4;
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.face << " at " << test.points << " pt, " << test.dpi << " dpi");
    std::mt19937 random(11);
    PagePainter painter = PagePainter::A4(test.dpi);
    const TextStyle style{.font = test.face, .points = test.points};
    const int dpi = painter.Dpi(), pitch = dpi / 4, first = dpi / 2, width = 5 * dpi / 4;
    painter.Line(first, dpi / 2, test.amounts ? "Remittance" : "Timetable", style);
    std::vector<std::string> entries;
    for (int row = 0; row < static_cast<int>(std::size(kStops)); ++row) {
      const int baseline = dpi + row * pitch;
      painter.Line(first, baseline, kStops[row], style);
      for (int column = 1; column < kColumns; ++column) {
        const int minutes = 6 * 60 + column * 97 + row * 7 + static_cast<int>(random() % 5);
        const std::string hours = std::to_string(100 + minutes / 60).substr(1);
        const std::string entry = test.amounts ? Amount(100000 + static_cast<int64_t>(random() % 900000))
                                               : hours + ":" + std::to_string(100 + minutes % 60).substr(1);
        const int right = first + 2 * dpi + column * width;
        painter.Line(right - painter.TextWidth(entry, style), baseline, entry, style);
        entries.push_back(entry);
      }
    }
    const auto page = test::PageOf(painter);
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::vector<int> zones = TableZones(*page);
    ASSERT_EQ(zones.size(), 1u);
    const CZone& zone = *page->OCRZone(zones[0]);
    int rows = 0, columns = 0;
    zone.table->GetDimensions(&rows, &columns);
    EXPECT_EQ(columns, kColumns);
    for (const test::DrawnWord& word : painter.Words()) {
      if (std::ranges::find(entries, word.text) == entries.end()) continue;
      const auto holds = [&](const CTableCell& cell) { return Contains(CellOnPage(zone, cell), word.box); };
      EXPECT_TRUE(std::ranges::any_of(zone.table->Cells(), holds)) << word.text << " is cut";
    }
  }
}

// A table ruled with round dots, as a heavy dotted rule prints, each entry set on two lines. The line search takes
// dotted rules for no rules, but their dots mark the columns' measure: a second line whose first word would have fitted
// before the dots was set apart by hand, and each line of the entries is a row of its own, in every row alike.
TEST_F(Tables, TheLinesOfEntriesInATableRuledWithDotsAreRowsOfTheirOwn) {
  constexpr int kRows = 5, kDot = 4, kDotPitch = 9;
  // The first row's lines are the longest of their columns, and a word more would not fit within them.
  static const char* kFirst[] = {"copper wire", "oak", "tin", "rye", "salt"};
  static const char* kSecond[] = {"and lead", "and rye", "and salt", "and rope", "and hops"};
  static const char* kTowns[] = {"Bristol Docks", "Hull", "Cork", "Bath", "Ayr"};
  PagePainter painter = PagePainter::A4(300);
  const TextStyle style{.points = 11};
  const int left = 300, row_height = 130, top = 400;
  const int columns[] = {left, left + 560, left + 960, left + 1230};
  painter.Line(left, top - 60, "Cargo entered at the custom house", style);
  for (int row = 0; row < kRows; ++row) {
    const int y = top + row * row_height;
    painter.Line(columns[0] + 14, y + 50, kFirst[row], style);
    painter.Line(columns[0] + 14, y + 100, kSecond[row], style);
    painter.Line(columns[1] + 14, y + 50, kTowns[row], style);
    painter.Line(columns[1] + 14, y + 100, std::string("by ") + kTowns[1 + (row + 2) % (kRows - 1)], style);
    painter.Line(columns[2] + 14, y + 50, std::to_string(1000 + 37 * row), style);
  }
  const int bottom = top + kRows * row_height;
  for (int row = 0; row <= kRows; ++row) {
    for (int x = left; x + kDot <= columns[3]; x += kDotPitch) {
      painter.Fill({x, top + row * row_height - 2, x + kDot, top + row * row_height + 2});
    }
  }
  for (const int x : columns) {
    for (int y = top; y + kDot <= bottom; y += kDotPitch) painter.Fill({x - 2, y, x + 2, y + kDot});
  }
  const auto page = test::PageOf(painter);
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  const CZone& zone = *page->OCRZone(zones[0]);
  for (const test::DrawnWord& word : painter.Words()) {
    if (word.text != "and" && word.text != "by") continue;
    const auto holds = [&](const CTableCell& cell) { return Contains(CellOnPage(zone, cell), word.box); };
    const auto cell = std::ranges::find_if(zone.table->Cells(), holds);
    ASSERT_NE(cell, zone.table->Cells().end()) << word.text << " on line " << word.line;
    // Its row begins between the entry's two lines, not at the dotted rule a line higher.
    EXPECT_GT(CellOnPage(zone, *cell).top, word.box.top - 45) << word.text << " on line " << word.line;
  }
}

TEST_F(Tables, ProseInOneOrTwoColumnsIsNoTable) {
  for (const int columns : {1, 2}) {
    test::ColumnPage drawn(columns, 300);
    auto page = test::RecognisedPage(drawn.painter);
    ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
    EXPECT_TRUE(TableZones(*page).empty()) << columns << " columns";
  }
  static const char* kFonts[] = {"LiberationSerif-Regular", "LiberationSans-Regular", "LiberationMono-Regular"};
  int tables = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    PagePainter painter = PagePainter::A4(300);
    const TextStyle style{.font = kFonts[seed % 3], .points = 9.0 + seed % 4, .line_spacing = 1.2 + 0.1 * (seed % 3)};
    const int columns = 1 + static_cast<int>(seed % 2);
    painter.Line(300, 300, "Chapter " + std::to_string(seed), {.points = 18});
    painter.Columns({250, 450, 2230, 3200}, columns, 60 + 30 * static_cast<int>(seed % 4), test::Prose(1200, seed),
                    style);
    auto page = test::RecognisedPage(painter);
    ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
    tables += static_cast<int>(TableZones(*page).size());
  }
  EXPECT_EQ(tables, 0);
}

// Two columns of prose whose lines stand side by side, with a gutter wider than a third of an inch, and a paragraph
// under them that runs across the gutter: the whole road reads each column down and then the paragraph, as the page
// was drawn, and finds no table.
TEST_F(Tables, ProseColumnsWithAWideGutterOverAParagraphAreReadColumnByColumn) {
  for (const int dpi : {300, 200}) {
    for (const int gutter : {2 * dpi / 5, dpi / 2, 3 * dpi / 4}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, gutter " << gutter);
      PagePainter painter = PagePainter::A4(dpi);
      const TextStyle style{.points = 11};
      const int pitch = static_cast<int>(style.points * style.line_spacing * dpi / 72);
      const int column = 5 * dpi / 2, right = dpi + 2 * column + gutter;
      const int bottom = 3 * dpi;
      painter.Columns({dpi, dpi, right, bottom}, 2, gutter, test::Prose(400, static_cast<unsigned>(gutter)), style);
      painter.Paragraph({dpi, bottom, right, bottom + 3 * pitch}, test::Prose(60, 7), style);
      auto page = test::PageOf(painter);
      const std::string truth = test::Squeezed(painter.Text());
      const std::string read = test::RecognizedWords(*page);
      EXPECT_LE(test::EditDistance(read, truth), truth.size() / 20) << read;
      EXPECT_TRUE(test::ZonesOfType(*page, ZT_TABLE).empty());
    }
  }
}

// In a monospaced face every letter stands on one grid, so that the word spaces of a few lines of one paragraph may
// stand over each other, a white channel as narrow as a space between lines that cross it. Those lines are no
// columns: the whole road reads the paragraph line by line, each line in one zone, the zones down the page. Columns of
// those faces with a narrow gutter stay columns.
TEST_F(Tables, AMonospacedParagraphWhoseWordSpacesStandInOneColumnIsReadLineByLine) {
  const std::vector<std::string_view> lines{
      "Το πρωί ο ψαράς έλυσε τη βάρκα του από το μώλο", "και βγήκε στα ανοιχτά, όπως έκανε κάθε μέρα.",
      "Ο αέρας ήταν δροσερός και η θάλασσα ήσυχη,",     "αλλά στον ορίζοντα φαίνονταν βαριά σύννεφα.",
      "Όταν γύρισε το μεσημέρι, τα δίχτυα ήταν γεμάτα", "και η γυναίκα του τον περίμενε στην πόρτα."};
  const struct {
    const char* font;
    double points;
  } cases[] = {{"/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf", 13},
               {"/usr/share/fonts/truetype/liberation/LiberationMono-Italic.ttf", 15}};
  ASSERT_EQ(kRecManageLanguages(0, SET_LANG, LANG_GRE), REC_OK);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.font);
    constexpr int kDpi = 300;
    const TextStyle style{.font = each.font, .points = each.points};
    const int pitch = static_cast<int>(each.points * kDpi / 72 * 1.4);
    PagePainter painter(7 * kDpi, 3 * kDpi, kDpi);
    for (int line = 0; line < std::ssize(lines); ++line)
      painter.Line(kDpi / 2, kDpi / 2 + (line + 1) * pitch, lines[line], style);
    auto page = test::PageOf(painter);
    const std::string truth = test::Squeezed(painter.Text());
    const std::string read = test::RecognizedWords(*page);
    EXPECT_LE(test::EditDistance(read, truth), truth.size() / 50) << read;
    int previous = 0;
    for (const test::DrawnWord& word : painter.Words()) {
      const int zone = test::ZoneOf(*page, word.box);
      EXPECT_GE(zone, previous) << word.text;
      previous = std::max(previous, zone);
    }
    for (int line = 0; line <= painter.Words().back().line; ++line) {
      std::vector<int> zones;
      for (const test::DrawnWord& word : painter.Words()) {
        if (word.line == line) zones.push_back(test::ZoneOf(*page, word.box));
      }
      EXPECT_EQ(std::ranges::min(zones), std::ranges::max(zones)) << "line " << line << " in two zones";
    }
  }
  // Columns of the same faces with a gutter of three letters, over a paragraph across it, are read column by column.
  ASSERT_EQ(kRecManageLanguages(0, SET_LANG, LANG_ENG), REC_OK);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.font);
    constexpr int kDpi = 300;
    const TextStyle style{.font = each.font, .points = 11};
    PagePainter painter = PagePainter::A4(kDpi);
    const int gutter = 3 * painter.TextWidth("M", style), bottom = 3 * kDpi;
    const int pitch = static_cast<int>(style.points * style.line_spacing * kDpi / 72);
    painter.Columns({kDpi / 2, kDpi / 2, 15 * kDpi / 2, bottom}, 2, gutter, test::Prose(300, 5), style);
    painter.Paragraph({kDpi / 2, bottom, 15 * kDpi / 2, bottom + 3 * pitch}, test::Prose(50, 9), style);
    auto page = test::PageOf(painter);
    const std::string truth = test::Squeezed(painter.Text());
    const std::string read = test::RecognizedWords(*page);
    EXPECT_LE(test::EditDistance(read, truth), truth.size() / 50) << read;
  }
}

// Every line of a paragraph of fixed pitch may hold a space in one column, a river on the character grid that leaves
// the paragraph white from top to bottom, one space wide: its lines run on across it, and each is read whole. Columns
// of that face a few cells apart under such a paragraph, whose river stands over their gutter, are read one after
// the other.
TEST_F(Tables, AMonospacedParagraphWithASpaceInOneColumnOnEveryLineIsReadWhole) {
  const std::vector<std::string_view> paragraph{"When the coach reached Dover, Margaret was waiting at the",
                                                "inn. She had written to Thomas, Anne, and Robert, but none",
                                                "of them had come. The rain fell all night, and in the"};
  // A space in the thirtieth cell of every line.
  const std::vector<std::string_view> river{"I told him, I think, that the letter was lost. He did not",
                                            "answer. Yet when we met again at Bristol, Edward, his",
                                            "brother, spoke of it at once, as if he had read it himself."};
  const std::vector<std::string_view> left{"The ships left from Lisbon,", "Cadiz, Genoa and Venice, and",
                                           "each of them carried wine,", "oil, silk or grain. Then"};
  const std::vector<std::string_view> right{"London and Antwerp the", "merchants waited. Prices rose",
                                            "every week. Yes, Sir, the", "house is sold. We leave on"};
  constexpr int kRiverColumn = 29;
  for (const char* face : {"/usr/share/fonts/opentype/linux-libertine/LinLibertine_M.otf",
                           "/usr/share/fonts/truetype/fonts-georgewilliams/GWMonospace.ttf"}) {
    for (const int dpi : {200, 300}) {
      SCOPED_TRACE(testing::Message() << face << " at " << dpi << " dpi");
      const TextStyle style{.font = face, .points = 12};
      PagePainter painter = PagePainter::A4(dpi);
      const int pitch = static_cast<int>(style.points * style.line_spacing * dpi / 72),
                cell = painter.TextWidth("M", style);
      int baseline = dpi;
      const auto set = [&](const std::vector<std::string_view>& lines) {
        for (const std::string_view line : lines) painter.Line(dpi, baseline += pitch, line, style);
        baseline += pitch / 2;
      };
      set(paragraph);
      set(river);
      // The gutter spans the river's cell and one on each side of it.
      const int columns_top = baseline;
      for (const std::string_view line : left) painter.Line(dpi, baseline += pitch, line, style);
      baseline = columns_top;
      for (const std::string_view line : right)
        painter.Line(dpi + (kRiverColumn + 2) * cell, baseline += pitch, line, style);
      auto page = test::PageOf(painter);
      const std::string truth = test::Squeezed(painter.Text());
      const std::string read = test::RecognizedWords(*page);
      EXPECT_LE(test::EditDistance(read, truth), truth.size() / 50) << read;
      for (int line = 0; line < std::ssize(paragraph) + std::ssize(river); ++line) {
        std::vector<int> zones;
        for (const test::DrawnWord& word : painter.Words()) {
          if (word.line == line) zones.push_back(test::ZoneOf(*page, word.box));
        }
        EXPECT_EQ(std::ranges::min(zones), std::ranges::max(zones)) << "line " << line << " in two zones";
      }
    }
  }
}

// The words of a text, split at its spaces.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Draws the words from `left` to `right` with spaces of one width between them, as a justified line is set.
void JustifiedLine(PagePainter& painter, int left, int right, int baseline, const std::vector<std::string>& words,
                   const TextStyle& style) {
  int inked = 0;
  for (const std::string& word : words) inked += painter.TextWidth(word, style);
  const int gaps = std::max(static_cast<int>(words.size()) - 1, 1);
  double x = left;
  for (const std::string& word : words) {
    painter.Line(static_cast<int>(x), baseline, word, style);
    x += painter.TextWidth(word, style) + static_cast<double>(right - left - inked) / gaps;
  }
}

// As many of the words, from `next`, as fit between `left` and `right` with a space of `space` between them.
std::vector<std::string> WordsThatFit(PagePainter& painter, const std::vector<std::string>& words, size_t& next,
                                      int width, int space, const TextStyle& style) {
  std::vector<std::string> line;
  for (int used = 0; next < words.size(); ++next) {
    const int more = painter.TextWidth(words[next], style) + (line.empty() ? 0 : space);
    if (used + more > width) break;
    line.push_back(words[next]);
    used += more;
  }
  return line;
}

// Eleven-point type in `face` at `dpi`: its style, the pitch of its lines and the width of its space.
struct TypeSetting {
  TextStyle style;
  int pitch, space;
};

TypeSetting ElevenPointSetting(const char* face, int dpi) {
  const TextStyle style{.font = face, .points = 11};
  return {style, static_cast<int>(style.points * style.line_spacing * dpi / 72),
          PagePainter(1, 1, dpi).TextWidth(" ", style)};
}

// In justified type the word spaces of two full lines may overlap in the middle of the measure, where a short last
// line leaves the paragraph's foot white: a stream of white down the paragraph, as narrow as a word space. That is no
// gutter, and each line is read whole. Two narrow justified columns stay two, though their loose lines stretch their
// spaces as wide as their narrow gutter: the lines of each keep to its edges.
TEST_F(Tables, WordSpacesThatMeetInAJustifiedParagraphAreNoGutterButANarrowGutterIs) {
  const char* const faces[] = {"/usr/share/fonts/opentype/neohellenic/GFSNeohellenic.otf",
                               "/usr/share/fonts/truetype/paratype/PTZ55F.ttf"};
  for (const char* face : faces) {
    for (const int dpi : {200, 300}) {
      SCOPED_TRACE(testing::Message() << face << " at " << dpi << " dpi");
      const auto [style, pitch, space] = ElevenPointSetting(face, dpi);
      {
        // Each full line is two justified halves with a wider space between them at the middle; the second line's
        // space there lies a third of a space to the right of the first's.
        PagePainter painter = PagePainter::A4(dpi);
        const int left = dpi, right = painter.Pixels().width - dpi, middle = (left + right) / 2;
        const std::vector<std::string> words = WordsOf(test::Prose(120, 3));
        size_t next = 0;
        int baseline = 2 * dpi;
        for (const int shift : {0, space / 3}) {
          const int split = middle + shift, half_space = space * 2 / 3;
          JustifiedLine(painter, left, split - half_space, baseline,
                        WordsThatFit(painter, words, next, split - half_space - left, space, style), style);
          JustifiedLine(painter, split + half_space, right, baseline,
                        WordsThatFit(painter, words, next, right - split - half_space, space, style), style);
          baseline += pitch;
        }
        painter.Line(left, baseline, words[next] + " " + words[next + 1], style);
        auto page = test::PageOf(painter);
        const std::string truth = test::Squeezed(painter.Text());
        const std::string read = test::RecognizedWords(*page);
        EXPECT_LE(test::EditDistance(read, truth), truth.size() / 50) << read;
        std::vector<int> zones;
        for (const test::DrawnWord& word : painter.Words()) zones.push_back(test::ZoneOf(*page, word.box));
        EXPECT_EQ(std::ranges::min(zones), std::ranges::max(zones)) << "the paragraph in several zones";
      }
      {
        PagePainter painter = PagePainter::A4(dpi);
        const int gutter = dpi * 3 / 20, column = dpi * 17 / 10, left = dpi;
        const std::vector<std::string> words = WordsOf(test::Prose(120, 11));
        size_t next = 0;
        std::vector<int> first_words;
        for (int c = 0; c < 2; ++c) {
          const int column_left = left + c * (column + gutter);
          first_words.push_back(static_cast<int>(painter.Words().size()));
          for (int line = 0; line < 5; ++line) {
            JustifiedLine(painter, column_left, column_left + column, 2 * dpi + line * pitch,
                          WordsThatFit(painter, words, next, column, space, style), style);
          }
        }
        painter.Paragraph({left, 2 * dpi + 6 * pitch, left + 2 * column + gutter, 2 * dpi + 9 * pitch},
                          test::Prose(40, 5), style);
        auto page = test::PageOf(painter);
        const std::string truth = test::Squeezed(painter.Text());
        const std::string read = test::RecognizedWords(*page);
        EXPECT_LE(test::EditDistance(read, truth), truth.size() / 50) << read;
        const std::vector<test::DrawnWord>& drawn = painter.Words();
        EXPECT_NE(test::ZoneOf(*page, drawn[first_words[0]].box), test::ZoneOf(*page, drawn[first_words[1]].box))
            << "the columns in one zone";
      }
    }
  }
}

// Three justified columns an inch and a third wide, a tenth of an inch apart, hold three or four words a line, set
// loose, whose spaces stand near the thirds of the measure on most lines: the words beside them start and end where
// they will, as no table's entries do, and the columns are read one after the other.
TEST_F(Tables, NarrowJustifiedColumnsWhoseSpacesStandOverEachOtherAreNoTable) {
  const char* const faces[] = {"/usr/share/fonts/opentype/neohellenic/GFSNeohellenic.otf",
                               "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf",
                               "/usr/share/fonts/truetype/adf/BaskervaldADFStd.otf"};
  constexpr int kColumns = 3, kLines = 8;
  for (const char* face : faces) {
    for (const int dpi : {200, 300}) {
      SCOPED_TRACE(testing::Message() << face << " at " << dpi << " dpi");
      const auto [style, pitch, space] = ElevenPointSetting(face, dpi);
      PagePainter painter = PagePainter::A4(dpi);
      const int gutter = dpi / 10, column = dpi * 4 / 3, left = dpi;
      const std::vector<std::string> words = WordsOf(test::Prose(200, 13));
      size_t next = 0;
      std::vector<size_t> first_words;
      for (int c = 0; c < kColumns; ++c) {
        const int column_left = left + c * (column + gutter);
        first_words.push_back(painter.Words().size());
        for (int line = 0; line < kLines; ++line) {
          JustifiedLine(painter, column_left, column_left + column, 2 * dpi + line * pitch,
                        WordsThatFit(painter, words, next, column, space, style), style);
        }
      }
      auto page = test::PageOf(painter);
      const std::string truth = test::Squeezed(painter.Text());
      const std::string read = test::RecognizedWords(*page);
      EXPECT_LE(test::EditDistance(read, truth), truth.size() / 50) << read;
      const std::vector<test::DrawnWord>& drawn = painter.Words();
      for (size_t c = 1; c < first_words.size(); ++c) {
        EXPECT_NE(test::ZoneOf(*page, drawn[first_words[c - 1]].box), test::ZoneOf(*page, drawn[first_words[c]].box))
            << "columns " << c << " and " << c + 1 << " in one zone";
      }
    }
  }
}

// Chinese and Japanese are set without word spaces, so each line of their running text is one or two words, as few
// as in the cells of a table; columns of it under a heading that spans them are still a page set in columns. Cells
// of a few characters each still make a table.
TEST_F(Tables, ChineseAndJapaneseProseInColumnsIsNoTableButTheirShortCellsAre) {
  constexpr const char* kSans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  constexpr const char* kSerif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
  const std::u32string japanese =
      U"働いている方にも本を借りやすくするため、市立図書館は二〇二六年五月六日から開館時間を延長します。月曜日から"
      U"金曜日までは午前九時から午後八時まで、土曜日と日曜日は午前十時から午後六時までとなります。新しく加わる夜の"
      U"時間帯には、自習席、雑誌の閲覧、電子資料の検索などを利用できます。昨年の来館者は延べ一万三千人を超え、前の"
      U"年より増えました。仕事の後では返却に間に合わないという声が多く、夜も開けてほしいという要望が寄せられて"
      U"いました。館長は皆さんの必要に応じて、できる限りのことをしたいと話しています。";
  const std::u32string chinese =
      U"为了方便居民在工作之余借阅图书，社区图书馆自五月六日起延长开放时间。周一至周五的开放时间调整为上午九点至"
      U"晚上八点，周六和周日为上午十点至下午六点。新增的晚间时段可以使用自习座位、阅览杂志和检索电子资料。去年到馆"
      U"的读者超过一万三千人次，比前年有所增加。很多读者反映下班以后来不及还书，希望晚上也能开放。馆长表示将尽力"
      U"满足大家的需要，今后还会举办读书会、讲座和亲子活动。";
  const struct {
    const char* font;
    const std::u32string& text;
    int columns;
  } cases[] = {{kSans, japanese, 2}, {kSans, japanese, 3}, {kSerif, chinese, 2}, {kSerif, chinese, 3}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.font << ", " << test.columns << " columns");
    PagePainter painter(2400, 1500);
    const TextStyle heading{.font = test.font, .points = 17}, body{.font = test.font, .points = 12};
    std::string title;
    for (const char32_t character : test.text.substr(0, 30)) AppendUtf8(title, character);
    painter.Line(150, 200, title, heading);
    constexpr int kGutter = 200, kPitch = 50, kLines = 7;
    const int width = (2100 - (test.columns - 1) * kGutter) / test.columns, per_line = width / kPitch;
    for (int column = 0, at = 0; column < test.columns; ++column) {
      for (int line = 0; line < kLines; ++line, at += per_line) {
        std::string text;
        for (const char32_t character : test.text.substr(at % test.text.size(), per_line)) AppendUtf8(text, character);
        painter.Line(150 + column * (width + kGutter), 340 + line * 75, text, body);
      }
    }
    auto page = test::RecognisedPage(painter);
    ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
    EXPECT_TRUE(TableZones(*page).empty());
  }
  const std::vector<std::u32string_view> cells{U"東京", U"大阪府", U"名古屋", U"札幌市", U"福岡", U"京都府",
                                               U"神戸", U"横浜市", U"仙台",   U"広島県", U"奈良", U"長崎市"};
  PagePainter painter(2400, 1500);
  const TextStyle style{.font = kSans, .points = 12};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      std::string text;
      for (const char32_t character : cells[(row * 3 + column) % cells.size()]) AppendUtf8(text, character);
      painter.Line(200 + column * 600, 300 + row * 100, text, style);
    }
  }
  auto page = test::RecognisedPage(painter);
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  EXPECT_EQ(TableZones(*page).size(), 1u);
}

// Korean spread out on a grid of cells about twice as wide as its syllables stands every syllable apart, and a
// recogniser gives each as a word of its own; the syllables line up from one line to the next as the columns of a table
// would, but the lines are running text, also where the recogniser places the syllables inside a word roughly. Single
// syllables in columns that keep no common pitch are a table's cells.
TEST_F(Tables, KoreanSpreadOnAWideGridIsNoTableButItsSyllablesInColumnsAre) {
  const std::vector<std::string_view> lines{"히 언덕 위로 떠올랐습니다.",  "점심때는 시원한 샘물 옆에서",
                                            "쉬면서 빵과 치즈를",          "먹었습니다. 그 후 다시",
                                            "걸어서 정상에 도착하니 계곡", "전체가 한눈에 보였습니다."};
  constexpr const char* kMyeongjo = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";
  constexpr const char* kGothic = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
  const struct {
    const char* font;
    double points, spread;  // the cell in ems
    bool rough = false;     // the syllables inside a word a quarter of an em off their cells, to either side
  } cases[] = {{kMyeongjo, 11, 2.26}, {kMyeongjo, 12, 2.0}, {kGothic, 14, 1.9}, {kGothic, 10, 1.91, true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.font << " " << test.points << " pt, cells of " << test.spread << " em");
    PagePainter painter(2400, 1100);
    const int em = static_cast<int>(test.points * painter.Dpi() / 72);
    const TextStyle style{.font = test.font, .points = test.points, .cell = static_cast<int>(em * test.spread)};
    for (int line = 0; line < std::ssize(lines); ++line) painter.Line(150, 250 + line * em * 3 / 2, lines[line], style);
    auto page = test::RecognisedPage(painter);
    CLetterCont& letters = page->GetLetters();
    for (int i = 1; test.rough && i + 1 < letters.Count(); ++i) {
      const bool inside = letters[i - 1].code != u' ' && !(letters[i - 1].layout & POS_LINE_END) &&
                          !(letters[i].layout & (POS_WORD_END | POS_LINE_END));
      if (inside) letters[i].left = static_cast<uint16_t>(letters[i].left + (i % 2 ? em : -em) / 4);
    }
    ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
    EXPECT_TRUE(TableZones(*page).empty());
  }
  const std::vector<std::string_view> rows{"강 남 북 산 물 길", "봄 여 가 을 겨 울", "해 달 별 꽃 비 눈",
                                           "동 서 밤 낮 위 옆"};
  PagePainter painter(2400, 1100);
  const TextStyle style{.font = kGothic, .points = 12};
  constexpr int kColumns[] = {200, 420, 760, 930, 1350, 1600};
  for (int row = 0; row < std::ssize(rows); ++row) {
    std::string_view cells = rows[row];
    for (const int left : kColumns) {
      const size_t end = std::min(cells.find(' '), cells.size());
      painter.Line(left, 300 + row * 100, cells.substr(0, end), style);
      cells.remove_prefix(std::min(end + 1, cells.size()));
    }
  }
  auto page = test::RecognisedPage(painter);
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  EXPECT_EQ(TableZones(*page).size(), 1u);
}

// A monospaced face gives each letter and space a cell of one width, and its word space is about as wide as a capital
// is tall: short lines of prose in two columns, and a code listing whose lines happen to leave their spaces over each
// other, are running text. A table typed in the same faces, its columns wide apart, stays a table.
TEST_F(Tables, MonospacedProseAndCodeAreNoTableButATypedTableIs) {
  constexpr const char* kFaces[] = {"/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",
                                    "/usr/share/fonts/truetype/freefont/FreeMono.ttf",
                                    "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf"};
  const std::vector<std::string_view> prose{
      "The committee",   "met on Tuesday",      "morning to",    "review the annual", "report and the",
      "budget for the",  "coming year.",        "After a short", "discussion of",     "the minutes, the",
      "chair asked",     "each member to",      "present the",   "findings of the",   "working groups.",
      "The first group", "described the state", "of the old",    "library building,", "where the roof"};
  const std::vector<std::string_view> code{"def read_totals(path):",
                                           "    totals = {}",
                                           "    with open(path) as handle:",
                                           "        for line in handle:",
                                           "            name, amount = line.split(\",\")",
                                           "            totals[name] = totals.get(name, 0) + int(amount)",
                                           "    return totals"};
  const std::vector<std::vector<std::string_view>> rows{{"Item", "Units", "Price"},     {"Apples", "244", "44.61"},
                                                        {"Pears", "86", "43.94"},       {"Copper wire", "130", "14.33"},
                                                        {"Oak boards", "289", "72.00"}, {"Nails", "17", "3.50"}};
  for (const char* face : kFaces) {
    for (const int dpi : {200, 300}) {
      SCOPED_TRACE(testing::Message() << face << " at " << dpi << " dpi");
      const int inch = dpi;
      {
        PagePainter painter(8 * inch, 4 * inch, dpi);
        const TextStyle style{.font = face, .points = 12};
        const int pitch = 12 * dpi / 72 * 13 / 10;
        for (int line = 0; line < std::ssize(prose); ++line) {
          const int column = line / 10;
          painter.Line(inch * 7 / 10 + column * 3 * inch, inch * 7 / 10 + (line % 10) * pitch, prose[line], style);
        }
        auto page = test::RecognisedPage(painter);
        ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
        EXPECT_TRUE(TableZones(*page).empty()) << "prose";
      }
      {
        // Read through the whole road: the recogniser's own letter boxes and sizes decide the word gaps.
        PagePainter painter(8 * inch, 3 * inch, dpi);
        const TextStyle style{.font = face, .points = 10};
        const int pitch = 10 * dpi / 72 * 12 / 10;
        std::string truth;
        for (int line = 0; line < std::ssize(code); ++line) {
          painter.Line(inch, inch / 2 + (line + 1) * pitch, code[line], style);
          truth += (truth.empty() ? "" : " ") + test::Squeezed(std::string(code[line]));
        }
        auto page = test::PageOf(painter);
        const std::string read = test::RecognizedWords(*page);
        EXPECT_LE(test::EditDistance(read, truth), truth.size() / 20) << read;
        for (int zone = 0; zone < page->OCRZoneCount(); ++zone) EXPECT_NE(page->OCRZone(zone)->type, ZT_TABLE);
      }
      PagePainter painter(8 * inch, 4 * inch, dpi);
      const TextStyle style{.font = face, .points = 11};
      for (int row = 0; row < std::ssize(rows); ++row) {
        for (int column = 0; column < 3; ++column) {
          painter.Line(inch / 2 + column * 2 * inch, inch / 2 + row * inch / 4, rows[row][column], style);
        }
      }
      auto page = test::RecognisedPage(painter);
      ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
      EXPECT_EQ(TableZones(*page).size(), 1u) << "table";
    }
  }
}

// A line as wide as a letter's coordinates reach, one word of more characters than fit a 16-bit count, as a damaged
// text layer may give: the characters' places along their grid are reckoned without overflow.
TEST_F(Tables, AWordOfTensOfThousandsOfCharactersAcrossTheWidestPageIsMeasuredOnItsGrid) {
  constexpr int kCharacters = 40000, kWidth = 65500, kTop = 40, kSize = 20;
  PagePainter painter(kWidth, 100);
  auto page = test::RecognisedPage(painter);
  std::vector<LETTER> letters;
  for (int i = 0; i < kCharacters; ++i) {
    LETTER letter = MakeLetter(u'\u4E2D');
    letter.left = static_cast<uint16_t>(int64_t{i} * (kWidth - 10) / kCharacters);
    letter.top = kTop, letter.width = 1, letter.height = kSize;
    letter.textSize = kSize, letter.baseLine = kTop + kSize;
    letters.push_back(letter);
  }
  letters.back().layout |= POS_LINE_END | POS_ZONE_END;
  page->GetLetters().Attach(std::move(letters));
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  EXPECT_TRUE(TableZones(*page).empty());
}

TEST_F(Tables, CuttingATableOutOfTextLosesAndDoublesNoLetter) {
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({300, 300, 2200, 650}, test::Prose(60, 3));
  DrawUnruledTable(painter, {300, 800}, 6, 4, 7);
  painter.Paragraph({300, 1900, 2200, 2300}, test::Prose(60, 4));
  auto page = test::RecognisedPage(painter);
  std::vector<std::pair<uint16_t, uint16_t>> before;
  for (const LETTER& letter : page->GetLetters()) before.emplace_back(letter.left, letter.top);
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  ASSERT_EQ(TableZones(*page).size(), 1u);
  std::vector<std::pair<uint16_t, uint16_t>> after;
  int previous_zone = 0;
  for (const LETTER& letter : page->GetLetters()) {
    after.emplace_back(letter.left, letter.top);
    EXPECT_GE(letter.zone, previous_zone) << "letters stay in zone order";
    EXPECT_LT(letter.zone, page->OCRZoneCount());
    previous_zone = letter.zone;
  }
  std::ranges::sort(before);
  std::ranges::sort(after);
  EXPECT_EQ(before, after);
  const int table = TableZones(*page).front();
  for (const LETTER& letter : page->GetLetters()) {
    const RECT& box = page->OCRZone(table)->rect;
    const bool inside =
        letter.left >= box.left && Right(letter) <= box.right && letter.top >= box.top && Bottom(letter) <= box.bottom;
    if (letter.code != u' ') {
      EXPECT_EQ(letter.zone == table, inside) << static_cast<char>(letter.code);
    }
  }
}

TEST_F(Tables, ARuledTableKeepsItsTwentyCellsAndComesOutAsCsv) {
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({250, 300, 2230, 1000}, test::Prose(200, 5));
  test::DrawTable(painter, {300, 1200, 2100, 1800}, 5, 4);
  auto page = test::RecognisedPage(painter);
  page->FreeOCRZoneBuffer();
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, true), REC_OK);
  PutLettersIntoZones(*page);
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u) << "the ruled table and nothing else";
  EXPECT_EQ(page->OCRZone(zones[0])->table->GetCellNumber(), 20);
  ASSERT_TRUE(SortLettersByCells(*page));
  SetMakeUpEOFFlags(*page);
  const test::TempFolder folder;
  const std::string path = folder.Path("table.csv");
  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_TXTCSV), REC_OK);
  const HPAGE handle = page->Handle();
  ASSERT_EQ(kRecConvert2DTXTU8(0, &handle, 1, path.c_str()), REC_OK);
  const std::string csv = folder.Read("table.csv");
  for (int row = 0; row < 5; ++row) {
    std::string record;
    for (int column = 0; column < 4; ++column) {
      record += (column ? ",\"Item " : "\"Item ") + std::to_string(137 * (row + 1) + 29 * column) + "\"";
    }
    EXPECT_NE(csv.find(record + "\r\n"), std::string::npos) << record << " in\n" << csv;
  }
}

// A ruled table on a grainy gray scan at 200 and 300 dpi: the grain leaves specks of one size scattered between the
// cells' words, more of them than there are letters, as alike as the dots of a screen. They stand far apart, where a
// screen's dots cover its plate, and the frame stays a table of its cells instead of becoming a picture.
TEST_F(Tables, ARuledTableOnAGrainyScanStaysATable) {
  constexpr const char* kFace = "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf";
  constexpr int kRows = 6, kColumns = 3;
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    PagePainter painter = PagePainter::A4(dpi);
    const TextStyle style{.font = kFace, .points = 12};
    painter.Line(dpi, dpi, "Stock held at the end of the month", style);
    const RECT grid{dpi, 3 * dpi / 2, 6 * dpi, 3 * dpi / 2 + kRows * dpi / 3};
    painter.Grid(grid, kRows, kColumns, std::max(2, dpi / 100));
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const std::string text = column == 0 ? std::string{"Grain "} + static_cast<char>('A' + row)
                                             : std::to_string(40 + 173 * row + 61 * column);
        painter.Line(grid.left + column * Width(grid) / kColumns + dpi / 10, grid.top + row * dpi / 3 + dpi / 4, text,
                     style);
      }
    }
    std::mt19937 random(dpi);
    test::Picture& pixels = painter.Pixels();
    const int speck = dpi / 100;
    for (int k = 0; k < pixels.width * pixels.height / 2500; ++k) {
      const int x = static_cast<int>(random() % (pixels.width - speck)),
                y = static_cast<int>(random() % (pixels.height - speck));
      painter.Fill({x, y, x + speck, y + speck}, 40);
    }
    const auto page = test::PageWith(test::ToImage(pixels, 8, dpi));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    EXPECT_TRUE(test::ZonesOfType(*page, ZT_GRAPHIC).empty());
    const std::vector<int> zones = TableZones(*page);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(page->OCRZone(zones[0])->table->GetCellNumber(), kRows * kColumns);
  }
}

// A table ruled in light gray beside black text on a rendered gray page: the thresholds of the black-and-white image
// follow the letters of each cell, and the rules that pass close by them would be lost there, so that the rows ran
// together. Every cell keeps its own words.
TEST_F(Tables, LightGrayRulesBesideTheWordsOfAGrayPageKeepTheCellsApart) {
  constexpr const char* kFace = "/usr/share/fonts/truetype/cardo/Cardo104s.ttf";
  constexpr int kRows = 7, kColumns = 3;
  struct Case {
    int dpi;
    uint8_t gray;
  };
  for (const Case& drawn : {Case{600, 153}, Case{600, 128}, Case{300, 150}}) {
    const int dpi = drawn.dpi;
    SCOPED_TRACE(testing::Message() << dpi << " dpi, rules of gray " << int{drawn.gray});
    PagePainter painter(6 * dpi, 4 * dpi, dpi);
    const TextStyle style{.font = kFace, .points = 11};
    painter.Line(dpi / 2, dpi / 2, "Parcels weighed at the depot", style);
    const int row_height = dpi / 4;
    const RECT grid{dpi / 2, 3 * dpi / 4, 11 * dpi / 2, 3 * dpi / 4 + kRows * row_height};
    painter.Grid(grid, kRows, kColumns, std::max(2, dpi / 144), drawn.gray);
    std::vector<std::string> words;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        words.push_back(column == 0 ? std::string{"Crate "} + static_cast<char>('K' + row)
                                    : std::to_string(31 + 257 * row + 89 * column));
        painter.Line(grid.left + column * Width(grid) / kColumns + dpi / 20,
                     grid.top + row * row_height + row_height * 3 / 4, words.back(), style);
      }
    }
    const auto page = test::PageWith(test::ToImage(painter.Pixels(), 8, dpi));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::vector<int> zones = TableZones(*page);
    ASSERT_EQ(zones.size(), 1u);
    ASSERT_EQ(page->OCRZone(zones[0])->table->GetCellNumber(), kRows * kColumns);
    ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);
    for (int cell = 0; cell < kRows * kColumns; ++cell) EXPECT_EQ(ReadCell(*page, zones[0], cell), words[cell]);
  }
}

// A gray page with a tinted box beside its prose and a head ruled in light gray under a tinted band: the edges of the
// tints, the steps from the paper to an even gray, are no rules, while the light rule, with paper on both sides, is.
TEST_F(Tables, TheEdgesOfATintAreNoRulesAndALightGrayRuleBesideOneIs) {
  constexpr const char* kFace = "/usr/share/fonts/truetype/cardo/Cardo104s.ttf";
  for (const int dpi : {300, 400}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    PagePainter painter(7 * dpi, 5 * dpi, dpi);
    const TextStyle style{.font = kFace, .points = 11};
    const RECT band{dpi / 2, dpi / 2, 13 * dpi / 2, 3 * dpi / 4};
    painter.Fill(band, 210);
    const int rule_y = dpi, rule_width = std::max(2, dpi / 100);
    painter.Fill({dpi / 2, rule_y, 13 * dpi / 2, rule_y + rule_width}, 170);
    const RECT box{4 * dpi, 5 * dpi / 4, 13 * dpi / 2, 3 * dpi};
    painter.Fill(box, 200);
    for (int line = 0; line < 8; ++line) {
      painter.Line(dpi / 2, 3 * dpi / 2 + line * dpi / 5, test::Prose(5, line).substr(0, 30), style);
    }
    for (int line = 0; line < 4; ++line) {
      painter.Line(box.left + dpi / 5, box.top + dpi / 3 + line * dpi / 5, test::Prose(4, line + 3).substr(0, 22),
                   style);
    }
    const auto page = test::PageWith(test::ToImage(painter.Pixels(), 8, dpi));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const int near = dpi / 30;
    const auto along = [&](const RLINE& line, int y) {
      return std::abs(line.y1 - y) <= near && std::abs(line.y2 - y) <= near;
    };
    bool light_rule = false;
    for (const RLINE& line : page->Lines()) {
      if (line.flags & RL_UNUSED) continue;
      const bool horizontal = (line.flags & (RL_HORIZONTAL | RL_VERTICAL)) == RL_HORIZONTAL;
      SCOPED_TRACE(testing::Message() << "line " << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2);
      if (horizontal) {
        EXPECT_FALSE(along(line, band.top) || along(line, band.bottom) || along(line, box.top) ||
                     along(line, box.bottom));
        light_rule = light_rule || along(line, rule_y);
      } else {
        EXPECT_FALSE(std::abs(line.x1 - box.left) <= near || std::abs(line.x1 - box.right) <= near);
      }
    }
    EXPECT_TRUE(light_rule);
  }
}

// A user's table zone on a gray page, over a table whose head lies on a tinted band and whose middle column lies on a
// tint of its own: the tints' edges are no rules of the table, which keeps the head and four rows that its words give
// it, and its three columns.
TEST_F(Tables, TheEdgesOfATintInAUserTableZoneAreNoRules) {
  constexpr int kDpi = 300;
  PagePainter painter(7 * kDpi, 4 * kDpi, kDpi);
  const TextStyle style{.font = "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", .points = 11};
  const RECT band{kDpi / 2, kDpi / 2, 13 * kDpi / 2, kDpi / 2 + kDpi / 4};
  painter.Fill(band, 200);
  // the middle column on a tint of its own, below the head
  painter.Fill({5 * kDpi / 2, band.bottom + kDpi / 20, 9 * kDpi / 2, band.bottom + 11 * kDpi / 10}, 215);
  for (const int column : {0, 1, 2}) {
    const int left = kDpi / 2 + kDpi / 10 + column * 2 * kDpi;
    painter.Line(left, band.bottom - kDpi / 12, test::Prose(1, column).substr(0, 8), style);
    for (int row = 0; row < 4; ++row) {
      painter.Line(left, band.bottom + (row + 1) * kDpi / 4, test::Prose(2, row * 3 + column).substr(0, 10), style);
    }
  }
  const auto page = test::PageWith(test::ToImage(painter.Pixels(), 8, kDpi));
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  test::AddUserZone(*page, {kDpi / 3, kDpi / 3, 20 * kDpi / 3, 7 * kDpi / 4}, ZT_TABLE);
  ASSERT_EQ(kRecLocateTable(0, page.get(), 0, 1), REC_OK);
  CZone* zone = page->UserZone(0);
  ASSERT_NE(zone->table, nullptr);
  EXPECT_EQ(zone->table->GetNumRows(), 5);
  EXPECT_EQ(zone->table->GetNumColumns(), 3);
}

// Pleading paper: 28 numbered lines of prose, the numbers right-aligned in the left margin.
void DrawNumberedLines(PagePainter& painter, int first, int pitch) {
  for (int line = 1; line <= 28; ++line) {
    const std::string number = std::to_string(line);
    painter.Line(200 - painter.TextWidth(number), first + line * pitch, number);
    painter.Line(400, first + line * pitch, test::Prose(9, line).substr(0, 60));
  }
}

TEST_F(Tables, ThePleadingLineNumbersBecomeAZoneOfTheirOwn) {
  PagePainter painter = PagePainter::A4(300);
  const int pitch = 100, first = 400;
  DrawNumberedLines(painter, first, pitch);
  auto page = test::RecognisedPage(painter);
  sts_LegalPleading.Set(true);
  const RECERR result = FindNonGriddedTables(*page, kAutoPage);
  sts_LegalPleading.Set(false);
  ASSERT_EQ(result, REC_OK);
  int numbers_zone = -1;
  for (const LETTER& letter : page->GetLetters()) {
    if (letter.left < 250 && letter.code != u' ') numbers_zone = letter.zone;
  }
  ASSERT_GE(numbers_zone, 0);
  int digits = 0;
  for (const LETTER& letter : page->GetLetters()) {
    if (letter.code == u' ') continue;
    const bool margin = letter.left < 250;
    EXPECT_EQ(letter.zone == numbers_zone, margin) << static_cast<char>(letter.code) << " at " << letter.left;
    digits += margin ? 1 : 0;
  }
  EXPECT_EQ(digits, 9 + 2 * 19);
  EXPECT_EQ(page->OCRZone(numbers_zone)->type, ZT_FLOW);
}

// A page number in the margin above the line numbers joins their column, but the number 1 keeps the column's top.
TEST_F(Tables, TheLineNumberOneKeepsTheTopOfTheColumnThatAPageNumberJoins) {
  PagePainter painter = PagePainter::A4(300);
  const int pitch = 80, first = 600;
  painter.Line(200 - painter.TextWidth("7"), first - 5 * pitch, "7");
  DrawNumberedLines(painter, first, pitch);
  auto page = test::RecognisedPage(painter);
  int one_top = -1;
  for (const LETTER& letter : page->GetLetters()) {
    if (letter.code == u'1' && letter.left < 250 && one_top < 0) one_top = letter.top;
  }
  sts_LegalPleading.Set(true);
  const RECERR result = FindNonGriddedTables(*page, kAutoPage);
  sts_LegalPleading.Set(false);
  ASSERT_EQ(result, REC_OK);
  int numbers_zone = -1;
  for (const LETTER& letter : page->GetLetters()) {
    if (letter.code == u'1' && letter.left < 250) numbers_zone = letter.zone;
  }
  ASSERT_GE(numbers_zone, 0);
  EXPECT_EQ(page->OCRZone(numbers_zone)->rect.top, one_top);
}

// The recognised letters of a drawn page that is declared one table, after the search.
std::unique_ptr<CPage> SearchedOneTablePage(const PagePainter& painter) {
  auto page = test::RecognisedPage(painter);
  page->SetPageDescriptor(LZ_COLUMN_NO | LZ_TABLE_ONE | LZ_GRAPHICS_NO);
  EXPECT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  return page;
}

TEST_F(Tables, APageThatIsOneTableIsSearchedOverTheWholeImage) {
  PagePainter painter = PagePainter::A4(300);
  painter.Line(300, 250, "Stock", {.points = 14});
  const DrawnTable truth = DrawUnruledTable(painter, {300, 400}, 12, 4, 5);
  auto page = SearchedOneTablePage(painter);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  int rows = 0, columns = 0;
  page->OCRZone(zones[0])->table->GetDimensions(&rows, &columns);
  EXPECT_EQ(columns, truth.Columns());
  EXPECT_GE(rows, truth.Rows());
}

// A page that is one table, under titles set at the left of columns whose figures stand to the right. The gaps alone
// part "Birch" from "panel"; the wide "pending" asks twice for the column that its title starts, and the titles then
// give the columns.
TEST_F(Tables, OnAPageThatIsOneTableTheTitlesPlaceTheColumns) {
  PagePainter painter = PagePainter::A4(300);
  painter.Line(300, 250, "Stock", {.points = 14});
  const TextStyle body{.font = "LiberationMono-Regular", .points = 10};
  const std::vector<std::string> names = {"Oak", "Birch panel", "Ash", "Maple board",
                                          "Elm", "Cedar strip", "Yew", "Fir"};
  const int lefts[] = {300, 1000, 1450, 1900}, column_width = 300;
  std::vector<std::vector<std::string>> truth = {{"Timber", "Length", "Count", "Price"}};
  for (int column = 0; column < 4; ++column) painter.Line(lefts[column], 450, truth[0][column]);
  for (int row = 0; row < 8; ++row) {
    std::vector<std::string> texts = {names[row]};
    for (int column = 1; column < 4; ++column) {
      const bool pending = column == 2 && row == 7;
      const std::string text = pending ? "pending" : std::to_string(37 * row + 100 * column + 11);
      painter.Line(lefts[column] + column_width - painter.TextWidth(text, body), 550 + row * 100, text, body);
      texts.push_back(text);
    }
    painter.Line(lefts[0], 550 + row * 100, names[row], body);
    truth.push_back(texts);
  }
  auto page = SearchedOneTablePage(painter);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  int rows = 0, columns = 0;
  page->OCRZone(zones[0])->table->GetDimensions(&rows, &columns);
  ASSERT_EQ(columns, 4) << "one column for each title";
  ASSERT_EQ(rows, 9);
  ASSERT_TRUE(SortLettersByCells(*page));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      EXPECT_EQ(ReadCell(*page, zones[0], row * columns + column), truth[row][column]) << row << ", " << column;
    }
  }
}

TEST_F(Tables, EveryAutomaticZoneIsSearchedAfterOneWithoutATable) {
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({300, 300, 2200, 900}, test::Prose(150, 2));
  const DrawnTable truth = DrawUnruledTable(painter, {300, 1200}, 6, 4, 11);
  auto page = test::RecognisedPage(painter);
  test::AddUserZone(*page, {250, 250, 2250, 950}, ZT_AUTO);
  test::AddUserZone(*page, {250, 1150, 2250, 1900}, ZT_AUTO);
  ASSERT_EQ(FindNonGriddedTables(*page, LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_AUTO), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(page->OCRZone(zones[0])->table->GetCellNumber(), truth.Rows() * truth.Columns());
}

// An automatic zone that holds two tables: each is cut out of the text once, and its letters leave the text zone.
TEST_F(Tables, TwoTablesOfOneAutomaticZoneAreEachCutOutOfTheText) {
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({300, 300, 2200, 650}, test::Prose(60, 5));
  const DrawnTable upper = DrawUnruledTable(painter, {300, 800}, 6, 4, 31);
  painter.Paragraph({300, 1550, 2200, 1900}, test::Prose(60, 6));
  const DrawnTable lower = DrawUnruledTable(painter, {300, 2050}, 6, 4, 32);
  painter.Paragraph({300, 2800, 2200, 3150}, test::Prose(60, 7));
  auto page = test::RecognisedPage(painter);
  test::AddUserZone(*page, {250, 250, 2250, 3250}, ZT_AUTO);
  ASSERT_EQ(FindNonGriddedTables(*page, LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_AUTO), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 2u);
  for (const DrawnTable* truth : {&upper, &lower}) {
    int inside = 0, in_table = 0;
    for (const LETTER& letter : page->GetLetters()) {
      const RECT box{letter.left, letter.top, Right(letter), Bottom(letter)};
      if (letter.code == u' ' || !Within(box, truth->area)) continue;
      ++inside;
      const CZone* zone = page->OCRZone(letter.zone);
      if (zone->type == ZT_TABLE && Within(box, zone->rect)) ++in_table;
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(in_table, inside) << "the letters of the table at " << truth->area.top;
  }
}

TEST_F(Tables, ShortRulesInsideTablesGoUnlessARuleCrossesThem) {
  PagePainter painter(1000, 1000, 300);
  auto page = test::RecognisedPage(painter);
  page->SetOCRZoneType(0, ZT_TABLE);
  std::vector<LETTER> letters(4, MakeLetter(u'x'));
  for (LETTER& letter : letters) letter.width = 20, letter.height = 30;
  page->GetLetters().Attach(letters);
  auto line = [](int x1, int y1, int x2, int y2, uint16_t direction) {
    RLINE rule{};
    rule.x1 = x1, rule.y1 = y1, rule.x2 = x2, rule.y2 = y2, rule.width = 2, rule.flags = direction;
    return rule;
  };
  page->InsertLine(-1, line(100, 100, 150, 100, RL_HORIZONTAL));  // short, nothing crosses it
  page->InsertLine(-1, line(300, 200, 350, 200, RL_HORIZONTAL));  // short, crossed by the upright one
  page->InsertLine(-1, line(320, 150, 320, 250, RL_VERTICAL));
  page->InsertLine(-1, line(100, 400, 900, 400, RL_HORIZONTAL));  // long
  page->InsertLine(-1, line(500, 300, 560, 300, 0));              // level but not marked horizontal: crosses nothing
  page->InsertLine(-1, line(520, 500, 560, 500, RL_HORIZONTAL));  // only the level one below would cross it
  page->InsertLine(-1, line(500, 500, 560, 500, 0));
  page->InsertLine(-1, line(600, 600, 640, 610, 0));  // slanted and short: it does not cross itself
  EliminateHorLinesInTables(*page);
  std::vector<int> left;
  for (const RLINE& rule : page->Lines()) left.push_back(rule.y1);
  EXPECT_EQ(left, (std::vector<int>{200, 150, 400}));
}

TEST_F(Tables, RuleLinesAndRuledTablesAreFoundAndTheRulesLeaveTheOcrImage) {
  PagePainter painter = PagePainter::A4(300);
  const RECT area{300, 1200, 2100, 1800};
  test::DrawTable(painter, area, 5, 4);
  auto page = test::PageOf(painter);
  page->SetPageDescriptor(kFindEverything);
  ASSERT_EQ(DetectTablesAndLines(*page, nullptr, true, true), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(page->OCRZone(zones[0])->table->GetCellNumber(), 20);
  EXPECT_GE(page->LineCount(), 5 + 1 + 4 + 1);
  EXPECT_TRUE(page->Has(PageFlag::kTablesAndLinesDetected));
  // The middle of the top rule is ink in the page's image and paper in the OCR image.
  const CImage* ocr = page->GetImage(II_OCR);
  ASSERT_TRUE(ocr);
  const int x = (area.left + area.right) / 2, y = area.top + 1;
  auto black = [&](const CImage& image) { return (image.Row(y)[x / 8] & (0x80 >> x % 8)) != 0; };
  const ImageReadLock reading(*ocr);
  EXPECT_FALSE(black(*ocr));
}

TEST_F(Tables, ARuleThatRunsIntoALetterStopsHalfALetterShortOfIt) {
  LETTER letter = MakeLetter(u'T');
  letter.left = 100, letter.top = 500, letter.width = 30, letter.height = 40;
  RECLINE ending{.x1 = 115, .y1 = 300, .x2 = 115, .y2 = 520, .width = 2};
  RECLINE starting{.x1 = 115, .y1 = 510, .x2 = 115, .y2 = 800, .width = 2};
  RECLINE beside{.x1 = 300, .y1 = 300, .x2 = 300, .y2 = 800, .width = 2};
  std::vector<RECLINE> lines{ending, starting, beside};
  TrimLinesAtLetters(std::span(&letter, 1), lines);
  EXPECT_EQ(lines[0].y2, 500 - 20);
  EXPECT_EQ(lines[1].y1, 540 + 20);
  EXPECT_EQ(lines[2].y1, 300);
  EXPECT_EQ(lines[2].y2, 800);
}

RLINE RuleLine(int x1, int y1, int x2, int y2) {
  RLINE rule{};
  rule.x1 = x1, rule.y1 = y1, rule.x2 = x2, rule.y2 = y2, rule.width = 3, rule.style = LS_SOLID;
  rule.flags = y1 == y2 ? RL_HORIZONTAL : RL_VERTICAL;
  return rule;
}

TEST_F(Tables, TheRotatedTextPassGoesOnByItsLastSearch) {
  // The searches of the zones go on after a failed gridded search, and the last of them decides; without a zone to
  // search, the gridded search does.
  const TemporaryCollection settings;
  sts_DecompFindRotatedText.Set(false);
  for (const bool with_zone : {false, true}) {
    PagePainter painter(800, 600, 300);
    auto page = test::RecognisedPage(painter);
    int index = -1;
    if (with_zone) {
      CZone zone;
      zone.type = ZT_TABLE;
      zone.rect = {100, 100, 700, 500};
      ASSERT_TRUE(page->InsertOCRZone(page->OCRZoneCount(), zone));
      index = page->OCRZoneCount() - 1;
      page->AttachTable2OCRZone(index, ImgNewTable({600, 400}, {300, 300}, 1).release());
    }
    int cells = 0;
    EXPECT_EQ(FindRotatedCells(*page, IMG_NOIMAGE_ERR, cells), with_zone ? REC_OK : IMG_NOIMAGE_ERR) << with_zone;
    if (with_zone) {
      EXPECT_TRUE(page->OCRZone(index)->Has(kZoneAutoTable)) << "the zone was searched";
    }
  }
}

// The gridded search of an automatic zone of two rectangles masks the rest of its box, and that of the page outside
// the user zones clears them: both give the image back as it was.
TEST_F(Tables, TheGriddedSearchesGiveThePageImageBack) {
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({300, 300, 2200, 900}, test::Prose(100, 1));
  const RECT grid{300, 1200, 1300, 1800};
  test::DrawTable(painter, grid, 2, 2);
  auto page = test::PageOf(painter);
  const int middle_x = (grid.left + grid.right) / 2, middle_y = (grid.top + grid.bottom) / 2;
  for (const int x : {static_cast<int>(grid.left), middle_x, static_cast<int>(grid.right)})
    page->InsertLine(-1, RuleLine(x, grid.top, x, grid.bottom));
  for (const int y : {static_cast<int>(grid.top), middle_y, static_cast<int>(grid.bottom)})
    page->InsertLine(-1, RuleLine(grid.left, y, grid.right, y));
  CZone automatic;
  automatic.type = ZT_AUTO;
  const RECT parts[] = {{250, 1150, 1350, 1850}, {1350, 250, 2250, 1850}};
  automatic.AssignRects(parts);
  ASSERT_TRUE(page->InsertUserZone(0, automatic));
  test::AddUserZone(*page, {250, 250, 1300, 950}, ZT_FLOW);
  const CImage* image = page->CreateImage(II_BW);
  ASSERT_TRUE(image);
  const std::string before = test::AsPnm(*image);
  int cells = 0;
  ASSERT_EQ(FindGriddedTables(*page, kAutoPage, false, cells), REC_OK);
  EXPECT_EQ(test::AsPnm(*page->GetImage(II_BW)), before);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u) << "the ruled table of the automatic zone";
  EXPECT_TRUE(Within(page->OCRZone(zones[0])->rect, parts[0]));
}

TEST_F(Tables, ShowingTheRuleLinesLeavesTheRuledSearchAsItWas) {
  PagePainter painter = PagePainter::A4(300);
  const RECT grid{300, 1200, 1300, 1800};
  test::DrawTable(painter, grid, 2, 2);
  auto page = test::PageOf(painter);
  for (const int x : {300, 800, 1300}) page->InsertLine(-1, RuleLine(x, grid.top, x, grid.bottom));
  for (const int y : {1200, 1500, 1800}) page->InsertLine(-1, RuleLine(grid.left, y, grid.right, y));
  ASSERT_TRUE(set_value("tblfind_disp_rulelines", "1"));
  int cells = 0;
  const RECERR result = FindGriddedTables(*page, kAutoPage, false, cells);
  ASSERT_TRUE(set_value("tblfind_disp_rulelines", "0"));
  EXPECT_EQ(result, REC_OK);
  EXPECT_EQ(TableZones(*page).size(), 1u);
}

TEST_F(Tables, OnAPdfPageTheRotatedTextPassDropsOnlyTheGridsItFoundItself) {
  PagePainter painter(1000, 1400, 300);
  auto page = test::RecognisedPage(painter);
  auto info = createPDFINFO({});
  info->image_size = {1000, 1400};
  LETTER letter = MakeLetter(u'x');
  letter.left = 50, letter.top = 50, letter.width = 20, letter.height = 30;
  info->Layer(PDF_GTLAYER::kVisible).AddLetter(letter);
  page->SetPdfInfo(info);
  ASSERT_TRUE(page->isTextualPdf());
  // A grid from the rules or the host, and one that the search found: neither holds turned letters.
  for (const bool found : {false, true}) {
    CZone zone;
    zone.type = ZT_TABLE;
    zone.rect = found ? RECT{100, 800, 900, 1200} : RECT{100, 200, 900, 600};
    ASSERT_TRUE(page->InsertOCRZone(page->OCRZoneCount(), zone));
    auto grid = ImgNewTable({800, 400}, {300, 300}, 8);
    grid->SplitCells(true, 400, {1, LS_SOLID});
    grid->SplitCells(false, 200, {1, LS_SOLID});
    const int index = page->OCRZoneCount() - 1;
    page->AttachTable2OCRZone(index, grid.release());
    page->SetOCRZoneZflags(index, kZoneAutoTable, found);
  }
  const int count = page->OCRZoneCount();
  int cells = 0;
  EXPECT_EQ(FindRotatedCells(*page, REC_OK, cells), REC_OK);
  EXPECT_NE(page->OCRZone(count - 2)->table, nullptr) << "a grid of the rules stays";
  EXPECT_EQ(page->OCRZone(count - 1)->table, nullptr) << "a found grid without turned text goes";
}

// A table zone over `rect` whose cells are split 400 pixels from its left and, when asked, 200 from its top.
void AttachTwoColumnTable(CPage& page, const RECT& rect, bool two_rows) {
  CZone zone;
  zone.type = ZT_TABLE;
  zone.rect = rect;
  ASSERT_TRUE(page.InsertOCRZone(0, zone));
  auto grid = ImgNewTable({rect.right - rect.left, rect.bottom - rect.top}, {300, 300}, 8);
  grid->SplitCells(true, 400, {});
  if (two_rows) grid->SplitCells(false, 200, {});
  page.AttachTable2OCRZone(0, grid.release());
}

std::u16string CodesWithoutSpaces(const CLetterCont& letters) {
  std::u16string read;
  for (const LETTER& letter : letters) {
    if (letter.code != u' ') read += letter.code;
  }
  return read;
}

// The cells of a row are read from the right in a table of Arabic, and from the left in one of Latin letters. The
// engine reads each line across both cells in its own order.
TEST_F(Tables, TheCellsOfARowAreReadInTheDirectionOfItsScript) {
  struct Case {
    std::u16string left_to_right;  // the words of the top row's cells, then of the bottom row's, from the left
    std::u16string read;
  };
  for (const Case& c : {Case{u"\u0628\u062A\u062C\u062F", u"\u062A\u0628\u062F\u062C"}, Case{u"abcd", u"abcd"}}) {
    CPage page;
    AttachTwoColumnTable(page, {100, 200, 900, 600}, true);
    const bool arabic = c.left_to_right.front() != u'a';
    // The engine reads a line in the order of its script.
    constexpr std::array kRightFirst = {1, 0}, kLeftFirst = {0, 1};
    CLetterCont& letters = page.GetLetters();
    for (const int row : {0, 1}) {
      const int top = 250 + 200 * row;
      for (const int column : arabic ? kRightFirst : kLeftFirst) {
        LETTER letter = MakeLetter(c.left_to_right[2 * row + column]);
        SetBox(letter, {200 + 400 * column, top, 240 + 400 * column, top + 40});
        letter.baseLine = static_cast<uint16_t>(top + 40);
        letter.textSize = 40;
        letters.AddLetter(letter);
        letters.AddSpace(Right(letter), 1, false);
      }
      letters.AddLineEnd();
    }
    ASSERT_TRUE(SortLettersByCells(page));
    EXPECT_EQ(CodesWithoutSpaces(letters), c.read);
  }
}

// The recogniser may give the first letter of an Arabic word a box that runs on over the number before it and the
// space between them, into the cell at their right, as it does on a monospaced page read as a table. The word stays in
// the cell of its other letters, after the number: "7" then the word, not the word of the next cell first.
TEST_F(Tables, AWordWhoseFirstLetterReachesOverASpaceStaysInTheCellOfItsOtherLetters) {
  CPage page;
  AttachTwoColumnTable(page, {100, 200, 900, 400}, false);  // the cells' border lies at 500 on the page
  struct Placed {
    char16_t code;
    int left, right;
  };
  // In reading order: beh and teh in the right cell, a space, the 7 in the left cell, a space, then jeem and dal,
  // the jeem's box reaching from its ink over the space and the 7 into the right cell.
  const Placed reading[] = {{u'\u0628', 700, 740}, {u'\u062A', 660, 700}, {u' ', 450, 660},     {u'7', 420, 450},
                            {u' ', 400, 420},      {u'\u062C', 360, 650}, {u'\u062F', 320, 355}};
  CLetterCont& letters = page.GetLetters();
  for (const Placed& placed : reading) {
    LETTER letter = MakeLetter(placed.code);
    SetBox(letter, {placed.left, 250, placed.right, 290});
    letter.baseLine = 290;
    letter.textSize = 40;
    letters.AddLetter(letter);
  }
  letters.AddLineEnd();
  ASSERT_TRUE(SortLettersByCells(page));
  EXPECT_EQ(CodesWithoutSpaces(letters), u"\u0628\u062A7\u062C\u062F");
}

// The caption of a pleading: the parties on the left, a column of parentheses, and the case on the right.
PagePainter CaptionPage(const std::string& second_party) {
  PagePainter painter = PagePainter::A4(300);
  const std::vector<std::string> left = {"JOHN SMITH,",      "", "Plaintiff,",      "", "v.", "",
                                         "ACME TOOLS INC.,", "", second_party + "."};
  for (size_t i = 0; i < left.size(); ++i) {
    const int baseline = 1000 + static_cast<int>(i) * 60;
    if (!left[i].empty())
      painter.Line(left[i] == "Plaintiff," || left[i] == second_party + "." ? 500 : 300, baseline, left[i]);
    painter.Line(1150, baseline, ")");
  }
  painter.Line(1300, 1060, "Case No. 21-0451");
  painter.Line(1300, 1180, "COMPLAINT FOR DAMAGES");
  return painter;
}

TEST_F(Tables, ACaptionOfTwoPartiesBecomesATableOfThreeColumns) {
  for (const char* party : {"Defendant", "Respondent"}) {
    auto page = test::RecognisedPage(CaptionPage(party));
    sts_LegalPleading.Set(true);
    const RECERR result = FindNonGriddedTables(*page, kAutoPage);
    sts_LegalPleading.Set(false);
    ASSERT_EQ(result, REC_OK);
    int columns = 0;
    for (const int zone : TableZones(*page)) {
      int rows = 0, found_columns = 0;
      page->OCRZone(zone)->table->GetDimensions(&rows, &found_columns);
      columns = std::max(columns, found_columns);
    }
    EXPECT_EQ(columns, std::string(party) == "Defendant" ? 3 : 0) << party;
  }
}

// The court's title centred over the caption, with a note on a row of its own between the title and the parties.
void PutTitleOverCaption(PagePainter& painter) {
  const std::string title = "SUPERIOR COURT OF THE STATE FOR THE COUNTY OF ALAMEDA";
  TextStyle style{.points = 10};
  while (painter.TextWidth(title, style) < 2100) style.points += 0.5;
  painter.Line(1100 - painter.TextWidth(title, style) / 2, 700, title, style);
  painter.Line(300, 800, "Filed on behalf of the estate");
}

// The zone of the one caption table that the search of a pleading page finds; null when it finds another number of
// tables.
const CZone* PleadingCaptionZone(CPage& page) {
  sts_LegalPleading.Set(true);
  const RECERR result = FindNonGriddedTables(page, kAutoPage);
  sts_LegalPleading.Set(false);
  EXPECT_EQ(result, REC_OK);
  const std::vector<int> zones = TableZones(page);
  EXPECT_EQ(zones.size(), 1u);
  return zones.size() == 1 ? page.OCRZone(zones[0]) : nullptr;
}

RECT PleadingCaptionBox(CPage& page) {
  const CZone* zone = PleadingCaptionZone(page);
  return zone ? zone->rect : RECT{};
}

// Without a solid rule under the parties, a dashed one in the band under them closes the caption box.
TEST_F(Tables, ADashedRuleUnderTheCaptionClosesItsBox) {
  const int rule_under = 1000 + 8 * 60 + 40;
  auto page = test::RecognisedPage(CaptionPage("Defendant"));
  RLINE dashed = RuleLine(250, rule_under, 2000, rule_under);
  dashed.style = LS_DASHED;
  page->InsertLine(-1, dashed);
  EXPECT_EQ(PleadingCaptionBox(*page).bottom, rule_under);
}

// Without any rule under the parties, the text beside the separator that runs on below them still belongs to the
// caption.
TEST_F(Tables, AnUnruledCaptionTakesInTheTextBesideItsSeparatorBelowTheParties) {
  PagePainter painter = CaptionPage("Defendant");
  const int row = 1000 + 9 * 60;
  painter.Line(1150, row, ")");
  painter.Line(1300, row, "JURY TRIAL DEMANDED");
  auto page = test::RecognisedPage(painter);
  EXPECT_GE(PleadingCaptionBox(*page).bottom, row);
}

TEST_F(Tables, TheCaptionBoxReachesUpToATitleOrARuleAndDownToTheRuleUnderIt) {
  const int rule_under = 1000 + 8 * 60 + 40, rule_over = 740;
  for (const bool ruled_top : {false, true}) {
    PagePainter painter = CaptionPage("Defendant");
    PutTitleOverCaption(painter);
    auto page = test::RecognisedPage(painter);
    page->InsertLine(-1, RuleLine(250, rule_under, 2000, rule_under));
    if (ruled_top) page->InsertLine(-1, RuleLine(250, rule_over, 2000, rule_over));
    sts_LegalPleading.Set(true);
    const RECERR result = FindNonGriddedTables(*page, kAutoPage);
    sts_LegalPleading.Set(false);
    ASSERT_EQ(result, REC_OK);
    const std::vector<int> zones = TableZones(*page);
    ASSERT_EQ(zones.size(), 1u) << ruled_top;
    const RECT box = page->OCRZone(zones[0])->rect;
    EXPECT_EQ(box.bottom, rule_under);
    if (ruled_top) {
      EXPECT_EQ(box.top, rule_over);
    } else {
      EXPECT_LE(box.top, 800 - 20) << "the note between the title and the parties belongs to the caption";
      EXPECT_GT(box.top, 700) << "the title does not";
    }
    // The rule under the caption is the bottom border of the cells that it runs under.
    const CTable& grid = *page->OCRZone(zones[0])->table;
    int bordered = 0;
    for (const CTableCell& cell : grid.Cells()) {
      if (cell.rect.bottom != box.bottom - box.top) continue;
      EXPECT_EQ(cell.Border(kBottomSide).width, 1) << cell.rect.left;
      EXPECT_EQ(cell.Border(kBottomSide).style, LS_SOLID) << cell.rect.left;
      ++bordered;
    }
    EXPECT_EQ(bordered, 3);
  }
}

// The caption drawn with the parties' block from x 300 and its case text from x 1300: the box runs across the text
// of the page, from the plaintiff's line to the rule under the defendant, and its cells part the names from the case
// at the separator, whether that is a column of parentheses (a cell of its own, at least an eighth of an inch wide)
// or an upright rule (one border).
TEST_F(Tables, TheCaptionCellsPartTheNamesFromTheCaseAtTheSeparator) {
  const int rule_under = 1000 + 8 * 60 + 40, rule_x = 1250;
  PagePainter plain = CaptionPage("Defendant");
  const int case_right = 1300 + plain.TextWidth("COMPLAINT FOR DAMAGES");
  for (const bool ruled_separator : {false, true}) {
    PagePainter painter = PagePainter::A4(300);
    if (ruled_separator) {
      // The same parties and case without the parentheses.
      const std::vector<std::pair<int, std::string>> left = {
          {300, "JOHN SMITH,"}, {500, "Plaintiff,"}, {300, "v."}, {300, "ACME TOOLS INC.,"}, {500, "Defendant."}};
      for (size_t i = 0; i < left.size(); ++i)
        painter.Line(left[i].first, 1000 + 120 * static_cast<int>(i), left[i].second);
      painter.Line(1300, 1060, "Case No. 21-0451");
      painter.Line(1300, 1180, "COMPLAINT FOR DAMAGES");
    } else {
      painter = CaptionPage("Defendant");
    }
    auto page = test::RecognisedPage(painter);
    page->InsertLine(-1, RuleLine(250, rule_under, 2000, rule_under));
    if (ruled_separator) page->InsertLine(-1, RuleLine(rule_x, 900, rule_x, rule_under));
    {
      // Kernel.LegalPleading is off by default: then the page has no caption.
      auto ordinary = test::RecognisedPage(painter);
      ASSERT_EQ(FindNonGriddedTables(*ordinary, kAutoPage), REC_OK);
      EXPECT_TRUE(TableZones(*ordinary).empty());
    }
    const CZone* zone = PleadingCaptionZone(*page);
    ASSERT_NE(zone, nullptr) << ruled_separator;
    const RECT box = zone->rect;
    EXPECT_LT(box.left, 300);
    EXPECT_GT(box.right, case_right);
    EXPECT_LT(box.top, 1000 - 25);
    EXPECT_GT(box.top, 1000 - 200);
    EXPECT_EQ(box.bottom, rule_under);
    CTable& grid = *zone->table;
    int rows = 0, columns = 0;
    grid.GetDimensions(&rows, &columns);
    ASSERT_EQ(columns, ruled_separator ? 2 : 3) << ruled_separator;
    std::vector<int> edges;
    for (const CTableCell& cell : grid.Cells()) edges.push_back(box.left + cell.rect.right);
    std::ranges::sort(edges);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    ASSERT_EQ(static_cast<int>(edges.size()), columns);
    if (ruled_separator) {
      EXPECT_NEAR(edges[0], rule_x, 2);
    } else {
      // The parentheses stand at x 1150, right of the widest name and left of the case.
      const int separator_left = edges[0];
      EXPECT_GT(separator_left, 300 + plain.TextWidth("ACME TOOLS INC.,"));
      EXPECT_LE(separator_left, 1150);
      EXPECT_GT(edges[1], 1150 + plain.TextWidth(")") - 1);
      EXPECT_LT(edges[1], 1300);
      EXPECT_GE(edges[1] - edges[0], 300 / 8);
    }
  }
}

// Two tables side by side under one title, each with a rule under its first row, and rules across both under the
// title and under the tables.
TEST_F(Tables, RulesFramingTwoTablesSideBySideKeepThemApart) {
  PagePainter painter = PagePainter::A4(300);
  painter.Line(150, 850, "Stock of the two yards");
  const DrawnTable left = DrawUnruledTable(painter, {150, 900}, 6, 2, 21);
  const DrawnTable right = DrawUnruledTable(painter, {1300, 900}, 6, 2, 22);
  auto page = test::RecognisedPage(painter);
  const int under_first_rows = 900 + 100 + 15, under_title = 885, under_tables = 900 + 6 * 100 + 40;
  page->InsertLine(-1, RuleLine(140, under_first_rows, 1000, under_first_rows));
  page->InsertLine(-1, RuleLine(1290, under_first_rows, 2150, under_first_rows));
  page->InsertLine(-1, RuleLine(140, under_title, 2150, under_title));
  page->InsertLine(-1, RuleLine(140, under_tables, 2150, under_tables));
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 2u);
  for (const int zone : zones) {
    const RECT box = page->OCRZone(zone)->rect;
    const DrawnTable& truth = box.left < 1000 ? left : right;
    EXPECT_TRUE(box.right < 1200 || box.left > 1000) << "each table keeps to its half";
    int rows = 0, columns = 0;
    page->OCRZone(zone)->table->GetDimensions(&rows, &columns);
    EXPECT_EQ(columns, truth.Columns());
    EXPECT_GE(rows, truth.Rows()) << "the title may join the left table as a row";
  }
}

// Lines of hand-placed words for the row cutter, each line a list of (column left, word) pairs, and the words as the
// search would have made them. A line may drop by `drop` pixels for each 100 pixels to the right, as on a skewed scan.
struct HandRows {
  static constexpr int kLetterWidth = 20, kLetterHeight = 30;
  std::vector<LETTER> letters;
  NGTABLE table;

  HandRows(const std::vector<std::vector<std::pair<int, std::string>>>& lines, int pitch, int drop = 0) {
    table.mode = 2;  // every letter takes part
    table.resolutionX = table.resolutionY = 300;
    for (size_t l = 0; l < lines.size(); ++l) {
      const int line_top = 100 + static_cast<int>(l) * pitch;
      for (size_t w = 0; w < lines[l].size(); ++w) {
        const auto& [left, text] = lines[l][w];
        const int top = line_top + (left - 100) * drop / 100;
        NGWORD word;
        word.firstLetter = static_cast<int>(letters.size());
        word.letterCount = static_cast<int>(text.size());
        word.rect = {left, top, left + kLetterWidth * static_cast<int>(text.size()), top + kLetterHeight};
        for (size_t i = 0; i < text.size(); ++i) {
          LETTER letter = MakeLetter(static_cast<char16_t>(text[i]));
          letter.left = static_cast<uint16_t>(left + kLetterWidth * static_cast<int>(i));
          letter.top = static_cast<uint16_t>(top);
          letter.width = kLetterWidth - 4, letter.height = kLetterHeight, letter.textSize = kLetterHeight;
          letters.push_back(letter);
          const char c = text[i];
          word.alphaCount += std::isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
          word.upperCount += std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
          word.digitCount += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
        }
        if (w + 1 < lines[l].size()) {
          LETTER space = MakeLetter(u' ');
          space.left = static_cast<uint16_t>(word.rect.right), space.top = static_cast<uint16_t>(top);
          space.width = 1, space.height = kLetterHeight;
          letters.push_back(space);
        } else {
          letters.back().layout |= POS_LINE_END;
        }
        // A word ends its line of the cell when no word of the same cell follows it.
        const bool last_of_cell = w + 1 == lines[l].size() || lines[l][w + 1].first > word.rect.right + 100;
        word.flags = last_of_cell ? NGWORD::kLineEnd : 0;
        table.words.push_back(word);
      }
    }
    table.letters = letters.data();
    table.letterCount = static_cast<int>(letters.size());
  }

  static constexpr RECT kArea{50, 50, 1500, 1500};

  // The row lines, relative to the table's top, that the cutter gives a grid split between the columns at `columns`;
  // nothing when it refuses the table.
  std::optional<std::vector<int>> RowLines(const std::vector<int>& columns) {
    auto grid = ImgNewTable({kArea.right - kArea.left, kArea.bottom - kArea.top}, {300, 300}, 32);
    for (const int x : columns) grid->SplitCells(true, x - kArea.left, {});
    if (!NGTableBuildCells(table, *grid, kArea)) return std::nullopt;
    return grid->GetHSplitters();
  }
  // The rows of that grid; -1 when the cutter refuses the table.
  int Rows(const std::vector<int>& columns) {
    const auto lines = RowLines(columns);
    return lines ? static_cast<int>(lines->size()) + 1 : -1;
  }
};

TEST_F(Tables, RowsStartWhereTheLeadingColumnStartsACell) {
  using Lines = std::vector<std::vector<std::pair<int, std::string>>>;
  struct Case {
    const char* what;
    Lines lines;
    int pitch, rows;
    std::vector<int> columns = {550};
  };
  const Case cases[] = {
      {"lower-case names beside figures: every line a row",
       {{{100, "oak"}, {600, "120"}},
        {{100, "birch"}, {600, "75"}},
        {{100, "cedar"}, {600, "310"}},
        {{100, "elm"}, {600, "42"}}},
       50,
       4},
      {"a capitalised cell and its wrapped lines",
       {{{100, "Oak"}, {100 + 4 * 20, "logs"}, {600, "120"}},
        {{100, "from"}, {100 + 5 * 20, "the"}, {100 + 9 * 20, "north"}},
        {{100, "Birch"}, {100 + 6 * 20, "panel"}, {600, "75"}},
        {{100, "sawn"}, {100 + 5 * 20, "thin"}}},
       50,
       2},
      {"a word whose middle lies beyond the table's edge is no line of it",
       {{{100, "oak"}, {600, "120"}},
        {{100, "birch"}, {600, "75"}},
        {{100, "cedar"}, {600, "310"}},
        {{100, "elm"}, {600, "42"}},
        {},
        {{1400, "timberlands"}}},
       50,
       4},
      {"contents lines under a chapter's, each with its page number: every line a row",
       {{{100, "1"}, {200, "Harbour"}, {200 + 8 * 20, "accounts"}, {900, "2"}},
        {{200, "1.1"}, {200 + 4 * 20, "Quay"}, {900, "2"}},
        {{200, "1.2"}, {200 + 4 * 20, "Rents"}, {900, "3"}},
        {{100, "2"}, {200, "Water"}, {200 + 6 * 20, "mills"}, {900, "4"}},
        {{200, "2.1"}, {200 + 4 * 20, "Tenants"}, {900, "4"}}},
       50,
       5,
       {150, 850}},
      {"a label's cell going on under it, its figure column empty: one row",
       {{{100, "Oak"}, {200, "Sawn"}, {900, "12"}},
        {{200, "Planed"}},
        {{100, "Ash"}, {200, "Split"}, {900, "7"}},
        {{200, "Rough"}}},
       50,
       2,
       {150, 850}},
      {"lines that overlap leave no gap to cut",
       {{{100, "oak"}, {600, "120"}},
        {{100, "birch"}, {600, "75"}},
        {{100, "cedar"}, {600, "310"}},
        {{100, "elm"}, {600, "42"}},
        {{100, "ash"}, {600, "9"}}},
       26,
       -1},
  };
  for (const Case& c : cases) {
    HandRows rows(c.lines, c.pitch);
    EXPECT_EQ(rows.Rows(c.columns), c.rows) << c.what;
  }
}

// The header's bottom may cut the first line of the body, above the second word of a name whose first word stands
// taller. That word starts no line: taken for a lower-case start, it made the names a column of wrapped text, whose
// row boundaries are unsure and are dropped beside the one sure boundary at a wide gap: cells took two rows each, or
// the table was refused.
TEST_F(Tables, AHeaderCuttingTheFirstLineMakesNoLowerCaseStart) {
  HandRows rows({{{100, "Label"}, {100 + 6 * 20, "printer"}, {600, "83.70"}},
                 {{100, "Toner"}, {100 + 6 * 20, "cartridge"}, {600, "53.33"}},
                 {{100, "Whiteboard"}, {600, "84.91"}},
                 {},
                 {{100, "Shredder"}, {600, "135.96"}},
                 {{100, "Stapler"}, {600, "91.27"}}},
                50);
  rows.table.words[0].rect.top -= 2;  // "Label" is a little taller than "printer"
  rows.table.headerBottom = rows.table.words[1].rect.top;
  EXPECT_EQ(rows.Rows({550}), 5);
}

// A row of a skewed scan rises from column to column: each word goes on from the one beside it, so the row stays one
// line of text however far its last column lies above its first.
TEST_F(Tables, ARowOfASkewedScanStaysOneLine) {
  std::vector<std::vector<std::pair<int, std::string>>> lines;
  for (const char* name : {"oak", "birch", "cedar", "elm"}) lines.push_back({{100, name}, {500, "120"}, {900, "75"}});
  for (const int drop : {4, -4}) {
    HandRows skewed(lines, 100, drop);
    EXPECT_EQ(skewed.Rows({450, 850}), 4) << drop << " pixels down for each 100 to the right";
  }
}

// The row cut lies midway between a line's base line and the next line's top; where the table's rules delimit its
// rows, a rule in the gap is the cut.
TEST_F(Tables, RowCutsLieMidwayInTheGapOrOnTheRuleThere) {
  const std::vector<std::vector<std::pair<int, std::string>>> lines = {{{100, "oak"}, {600, "120"}},
                                                                       {{100, "birch"}, {600, "75"}}};
  for (const bool use_rules : {false, true}) {
    HandRows rows(lines, 100);
    rows.table.useRules = use_rules;
    rows.table.hLines.push_back({.x1 = 60, .y1 = 190, .x2 = 1100, .y2 = 191, .width = 2, .style = LS_SOLID});
    const int base = 100 + HandRows::kLetterHeight - 1, next_top = 200;
    const int expected = use_rules ? (190 + 191 + 1) / 2 : (base + next_top) / 2;
    EXPECT_EQ(rows.RowLines({550}), std::vector<int>{expected - HandRows::kArea.top}) << "rule mode " << use_rules;
  }
}

// A rule counts as long against the width of the table, or, where the rules delimit the rows, against the shortest
// rule of a row.
TEST_F(Tables, ARowRuleIsLongAgainstTheTableOrTheShortestRowRule) {
  for (const bool ruled : {false, true}) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    table.ruled = ruled, table.minRuleLength = 75;
    table.hLines.push_back({.x1 = 100, .y1 = 300, .x2 = 300, .y2 = 300, .width = 2, .style = LS_SOLID});
    auto grid = ImgNewTable({1000, 600}, {300, 300}, 32);
    int long_rules = -1;
    EXPECT_EQ(NGTableSplitCells(table, *grid, {0, 0, 1000, 600}, long_rules), 1);
    EXPECT_EQ(long_rules, ruled ? 1 : 0) << "ruled " << ruled;
  }
}

// The serifs at the tops of a word's small letters touch and make a short rule through the word, below its top and
// above its base line: it cuts no row. A rule at the base line, as an underline is, or in the gap under the word cuts.
TEST_F(Tables, ARuleThroughAWordsLettersCutsNoRow) {
  struct Case {
    int y;
    int splits;
  };
  for (const Case& rule : {Case{311, 0}, Case{329, 1}, Case{345, 1}}) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    table.mode = 2;
    // A word of eight letters, 30 pixels high and 20 wide, its small letters' tops at 310, its base line at 329.
    std::vector<LETTER> letters(8);
    for (int i = 0; i < 8; ++i) {
      LETTER& letter = letters[i];
      letter.code = i == 0 ? u'D' : u'n';
      SetBox(letter, {100 + 22 * i, i == 0 ? 300 : 310, 120 + 22 * i, 330});
      letter.textSize = 30;
    }
    letters.back().layout = POS_LINE_END;
    table.letters = letters.data(), table.letterCount = static_cast<int>(letters.size());
    table.hLines.push_back({.x1 = 140, .y1 = rule.y, .x2 = 260, .y2 = rule.y, .width = 2, .style = LS_SOLID});
    auto grid = ImgNewTable({1000, 600}, {300, 300}, 32);
    int long_rules = -1;
    EXPECT_EQ(NGTableSplitCells(table, *grid, {0, 0, 1000, 600}, long_rules), rule.splits) << "rule at " << rule.y;
  }
}

// Text blocks of one line set under each other by hand, as the column chains meet them.
struct HandChain {
  NGTABLE table;
  std::vector<int> blocks;

  explicit HandChain(int char_size) : char_size_(char_size) { table.resolutionX = table.resolutionY = 300; }

  int Add(int left, int indent, int lines = 1) {
    const int block = table.NewItem();
    NGITEM& item = table.Item(block);
    const int top = 100 + 50 * static_cast<int>(blocks.size());
    item.rect = {left, top, 900, top + lines * char_size_};
    item.avgLeft = left, item.avgRight = 900, item.indent = indent;
    item.lineCount = lines, item.charSize = char_size_, item.textual = 1, item.letterCount = item.alphaCount = 8;
    blocks.push_back(block);
    table.SetYList(blocks);
    return block;
  }

 private:
  int char_size_;
};

// An indent far below the unit found so far is no step of it: the unit stays, and a block without a period or comma
// leaves the decimal point alone.
TEST_F(Tables, AnIndentBelowHalfTheUnitLeavesTheUnitOfAColumnChain) {
  HandChain merged(30);
  const int head = merged.Add(100, 0);
  const int second = merged.Add(160, 0);  // set in by 60 pixels: the unit
  const int third = merged.Add(100, 20);  // an indent of a third of it
  for (const int block : merged.blocks) merged.table.Item(block).avgPointX = 500;
  merged.table.Item(head).firstBelow = second, merged.table.Item(second).columnAbove = head;
  merged.table.Item(second).firstBelow = third, merged.table.Item(third).columnAbove = second;
  ASSERT_TRUE(NgMergeColumnChains(merged.table, true));
  const std::vector<int> left = merged.table.YList();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(merged.table.Item(left[0]).lineCount, 3);
  EXPECT_EQ(merged.table.Item(left[0]).indent, 60);
  EXPECT_EQ(merged.table.Item(left[0]).avgPointX, 500);

  // Blocks of two lines set in by 100 pixels, by 5 and then at twice the unit: the 5 pixels are no step of the unit,
  // so the unit is still 100 when the third block steps two units in.
  HandChain aligned(40);
  const int a = aligned.Add(100, 100, 2), b = aligned.Add(100, 5, 2), c = aligned.Add(300, 100, 2);
  for (const int block : aligned.blocks) aligned.table.Item(block).align = kAlignIndent;
  aligned.table.Item(a).mergeMark = b, aligned.table.Item(b).mergeMark = c;
  NgAlignChain(aligned.table, a);
  EXPECT_TRUE(aligned.table.Item(a).stepSum & kAlignIndent);
  EXPECT_TRUE(aligned.table.Item(b).stepSum & kAlignIndent);
}

// A letter of height 30 placed by hand.
LETTER PlacedLetter(int left, int top, int width, int zone, char16_t code) {
  LETTER letter{};
  letter.left = static_cast<uint16_t>(left);
  letter.top = static_cast<uint16_t>(top);
  letter.width = static_cast<uint16_t>(width);
  letter.height = 30;
  letter.zone = static_cast<uint16_t>(zone);
  letter.code = code;
  return letter;
}

CZone PlacedZone(RECT rect, ZONETYPE type) {
  CZone zone;
  zone.rect = rect;
  zone.type = type;
  return zone;
}

// Beside the line-number column only text and picture zones are margin zones: a table there keeps its letters.
TEST_F(Tables, ThePleadingMarginTrimsOnlyTextAndPictureZones) {
  CPage page;
  page.InsertOCRZone(0, PlacedZone({10, 0, 60, 1000}, ZT_FLOW));     // left of the column: dropped
  page.InsertOCRZone(1, PlacedZone({150, 0, 190, 1000}, ZT_TABLE));  // between the column and its rule: kept
  page.InsertOCRZone(2, PlacedZone({150, 0, 400, 1000}, ZT_FLOW));   // across the rule: trimmed to its edge
  page.InsertOCRZone(3, PlacedZone({100, 0, 140, 1000}, ZT_FLOW));   // the line numbers
  page.InsertLine(-1, {.x1 = 200, .y1 = 0, .x2 = 200, .y2 = 1000, .width = 2, .flags = RL_VERTICAL});
  page.GetLetters().Attach({PlacedLetter(20, 100, 20, 0, u'a'), PlacedLetter(160, 100, 20, 1, u'b'),
                            PlacedLetter(160, 100, 20, 2, u'c'), PlacedLetter(250, 100, 20, 2, u'd'),
                            PlacedLetter(110, 100, 20, 3, u'1')});
  int index = 3;
  ASSERT_TRUE(ApplyPleadingMargin(page, index));
  EXPECT_EQ(index, 2);
  std::u16string kept;
  std::vector<int> zones;
  for (const LETTER& each : page.GetLetters()) kept += each.code, zones.push_back(each.zone);
  EXPECT_EQ(kept, u"bd1");
  EXPECT_EQ(zones, (std::vector<int>{0, 1, 2}));
}

// A gap of several blanks before the table is no text of the zone left above it: it neither widens that zone nor
// keeps its width at the new line end.
TEST_F(Tables, BlanksBeforeACutTableLeaveTheTextZoneAboveIt) {
  CPage page;
  page.InsertOCRZone(0, PlacedZone({0, 0, 1000, 1000}, ZT_FLOW));
  page.InsertOCRZone(1, PlacedZone({0, 400, 1000, 600}, ZT_TABLE));
  LETTER blanks = PlacedLetter(140, 100, 160, 0, u' ');
  blanks.spaceCount = 3;
  LETTER in_table = PlacedLetter(100, 500, 20, 0, u'x'), below = PlacedLetter(100, 800, 20, 0, u'y');
  in_table.layout = POS_LINE_END;
  below.layout = POS_LINE_END | POS_ZONE_END;
  page.GetLetters().Attach(
      {PlacedLetter(100, 100, 20, 0, u'a'), PlacedLetter(120, 100, 20, 0, u'b'), blanks, in_table, below});
  int index = 1;
  CutTableOutOfTextZones(page, index);
  const std::span<const LETTER> letters = page.GetLetters().Letters();
  const auto blank = std::ranges::find(letters, u' ', &LETTER::code);
  ASSERT_NE(blank, letters.end());
  EXPECT_EQ(blank->width, 0);
  EXPECT_EQ(page.OCRZone(blank->zone)->rect.right, 140);
  EXPECT_EQ(page.OCRZone(index)->type, ZT_TABLE);
  EXPECT_EQ(std::ranges::find(letters, u'x', &LETTER::code)->zone, index);
}

// A table search that takes only some columns of rows that were read as whole lines leaves the cells that it missed in
// the text zone, and the rows come apart: the first cells are written as lines of their own, the others after the
// zone. Such a table is not kept. A line in the table, one beside it or below it alone, cuts nothing.
TEST_F(Tables, ATableThatTakesPartOfAReadLineIsTold) {
  const RECT table{400, 100, 900, 400};
  const auto line = [](std::initializer_list<int> lefts, int top) {
    std::vector<LETTER> letters;
    for (const int left : lefts) letters.push_back(PlacedLetter(left, top, 20, 0, u'a'));
    letters.back().layout = POS_LINE_END;
    return letters;
  };
  const struct {
    const char* what;
    std::vector<std::vector<LETTER>> lines;
    bool cuts;
  } cases[] = {
      {"a row whose first cell lies left of the table", {line({100, 450, 700}, 200)}, true},
      {"a row whose last cell lies right of the table", {line({450, 700, 1000}, 200)}, true},
      {"a row wholly in the table", {line({450, 700}, 200)}, false},
      {"a line left of the table, and a row in it", {line({100}, 200), line({450, 700}, 200)}, false},
      {"a line below the table reaching under it", {line({100, 450}, 500)}, false},
      {"blanks beside the table", {{PlacedLetter(100, 200, 20, 0, u' '), line({450}, 200)[0]}}, false},
  };
  for (const auto& test : cases) {
    std::vector<LETTER> letters;
    for (const auto& each : test.lines) letters.insert(letters.end(), each.begin(), each.end());
    EXPECT_EQ(CutsReadLine(letters, table), test.cuts) << test.what;
  }
}

// A table found from the letters over lists that the zones set side by side, their items level from list to list, is
// not kept: the lists are read list by list. Over zones whose lines begin with words, as a table's columns of names
// and goods, or over one list alone, it is a table.
TEST_F(Tables, ATableOverListsSideBySideIsTold) {
  const RECT table{100, 100, 1500, 600};
  // The lines of a zone at `left`, one to a row from the table's top, each its first word and a second one.
  const auto zone = [](int index, int left, std::initializer_list<std::u16string_view> first_words) {
    std::vector<LETTER> letters;
    int top = 120;
    for (const std::u16string_view word : first_words) {
      int x = left;
      for (const char16_t code : word) letters.push_back(PlacedLetter(x += 20, top, 18, index, code));
      letters.back().layout = POS_WORD_END;
      letters.push_back(PlacedLetter(x += 20, top, 18, index, u' '));
      for (const char16_t code : std::u16string_view(u"Tar"))
        letters.push_back(PlacedLetter(x += 20, top, 18, index, code));
      letters.back().layout = POS_LINE_END | POS_WORD_END;
      top += 60;
    }
    return letters;
  };
  const struct {
    const char* what;
    std::vector<std::vector<LETTER>> zones;
    bool lists;
  } cases[] = {
      {"two lists", {zone(0, 100, {u"(a)", u"(b)", u"(c)", u"(d)"}), zone(1, 800, {u"1.", u"2.", u"3.", u"4."})}, true},
      {"three lists, an item of two lines",
       {zone(0, 100, {u"a)", u"b)", u"Salt", u"c)"}), zone(1, 600, {u"(i)", u"(ii)", u"(iii)"}),
        zone(2, 1100, {u"\u2022", u"\u2022", u"\u2022"})},
       true},
      {"names beside goods",
       {zone(0, 100, {u"Ashford", u"Kelso", u"Upwey"}), zone(1, 800, {u"Iron", u"Salt", u"Wool"})},
       false},
      {"a list beside names",
       {zone(0, 100, {u"(a)", u"(b)", u"(c)"}), zone(1, 800, {u"Iron", u"Salt", u"Wool"})},
       false},
      {"one list", {zone(0, 100, {u"(a)", u"(b)", u"(c)", u"(d)"})}, false},
      {"figures with their units",
       {zone(0, 100, {u"12", u"40", u"7"}), zone(1, 800, {u"cwt.", u"lb.", u"oz."})},
       false},
  };
  for (const auto& test : cases) {
    std::vector<LETTER> letters;
    for (const auto& each : test.zones) letters.insert(letters.end(), each.begin(), each.end());
    EXPECT_EQ(JoinsListsSideBySide(letters, table), test.lists) << test.what;
  }
}

TEST_F(Tables, SubtractingRectanglesLeavesTheFreeParts) {
  const RECT a{0, 0, 100, 100};
  EXPECT_EQ(SubtractRect(a, {200, 200, 300, 300}).size(), 1u);
  EXPECT_TRUE(SubtractRect(a, {-1, -1, 101, 101}).empty());
  const std::vector<RECT> pieces = SubtractRect(a, {20, 30, 60, 70});
  ASSERT_EQ(pieces.size(), 4u);
  int64_t area = 0;
  for (const RECT& piece : pieces) area += int64_t{piece.right - piece.left} * (piece.bottom - piece.top);
  EXPECT_EQ(area, 100 * 100 - 40 * 40);
}

TEST_F(Tables, AZoneIndexThatThePageLacksIsRefused) {
  PagePainter painter(800, 600, 300);
  auto page = test::RecognisedPage(painter);
  EXPECT_EQ(DecompFindNonGriddedTables(*page, 5, SearchMode::kMarked), ZONE_INDEX_ERR);
}

// The texts of a table zone's grid, row by row, read once its letters are sorted into its cells; empty when the
// grid is not regular.
std::vector<std::vector<std::string>> GridTexts(CPage& page, int zone) {
  CTable& grid = *page.OCRZone(zone)->table;
  int rows = 0, columns = 0;
  grid.GetDimensions(&rows, &columns);
  std::vector<std::vector<std::string>> texts(rows, std::vector<std::string>(columns));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) texts[row][column] = ReadCell(page, zone, row * columns + column);
  }
  return texts;
}

// An order form rules a line under each of its rows, none between its column titles and the first row, and draws a
// box around each quantity. The titles stand a row's pitch above the first row, so each joins the block of its
// column; the columns do not multiply below the first line, and neither the rules under the rows nor the boxes close
// a header. The titles still come out as a row of their own.
TEST_F(Tables, TheTitlesOverARuledOrderFormAreARowOfTheirOwn) {
  static const char* kGoods[] = {"Coffee beans 1kg", "Oat biscuits", "Notebook A5",     "Light bulb 60W",
                                 "Rope 10m blue",    "Oak shelf",    "Brass hook pair", "Dish brush"};
  static const char* kSizes[] = {"L", "M", "XL", "S"};
  const std::vector<std::string> titles = {"Qty", "Item", "Size", "Price"};
  const int lefts[] = {310, 590, 1540, 1810}, pitch = 80, first = 720;
  PagePainter painter = PagePainter::A4(300);
  for (size_t c = 0; c < titles.size(); ++c) painter.Line(lefts[c], first, titles[c]);
  std::vector<std::vector<std::string>> truth{titles};
  for (int row = 0; row < 8; ++row) {
    const int baseline = first + (row + 1) * pitch;
    truth.push_back({std::to_string(17 + 7 * row), kGoods[row], kSizes[row % 4],
                     std::to_string(41 + 23 * row) + "." + std::to_string(10 + 11 * row)});
    for (size_t c = 0; c < titles.size(); ++c) painter.Line(lefts[c], baseline, truth.back()[c]);
  }
  auto page = test::RecognisedPage(painter);
  for (int row = 0; row < 8; ++row) {
    const int under = first + (row + 1) * pitch + 18;
    page->InsertLine(-1, RuleLine(570, under, 2250, under));
    page->InsertLine(-1, RuleLine(300, under - 1, 410, under - 1));
  }
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  ASSERT_TRUE(SortLettersByCells(*page));
  EXPECT_EQ(GridTexts(*page, zones[0]), truth);
}

// A table whose first column holds words in lower case under a capitalised title: a lower-case start there would
// continue the cell above, but the figures beside it start a line of their own under each other, so every line is a
// row and the table does not come out column by column.
TEST_F(Tables, FiguresBesideLowerCaseEntriesStartEachRow) {
  static const char* kLeft[] = {"figures", "north", "central", "result", "margin"};
  static const char* kRight[] = {"section", "total", "schedule", "training", "office"};
  const int lefts[] = {270, 960, 1530}, pitch = 84, first = 840;
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({270, 300, 2200, 700}, test::Prose(120, 3));
  std::vector<std::vector<std::string>> truth{{"Value", "Review", "Balance"}};
  for (int row = 0; row < 5; ++row) truth.push_back({kLeft[row], std::to_string(5853 + 1311 * row), kRight[row]});
  for (size_t row = 0; row < truth.size(); ++row) {
    for (int c = 0; c < 3; ++c) painter.Line(lefts[c], first + static_cast<int>(row) * pitch, truth[row][c]);
  }
  painter.Paragraph({270, first + 6 * pitch, 2200, first + 6 * pitch + 400}, test::Prose(120, 4));
  auto page = test::RecognisedPage(painter);
  ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
  const std::vector<int> zones = TableZones(*page);
  ASSERT_EQ(zones.size(), 1u);
  ASSERT_TRUE(SortLettersByCells(*page));
  EXPECT_EQ(GridTexts(*page, zones[0]), truth);
}

// A timetable that zone location ruled from the rules under its rows: no rule parts the stop titles from the first
// stop, and their grid row holds both lines. Once the letters are read the two lines part into rows of their own.
// A grid whose rows hold a line each stays as it is, and so does a first row whose second line is a stop name that
// wraps in its own cell.
TEST_F(Tables, ALocatedGridPartsItsTitlesFromTheFirstRowThatNoRuleParts) {
  static const char* kStops[] = {"Hospital", "Park Gates", "Bus Depot", "Market Square", "Church Lane"};
  enum Case { kTitlesUnruled, kTitlesRuled, kWrappedStop };
  const int lefts[] = {0, 700, 1000, 1300}, pitch = 86, origin_x = 200, origin_y = 600;
  for (const Case kind : {kTitlesUnruled, kTitlesRuled, kWrappedStop}) {
    PagePainter painter = PagePainter::A4(300);
    std::vector<std::vector<std::string>> truth;
    if (kind != kWrappedStop) truth.push_back({"Stop", "50A", "50B", "50X"});
    for (int row = 0; row < 5; ++row) {
      truth.push_back({kStops[row]});
      for (int c = 1; c < 4; ++c) truth.back().push_back("0" + std::to_string(6 + c) + ":" + std::to_string(10 + row));
    }
    int line = 0;
    for (size_t row = 0; row < truth.size(); ++row, ++line) {
      for (int c = 0; c < 4; ++c) painter.Line(origin_x + lefts[c], origin_y + (line + 1) * pitch - 20, truth[row][c]);
      if (kind == kWrappedStop && row == 0) {
        painter.Line(origin_x, origin_y + (++line + 1) * pitch - 20, "annexe");
        truth[0][0] += "\nannexe";
      }
    }
    auto page = test::RecognisedPage(painter);
    page->FreeOCRZoneBuffer();
    CZone zone;
    zone.type = ZT_TABLE;
    zone.rect = {origin_x - 20, origin_y, origin_x + 1600, origin_y + 6 * pitch};
    ASSERT_TRUE(page->InsertOCRZone(0, zone));
    auto grid = ImgNewTable({1620, 6 * pitch}, {300, 300}, 32);
    for (const int x : {650, 950, 1250}) grid->SplitCells(true, x, {1, LS_NO});
    for (int row = kind == kTitlesRuled ? 1 : 2; row < 6; ++row) grid->SplitCells(false, row * pitch, {1, LS_SOLID});
    page->AttachTable2OCRZone(0, grid.release());
    PutLettersIntoZones(*page);
    ASSERT_EQ(FindNonGriddedTables(*page, kAutoPage), REC_OK);
    ASSERT_EQ(TableZones(*page), std::vector<int>{0});
    EXPECT_EQ(page->OCRZone(0)->table->GetNumRows(), kind == kWrappedStop ? 5 : 6) << kind;
    ASSERT_TRUE(SortLettersByCells(*page));
    EXPECT_EQ(GridTexts(*page, 0), truth) << kind;
  }
}

// A sheet that the office suite printed to PDF: the column titles stand left in their cells, one wide word space apart,
// over figures set right, so that the titles' line is one block whose own left edge is only the first column's start.
// Each title still heads its own column, read from the text layer.
TEST_F(Tables, TitlesOneWordSpaceApartOverFiguresSetRightHeadTheirOwnColumns) {
  const std::string pdf = test::SourceFolder() + "tests/data/pdf/parish-sheet-office.pdf";
  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, pdf.c_str(), &handle, 0), REC_OK);
  ASSERT_FALSE(Failed(kRecPreprocessImg(0, handle)));
  ASSERT_FALSE(Failed(kRecRecognizeU8(0, handle, nullptr)));
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  for (const LETTER& letter : CPage::CheckHandle(handle)->GetLetters()) {
    if (!(letter.layout & POS_IN_TABLE)) continue;
    if (letter.code != u' ') cell += static_cast<char>(letter.code);
    if (letter.layout & POS_CELL_END) rows.back().push_back(std::exchange(cell, {}));
    if (letter.layout & POS_ROW_END) rows.emplace_back();
  }
  kRecFreeImg(handle);
  rows.pop_back();
  const std::vector<std::vector<std::string>> expected = {{"Parish", "Births", "Deaths", "Marriages"},
                                                          {"Ashby", "112", "98", "40"},
                                                          {"Barton", "67", "71", "22"},
                                                          {"Crowle", "203", "150", "81"},
                                                          {"Denby", "45", "39", "17"},
                                                          {"Easton", "88", "90", "35"}};
  EXPECT_EQ(rows, expected);
}

// A timetable ruled in the office suite, printed to PDF, with a line of text and an unruled list of tolls close under
// its bottom rule: the table found from its rules keeps to them, and the lines under it are not read as its rows. The
// list of tolls, in the 10 point type of the page drawn at 600 dpi, is a table of its own.
TEST_F(Tables, ATableFoundFromItsRulesEndsAtItsBottomRule) {
  const std::string pdf = test::SourceFolder() + "tests/data/pdf/ferry-tolls-office.pdf";
  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, pdf.c_str(), &handle, 0), REC_OK);
  ASSERT_FALSE(Failed(kRecPreprocessImg(0, handle)));
  ASSERT_FALSE(Failed(kRecRecognizeU8(0, handle, nullptr)));
  std::map<int, std::string> tables;
  for (const LETTER& letter : CPage::CheckHandle(handle)->GetLetters()) {
    if (letter.layout & POS_IN_TABLE && letter.code < 0x80) tables[letter.zone] += static_cast<char>(letter.code);
  }
  kRecFreeImg(handle);
  const auto holding = [&](const char* word) {
    return std::ranges::find_if(tables,
                                [&](const auto& table) { return table.second.find(word) != std::string::npos; });
  };
  ASSERT_NE(holding("Curlew"), tables.end());
  EXPECT_EQ(holding("Curlew")->second.find("Tolls"), std::string::npos) << holding("Curlew")->second;
  EXPECT_EQ(holding("Curlew")->second.find("Walker"), std::string::npos) << holding("Curlew")->second;
  ASSERT_NE(holding("Walker"), tables.end());
  EXPECT_NE(holding("Walker")->second.find("Sheep"), std::string::npos) << holding("Walker")->second;
}

}  // namespace
}  // namespace velmora
