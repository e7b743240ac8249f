// CTable: construction, validity, cell access, order, selection and point queries.
#include "page/table/table.h"

#include "core/api_call.h"
#include "page/table/table_axis.h"

namespace velmora {
namespace {

void Mark(CTableCell& cell, bool selected) {
  cell.flags = selected ? cell.flags | CTableCell::kSelectedFlag : cell.flags & ~CTableCell::kSelectedFlag;
}

// Brings a coordinate that lies less than `distance` outside 0 to `extent` onto the edge.
int PullInside(int value, int extent, int distance) {
  // The sums are 64-bit so that large values cannot overflow. With extent 100 and distance 5, -4
  // becomes 0 and 104 becomes 99, while -5 and 105 stay outside. A distance of 0 changes nothing.
  if (value < 0 && int64_t{value} + distance > 0) return 0;
  if (value >= extent && value < int64_t{extent} + distance) return extent - 1;
  return value;
}

// On equal distances the earlier border wins.
BORDERINDEX NearestBorder(const RECT& cell, POINT point, int x_distance, int y_distance) {
  // Both comparisons are strict: a border exactly at its limit does not count, and limits of 0
  // find none. For a cell from 0 to 100 on both axes, the point (3, 2) and limits of 5, left is
  // taken at 3 and then replaced by top at 2. Right and bottom lie outside the cell, so its last
  // pixel column is at distance 1 from the right border.
  BORDERINDEX nearest = BORDER_NONE;
  int64_t best = int64_t{x_distance} + y_distance;
  const auto consider = [&](BORDERINDEX border, int distance, int limit) {
    if (distance >= limit || distance >= best) return;
    nearest = border;
    best = distance;
  };
  consider(BORDER_LEFT, point.x - cell.left, x_distance);
  consider(BORDER_RIGHT, cell.right - point.x, x_distance);
  consider(BORDER_TOP, point.y - cell.top, y_distance);
  consider(BORDER_BOTTOM, cell.bottom - point.y, y_distance);
  return nearest;
}

// Either output is -1 when no cell lies on that side, even if the result is true for the other.
bool Report(LineNeighbours found, int& first, int& second) {
  first = found.after;
  second = found.before;
  return found.Any();
}

}  // namespace

// A cell touches the line only if its edge equals `position` exactly. `after` is the first cell
// that begins at the line, `before` the first that ends there. The extent is half-open, so where
// two cells meet, `along` belongs to the later one. Cells from x 0 to 50 and 50 to 100 with a
// vertical line at 50 give `before` 0 and `after` 1.
LineNeighbours FindLineNeighbours(std::span<const CTableCell> cells, const TableAxis& axis, int position,
                                  int64_t along) {
  LineNeighbours found;
  for (int i = 0; i < std::ssize(cells); ++i) {
    const RECT& rect = cells[i].rect;
    if (along < rect.*axis.begin || along >= rect.*axis.end) continue;
    if (found.after < 0 && rect.*axis.low == position) found.after = i;
    if (found.before < 0 && rect.*axis.high == position) found.before = i;
  }
  return found;
}

CTable::CTable(SIZE size, SIZE resolution, int capacity) : size_(size), resolution_(resolution) {
  if (capacity < 1) return;
  cells_.reserve(capacity);
  // A single cell of full size is a tiling already, so valid_ can keep its initial true.
  cells_.emplace_back().rect = RectOfSize(size);
}

// Nothing is known about these cells, so valid_ starts false and the first Validate measures them.
CTable::CTable(SIZE size, SIZE resolution, std::vector<CTableCell> cells)
    : valid_(false), size_(size), resolution_(resolution), cells_(std::move(cells)) {}

// The selection count, the cursor and the border step are left out of the list on purpose and take
// their initial values.
CTable::CTable(const CTable& other)
    : valid_(other.valid_), size_(other.size_), resolution_(other.resolution_), cells_(other.cells_) {}

CTable& CTable::operator=(const CTable& other) {
  // Without this return, assigning a table to itself would end its selection and its walk.
  if (this == &other) return *this;
  cells_ = other.cells_;
  valid_ = other.valid_;
  size_ = other.size_;
  resolution_ = other.resolution_;
  selected_ = cursor_ = 0;
  border_step_ = kLeftSide;
  return *this;
}

namespace {

// Sorts a copy, because the order of cells_ is what the callers' indexes refer to.
std::vector<RECT> RectsByTop(std::span<const CTableCell> cells) {
  std::vector<RECT> rects;
  rects.reserve(cells.size());
  for (const CTableCell& cell : cells) rects.push_back(cell.rect);
  std::ranges::sort(rects, {}, &RECT::top);
  return rects;
}

// Whether the rectangle overlaps one of those after it; rectangles come by top, so the search stops at the first
// that starts below it.
bool OverlapsLater(std::span<const RECT> rects, size_t index) {
  const RECT& rect = rects[index];
  for (const RECT& other : rects.subspan(index + 1)) {
    if (other.top >= rect.bottom) break;
    if (IsOverlapRects(rect, other)) return true;
  }
  return false;
}

}  // namespace

// Compares areas instead of looking for gaps: cells that lie inside the table, do not overlap and
// add up to its area must cover it. Two cells of 50 x 100 in a 100 x 100 table take 10000 down to
// 5000 and then to 0. An empty cell fails the test, as does one larger than the area still
// uncovered. InsertCell sees to it that cells lie inside.
bool CTable::TilesTable() const {
  const std::vector<RECT> rects = RectsByTop(cells_);
  int64_t uncovered = Area(RectOfSize(size_));
  for (size_t i = 0; i < rects.size(); ++i) {
    if (IsEmpty(rects[i]) || Area(rects[i]) > uncovered) return false;
    uncovered -= Area(rects[i]);
    if (OverlapsLater(rects, i)) return false;
  }
  return uncovered == 0;
}

bool CTable::CellsOverlap() const {
  const std::vector<RECT> rects = RectsByTop(cells_);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (OverlapsLater(rects, i)) return true;
  }
  return false;
}

bool CTable::Check() { return Validate() == REC_OK; }

// Only success is remembered. A grid that fails is measured again on each call, so it can become
// valid once its remaining cells are in.
RECERR CTable::Validate() {
  valid_ = valid_ || TilesTable();
  return valid_ ? REC_OK : TableRefusal();
}

// The assignment keeps just the CELL_INFO part, without the name; the selection bit is internal
// and is cleared from the copy.
RECERR CTable::GetCellInfo(int index, CELL_INFO* info) const {
  if (!HasCell(index)) return TableRefusal();
  *info = cells_[index];
  info->flags &= ~CTableCell::kSelectedFlag;
  return REC_OK;
}

// The pointer leads into the cell's own string, so renaming the cell or sorting or editing the
// grid can invalidate it.
const char* CTable::GetCellName(int index) const {
  return HasCell(index) && !cells_[index].name.empty() ? cells_[index].name.c_str() : nullptr;
}

void CTable::SetCellName(int index, std::string_view name) {
  if (HasCell(index)) cells_[index].name = name;
}

RECERR CTable::GetCellColor(int index, COLORREF* color) const {
  if (!HasCell(index)) {
    ApiCall::Complain("Invalid CallIndex: %d, len: %d", index, GetCellNumber());
    return TableRefusal();
  }
  *color = cells_[index].color;
  return REC_OK;
}

RECERR CTable::SetCellColor(int index, COLORREF color) {
  if (!HasCell(index)) return TableRefusal();
  cells_[index].color = color;
  return REC_OK;
}

RECERR CTable::SetCellReference(int index, int reference) {
  if (!HasCell(index)) return TableRefusal();
  cells_[index].reference = reference;
  return REC_OK;
}

RECERR CTable::SetCellType(int index, ZONETYPE type) {
  if (!HasCell(index)) return TableRefusal();
  cells_[index].type = type;
  return REC_OK;
}

void CTable::SetSelectedCellColor(COLORREF color) {
  if (selected_ == 0) return;
  for (CTableCell& cell : cells_) {
    if (cell.IsSelected()) cell.color = color;
  }
}

// Tests only this rectangle; overlaps and gaps wait for the next Validate. A rectangle of zero
// width or height is accepted here but makes the grid fail there.
RECERR CTable::InsertCell(const CELL_INFO& info) {
  const RECT& rect = info.rect;
  if (rect.right < rect.left || rect.bottom < rect.top || !Inside(RectOfSize(size_), rect)) return TableRefusal();
  CTableCell cell;
  cell.rect = rect;
  cell.type = info.type;
  cell.color = info.color;
  for (int side = 0; side < kCellSides; ++side) {
    // A border needs both a width and a style; otherwise the side keeps the blank border of a new
    // cell.
    if (info.borderWidth[side] == 0 || info.borderStyle[side] == LS_NO) continue;
    cell.SetBorder(side, {info.borderWidth[side], info.borderStyle[side], info.borderColor[side]});
  }
  cells_.push_back(std::move(cell));
  valid_ = false;
  return REC_OK;
}

void CTable::DeleteLastCell() {
  if (!cells_.empty()) cells_.pop_back();
}

// The cells are reordered before the test, so their indexes change even when the grid is refused.
RECERR CTable::Sort() {
  std::ranges::stable_sort(cells_, {}, [](const CTableCell& cell) { return std::pair(cell.rect.top, cell.rect.left); });
  return Validate();
}

// The left edge is negated to put the rightmost cell first: lefts of 0 and 50 give the keys 0 and
// -50. It is widened first because the smallest int has no negative.
RECERR CTable::SortRTL() {
  std::ranges::stable_sort(cells_, {},
                           [](const CTableCell& cell) { return std::pair(cell.rect.top, -int64_t{cell.rect.left}); });
  return Validate();
}

RECERR CTable::VSort() {
  std::ranges::stable_sort(cells_, {}, [](const CTableCell& cell) { return std::pair(cell.rect.left, cell.rect.top); });
  return Validate();
}

RECERR CTable::SelectCell(int index) {
  RETURN_IF_FAILED(Validate());
  if (!HasCell(index)) return TableRefusal();
  // Comparing addresses marks exactly one cell and clears the mark of all others in the same pass.
  for (CTableCell& cell : cells_) Mark(cell, &cell == &cells_[index]);
  selected_ = 1;
  return REC_OK;
}

RECERR CTable::SelectCells(const RECT& area, bool add) {
  RETURN_IF_FAILED(Validate());
  if (!add) selected_ = 0;
  for (CTableCell& cell : cells_) {
    const bool hit = IsOverlapRects(cell.rect, area);
    // Without `add`, cells that miss the area lose their mark; with it, they are left as they are.
    if (hit || !add) Mark(cell, hit);
    if (hit) ++selected_;
  }
  return REC_OK;
}

void CTable::EndSelection() {
  if (selected_ == 0) return;
  for (CTableCell& cell : cells_) Mark(cell, false);
  selected_ = 0;
}

RECERR CTable::GetSelectedRect(RECT* rect) const {
  *rect = {};
  if (selected_ == 0) return IMG_NOMORE_WARN;
  RECT bound{};
  for (const CTableCell& cell : cells_) {
    if (cell.IsSelected()) bound = Union(bound, cell.rect);
  }
  // An unselected cell that reaches into the bounding rectangle shows that the selection has a
  // gap. In a 2 x 2 grid, the top-left and bottom-right cells bound the whole table, and the other
  // two lie in it.
  for (const CTableCell& cell : cells_) {
    if (!cell.IsSelected() && IsOverlapRects(cell.rect, bound)) return TableNoMore();
  }
  *rect = bound;
  return REC_OK;
}

// Writes -1 to `cell` when no cell contains the point, but leaves it untouched when the grid
// itself is refused.
RECERR CTable::GetPointInfo(POINT point, int* cell) {
  RETURN_IF_FAILED(Validate());
  const auto found = std::ranges::find_if(cells_, [&](const CTableCell& c) { return Contains(c.rect, point); });
  *cell = found == cells_.end() ? -1 : static_cast<int>(found - cells_.begin());
  return *cell < 0 ? TableNoMore() : REC_OK;
}

RECERR CTable::GetPointInfo(POINT point, int x_distance, int y_distance, int* cell, BORDERINDEX* border) {
  RETURN_IF_FAILED(Validate());
  point = {PullInside(point.x, size_.cx, x_distance), PullInside(point.y, size_.cy, y_distance)};
  *cell = 0;
  *border = BORDER_NONE;
  int found = 0;
  // Returns on anything but REC_OK, warnings included: after a miss `found` is -1 and cannot be
  // used as an index. The caller then keeps cell 0 and BORDER_NONE.
  if (const RECERR result = GetPointInfo(point, &found)) return result;
  *cell = found;
  *border = NearestBorder(cells_[found].rect, point, x_distance, y_distance);
  return REC_OK;
}

// `tab` is written only when a cell was found.
RECERR CTable::GetTabPosition(POINT point, int* tab) {
  int cell = 0;
  if (const RECERR result = GetPointInfo(point, &cell)) return result;
  *tab = cells_[cell].rect.right;
  return REC_OK;
}

// Asks one pixel above the point, since a cell's extent includes its top but not its bottom. With
// rows from 0 to 20 and 20 to 40, going up from y 20 looks at 19 and finds the first row, while
// GoDown looks at 20 and finds the second. The subtraction is 64-bit so that it cannot overflow.
bool CTable::GoUp(POINT point, int& first, int& second) const {
  return Report(FindLineNeighbours(cells_, kVerticalLines, point.x, int64_t{point.y} - 1), first, second);
}

bool CTable::GoDown(POINT point, int& first, int& second) const {
  return Report(FindLineNeighbours(cells_, kVerticalLines, point.x, point.y), first, second);
}

// The axes change places here: y is the position of the line and x runs along it, so `first` is
// the cell below.
bool CTable::GoLeft(POINT point, int& first, int& second) const {
  return Report(FindLineNeighbours(cells_, kHorizontalLines, point.y, int64_t{point.x} - 1), first, second);
}

bool CTable::GoRight(POINT point, int& first, int& second) const {
  return Report(FindLineNeighbours(cells_, kHorizontalLines, point.y, point.x), first, second);
}

}  // namespace velmora
