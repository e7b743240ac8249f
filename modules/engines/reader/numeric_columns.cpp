#include "engines/reader/numeric_columns.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/unicode.h"

namespace velmora::reader {
namespace {

constexpr std::u16string_view kSeparators = u".,";

// A column tells its cells' shape where it holds this many numbers of one shape at least.
constexpr size_t kFewestNumbersOfAColumn = 3;
// And where they make up this share of its cells between its first number and its last at least.
constexpr size_t kNumbersPerCell = 3, kCellsPerNumbers = 4;
// The most blobs that an amount stands on, "1,250.00" and the like.
constexpr size_t kMostBlobsOfANumber = 8;
// Cells of one column share their edges, to within a pixel or two of a rule's width.
constexpr int kColumnEdgeSlack = 2;
// A figure is no wider than the column's figures by more than this share; two touching are wider by more.
constexpr double kWidestFigurePerColumnFigure = 1.4;

bool IsFigure(const Symbol& symbol) { return isdigit_uni(symbol.code); }

// The letters and marks that each figure is read as where it is taken for a letter, in lining and old-style figures.
constexpr std::u16string_view kFiguresReadAsLetters[] = {
    u"OoDQUuCc", u"IlLiJj|!", u"Zz", u"BJ", u"AHhqy", u"Ss", u"Gb", u"TZ", u"BSsg&", u"gqOoP",
};

bool IsSeparator(char16_t code) { return kSeparators.find(code) != std::u16string_view::npos; }

// Whether the figure, or the separator, `again` may have been read as `before`.
bool MayBeReadAs(char16_t again, char16_t before) {
  if (again == before) return true;
  if (!isdigit_uni(again) || again > u'9') return false;
  return kFiguresReadAsLetters[again - u'0'].find(before) != std::u16string_view::npos;
}

bool SharesColumn(const RECT& cell, const RECT& other) {
  return std::abs(cell.left - other.left) <= kColumnEdgeSlack && std::abs(cell.right - other.right) <= kColumnEdgeSlack;
}

// A reading that may be figures misread: one word of letters and figures, with a separator at most between them.
bool MayBeFigures(std::span<const Symbol> symbols) {
  if (symbols.empty()) return false;
  size_t separators = 0;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& symbol = symbols[i];
    if (i > 0 && symbol.starts_word) return false;
    if (IsSeparator(symbol.code)) {
      ++separators;
    } else if (!isalpha_uni(symbol.code) && !IsFigure(symbol)) {
      return false;
    }
  }
  return separators <= 1;
}

// Whether a reading shows itself to be no word as printed: it left a blob of its line unread, or mixes figures with its
// letters ("S595", "4B"). A reading of letters alone with a symbol on every blob may be a word, as the head of a
// column of whole numbers is ("Tons"), and stays.
bool ShowsAMisreading(const CellReading& cell) {
  return cell.symbols.size() < cell.blobs || std::ranges::any_of(cell.symbols, IsFigure);
}

// The fewest blobs that a number of the shape stands on: a figure before the separator, the separator and its
// decimals; two figures for a whole number, as a lone mark or a dash in a cell stands for none.
size_t FewestBlobsOf(NumberShape shape) { return shape.separator ? shape.decimals + 2 : 2; }

// The median width of the boxed figures of the column's numbers of the shape; 0 where none is boxed.
int MedianFigureWidth(std::span<const CellReading> cells, const std::vector<size_t>& column,
                      const std::vector<std::optional<NumberShape>>& shapes, NumberShape shape) {
  std::vector<int> widths;
  for (size_t at = 0; at < column.size(); ++at) {
    if (shapes[at] != shape) continue;
    for (const Symbol& symbol : cells[column[at]].symbols) {
      if (IsFigure(symbol) && symbol.box.right > symbol.box.left) widths.push_back(symbol.box.right - symbol.box.left);
    }
  }
  if (widths.empty()) return 0;
  std::ranges::nth_element(widths, widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2));
  return widths[widths.size() / 2];
}

}  // namespace

std::optional<NumberShape> ShapeOfNumber(std::span<const Symbol> symbols) {
  if (symbols.empty() || !IsFigure(symbols.front()) || !IsFigure(symbols.back())) return std::nullopt;
  NumberShape shape;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& symbol = symbols[i];
    if (i > 0 && symbol.starts_word) return std::nullopt;
    if (IsFigure(symbol)) {
      if (shape.separator) ++shape.decimals;
    } else if (IsSeparator(symbol.code) && !shape.separator) {
      shape.separator = symbol.code;
    } else {
      return std::nullopt;
    }
  }
  return shape;
}

std::vector<NumberMisread> NumbersMisreadInColumns(std::span<const CellReading> cells) {
  std::vector<NumberMisread> misread;
  std::vector<bool> placed(cells.size(), false);
  for (size_t first = 0; first < cells.size(); ++first) {
    if (placed[first]) continue;
    std::vector<size_t> column;
    for (size_t i = first; i < cells.size(); ++i) {
      if (!placed[i] && SharesColumn(cells[first].cell, cells[i].cell)) column.push_back(i), placed[i] = true;
    }
    std::ranges::sort(column, {}, [&](size_t i) { return cells[i].cell.top; });
    std::vector<std::optional<NumberShape>> shapes;
    for (const size_t i : column) shapes.push_back(ShapeOfNumber(cells[i].symbols));
    // The shape that most of the column's numbers have.
    std::optional<NumberShape> shape;
    size_t most = 0;
    for (const std::optional<NumberShape>& candidate : shapes) {
      if (!candidate) continue;
      const auto count = static_cast<size_t>(std::ranges::count(shapes, candidate));
      if (count > most) most = count, shape = candidate;
    }
    if (!shape || most < kFewestNumbersOfAColumn) continue;
    const auto is_number = [&](size_t at) { return shapes[at] == shape; };
    size_t top = 0, bottom = shapes.size() - 1;
    while (!is_number(top)) ++top;
    while (!is_number(bottom)) --bottom;
    if (kCellsPerNumbers * most < kNumbersPerCell * (bottom - top + 1)) continue;
    for (size_t at = 0; at < column.size(); ++at) {
      const CellReading& cell = cells[column[at]];
      if (is_number(at) || !MayBeFigures(cell.symbols) || !ShowsAMisreading(cell)) continue;
      if (cell.blobs < FewestBlobsOf(*shape) || cell.blobs > kMostBlobsOfANumber) continue;
      misread.push_back({column[at], *shape, MedianFigureWidth(cells, column, shapes, *shape)});
    }
  }
  return misread;
}

bool ReadsAsNumberOfColumn(std::span<const Symbol> symbols, NumberShape shape, size_t blobs) {
  return symbols.size() == blobs && ShapeOfNumber(symbols) == shape;
}

bool ReadsAsTheSameInk(std::span<const Symbol> before, std::span<const Symbol> again) {
  for (const Symbol& symbol : again) {
    // The point that the first reading lost may lie in the box of a letter beside it.
    if (IsSeparator(symbol.code)) continue;
    const int middle = (symbol.box.left + symbol.box.right) / 2;
    const auto under = std::ranges::find_if(
        before, [&](const Symbol& read) { return read.box.left <= middle && middle < read.box.right; });
    if (under == before.end() || !MayBeReadAs(symbol.code, under->code)) return false;
  }
  return true;
}

bool StandsOnOneFigureEach(std::span<const Symbol> again, int figure_width) {
  if (figure_width <= 0) return false;
  return std::ranges::none_of(again, [&](const Symbol& symbol) {
    return IsFigure(symbol) && symbol.box.right - symbol.box.left > kWidestFigurePerColumnFigure * figure_width;
  });
}

std::u16string FiguresOf(NumberShape shape) {
  std::u16string figures = u"0123456789";
  if (shape.separator) figures += shape.separator;
  std::ranges::sort(figures);
  return figures;
}

}  // namespace velmora::reader
