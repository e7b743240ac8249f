// The search for tables without ruling, on a recognised page.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// The zone argument: an OCR zone, or the whole page with or without the user zones as obstacles.
inline constexpr int kSearchWholePage = -1;
inline constexpr int kSearchWholePageWithoutUserZones = -2;

// How the search treats letters, rule lines and an existing grid.
enum class SearchMode : unsigned {
  kMarked = 0,      // only marked letters and lines take part, and the table flags gate the search
  kCellByCell = 1,  // the same without the gate; a zone's rule lines split its cells one by one
  kRefine = 2,      // every letter and line takes part, and the zone's grid is refined in place
};

// Finds tables inside one OCR zone, or on the whole page, and writes them to the page as table zones with grids.
// REC_OK also when nothing was found; IMG_NOMEMORY_ERR when the line arrays cannot be made, ZONE_INDEX_ERR for a zone
// that the page does not have, MEM_NOMEMORY_ERR when a step fails, and the page's error when a zone cannot be added.
RECERR DecompFindNonGriddedTables(CPage& page, int zone, SearchMode mode);

}  // namespace velmora
