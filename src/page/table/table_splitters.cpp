// CTable: counting, walking and removing the lines between cells, and setting their look.
#include "page/table/table.h"
#include "page/table/table_axis.h"
#include "support/function_ref.h"

namespace velmora {
namespace {

// The distinct positions, ascending, at which a cell begins inside the table.
std::vector<int> InnerLines(std::span<const CTableCell> cells, const TableAxis& axis) {
  std::vector<int> lines;
  for (const CTableCell& cell : cells) {
    if (cell.rect.*axis.low > 0) lines.push_back(cell.rect.*axis.low);
  }
  std::ranges::sort(lines);
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// Gives the number of cells if none begins inside the table, which leaves the cursor past the last
// cell. The callers sort for the same axis beforehand, so the cells on the table's edge come first
// and are skipped together.
int FirstInnerCell(std::span<const CTableCell> cells, const TableAxis& axis) {
  const auto found = std::ranges::find_if(cells, [&](const CTableCell& cell) { return cell.rect.*axis.low > 0; });
  return static_cast<int>(found - cells.begin());
}

bool ContinuesRow(const RECT& left, const RECT& right) { return left.top == right.top && left.right == right.left; }

HSplitterSegment SegmentOver(std::span<const CTableCell> cells, int first, int last) {
  HSplitterSegment segment{cells[first].rect.top, cells[first].rect.left, cells[last].rect.right, first};
  // The styles along the run are OR-ed together, so the result may combine those of different
  // cells.
  for (int i = first; i <= last; ++i)
    segment.style = static_cast<RLSTYLE>(segment.style | cells[i].borderStyle[kTopSide]);
  return segment;
}

// Applies `change` to a border of a cell and to the borders that face it.
RECERR ChangeBorder(std::span<CTableCell> cells, int index, BORDERINDEX border,
                    FunctionRef<void(CTableCell&, CellSide)> change) {
  if (index < 0 || index >= std::ssize(cells) || !IsBorder(border)) return TableRefusal();
  const TableAxis& axis = AxisOf(border);
  const bool low = IsLowBorder(border);
  const RECT& own = cells[index].rect;

  // Facing cells are gathered before anything is changed, so a refusal leaves the table as it was.
  std::vector<CTableCell*> facing;
  for (CTableCell& cell : cells) {
    const RECT& rect = cell.rect;
    if (low ? rect.*axis.high != own.*axis.low : rect.*axis.low != own.*axis.high) continue;
    if (rect.*axis.end <= own.*axis.begin || rect.*axis.begin >= own.*axis.end) continue;
    // For a border from 100 to 200, neighbours at 100 to 150 and 150 to 200 are both changed,
    // while one at 150 to 250 makes the call fail.
    if (rect.*axis.begin < own.*axis.begin || rect.*axis.end > own.*axis.end) return TableRefusal();
    facing.push_back(&cell);
  }
  change(cells[index], low ? axis.low_side : axis.high_side);
  for (CTableCell* cell : facing) change(*cell, low ? axis.high_side : axis.low_side);
  return REC_OK;
}

// Whether `next` follows `cell` across a line of the axis, and the two form a rectangle.
bool Abuts(const CTableCell& cell, const CTableCell& next, const TableAxis& axis) {
  return cell.rect.*axis.high == next.rect.*axis.low && cell.rect.*axis.begin == next.rect.*axis.begin &&
         cell.rect.*axis.end == next.rect.*axis.end;
}

// Whether the borders that would join up if the cells were merged have one style.
bool HaveLikeFlanks(const CTableCell& cell, const CTableCell& next, const TableAxis& axis) {
  return cell.borderStyle[axis.begin_side] == next.borderStyle[axis.begin_side] &&
         cell.borderStyle[axis.end_side] == next.borderStyle[axis.end_side];
}

// Each cell takes in the abutting cells after it for as long as `joins` agrees. It keeps its border colours.
void JoinNeighbours(std::vector<CTableCell>& cells, const TableAxis& axis,
                    FunctionRef<bool(const CTableCell&, const CTableCell&)> joins) {
  if (cells.empty()) return;
  // `kept` is the cell still growing, and the vector is compacted behind the reading index. Only
  // cells next to each other in the vector are compared, so callers use Sort before joining across
  // vertical lines and VSort for horizontal ones.
  size_t kept = 0;
  for (size_t i = 1; i < cells.size(); ++i) {
    CTableCell& cell = cells[kept];
    CTableCell& next = cells[i];
    if (Abuts(cell, next, axis) && joins(cell, next)) {
      cell.rect.*axis.high = next.rect.*axis.high;
      cell.borderStyle[axis.high_side] = next.borderStyle[axis.high_side];
      cell.borderWidth[axis.high_side] = next.borderWidth[axis.high_side];
    } else if (++kept != i) {
      cells[kept] = std::move(next);
    }
  }
  // For an empty table this would add a cell, hence the early return above.
  cells.resize(kept + 1);
}

void EraseLine(CTableCell& cell, CellSide side) {
  cell.borderStyle[side] = LS_NO;
  cell.borderWidth[side] = 0;
}

}  // namespace

// Sorts first, which can change the indices of cells. An empty result means either no inner lines
// or a failed sort.
std::vector<int> CTable::GetHSplitters() {
  return Sort() == REC_OK ? InnerLines(cells_, kHorizontalLines) : std::vector<int>();
}

std::vector<int> CTable::GetVSplitters() {
  return Sort() == REC_OK ? InnerLines(cells_, kVerticalLines) : std::vector<int>();
}

int CTable::GetDimensions(int* rows, int* columns) {
  const int row_count = GetNumRows();
  const int column_count = GetNumColumns();
  // A merged cell breaks the count: 3 rows and 4 columns with 11 cells are reported as 0 by 0, and
  // the cell count is returned all the same.
  const bool regular = int64_t{row_count} * column_count == GetCellNumber();
  *rows = regular ? row_count : 0;
  *columns = regular ? column_count : 0;
  return GetCellNumber();
}

// The walks share `cursor_` and rely on the order set up at their start. One has to be finished
// before another starts or a call such as GetVSplitters sorts the cells again.
RECERR CTable::StartNextHSplitter() {
  RETURN_IF_FAILED(Validate());
  Sort();
  cursor_ = FirstInnerCell(cells_, kHorizontalLines);
  return REC_OK;
}

RECERR CTable::GetNextHSplitter(int& y) {
  RETURN_IF_FAILED(Validate());
  if (!CursorIsOnCell()) return TableNoMore();
  y = cells_[cursor_].rect.top;
  while (CursorIsOnCell() && cells_[cursor_].rect.top == y) ++cursor_;
  return REC_OK;
}

RECERR CTable::GetNextHSplitter(HSplitterSegment& segment) {
  RETURN_IF_FAILED(Validate());
  if (!CursorIsOnCell()) return TableNoMore();
  const int first = cursor_++;
  while (CursorIsOnCell() && ContinuesRow(cells_[cursor_ - 1].rect, cells_[cursor_].rect)) ++cursor_;
  segment = SegmentOver(cells_, first, cursor_ - 1);
  return REC_OK;
}

RECERR CTable::StartPrevHSplitter() {
  RETURN_IF_FAILED(Validate());
  Sort();
  // Going back ends below index 0, so segments along the top edge are reported too, which the
  // forward walk leaves out.
  cursor_ = GetCellNumber() - 1;
  return REC_OK;
}

RECERR CTable::GetPrevHSplitter(HSplitterSegment& segment) {
  RETURN_IF_FAILED(Validate());
  if (!CursorIsOnCell()) return TableNoMore();
  const int last = cursor_--;
  while (CursorIsOnCell() && ContinuesRow(cells_[cursor_].rect, cells_[cursor_ + 1].rect)) --cursor_;
  segment = SegmentOver(cells_, cursor_ + 1, last);
  return REC_OK;
}

RECERR CTable::StartNextVSplitter() {
  RETURN_IF_FAILED(Validate());
  VSort();
  cursor_ = FirstInnerCell(cells_, kVerticalLines);
  return REC_OK;
}

RECERR CTable::GetNextVSplitter(int& x, int& y1, int& y2, bool whole) {
  RETURN_IF_FAILED(Validate());
  if (!CursorIsOnCell()) return TableNoMore();
  x = cells_[cursor_].rect.left;
  y1 = cells_[cursor_].rect.top;
  // For cells at this x from 0 to 50, 50 to 100 and 150 to 200, `whole` gives 0 to 200 in one
  // call; without it the first call gives 0 to 100 and the next 150 to 200.
  do {
    y2 = cells_[cursor_++].rect.bottom;
  } while (CursorIsOnCell() && cells_[cursor_].rect.left == x && (whole || cells_[cursor_].rect.top == y2));
  return REC_OK;
}

RECERR CTable::StartNextBorder() {
  RETURN_IF_FAILED(Validate());
  cursor_ = 0;
  border_step_ = kLeftSide;
  return REC_OK;
}

RECERR CTable::GetNextBorder(POINT* from, POINT* to, uint8_t* width) {
  RETURN_IF_FAILED(Validate());
  while (CursorIsOnCell()) {
    const CTableCell& cell = cells_[cursor_];
    const RECT& rect = cell.rect;
    // Each cell has two steps, its left border and then its top one; inner right and bottom
    // borders come up as those of a neighbour. The step advances before the edge test, so skipping
    // a border on the table's edge still moves the walk on.
    const bool left = border_step_ == kLeftSide;
    border_step_ = left ? kTopSide : kLeftSide;
    if (!left) ++cursor_;
    if ((left ? rect.left : rect.top) == 0) continue;
    *from = {rect.left, rect.top};
    *to = left ? POINT{rect.left, rect.bottom} : POINT{rect.right, rect.top};
    *width = cell.borderWidth[left ? kLeftSide : kTopSide];
    return REC_OK;
  }
  return TableNoMore();
}

RECERR CTable::SetBorderWidth(int cell, BORDERINDEX border, uint8_t width, RLSTYLE style) {
  // A value that is no border gets the horizontal axis here, but ChangeBorder refuses it before
  // the width is used.
  width = AxisOf(border).CapLineWidth(width, resolution_);
  return ChangeBorder(cells_, cell, border, [&](CTableCell& changed, CellSide side) {
    changed.borderWidth[side] = width;
    // A border without width has to be LS_NO, because PurgeNonLineSplitters goes by the style
    // alone.
    changed.borderStyle[side] = width == 0 ? LS_NO : style;
  });
}

// A neighbour that reaches past an end of the border would be coloured along only part of its side, so the change is
// refused as a whole, as for widths, rather than dropped while reporting success.
RECERR CTable::SetBorderColor(int cell, BORDERINDEX border, COLORREF color) {
  return ChangeBorder(cells_, cell, border,
                      [&](CTableCell& changed, CellSide side) { changed.borderColor[side] = color; });
}

RECERR CTable::DeleteVSplitter(int x, int y1, int y2) {
  RETURN_IF_FAILED(Validate());
  Sort();
  // The frame has no cell beyond it to join, so its line is made invisible instead, over its full
  // length whatever `y1` and `y2` are.
  if (x == 0 || x == size_.cx) {
    for (CTableCell& cell : cells_) {
      if (cell.rect.left == x) EraseLine(cell, kLeftSide);
      if (cell.rect.right == x) EraseLine(cell, kRightSide);
    }
    return REC_OK;
  }
  // A pair that does not line up or has unlike flanks keeps its line, and the call still succeeds.
  // A cell that merely touches `y1` or `y2` is out of range. Once joined, a cell no longer ends at
  // `x`, so it takes in no further one.
  JoinNeighbours(cells_, kVerticalLines, [&](const CTableCell& cell, const CTableCell& next) {
    return cell.rect.right == x && cell.rect.bottom > y1 && cell.rect.top < y2 &&
           HaveLikeFlanks(cell, next, kVerticalLines);
  });
  return REC_OK;
}

RECERR CTable::DeleteHSplitter(int y, bool& done) {
  RETURN_IF_FAILED(Validate());
  VSort();
  // One such pair of successive cells, say 0 to 100 wide above 0 to 150, is enough to leave the
  // table unjoined. The result is REC_OK then as well, and only `done` tells the difference.
  const auto mismatched = [&](const CTableCell& cell, const CTableCell& next) {
    return cell.rect.bottom == y && next.rect.top == y && !Abuts(cell, next, kHorizontalLines);
  };
  done = std::ranges::adjacent_find(cells_, mismatched) == cells_.end();
  if (done)
    JoinNeighbours(cells_, kHorizontalLines,
                   [&](const CTableCell& cell, const CTableCell&) { return cell.rect.bottom == y; });
  return REC_OK;
}

RECERR CTable::PurgeNonLineSplitters(bool all) {
  RETURN_IF_FAILED(Validate());
  const auto purge = [&](const TableAxis& axis) {
    JoinNeighbours(cells_, axis, [&](const CTableCell& cell, const CTableCell& next) {
      if (!all && cell.borderStyle[axis.high_side] != LS_NO) return false;
      if (selected_ != 0 && !(cell.IsSelected() && next.IsSelected())) return false;
      return HaveLikeFlanks(cell, next, axis);
    });
  };
  // Each direction needs its own order. Joining down the columns first turns a 2 by 2 block
  // without lines into two tall cells, which the second pass can make one.
  VSort();
  purge(kHorizontalLines);
  Sort();
  purge(kVerticalLines);
  return REC_OK;
}

}  // namespace velmora
