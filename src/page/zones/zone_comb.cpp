// CZone: the comb field, a row of boxes for one character each.
#include <algorithm>

#include "geometry/rect.h"
#include "page/form/comb_access.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kHalfSplitterEighths = 4;
constexpr int kFullSplitterEighths = 8;
constexpr int kMinCellWidthPixels = 10;

CombLook LookOf(bool has_top_border, COMB_SPLITTER_HEIGHT height) {
  return {has_top_border, height == CSH_HALF ? kHalfSplitterEighths : kFullSplitterEighths};
}

bool CellsFit(std::span<const COMB_CELL_INFO> cells, int width) {
  int used = 0;
  for (const COMB_CELL_INFO& cell : cells) {
    if (cell.left < used || int64_t{cell.right} - cell.left < kMinCellWidthPixels || cell.right > width) return false;
    used = cell.right;
  }
  return true;
}

}  // namespace

RECERR CZone::CreateCombInfo(bool has_top_border, COMB_SPLITTER_HEIGHT height) {
  formField = NewCombField(Size());
  SetCombLook(*formField, LookOf(has_top_border, height));
  return REC_OK;
}

RECERR CZone::SetCombInfo(bool has_top_border, COMB_SPLITTER_HEIGHT height) {
  if (!IsComb()) return SetError(API_PARAMETER_ERR);
  SetCombLook(*formField, LookOf(has_top_border, height));
  return REC_OK;
}

RECERR CZone::GetCombInfo(bool* has_top_border, COMB_SPLITTER_HEIGHT* height) const {
  if (!IsComb()) return SetError(API_PARAMETER_ERR);
  const CombLook look = GetCombLook(*formField);
  *has_top_border = look.top_border;
  *height = look.splitter_height > kHalfSplitterEighths ? CSH_FULL : CSH_HALF;
  return REC_OK;
}

RECERR CZone::SetCombCells(std::span<const COMB_CELL_INFO> cells) {
  if (!IsComb() || !CellsFit(cells, Width(rect))) return SetError(API_PARAMETER_ERR);
  SetCombFieldCells(*formField, cells);
  return REC_OK;
}

RECERR CZone::GetCombCells(std::vector<COMB_CELL_INFO>* cells) const {
  cells->clear();
  if (!IsComb()) return SetError(API_PARAMETER_ERR);
  *cells = GetCombFieldCells(*formField);
  for (COMB_CELL_INFO& cell : *cells) cell = {cell.left + rect.left, cell.right + rect.left};
  return REC_OK;
}

int CZone::GetCombCellCount() const { return IsComb() ? static_cast<int>(GetCombFieldCells(*formField).size()) : 0; }

void CZone::ResizeComb(POINT offset, SIZE size) {
  if (!formField || !IsCombField(*formField)) return;
  ReshapeCombField(*formField, size, [&](RECT& cell) {
    const int old_width = Width(cell);
    cell = {std::max(cell.left - offset.x, 0), 0, std::min(cell.right - offset.x, size.cx), size.cy};
    return Width(cell) >= old_width / 2;
  });
}

}  // namespace velmora
