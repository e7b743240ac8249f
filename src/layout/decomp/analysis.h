// The block analysis: from the work image to classified blocks.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

enum class Analysis {
  kFailed = -1,  // the image could not be read
  kDone = 0,
  kWholePage = 1,  // too intricate: one block stands for everything
};

// Scans `area` for objects and runs the pipeline over them. The geometry must be set.
Analysis DecompAnalyse(DECOMPSTATE& state, CImage& image);

// Adds the ruled tables as fixed blocks, except a page-sized one that has text columns inside. False when the analysis
// of that failed.
bool DecompAnalyseWithTables(DECOMPSTATE& state, CImage& image);

// Runs the passes, twice for a page of very many graphics, and compacts the table.
Analysis DecompRunPipeline(DECOMPSTATE& state, CImage& image, int dilate);

// Merges, drops or trims overlapping graphics.
void DecompResolveGraphicOverlaps(DECOMPSTATE& state);

}  // namespace velmora
