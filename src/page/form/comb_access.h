// What the comb operations of a zone need of its comb field. Every `comb` below is one for which IsCombField holds.
#pragma once

#include <velmora/zones.h>

#include <span>
#include <vector>

#include "page/form/zone_forms.h"
#include "support/function_ref.h"

namespace velmora {

struct CombLook {
  bool top_border = false;
  int splitter_height = 0;  // LeftBorderHeight and RightBorderHeight, in eighths of the field's height
};

// A field over (0, 0) to `size`, with the default appearance and no cells.
FormFieldPtr NewCombField(SIZE size);

// The field's TopBorder flag and LeftBorderHeight.
CombLook GetCombLook(const CFormField& comb);
// Gives the field and every cell the two heights and the TopBorder flag, and the field its other three borders.
void SetCombLook(CFormField& comb, CombLook look);

// The left and right edges of the cells, relative to the field.
std::vector<COMB_CELL_INFO> GetCombFieldCells(const CFormField& comb);
// Replaces the cells by fill-text cells from y = 0 to the field's bottom: solid hairline borders on the left, the right
// and the bottom, and the field's CombLook.
void SetCombFieldCells(CFormField& comb, std::span<const COMB_CELL_INFO> cells);

// The field's rectangle becomes (0, 0) to `size`. `reshape` changes each cell's rectangle; false deletes the cell.
void ReshapeCombField(CFormField& comb, SIZE size, FunctionRef<bool(RECT&)> reshape);

}  // namespace velmora
