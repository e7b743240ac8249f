// Cell grids from the text of a block: rows follow its lines, columns the gaps between its words.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// Refines the block's grid, or gives it one, when its text looks like a table or `force` is set; a table block whose
// text does not is made plain again. Also sets `columnCuts`.
RECERR DecompTextTableGrid(DECOMPSTATE& state, DECOMPBLOCK& block, bool force);

// The word boxes inside the rectangle, give or take ten pixels, from the top. Their flags become 1, all others' 0.
std::vector<RECT> DecompMarkWordsInRect(DECOMPSTATE& state, const RECT& rect);

// Splits the grid halfway below each text line that has one of `line_flags`.
RECERR DecompSplitRowsAtLines(const DECOMPSTATE& state, DECOMPBLOCK& block, uint32_t line_flags);

// How far, in percent, the words of a line and the lines of the block run into each other; 0 for up to four lines.
int DecompRowOverlap(const DECOMPSTATE& state, const DECOMPBLOCK& block);

}  // namespace velmora
