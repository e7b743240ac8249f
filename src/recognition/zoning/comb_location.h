// Finding the comb of a boxed-character field in a user zone.
#pragma once

#include <velmora/page.h>
#include <velmora/zones.h>

#include <span>
#include <vector>

namespace velmora {

class CPage;

// What the rule lines of one field row make of it: the comb's frame and cells, in black-and-white image pixels.
struct FoundComb {
  RECT frame{};
  bool has_top_line = false;
  COMB_SPLITTER_HEIGHT splitters = CSH_HALF;
  std::vector<COMB_CELL_INFO> cells;
};

// From the lines that line removal found in one field row of an image of the given size. REC_OK with no cells when
// the lines make no comb; ZONE_NOTFOUND_WARN when they have teeth but no usable row of cells.
RECERR FindComb(std::span<const RLINE> lines, SIZE image_size, FoundComb& comb);

// Turns user zone `index` into the comb field found in it, leaving the page's images as they are. The zone is
// unchanged when no comb is found.
RECERR ZoneLocateComb(CPage& page, int index);

}  // namespace velmora
