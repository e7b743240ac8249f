#include "imaging/lines/dotted_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/rect.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

struct Rule {
  const char* name;
  int dpi;
  int thickness;  // pixels across
  int length;     // of a dot or dash, pixels
  int gap;        // pixels of white between two
};

// Draws a column rule of dots or dashes down `x` from `top` to `bottom`, with rows of dots across it every `row`
// pixels, as a table's dotted grid has; returns the pieces that stand apart from the rows across.
std::vector<RECT> DrawDottedGrid(PagePainter& page, const Rule& rule, int x, int top, int bottom, int row) {
  std::vector<RECT> apart;
  for (int y = top; y < bottom; y += row) {
    for (int across = x - 200; across < x + 200; across += rule.thickness + rule.gap) {
      page.Fill({across, y, across + rule.thickness, y + rule.thickness});
    }
  }
  for (int y = top; y + rule.length <= bottom; y += rule.length + rule.gap) {
    const RECT piece{x, y, x + rule.thickness, y + rule.length};
    page.Fill(piece);
    const int in_row = (y - top) % row;
    if (in_row > rule.thickness + 1 && in_row + rule.length + 1 < row) apart.push_back(piece);
  }
  return apart;
}

TEST(DottedColumns, FindsTheDotsAndDashesOfAColumnRuleBetweenTheRowsAcrossIt) {
  const Rule rules[] = {
      {"half-point dots", 300, 2, 2, 4},
      {"point dots", 300, 3, 3, 6},
      {"dashes", 300, 3, 12, 5},
      {"dots at 200 dpi", 200, 2, 2, 3},
      {"dashes at 200 dpi", 200, 2, 8, 4},
      // Dots four pixels across and nine apart at 200 dpi, as the enlargement of a gray page to 400 dpi has them.
      {"round dots at 200 dpi", 200, 4, 4, 5},
      {"round dots enlarged", 400, 9, 9, 9},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    PagePainter page(1200, 1400, rule.dpi);
    page.Line(80, 200, "Silver harbor", {.font = "LiberationSans-Regular", .points = 11});
    const std::vector<RECT> dots = DrawDottedGrid(page, rule, 600, 100, 1300, rule.dpi / 4);
    const ImagePtr image = ToImage(page.Pixels(), 1, rule.dpi);
    const std::vector<RECT> found = FindDottedColumns(*image, image->Bounds());
    for (const RECT& dot : dots) {
      EXPECT_TRUE(std::ranges::any_of(found, [&](const RECT& piece) { return piece == dot; }))
          << dot.left << "," << dot.top;
    }
    // Nothing of the text beside the rule, and of the rows across it at most their dots on the column.
    for (const RECT& piece : found) EXPECT_GT(OverlapWidth(piece, {600, 0, 600 + rule.thickness, 0}), 0);
  }
}

// Where a rule across the column was found and erased before, what stood on the column stays: a piece as thick as
// that rule among the dots. The stretches between such pieces are rules each, and the pieces go with them.
TEST(DottedColumns, FindsTheDotsOfAColumnRuleBetweenThePiecesLeftOfErasedRules) {
  const Rule rules[] = {{"dots of 200 dpi enlarged", 300, 4, 1, 2}, {"half-point dots", 300, 2, 2, 4}};
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    constexpr int kRowPitch = 95, kTop = 100, kBottom = 1300, kX = 600;
    PagePainter page(1200, 1400, rule.dpi);
    std::vector<RECT> pieces;
    for (int y = kTop; y + rule.length <= kBottom;) {
      const bool crossing = (y - kTop) % kRowPitch > kRowPitch - rule.length - rule.gap - 5;
      const RECT piece{kX, y, kX + rule.thickness + (crossing ? 1 : 0), y + (crossing ? 5 : rule.length)};
      page.Fill(piece);
      pieces.push_back(piece);
      y = piece.bottom + rule.gap;
    }
    const ImagePtr image = ToImage(page.Pixels(), 1, rule.dpi);
    const std::vector<RECT> found = FindDottedColumns(*image, image->Bounds());
    for (const RECT& piece : pieces) {
      EXPECT_TRUE(std::ranges::any_of(found, [&](const RECT& dot) { return dot == piece; }))
          << piece.left << "," << piece.top;
    }
  }
}

TEST(DottedColumns, TakesNothingOfPrintWhoseMarksStandOneUnderAnother) {
  // A typewritten list stacks its colons, stops and stems in columns; so do the points of a column of prices, and the
  // dots of leaders, which run across.
  PagePainter page(1600, 1600);
  const TextStyle typed{.font = "LiberationMono-Regular", .points = 9, .line_spacing = 1.0};
  for (int line = 0; line < 24; ++line) {
    page.Line(100, 150 + 38 * line, "ii: l.! |i 1.25 .......... 3", typed);
  }
  const ImagePtr image = ToImage(page.Pixels());
  EXPECT_TRUE(FindDottedColumns(*image, image->Bounds()).empty());
}

// Small print at 300 dpi breaks the strokes of its letters, and the breaks of one letter in line after line stand one
// under another at the lines' pitch, thin, short and alike, as a dashed rule's dashes do; but each stands beside the
// rest of its letter, where a rule's dashes stand in the white between the cells. Taken for a rule, they were cleared,
// and the letters cut ("reasonable" read "ccasonable").
TEST(DottedColumns, TakesNothingOfLettersBrokenOneUnderAnother) {
  constexpr int kLinePitch = 36, kStroke = 12, kLines = 20;
  for (const bool beside_their_letters : {true, false}) {
    PagePainter page(800, 1000);
    for (int line = 0; line < kLines; ++line) {
      const int top = 100 + kLinePitch * line;
      page.Fill({400, top, 403, top + kStroke});
      if (beside_their_letters) page.Fill({405, top - 2, 415, top + kStroke});
    }
    const ImagePtr image = ToImage(page.Pixels());
    EXPECT_EQ(FindDottedColumns(*image, image->Bounds()).empty(), beside_their_letters);
    // Nor in a table, where entries stand against a rule over part of each row only.
    const RECT table = image->Bounds();
    EXPECT_EQ(FindDottedColumns(*image, image->Bounds(), std::span(&table, 1)).empty(), beside_their_letters);
  }
}

TEST(DottedColumns, TakesTheRowsOfADottedGridAndLeavesLeaders) {
  PagePainter page(1600, 900);
  const Rule dots{"dots", 300, 2, 2, 4};
  for (const int x : {200, 700, 1200}) DrawDottedGrid(page, dots, x, 100, 500, 1000);
  for (const int y : {100, 300, 498}) {
    for (int x = 200; x < 1202; x += 6) page.Fill({x, y, x + 2, y + 2});
  }
  // A contents line below the grid, its leader running from the entry to the page number.
  const RECT entry = page.Line(200, 700, "Methods", {.font = "LiberationSerif-Regular", .points = 11});
  const RECT number = page.Line(1150, 700, "172", {.font = "LiberationSerif-Regular", .points = 11});
  for (int x = entry.right + 12; x < number.left - 12; x += 10) page.Fill({x, 696, x + 3, 699});
  const ImagePtr image = ToImage(page.Pixels());
  const std::vector<RECT> columns = FindDottedColumns(*image, image->Bounds());
  const std::vector<RECT> rows = FindDottedRows(*image, image->Bounds(), columns);
  EXPECT_FALSE(rows.empty());
  for (const RECT& piece : rows) EXPECT_LT(piece.bottom, 600) << piece.left << "," << piece.top;
  const auto in_row = [&](int y) { return std::ranges::count_if(rows, [&](const RECT& p) { return p.top == y; }); };
  EXPECT_GT(in_row(300), 100);
}

// Where the screen broke a grid's border, its rows run on from the border's place without a column rule there to
// meet; each crosses the two column rules inside the grid, which no leader does.
TEST(DottedColumns, TakesTheRowsThatCrossTwoColumnRulesWhereTheBorderIsLost) {
  PagePainter page(1600, 900);
  const Rule dots{"dots", 300, 2, 2, 4};
  for (const int x : {700, 1200}) DrawDottedGrid(page, dots, x, 100, 500, 1000);
  for (const int y : {100, 300, 498}) {
    for (int x = 200; x < 1400; x += 6) page.Fill({x, y, x + 2, y + 2});
  }
  // A leader that runs up to the first column rule and no further.
  const RECT entry = page.Line(220, 420, "Methods", {.font = "LiberationSerif-Regular", .points = 11});
  for (int x = entry.right + 12; x < 690; x += 10) page.Fill({x, 416, x + 3, 419});
  const ImagePtr image = ToImage(page.Pixels());
  const std::vector<RECT> rows = FindDottedRows(*image, image->Bounds(), FindDottedColumns(*image, image->Bounds()));
  const auto in_row = [&](int y) { return std::ranges::count_if(rows, [&](const RECT& p) { return p.top == y; }); };
  EXPECT_GT(in_row(300), 150);
  EXPECT_EQ(in_row(416), 0);
}

// A table drawn without column rules has only its rows' dashed rules, each alone on its line; a leader of dashes runs
// from an entry to its number, and a row of dots may be a line to write on. The dashes of a hairline that the page's
// enlargement thickened are twice as thick as a dotted column rule's dots.
TEST(DottedColumns, TakesTheDashedRulesOfATableWithoutColumnRulesAndLeavesLeaders) {
  PagePainter page(1600, 900);
  const auto dashes = [&](int y, int from, int to, int length, int thickness) {
    for (int x = from; x + length <= to; x += length + 6) page.Fill({x, y, x + length, y + thickness});
  };
  for (const int y : {100, 250, 400}) dashes(y, 200, 1400, 15, 7);
  page.Line(260, 190, "Quarterly tallies", {.font = "LiberationSerif-Regular", .points = 11});
  page.Line(860, 340, "Harbour dues", {.font = "LiberationSerif-Regular", .points = 11});
  dashes(550, 200, 1400, 3, 3);
  const RECT entry = page.Line(200, 700, "Methods", {.font = "LiberationSerif-Regular", .points = 11});
  const RECT number = page.Line(1150, 700, "172", {.font = "LiberationSerif-Regular", .points = 11});
  dashes(694, entry.right + 12, number.left - 12, 12, 3);
  const ImagePtr image = ToImage(page.Pixels());
  const std::vector<RECT> rows = FindDottedRows(*image, image->Bounds(), FindDottedColumns(*image, image->Bounds()));
  const auto in_row = [&](int y) { return std::ranges::count_if(rows, [&](const RECT& p) { return p.top == y; }); };
  for (const int y : {100, 250, 400}) EXPECT_GT(in_row(y), 50) << y;
  EXPECT_EQ(in_row(550), 0);
  EXPECT_EQ(in_row(694), 0);
}

// In a table zone, a ledger's dotted column rules have each cell's entry set hard against them, its letters beside a
// third of their dots; and a table of dotted row rules alone has no column rule for its rows to run between. Both are
// rules of the table; on a page without the table zone, neither is told from print.
TEST(DottedColumns, TakesTheDottedRulesThatRunAcrossATable) {
  constexpr RECT kLedger{200, 100, 1300, 900}, kRowsOnly{200, 1000, 1300, 1500};
  PagePainter page(1600, 1600);
  for (const int x : {200, 700, 1200})
    DrawDottedGrid(page, {"dots", 300, 2, 2, 4}, x, kLedger.top, kLedger.bottom, 100);
  for (int y = kLedger.top; y < kLedger.bottom; y += 100) {
    for (int x = kLedger.left; x < kLedger.right; x += 6) page.Fill({x, y, x + 2, y + 2});
    for (const int x : {200, 700})
      page.Line(x + 3, y + 45, "Harbour", {.font = "LiberationSerif-Regular", .points = 11});
  }
  for (int y = kRowsOnly.top; y < kRowsOnly.bottom; y += 100) {
    for (int x = kRowsOnly.left; x < kRowsOnly.right; x += 6) page.Fill({x, y, x + 2, y + 2});
    page.Line(260, y + 70, "Quarterly tallies", {.font = "LiberationSerif-Regular", .points = 11});
  }
  const ImagePtr image = ToImage(page.Pixels());
  for (const bool zoned : {false, true}) {
    SCOPED_TRACE(zoned ? "in table zones" : "without table zones");
    const std::vector<RECT> tables = zoned ? std::vector<RECT>{kLedger, kRowsOnly} : std::vector<RECT>{};
    const std::vector<RECT> columns = FindDottedColumns(*image, image->Bounds(), tables);
    const std::vector<RECT> rows = FindDottedRows(*image, image->Bounds(), columns, tables);
    const auto on_column = [&](int x) {
      return std::ranges::count_if(columns, [&](const RECT& p) { return p.left == x; });
    };
    const auto in_row = [&](int y) { return std::ranges::count_if(rows, [&](const RECT& p) { return p.top == y; }); };
    EXPECT_EQ(on_column(700) > 100, zoned);
    EXPECT_EQ(in_row(1200) > 100, zoned);
    // Nothing of the entries.
    for (const RECT& piece : columns) EXPECT_LE(Width(piece), 6);
  }
}

// A contents page or a price list that the zoning took for a table runs its leaders across most of the zone's width,
// each from an entry to its number, its dots on their baseline; a dotted rule between the rows of the same zone runs
// from edge to edge with no letter on its line. The rule goes and the leaders stay.
TEST(DottedColumns, LeavesTheLeadersOfAContentsPageZonedAsATable) {
  constexpr RECT kZone{100, 100, 1500, 900};
  constexpr int kRuleY = 475;
  PagePainter page(1600, 1000);
  const TextStyle style{.font = "LiberationSerif-Regular", .points = 12};
  std::vector<int> leaders;
  const char* entries[] = {"The long road", "Winter at the mill", "Letters from the coast", "A harbour in fog"};
  const char* numbers[] = {"7", "23", "118", "240"};
  for (int k = 0; k < 4; ++k) {
    const int baseline = 200 + 100 * k + (k >= 3 ? 100 : 0);
    const RECT entry = page.Line(kZone.left + 20, baseline, entries[k], style);
    const RECT number = page.Line(kZone.right - 20 - 15 * static_cast<int>(std::string(numbers[k]).size()), baseline,
                                  numbers[k], style);
    for (int x = entry.right + 12; x + 3 < number.left - 10; x += 12) page.Fill({x, baseline - 3, x + 3, baseline});
    leaders.push_back(baseline - 3);
  }
  for (int x = kZone.left; x + 2 <= kZone.right; x += 6) page.Fill({x, kRuleY, x + 2, kRuleY + 2});
  const ImagePtr image = ToImage(page.Pixels());
  const std::vector<RECT> tables{kZone};
  const std::vector<RECT> rows =
      FindDottedRows(*image, image->Bounds(), FindDottedColumns(*image, image->Bounds(), tables), tables);
  const auto in_row = [&](int y) { return std::ranges::count_if(rows, [&](const RECT& p) { return p.top == y; }); };
  for (const int y : leaders) EXPECT_EQ(in_row(y), 0) << y;
  EXPECT_GT(in_row(kRuleY), 100);
}

// A gray dashed rule that a bilevel print screened falls apart, dash by dash, into pieces of uneven lengths with slits
// between them; the dashes themselves keep their length and their gaps.
void DrawScreenedDash(PagePainter& page, int along, int across, bool vertical) {
  constexpr int kDash = 10, kSlit = 2;
  constexpr int kSplits[] = {3, 5, 2, 6};
  const int split = kSplits[(along / 17) % 4];
  const auto fill = [&](int from, int to, int top, int bottom) {
    page.Fill(vertical ? RECT{across + top, from, across + bottom, to} : RECT{from, across + top, to, across + bottom});
  };
  fill(along, along + split, 0, 3);
  fill(along + split + kSlit, along + kDash, 1, 3);
}

TEST(DottedColumns, TakesTheRulesOfAGridOfScreenedDashes) {
  constexpr int kStep = 17, kTop = 100, kBottom = 500, kLeft = 200, kRight = 1200;
  PagePainter page(1600, 700);
  for (const int x : {kLeft, 700, kRight}) {
    for (int y = kTop + 6; y + 10 < kBottom; y += kStep) DrawScreenedDash(page, y, x, true);
  }
  for (const int y : {kTop, 300, kBottom - 3}) {
    for (int x = kLeft + 6; x + 10 < kRight; x += kStep) DrawScreenedDash(page, x, y, false);
  }
  page.Line(260, 200, "Quarterly tallies", {.font = "LiberationSerif-Regular", .points = 11});
  const ImagePtr source = ToImage(page.Pixels());
  const ImagePtr target = ToImage(page.Pixels());
  EraseDottedRules(*source, *target);
  const Picture erased = ToPicture(*target);
  int left = 0, words = 0;
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 1600; ++x) {
      if (erased.At(x, y) == 255) continue;
      (y > 150 && y < 220 && x > 250 && x < 700 ? words : left) += 1;
    }
  }
  EXPECT_EQ(left, 0);
  EXPECT_GT(words, 500);
}

TEST(DottedColumns, ErasesTheFoundPiecesFromAnotherImageOfThePage) {
  PagePainter page(800, 1000);
  DrawDottedGrid(page, {"dots", 300, 2, 2, 4}, 400, 100, 900, 900);
  const ImagePtr source = ToImage(page.Pixels());
  const ImagePtr target = ToImage(page.Pixels());
  EraseDottedRules(*source, *target);
  const Picture erased = ToPicture(*target);
  for (int y = 110; y < 890; ++y) EXPECT_EQ(erased.At(400, y), 255) << y;
}

}  // namespace
}  // namespace velmora::test
