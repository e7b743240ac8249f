// Gives the table candidates among the blocks their cell grids, from their rule lines and from their text.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// The flag of a DECOMPRULE that DecompMarkBlockLines sets.
inline constexpr uint32_t kRuleInBlock = 0x1;

enum class GridScope { kPage, kOneZone };

// With `force`, a block gets a grid from its text even without signs of a table.
RECERR DecompBuildTableGrids(DECOMPSTATE& state, GridScope scope, bool force);

// Marks the rule lines that run through the inside of the rectangle, and counts them.
int DecompMarkBlockLines(DECOMPSTATE& state, RECT rect);

// Cuts the block into columns at `columnCuts`, between `columnTop` and `columnBottom` when those are set, with the
// lines above and below them in pieces of their own. The pieces are appended, and the blocks after it move down by one.
RECERR DecompSplitTableBlock(DECOMPSTATE& state, int block, bool& split);

}  // namespace velmora
