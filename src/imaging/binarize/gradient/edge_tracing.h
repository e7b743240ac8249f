// The strong transitions between light and dark in a cell.
#pragma once

#include <velmora/types.h>

#include <vector>

#include "image/kernels/bit_words.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

struct EdgeRecord {
  LevelRange grays;  // on its two sides
  int peak;          // its steepest slope
};

// Replaces `edges` by those met along rows, columns and diagonals. False when the cell, of at most kMapCellSize each
// way, is too small or too faint to have any.
bool TraceCellEdges(ConstPixelRows pixels, SIZE size, AnalysisMode mode, std::vector<EdgeRecord>& edges);

}  // namespace velmora
