#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engines/reader/line_reader.h"
#include "geometry/rect.h"

namespace velmora::reader {

// The shape that the numbers of a table's column share: figures, and where they have decimals, the point or comma
// before them and how many figures follow it.
struct NumberShape {
  char16_t separator = 0;  // 0 for whole numbers
  size_t decimals = 0;

  bool operator==(const NumberShape&) const = default;
};

// The shape of a reading that is one number alone, "7915" or "771.14"; nothing for any other reading.
std::optional<NumberShape> ShapeOfNumber(std::span<const Symbol> symbols);

// What was read in a cell of a table that holds one line.
struct CellReading {
  RECT cell{};  // on the page
  std::span<const Symbol> symbols;
  size_t blobs = 0;  // of its line
};

// A cell that its column tells to be a number misread, and the shape of its column's numbers.
struct NumberMisread {
  size_t cell;  // its index among the cells given
  NumberShape shape;
  int figure_width = 0;  // the median width of the figures of the column's numbers, in pixels; 0 where unknown
};

// The cells of one table whose column is one of numbers of one shape and which were read as something else, leaving
// a blob unread or mixing figures with letters: an amount that lost its point among figures taken for letters ("TAT"
// for "7.47", "TALIS" for "741.19"), a figure read as a letter among others ("S595", "4B"). Only a column tells: one of
// three such numbers at least, three in four of its cells from its first number to its last; the cell may stand among
// them, above them under the column's head, or below them. The cell holds figures or letters alone, as many blobs as
// such a number has and no more than an amount has. A reading of letters alone on every blob stays.
std::vector<NumberMisread> NumbersMisreadInColumns(std::span<const CellReading> cells);

// Whether a reading of a cell again, confined to figures and the separator, is a number of the column's shape with a
// symbol on each of the line's blobs: figures stand apart, and a reading that left one out is no reading of them.
bool ReadsAsNumberOfColumn(std::span<const Symbol> symbols, NumberShape shape, size_t blobs);

// Whether the reading of a cell again, `again`, is a reading of the same ink as `before`: each figure stands where the
// first reading has it or a letter that the figure looks like ("TAT" for "7.47", not for "1.47"); the separator may
// stand anywhere, as the point that it lost does, in the box of a letter beside it or in none. A reading confined to
// figures is sure of some that are not printed, and the first reading tells them.
bool ReadsAsTheSameInk(std::span<const Symbol> before, std::span<const Symbol> again);

// Whether each figure of a reading of a cell again stands on the ink of one figure: no wider than a figure of the
// column by a good share. Two figures that touch make one blob, which the first reading took for one letter ("B" for
// "13") and the confined reading for one figure.
bool StandsOnOneFigureEach(std::span<const Symbol> again, int figure_width);

// The characters that a cell of the column is read again with.
std::u16string FiguresOf(NumberShape shape);

}  // namespace velmora::reader
