// CTable: following its zone or page when that is re-framed, scaled, turned or moved.
#include <array>

#include "image/bitmap/rotation.h"
#include "page/table/table.h"
#include "page/table/table_axis.h"

namespace velmora {
namespace {

// A value on an axis that had no extent stays as it is.
int Scaled(int value, int from, int to) {
  if (from == 0) return value;
  const double scaled = value * (static_cast<double>(to) / from) + 0.5;
  return static_cast<int>(std::clamp<double>(scaled, INT32_MIN, INT32_MAX));
}

// Edges on the old frame go to the new one, and so do those that come close to it. False when too little of the cell
// is left inside.
bool Reframe(RECT& rect, const TableAxis& axis, int origin, int old_extent, int extent, int tolerance) {
  const int64_t low = rect.*axis.low > 0 ? int64_t{rect.*axis.low} - origin : rect.*axis.low;
  const int64_t high = rect.*axis.high < old_extent ? int64_t{rect.*axis.high} - origin : extent;
  const int64_t last_line = int64_t{extent} - tolerance;
  if (low > last_line || high < tolerance) return false;
  rect.*axis.low = low < tolerance ? 0 : static_cast<int>(low);
  rect.*axis.high = high > last_line ? extent : static_cast<int>(high);
  return true;
}

// The sides that become the left, top, right and bottom one.
std::array<CellSide, kCellSides> SidesBefore(IMG_ROTATE rotation) {
  switch (rotation) {
    case ROT_RIGHT: return {kBottomSide, kLeftSide, kTopSide, kRightSide};
    case ROT_DOWN: return {kRightSide, kBottomSide, kLeftSide, kTopSide};
    case ROT_LEFT: return {kTopSide, kRightSide, kBottomSide, kLeftSide};
    case ROT_FLIPPED: return {kRightSide, kTopSide, kLeftSide, kBottomSide};
    case ROT_RIGHT_FLIPPED: return {kBottomSide, kRightSide, kTopSide, kLeftSide};
    case ROT_DOWN_FLIPPED: return {kLeftSide, kBottomSide, kRightSide, kTopSide};
    case ROT_LEFT_FLIPPED: return {kTopSide, kLeftSide, kBottomSide, kRightSide};
    default: return {kLeftSide, kTopSide, kRightSide, kBottomSide};
  }
}

}  // namespace

RECERR CTable::Resize(POINT origin, SIZE size) {
  const int x_tolerance = kVerticalLines.Tolerance(resolution_);
  const int y_tolerance = kHorizontalLines.Tolerance(resolution_);
  std::vector<CTableCell> kept;
  kept.reserve(cells_.size());
  for (CTableCell& cell : cells_) {
    if (Reframe(cell.rect, kVerticalLines, origin.x, size_.cx, size.cx, x_tolerance) &&
        Reframe(cell.rect, kHorizontalLines, origin.y, size_.cy, size.cy, y_tolerance)) {
      kept.push_back(std::move(cell));
    }
  }
  cells_ = std::move(kept);
  size_ = size;
  return Sort();
}

void CTable::ScaleCells(SIZE from, SIZE to) {
  for (CTableCell& cell : cells_) {
    RECT& rect = cell.rect;
    rect = {Scaled(rect.left, from.cx, to.cx), Scaled(rect.top, from.cy, to.cy), Scaled(rect.right, from.cx, to.cx),
            Scaled(rect.bottom, from.cy, to.cy)};
  }
}

void CTable::Rescale(SIZE size) {
  ScaleCells(size_, size);
  size_ = size;
}

void CTable::RescaleDPI(SIZE resolution) {
  ScaleCells(resolution_, resolution);
  size_ = {Scaled(size_.cx, resolution_.cx, resolution.cx), Scaled(size_.cy, resolution_.cy, resolution.cy)};
  resolution_ = resolution;
}

// Column lines that were nearly in line would leave slivers of rows once the table is turned.
void CTable::SnapThinRows() {
  const int tolerance = kHorizontalLines.Tolerance(resolution_);
  int accepted = 0;
  for (const int line : GetHSplitters()) {
    if (line - accepted >= tolerance) {
      accepted = line;
      continue;
    }
    for (CTableCell& cell : cells_) {
      if (cell.rect.top == line) cell.rect.top = accepted;
      if (cell.rect.bottom == line) cell.rect.bottom = accepted;
    }
  }
  // A row snapped away leaves cells without height: they hold nothing and would fail the grid's check.
  std::erase_if(cells_, [](const CTableCell& cell) { return cell.rect.top == cell.rect.bottom; });
}

RECERR CTable::Rotate(IMG_ROTATE rotation) {
  const std::array sides = SidesBefore(rotation);
  for (CTableCell& cell : cells_) {
    ImgRotateRect(size_, &cell.rect, rotation);
    const std::array borders = {cell.Border(sides[0]), cell.Border(sides[1]), cell.Border(sides[2]),
                                cell.Border(sides[3])};
    for (int side = 0; side < kCellSides; ++side) cell.SetBorder(side, borders[side]);
  }
  if (IsQuarterTurn(rotation)) std::swap(size_.cx, size_.cy);
  if (cells_.empty()) return REC_OK;

  RETURN_IF_FAILED(Sort());
  SnapThinRows();
  EndSelection();
  // Invisible lines continue each row line through the cells that span it.
  for (const int line : GetHSplitters()) SplitCells(false, line, {});
  return REC_OK;
}

void CTable::Move(int dx, int dy) {
  for (CTableCell& cell : cells_) cell.rect = Offset(cell.rect, dx, dy);
}

}  // namespace velmora
