#pragma once

#include <optional>

#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// The range of levels between ink and paper at which few of the cell's profiles turn; none where the histograms look
// like those of a picture or of noise. `most_runs` is the level that cuts the most dark runs, or kNoLevel.
std::optional<LevelRange> GBinHistPlato(const cinf3& cell, int most_runs);

}  // namespace velmora
