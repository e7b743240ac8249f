/*
 * Runs short HTML texts through ParseHtmlText and compares the letters, block formats and table
 * grid that come back, then tries the colour and CSS parsers by themselves. Parsed makes the call
 * in its constructor and keeps letters, result and return code together, so a test builds one and
 * reads its fields. Grid numbering gets a second check: ModelCells works out the cell numbers from
 * the spans by a slow, direct method, and CellsOf flattens the reader's grid into the same
 * row-by-row order. Colours are written 0x00BBGGRR, so pure red is 0x0000FF.
 */
#include "page/html/html_text_reader.h"

#include <gmock/gmock.h>

#include <random>
#include <string>

#include "page/html/html_styles.h"
#include "page/letters/letter_store.h"

namespace velmora {
namespace {

// Joins the codes in store order, including the blanks that the reader adds, which is why the
// expected strings end in a space.
std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) text += letter.code;
  return text;
}

// Zone 3 and language 7 differ on purpose of the check: if the two arguments were mixed up, the
// first test would show it. Nothing is asserted here, so refused texts can be examined too.
struct Parsed {
  CLetterCont letters;
  HtmlParseResult result;
  RECERR code = REC_OK;

  explicit Parsed(const char* html) { code = ParseHtmlText(html, &letters, 3, 7, &result); }
  COLORREF Foreground(int i) const { return letters.GetColour(letters[i].fgColour); }
  COLORREF Background(int i) const { return letters.GetColour(letters[i].bgColour); }
  std::string Face(int i) const { return letters.GetFontFace(letters[i]); }
};

TEST(HtmlTextReader, RunsOfSpaceBecomeOneSpaceAndTheTextEnds) {
  const Parsed parsed("a  b");
  EXPECT_EQ(parsed.code, REC_OK);
  EXPECT_EQ(TextOf(parsed.letters), u"a b ");
  EXPECT_TRUE(parsed.letters[0].layout & POS_WORD_END);
  // 0x000B has three bits, and the comparison demands all of them on the closing blank.
  EXPECT_EQ(parsed.letters.Last().layout & 0x000B, 0x000B);
  const LETTER& a = parsed.letters[0];
  EXPECT_EQ(a.fontSize, 12.0f);
  EXPECT_EQ(parsed.Face(0), "Times New Roman");
  EXPECT_EQ(a.style, 0x0065);
  EXPECT_EQ(parsed.Foreground(0), 0x000000u);
  EXPECT_EQ(a.zone, 3);
  EXPECT_EQ(a.language, 7);
  EXPECT_EQ(a.secondLanguage, -1);
}

TEST(HtmlTextReader, ParagraphsGetFormatsOfTheirOwn) {
  const Parsed parsed(R"(<p>x</p><p align="RIGHT">y</p>)");
  EXPECT_EQ(TextOf(parsed.letters), u"x y ");
  // Letter 1 is the blank behind x, so the end of a paragraph is marked there even when another
  // paragraph follows.
  EXPECT_EQ(parsed.letters[1].layout & 0x0003, 0x0003);
  ASSERT_EQ(parsed.result.formats.size(), 2u);
  EXPECT_EQ(parsed.result.formats[1].align, TextAlign::kRight);
  EXPECT_EQ(parsed.result.rows, 0);
}

TEST(HtmlTextReader, InlineTagsChangeTheStyleUntilTheirEnd) {
  const Parsed parsed(R"(<b>x</b>y<i>z</i><u>w</u><font color="red" size=20 face=Arial>r</font>s)"
                      R"(<tt>t</tt><mark>m</mark></font>q)");
  // Each piece of text is one character, so letter numbers follow this string: r is 4 inside the
  // font tag, s is 5 after it, and q is 8 after the surplus end tag.
  ASSERT_EQ(TextOf(parsed.letters), u"xyzwrstmq ");
  EXPECT_EQ(parsed.letters[0].style & STY_WEIGHT_MASK, STY_BOLD);
  EXPECT_EQ(parsed.letters[1].style & STY_WEIGHT_MASK, STY_NORMAL);
  EXPECT_EQ(parsed.letters[2].style & STY_SLANT_MASK, STY_ITALIC);
  EXPECT_TRUE(parsed.letters[3].style & STY_UNDERLINE);
  EXPECT_EQ(parsed.Foreground(4), 0x0000FFu);
  EXPECT_EQ(parsed.letters[4].fontSize, 20.0f);
  EXPECT_EQ(parsed.Face(4), "Arial");
  // The face bits in the style go with the face name: 0 for Arial, 0x90 for Courier New below.
  EXPECT_EQ(parsed.letters[4].style & STY_FACE_MASK, 0);
  EXPECT_EQ(parsed.Foreground(5), 0x000000u);
  EXPECT_EQ(parsed.Face(5), "Times New Roman");
  EXPECT_EQ(parsed.Face(6), "Courier New");
  EXPECT_EQ(parsed.letters[6].style & STY_FACE_MASK, 0x90);
  EXPECT_EQ(parsed.Background(7), 0x00FFFFu);
  // An end tag without its start takes back zero values.
  EXPECT_EQ(parsed.letters[8].fontSize, 0.0f);
  EXPECT_EQ(parsed.letters[8].fontFace, 0);
}

// A table cannot start once there is text before it, but a lone blank leaves no letter, so a comes
// first. A row end outside a table is refused with the same code.
TEST(HtmlTextReader, TextBeforeATableIsRefusedButBlanksAreDropped) {
  EXPECT_EQ(Parsed("x<table><tr><td>a</td></tr></table>").code, API_PARAMETER_ERR);
  const Parsed blank(" <table><tr><td>a</td></tr></table>");
  EXPECT_EQ(blank.code, REC_OK);
  EXPECT_EQ(TextOf(blank.letters).front(), u'a');
  EXPECT_EQ(Parsed("x</tr>").code, API_PARAMETER_ERR);
}

// By rows the grid is 0 1, 0 2, 3 4. The first cell reaches into the second row, so c finds column
// 0 taken and moves to column 1. Nothing stands to the right of d, and that slot becomes cell 4.
TEST(HtmlTextReader, SpansMarkTheGridAndFreeSlotsBecomeCells) {
  const Parsed parsed(R"(<table><tr><td rowspan="2">a</td><td>b</td></tr><tr><td>c</td></tr>)"
                      R"(<tr><td>d</td></tr></table>)");
  ASSERT_EQ(parsed.code, REC_OK);
  ASSERT_EQ(parsed.result.rows, 3);
  ASSERT_EQ(parsed.result.columns, 2);
  const auto& grid = parsed.result.grid;
  EXPECT_EQ(grid[0][0].cell, 0);
  EXPECT_EQ(grid[1][0].cell, 0);
  EXPECT_EQ(grid[0][1].cell, 1);
  EXPECT_EQ(grid[1][1].cell, 2);  // c starts one column further right
  EXPECT_EQ(grid[2][0].cell, 3);
  EXPECT_EQ(grid[2][1].cell, 4);  // free, numbered at the end
  EXPECT_GE(grid[2][1].format, 0);
  const BlockFormat& cell_format = parsed.result.formats[grid[0][1].format];
  // The markup asks for no border, yet the cell has one. Index 0 is the left side and 3 the
  // bottom.
  EXPECT_EQ(cell_format.cell.borderStyle[0], LS_SOLID);
  EXPECT_EQ(cell_format.cell.borderWidth[3], 1);
  for (const LETTER& letter : parsed.letters) {
    if (letter.code == u'd') {
      EXPECT_EQ(letter.cellIndex, 3);
    }
    if (letter.code == u'c') {
      EXPECT_EQ(letter.cellIndex, 2);
    }
  }
}

TEST(HtmlTextReader, ACellBeforeAnyRowOpensOne) {
  const Parsed parsed("<table><td>a</td><td>b</td></table>");
  EXPECT_EQ(parsed.code, REC_OK);
  // The first cell opens the row and the second joins it instead of opening another.
  ASSERT_EQ(parsed.result.rows, 1);
  EXPECT_EQ(parsed.result.columns, 2);
  EXPECT_EQ(parsed.result.grid[0][1].cell, 1);
}

TEST(HtmlTextReader, HugeSpansAreRefused) {
  // The second table would have 100000 rows of one column, fewer slots than the million tested
  // below, so it is not the product alone that gets a table refused.
  for (const char* html : {R"(<table><tr><td colspan="2000000000">a</td></tr></table>)",
                           R"(<table><tr><td rowspan="100000">a</td></tr></table>)"}) {
    const Parsed parsed(html);
    EXPECT_EQ(parsed.code, API_PARAMETER_ERR) << html;
    EXPECT_LE(parsed.result.rows * parsed.result.columns, 1000000);
  }
}

// The cells of a table whose rows hold cells of the given spans, placed and numbered as the reader's rules state them,
// one slot at a time.
std::vector<int32_t> ModelCells(const std::vector<std::vector<std::pair<int, int>>>& rows) {
  std::vector<std::vector<int32_t>> grid;
  // Never shrinks the grid, as both sizes are raised to at least the present ones. The existing
  // rows are widened first, because the second resize gives the new width only to the rows it
  // adds.
  const auto grow = [&](size_t height, size_t width) {
    width = std::max(width, grid.empty() ? 0 : grid.front().size());
    for (auto& row : grid) row.resize(width, GridSlot::kFree);
    grid.resize(std::max(height, grid.size()), std::vector<int32_t>(width, GridSlot::kFree));
  };
  int cell = -1;
  for (size_t row = 1; row <= rows.size(); ++row) {
    size_t column = 0;
    for (const auto& [columns, row_span] : rows[row - 1]) {
      // Column counts from 1 and goes up before the test, so a cell tries the next slot and then
      // moves right past taken ones. The loop ends because growing adds a free slot at the right
      // edge.
      do {
        grow(row, ++column);
      } while (grid[row - 1][column - 1] != GridSlot::kFree);
      // A cell with a span below 1 uses up a number but marks no slot. Column spans 1, 0, 1 in one
      // row give 0, free, 2, which the filling below turns into 0, 1, 3.
      ++cell;
      if (columns < 1 || row_span < 1) continue;
      grow(row - 1 + row_span, column - 1 + columns);
      for (int r = 0; r < row_span; ++r) {
        for (int c = 0; c < columns; ++c) grid[row - 1 + r][column - 1 + c] = cell;
      }
    }
  }
  std::vector<int32_t> numbers;
  for (const auto& row : grid) numbers.insert(numbers.end(), row.begin(), row.end());
  // A free slot gets one more than the slot before it, and later numbers above that earlier one
  // move up. Rows 0 0 0, 1 free free, 2 free free become 0 0 0, 1 2 3, 4 5 6. Slot 0 has nothing
  // before it, so the loop starts at 1.
  for (size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] != GridSlot::kFree) continue;
    const int32_t before = numbers[i - 1];
    numbers[i] = before + 1;
    for (size_t later = i + 1; later < numbers.size(); ++later) {
      if (numbers[later] > before) ++numbers[later];
    }
  }
  return numbers;
}

std::vector<int32_t> CellsOf(const HtmlParseResult& result) {
  std::vector<int32_t> cells;
  for (const auto& row : result.grid) {
    for (const GridSlot& slot : row) cells.push_back(slot.cell);
  }
  return cells;
}

// Ragged rows and spans leave free slots everywhere. What they are numbered does not depend on how many there are.
TEST(HtmlTextReader, FreeSlotsAreNumberedByTheRuleInAnyGrid) {
  // The fixed seed repeats the same 500 tables in each run, and a failure prints its HTML.
  std::mt19937 random(5);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::vector<std::pair<int, int>>> rows(random() % 5 + 1);
    std::string html = "<table>";
    for (auto& row : rows) {
      html += "<tr>";
      row.resize(random() % 4);
      for (auto& [columns, row_span] : row) {
        // Spans of 0 are included, as they take a cell number without covering a slot.
        columns = static_cast<int>(random() % 4);
        row_span = static_cast<int>(random() % 3);
        html += "<td colspan=" + std::to_string(columns) + " rowspan=" + std::to_string(row_span) + ">x</td>";
      }
      html += "</tr>";
    }
    const Parsed parsed((html + "</table>").c_str());
    ASSERT_EQ(parsed.code, REC_OK) << html;
    EXPECT_EQ(CellsOf(parsed.result), ModelCells(rows)) << html;
  }

  // One wide cell over many narrow rows: every slot of those rows but the first is free.
  constexpr int kSide = 400;
  std::string html = "<table><tr><td colspan=" + std::to_string(kSide) + ">w</td></tr>";
  for (int row = 1; row < kSide; ++row) html += "<tr><td>n</td></tr>";
  const Parsed wide((html + "</table>").c_str());
  ASSERT_EQ(wide.code, REC_OK);
  ASSERT_EQ(wide.result.rows, kSide);
  // ModelCells rescans the remaining slots for each free one, too slow for 160000 slots, so a
  // formula gives the expected numbers.
  const std::vector<int32_t> cells = CellsOf(wide.result);
  for (int row = 1; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      // Row 0 is all cell 0, and from row 1 the numbers rise by one per slot: row 2, column 3 is 1
      // + 400 + 3 = 404.
      ASSERT_EQ(cells[row * kSide + column], 1 + (row - 1) * kSide + column) << row << " " << column;
    }
  }
  std::vector<int> narrow_cells;
  for (const LETTER& letter : wide.letters) {
    if (letter.code == u'n') narrow_cells.push_back(letter.cellIndex);
  }
  ASSERT_EQ(narrow_cells.size(), kSide - 1u);
  for (int row = 1; row < kSide; ++row) {
    // Row 165 starts with cell 1 + 164 * 400 = 65601, which the letter holds as 65.
    EXPECT_EQ(narrow_cells[row - 1], static_cast<uint16_t>(1 + (row - 1) * kSide)) << row;  // a letter keeps 16 bits
  }
}

TEST(HtmlTextReader, CellSizesAndHeaders) {
  const Parsed parsed(R"(<table><tr><th width="50%">h</th><td width=40px height="-7">a</td><td width=40>b</td>)"
                      R"(</tr></table>)");
  const auto& row = parsed.result.grid[0];
  // A percentage is stored as its negative, a plain number as it is, and 40px, with its unit, as
  // 0. A plain -7 therefore looks the same as 7%.
  EXPECT_EQ(row[0].width, -50);
  EXPECT_EQ(row[1].width, 0);
  EXPECT_EQ(row[1].height, -7);
  EXPECT_EQ(row[2].width, 40);
  EXPECT_EQ(parsed.result.formats[row[0].format].align, TextAlign::kCenter);
  EXPECT_EQ(parsed.letters[0].style & STY_WEIGHT_MASK, STY_BOLD);
  EXPECT_EQ(parsed.letters[2].style & STY_WEIGHT_MASK, STY_NORMAL);  // the cell's end restores the weight

  // A percentage whose negative has no 32-bit value is no length.
  const Parsed far(R"(<table><tr><td height="-2147483648%">a</td><td height="-2147483647%">b</td></tr></table>)");
  EXPECT_EQ(far.result.grid[0][0].height, 0);
  EXPECT_EQ(far.result.grid[0][1].height, 2147483647);
}

TEST(HtmlTextReader, CapitalTagsAreIgnored) {
  // Tag names match in lower case only, whereas colour names and CSS keywords may have capitals.
  const Parsed parsed("<B>x</B>");
  EXPECT_EQ(parsed.letters[0].style & STY_WEIGHT_MASK, STY_NORMAL);
}

// Both fields start at 1, a value that no style below sets, so a field still at 1 shows that its
// setter was not called.
struct Colours : CssTarget {
  COLORREF foreground = 1, background = 1;
  void SetForeground(COLORREF colour) override { foreground = colour; }
  void SetBackground(COLORREF colour) override { background = colour; }
};

TEST(HtmlStyles, ColourForms) {
  EXPECT_EQ(ParseHtmlColour("RebeccaPurple"), 0x993366u);
  EXPECT_EQ(ParseHtmlColour("Grey"), 0x808080u);
  EXPECT_EQ(ParseHtmlColour("#ff8000"), 0x0080FFu);
  EXPECT_EQ(ParseHtmlColour("rgb(1,2,3)"), 0x030201u);
  // A part above 255 keeps its low byte: 257 becomes 1.
  EXPECT_EQ(ParseHtmlColour("rgb(257, 2, 3)"), 0x030201u);
  EXPECT_EQ(ParseHtmlColour("#f00"), std::nullopt);
  EXPECT_EQ(ParseHtmlColour("reddish"), std::nullopt);
}

TEST(HtmlStyles, CssDeclarations) {
  BlockFormat format;
  Colours colours;
  ApplyCssStyle("color: rgb(1,2,3); border-left-color: blue; text-align: Justify; background-color:#000010", format,
                colours);
  EXPECT_EQ(colours.foreground, 0x030201u);
  EXPECT_EQ(colours.background, 0x100000u);
  EXPECT_EQ(format.align, TextAlign::kJustify);
  EXPECT_EQ(format.cell.borderColor[0], 0xFF0000u);  // left
  EXPECT_EQ(format.cell.borderColor[1], 0x030201u);  // the text colour filled the unset ones

  // A fresh object is needed, since the earlier one already holds the very colour that this text
  // would set.
  Colours spaced;
  ApplyCssStyle("color: rgb(1, 2, 3)", format, spaced);
  EXPECT_EQ(spaced.foreground, 1u);  // split at its blanks, so no colour

  BlockFormat borders;
  // Three widths stand for top, sides and bottom, two styles for top with bottom and then sides,
  // and thick counts as 5. The last declaration has only a colour and must leave the widths and
  // styles alone.
  ApplyCssStyle("border-width: 1px thick 7px; border-style: dotted dashed; border: red", borders, colours);
  // Left, top, right, bottom.
  EXPECT_EQ(borders.cell.borderWidth[0], 5);
  EXPECT_EQ(borders.cell.borderWidth[1], 1);
  EXPECT_EQ(borders.cell.borderWidth[2], 5);
  EXPECT_EQ(borders.cell.borderWidth[3], 7);
  EXPECT_EQ(borders.cell.borderStyle[1], LS_DOTTED);
  EXPECT_EQ(borders.cell.borderStyle[0], LS_DASHED);
  EXPECT_EQ(borders.cell.borderColor[3], 0x0000FFu);
  ApplyCssStyle(":x;border-top:solid;;", borders, colours);  // nothing to apply
}

}  // namespace
}  // namespace velmora
