// Picks out the lines that form grids or evenly spaced sets, as on forms and ruled paper.
#pragma once

#include <velmora/page.h>

#include <span>
#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

// Dashed, dotted and decorative lines are not plain.
constexpr bool IsPlainStyle(RLSTYLE style) { return style != LS_DASHED && style != LS_DOTTED && style != LS_OTHER; }

// The indexes of such lines of an image, in the order in which they were found; none when there is no grid or set.
std::vector<int> SelectGridLines(std::span<const RLINE> lines, SIZE image_size, SIZE dpi);

// Of two neighbours in a sorted array that lie on each other, the shorter or thinner is removed.
void RemoveNeighbourDuplicates(std::vector<RECLINE>& lines, bool vertical, SIZE dpi);

}  // namespace velmora
