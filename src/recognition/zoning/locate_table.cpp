// Finding the grid of one table zone.
#include <algorithm>

#include "geometry/rect.h"
#include "layout/decomp/decomp.h"
#include "page/page.h"
#include "page/table/zone_tables.h"
#include "page/zones/zone.h"
#include "recognition/zoning/zone_locate.h"
#include "support/error.h"

namespace velmora {
namespace {

// The column lines that run along more than half of the table.
std::vector<int> LongSplitters(CTable& table) {
  std::vector<int> splitters = table.GetVSplitters();
  std::erase_if(splitters, [&](int x) {
    int length = 0;
    // Adds up the cells that end exactly at x, so a merged cell lying across the line contributes
    // nothing. In a table 400 high, three such cells of 60 make 180, not over 200, and the line is
    // dropped.
    for (const CTableCell& cell : table.Cells()) length += cell.rect.right == x ? Height(cell.rect) : 0;
    return length <= table.GetTableSize().cy / 2;
  });
  return splitters;
}

void BuildColumnCells(CPage& page, int index) {
  const PageLock lock(page);
  const CZone& zone = *page.UserZone(index);
  if (zone.type != ZT_TABLE || !zone.table) return;
  std::vector<int> right_edges = LongSplitters(*zone.table);
  // The zone's own right edge closes the last column; with no long splitter it alone yields one
  // cell as wide as the zone.
  right_edges.push_back(Width(zone.rect));

  std::vector<CELL_INFO> cells;
  int left = zone.rect.left;
  for (const int edge : right_edges) {
    CELL_INFO& cell = cells.emplace_back();
    // Edges are relative to the zone, cells are not: for a zone at 100 that is 200 wide, a
    // splitter at 80 gives cells 100 to 180 and 180 to 300.
    cell.rect = {left, zone.rect.top, zone.rect.left + edge, zone.rect.bottom};
    cell.color = kNoPageColor;
    std::ranges::fill(cell.borderColor, kNoPageColor);
    cell.reference = CTableCell::kNoReference;
    left = cell.rect.right;
  }
  TableSetCells(page, index, cells);
}

}  // namespace

RECERR ZoneLocateTable(CPage& page, int user_zone, bool force) {
  const CZone* zone = page.UserZone(user_zone);
  if (!zone || zone->type != ZT_TABLE) return SetError(API_PARAMETER_ERR);
  return DecompLocateTable(&page, user_zone, force, true);
}

RECERR ZoneLocateTableColumns(CPage& page, int user_zone) {
  const RECERR result = ZoneLocateTable(page, user_zone, true);
  // The columns are derived from the grid just located, so a failed search leaves the cells alone.
  if (result == REC_OK) BuildColumnCells(page, user_zone);
  return result;
}

}  // namespace velmora
