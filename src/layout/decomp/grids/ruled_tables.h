// Whether the rule lines in a rectangle make a table, and the search for such rectangles.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// The bits of Kernel.Decomp.Table.DetectFlags.
enum TableDetectFlag : int {
  DETECT_GRIDDED_FORM = 1,
  FORCE_TABLE_WITHOUT_BORDER_LINE = 2,
  REMOVE_SMALL_VERTICAL_LINES = 4,
  RECOGNIZE_CELL_BY_CELL = 8,
  FORCE_LINE = 16,
  FORCE_NOISY_TABLE = 32,
};
bool IsTableFlagSet(TableDetectFlag flag);

// What the grid test leaves in the flags of the rules.
inline constexpr uint32_t kRuleRefused = 0x1;
inline constexpr uint32_t kRuleSeparates = 0x2;
inline constexpr uint32_t kRuleOfInnerFrame = 0x4;

// A table block keeps this in its `scratch`.
enum TableConfidence : int { kNoTable = 0, kLikelyTable = 1, kSureTable = 2 };

// With `text_test`, the content must look like a table's too.
TableConfidence DecompTestTableGrid(DECOMPSTATE& state, const CImage& image, const RECT& box, bool text_test);

// The cells that the crossing rules close inside the box, from the top.
std::vector<RECT> DecompCollectGridCells(const DECOMPSTATE& state, const RECT& box);

// A candidate as its rules divide it.
struct GridCandidate {
  RECT box{};
  std::vector<int> rows, columns;  // the positions of the separators, borders included
  std::vector<RECT> cells;
};

// Rates a grid by its counts of separators and cells.
TableConfidence DecompGridScore(const DECOMPSTATE& state, const CImage& image, const GridCandidate& grid,
                                int column_count, int row_count, bool text_test);

// Adds every ruled table as a locked block of the fixed part.
void DecompFindGriddedTableBlocks(DECOMPSTATE& state, const CImage& image);

// Marks the rules of the group that the search is looking at.
inline constexpr uint32_t kRuleInGroup = 0x40;
// Follows the ink of the group's corner rules outwards, where the line search has stopped short.
void DecompRefineTableCorners(DECOMPSTATE& state, const CImage& image, RECT& box);

}  // namespace velmora
