// Cell grids from rule lines. The rules that count are those that DecompMarkBlockLines has marked.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// The bits of DECOMPBLOCK::markFlags for the sides of a table that are mostly ruled: left, top, right, bottom.
inline constexpr std::array<int, 4> kRuledSideFlags{0x1000, 0x2000, 0x4000, 0x8000};

// One cell that covers the block.
std::shared_ptr<CTable> DecompNewGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block);

// Returns the number of cells, or 0 when too many short lines lie along their edges for this to be a table.
int DecompSplitCellsByLines(const DECOMPSTATE& state, CTable& table, const DECOMPBLOCK& block);

// These make the block a table when its rules divide it into three cells or more, and tell whether they did. The
// first tries only a large block with long rules.
bool DecompMakeRuledTable(DECOMPSTATE& state, DECOMPBLOCK& block);
bool DecompMakeTableFromLines(DECOMPSTATE& state, DECOMPBLOCK& block);

// Gives the outer cells of every grid the rules along its edges as borders.
void DecompSetTableBorders(DECOMPSTATE& state);

// The first marked rule of that direction that runs right through the rectangle; null for none.
const DECOMPRULE* DecompFindMarkedLine(const DECOMPSTATE& state, const RECT& rect, bool vertical);

// A horizontal rule together with the marked ones that continue it to the right.
struct RuleChain {
  int left = 0, right = 0, y = 0;
  int length = 0;  // without the gaps
  int pieces = 0;
};
RuleChain DecompChainHLine(const DECOMPSTATE& state, const DECOMPRULE& first);

}  // namespace velmora
