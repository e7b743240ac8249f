#pragma once

#include "imaging/binarize/gradient/edge_tracing.h"

namespace velmora {

// Gives the cell the range of levels that nearly all its edges cross, and a threshold within it; a cell with too few
// edges becomes undecided. `edges` is scratch space.
void GBinEdgeProfile(ConstPixelRows pixels, SIZE size, AnalysisMode mode, cinf3& cell, std::vector<EdgeRecord>& edges);

}  // namespace velmora
