// CTable: splitting and merging cells, and moving the lines between them.
#include "page/table/table.h"
#include "page/table/table_axis.h"

namespace velmora {
namespace {

// Whether a line drawn over a border takes its place: no line yields to any, a broken one to a full one, and a single
// one to a double one.
bool Overrides(RLSTYLE drawn, RLSTYLE existing) {
  // Apart from LS_NO over LS_NO, equal styles do not override, so a solid line drawn over a solid
  // border leaves even its width alone. A double border stays by the default.
  switch (existing) {
    case LS_NO: return true;
    case LS_DASHED:
    case LS_DOTTED:
    case LS_OTHER: return drawn == LS_SOLID || drawn == LS_DOUBLE;
    case LS_SOLID: return drawn == LS_DOUBLE;
    default: return false;
  }
}

void DrawOverBorder(CTableCell& cell, CellSide side, const CellLine& line) {
  if (!Overrides(line.style, cell.borderStyle[side])) return;
  cell.borderStyle[side] = line.style;
  cell.borderWidth[side] = line.width;
}

// Ends the cell at `position` and returns the rest of it.
CTableCell SplitOff(CTableCell& cell, const TableAxis& axis, int position, const CellLine& line) {
  // The copy carries over the cell's other members, its reference among them. Both halves then
  // share `position` as an edge, since neighbours are recognised by equal coordinates.
  CTableCell rest = cell;
  rest.name.clear();
  rest.rect.*axis.low = position;
  rest.SetBorder(axis.low_side, line);
  cell.rect.*axis.high = position;
  cell.SetBorder(axis.high_side, line);
  return rest;
}

// A line of the grid, followed from cell to cell.
class LineWalk {
 public:
  LineWalk(std::span<const CTableCell> cells, const TableAxis& axis, int position)
      : cells_(cells), axis_(axis), position_(position) {}

  // Where the line ends. One that starts along selected cells ends with them, if another line crosses it there.
  int End(int start, bool forward) const {
    // Set by the first step alone: a walk that starts outside the selection ignores it, and one
    // that leaves it without meeting a crossing goes on to the end of the line.
    bool in_selection = false;
    for (int along = start;;) {
      // Going back, the pixel beside the walk is the one before the corner: from 200 it looks at
      // 199, within the cell that ends at 200.
      const LineNeighbours beside = FindLineNeighbours(cells_, axis_, position_, forward ? along : int64_t{along} - 1);
      if (!beside.Any()) return along;
      const bool selected = IsSelected(beside.after) || IsSelected(beside.before);
      if (along == start) {
        in_selection = selected;
      } else if (in_selection && !selected) {
        if (beside.after >= 0 && beside.before >= 0 && IsCrossedAt(along)) return along;
        in_selection = false;
      }
      along = NextCorner(beside, forward);
    }
  }

 private:
  bool IsSelected(int index) const { return index >= 0 && cells_[index].IsSelected(); }

  // The other line must be there on both sides of this one, so a T does not count as a crossing.
  // The axis is told by address, so `axis_` has to refer to one of the two constants and not to a
  // copy.
  bool IsCrossedAt(int along) const {
    const TableAxis& across = &axis_ == &kVerticalLines ? kHorizontalLines : kVerticalLines;
    return FindLineNeighbours(cells_, across, along, int64_t{position_} - 1).Any() &&
           FindLineNeighbours(cells_, across, along, position_).Any();
  }

  // Stops at the nearer end: going forward past cells that end at 50 and 80, the next corner is
  // 50. Where one side has no cell the other stands in, so at least one index must be valid.
  int NextCorner(LineNeighbours beside, bool forward) const {
    const RECT& one = cells_[beside.after >= 0 ? beside.after : beside.before].rect;
    const RECT& other = cells_[beside.before >= 0 ? beside.before : beside.after].rect;
    return forward ? std::min(one.*axis_.end, other.*axis_.end) : std::max(one.*axis_.begin, other.*axis_.begin);
  }

  std::span<const CTableCell> cells_;
  const TableAxis& axis_;
  int position_;
};

// DragBorder and MoveBorder share this test, so the cells that move are the ones that were
// measured.
bool LiesAlong(const RECT& rect, const TableAxis& axis, const BorderDrag& drag) {
  return drag.from <= rect.*axis.begin && rect.*axis.end <= drag.to;
}

}  // namespace

RECERR CTable::SplitCells(bool vertical, int position, CellLine line, const ReferenceCallback& new_reference) {
  const TableAxis& axis = vertical ? kVerticalLines : kHorizontalLines;
  line.width = axis.CapLineWidth(line.width, resolution_);
  if (line.width == 0 || line.style == LS_NO) line = {};
  RETURN_IF_FAILED(Validate());

  // A selection restricts the split only if the line touches a selected cell, edges included;
  // otherwise it is ignored.
  const bool only_selected =
      selected_ != 0 && std::ranges::any_of(cells_, [&](const CTableCell& cell) {
        return cell.IsSelected() && cell.rect.*axis.low <= position && position <= cell.rect.*axis.high;
      });
  const int tolerance = axis.Tolerance(resolution_);
  std::vector<size_t> crossed;
  for (size_t i = 0; i < cells_.size(); ++i) {
    CTableCell& cell = cells_[i];
    const int64_t from_low = int64_t{position} - cell.rect.*axis.low;
    const int64_t from_high = int64_t{cell.rect.*axis.high} - position;
    // With a tolerance of 25, a cell from 100 to 300 is split at 200, while a line at 80 or 110 is
    // drawn over its left border and one at 70 passes it by.
    if ((only_selected && !cell.IsSelected()) || from_low <= -tolerance || from_high <= -tolerance) continue;
    if (from_low >= tolerance && from_high >= tolerance) {
      // Collected first, because splitting appends to the vector being walked.
      crossed.push_back(i);
    } else {
      DrawOverBorder(cell, from_low < tolerance ? axis.low_side : axis.high_side, line);
    }
  }
  if (crossed.empty()) return TableNoMore();

  cells_.reserve(cells_.size() + crossed.size());
  for (const size_t i : crossed) {
    CTableCell& rest = cells_.emplace_back(SplitOff(cells_[i], axis, position, line));
    // Without a new one, both halves would carry the same reference.
    if (new_reference && rest.reference >= 0) rest.reference = new_reference(rest.reference);
  }
  // The new cells stand at the end until now, and the indices in `crossed` hold only up to here.
  return Sort();
}

RECERR CTable::MergeCells() {
  RETURN_IF_FAILED(Validate());
  RECT merged;
  // The first selected cell in stored order survives with its own contents and borders; just its
  // rectangle grows.
  const auto first = std::ranges::find_if(cells_, &CTableCell::IsSelected);
  if (GetSelectedRect(&merged) != REC_OK || first == cells_.end()) return TableNoMore();
  first->rect = merged;
  cells_.erase(std::remove_if(first + 1, cells_.end(), std::mem_fn(&CTableCell::IsSelected)), cells_.end());
  return Sort();
}

RECERR CTable::DragBorder(int cell, BORDERINDEX border, BorderDrag* drag) {
  RETURN_IF_FAILED(Validate());
  // A border that is not there would be measured as the bottom one, and its made-up places handed out.
  if (!HasCell(cell) || !IsBorder(border)) return TableRefusal();
  const TableAxis& axis = AxisOf(border);
  const RECT& dragged = cells_[cell].rect;
  const int position = IsLowBorder(border) ? dragged.*axis.low : dragged.*axis.high;
  const LineWalk walk(cells_, axis, position);
  *drag = {.xy = position,
           .from = walk.End(dragged.*axis.end, false),
           .to = walk.End(dragged.*axis.begin, true),
           .min = 0,
           .max = size_.*axis.extent};

  const int tolerance = axis.Tolerance(resolution_);
  // For a line at 300 with a tolerance of 25, a cell reaching on to 500 caps the move at 475, and
  // one beginning at 100 sets the minimum to 125.
  for (const CTableCell& other : cells_) {
    const RECT& rect = other.rect;
    if (!LiesAlong(rect, axis, *drag)) continue;
    if (rect.*axis.low == position) drag->max = std::min(drag->max, rect.*axis.high - tolerance);
    if (rect.*axis.high == position) drag->min = std::max(drag->min, rect.*axis.low + tolerance);
  }
  return REC_OK;
}

RECERR CTable::MoveBorder(int cell, BORDERINDEX border, int position) {
  if (!IsBorder(border)) return TableRefusal();
  BorderDrag drag;
  RETURN_IF_FAILED(DragBorder(cell, border, &drag));
  // Between cells that are too thin, min exceeds max and no position passes, not even the present
  // one: edges at 100, 120 and 140 with a tolerance of 25 give 125 and 115.
  if (position < drag.min || position > drag.max) return TableRefusal();
  const TableAxis& axis = AxisOf(border);
  // The frame moves only with the zone: no cell would fill the gap behind it.
  if (position != drag.xy && (drag.xy == 0 || drag.xy == size_.*axis.extent)) return TableRefusal();

  for (CTableCell& moved : cells_) {
    RECT& rect = moved.rect;
    if (!LiesAlong(rect, axis, drag)) continue;
    if (rect.*axis.low == drag.xy) rect.*axis.low = position;
    if (rect.*axis.high == drag.xy) rect.*axis.high = position;
  }
  return REC_OK;
}

}  // namespace velmora
