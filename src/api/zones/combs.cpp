// The exported calls for the comb fields of user zones.
#include <velmora/zone_calls.h>

#include "api/zones/zone_call.h"
#include "recognition/zoning/comb_location.h"

using namespace velmora;

namespace {

// The index of the zone that the caller means.
int RequireUserZone(const CPage& page, int index) {
  // The number is resolved first and the resolved one is checked, so callers must go on with the
  // returned index, not with the one they passed in.
  index = ResolveUserZone(page, index);
  RequireZone(page, ZoneList::kUser, index);
  return index;
}

// The cell edges are converted as points on the zone's top edge.
template <class Conversion>
RECERR ConvertCells(std::span<COMB_CELL_INFO> cells, const CZone& zone, Conversion convert) {
  // Cells are overwritten in place, one by one. If a conversion fails, the earlier cells are
  // already converted and the rest are not, so callers pass a list of their own and drop it on
  // error.
  for (COMB_CELL_INFO& cell : cells) {
    POINT ends[] = {{cell.left, zone.rect.top}, {cell.right, zone.rect.top}};
    RETURN_IF_FAILED(convert(std::span(ends)));
    // Only the x values are kept; the y value merely gives the conversion a complete point.
    cell = {ends[0].x, ends[1].x};
  }
  return REC_OK;
}

// Rounds each edge from the exact pitch, so rounding errors do not add up and neighbours share an
// edge. Width 10 and count 3 give a pitch of 3.33 and the cells 0-3, 3-7 and 7-10; an integer
// pitch of 3 would end the last cell at 9. With a count of 0 the loop never runs and the list is
// empty.
std::vector<COMB_CELL_INFO> EqualCells(int width, int count) {
  const double pitch = static_cast<double>(width) / count;
  const auto edge = [&](int i) { return static_cast<int>(i * pitch + 0.5); };
  std::vector<COMB_CELL_INFO> cells;
  for (int i = 0; i < count; ++i) cells.push_back({edge(i), edge(i + 1)});
  return cells;
}

RECERR SetCells(CPage& page, IMAGEINDEX ii, int index, const COMB_CELL_INFO* given, int count) {
  if (count < 0) return SetError(API_PARAMETER_ERR);
  const CZone& zone = RequireZone(page, ZoneList::kUser, index);
  // With at least one pixel per cell the pitch is 1 or more, so EqualCells makes no empty cell.
  // The width is in zone coordinates, whatever image the caller's cells refer to.
  if (count > zone.Size().cx) return SetError(API_PARAMETER_ERR);
  // Equal cells already start at 0, the zone's left edge, so they need neither conversion nor
  // shifting.
  if (!given) return page.SetCombCells(index, EqualCells(zone.Size().cx, count));

  std::vector<COMB_CELL_INFO> cells(given, given + count);
  RETURN_IF_FAILED(ConvertCells(cells, zone, [&](std::span<POINT> ends) { return ToZoneCoords(page, ii, ends); }));
  // Cells go to the page as offsets from the zone's left edge: with that edge at 100, a converted
  // cell 120-150 becomes 20-50. The check comes before the subtraction, so no negative offset gets
  // through, and one bad cell rejects the whole list before the page is changed.
  for (COMB_CELL_INFO& cell : cells) {
    if (cell.left < zone.rect.left || cell.right < zone.rect.left) return SetError(API_PARAMETER_ERR);
    cell = {cell.left - zone.rect.left, cell.right - zone.rect.left};
  }
  return page.SetCombCells(index, cells);
}

// Shared by the create and set calls, so both must pass these four arguments in this order.
constexpr const char* kLookArguments = "hPage=%p, xZone=%i, hasTopBorder=%i, splitterHeight=%i";

}  // namespace

RECERR kRecCreateCombInfo(HPAGE hPage, int xZone, INTBOOL hasTopBorder, COMB_SPLITTER_HEIGHT splitterHeight) {
  return ApiCall(kLookArguments, hPage, xZone, hasTopBorder, splitterHeight).WithLockedPage(hPage, [&](CPage& page) {
    return page.CreateCombInfo(RequireUserZone(page, xZone), hasTopBorder != 0, splitterHeight);
  });
}

RECERR kRecDeleteCombInfo(HPAGE hPage, int xZone) {
  return ApiCall("hPage=%p, xZone=%i", hPage, xZone).WithLockedPage(hPage, [&](CPage& page) {
    return page.DeleteCombInfo(RequireUserZone(page, xZone));
  });
}

RECERR kRecIsComb(HPAGE hPage, int xZone, INTBOOL* isComb) {
  return ApiCall("hPage=%p, xZone=%i, isComb=%p", hPage, xZone, isComb).WithLockedPage(hPage, [&](CPage& page) {
    // The pointer is checked before the zone, so a bad pointer is reported first when both are
    // wrong.
    RequirePointers(isComb);
    *isComb = page.IsComb(RequireUserZone(page, xZone));
  });
}

RECERR kRecGetCombCellCount(HPAGE hPage, int xZone, int* pnCells) {
  return ApiCall("hPage=%p, xZone=%i, pnCells=%p", hPage, xZone, pnCells).WithLockedPage(hPage, [&](CPage& page) {
    RequirePointers(pnCells);
    return page.GetCombCellCount(RequireUserZone(page, xZone), pnCells);
  });
}

RECERR kRecSetCombInfo(HPAGE hPage, int xZone, INTBOOL hasTopBorder, COMB_SPLITTER_HEIGHT splitterHeight) {
  return ApiCall(kLookArguments, hPage, xZone, hasTopBorder, splitterHeight).WithLockedPage(hPage, [&](CPage& page) {
    return page.SetCombInfo(RequireUserZone(page, xZone), hasTopBorder != 0, splitterHeight);
  });
}

RECERR kRecGetCombInfo(HPAGE hPage, int xZone, INTBOOL* hasTopBorder, COMB_SPLITTER_HEIGHT* splitterHeight) {
  return ApiCall("hPage=%p, xZone=%i, hasTopBorder=%p, splitterHeight=%p", hPage, xZone, hasTopBorder, splitterHeight)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(hasTopBorder, splitterHeight);
        // The page writes a bool while the caller's variable is an INTBOOL, hence the local. On
        // failure hasTopBorder stays unwritten.
        bool top_border = false;
        RETURN_IF_FAILED(page.GetCombInfo(RequireUserZone(page, xZone), &top_border, splitterHeight));
        *hasTopBorder = top_border;
        return REC_OK;
      });
}

// A null pCells asks for nCells equal cells, and iiImg then plays no part.
RECERR kRecSetCombCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, const COMB_CELL_INFO* pCells, int nCells) {
  return ApiCall("hPage=%p, iiImg=%i, xZone=%i, pCells=%p, nCells=%i", hPage, iiImg, xZone, pCells, nCells)
      .WithLockedPage(hPage, [&](CPage& page) { return SetCells(page, iiImg, xZone, pCells, nCells); });
}

RECERR kRecGetCombCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, COMB_CELL_INFO** ppCells, int* pnCells) {
  return ApiCall("hPage=%p, iiImg=%i, xZone=%i, ppCells=%p, pnCells=%p", hPage, iiImg, xZone, ppCells, pnCells)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        // Comes before the zone lookup, so that a later failure does not leave old values in the
        // caller's outputs.
        ClearArray(ppCells, pnCells);
        const CZone& zone = RequireZone(page, ZoneList::kUser, xZone);
        std::vector<COMB_CELL_INFO> cells;
        RETURN_IF_FAILED(page.GetCombCells(xZone, &cells));
        RETURN_IF_FAILED(
            ConvertCells(cells, zone, [&](std::span<POINT> ends) { return FromZoneCoords(page, iiImg, ends); }));
        return HandOut(cells, ppCells, pnCells);
      });
}

RECERR kRecLocateComb(int sid, HPAGE hPage, int xZone) {
  // The settings id goes no further than the call wrapper; the search itself gets only the page
  // and the zone.
  return ApiCall(sid, "sid=%i, hPage=%p, xZone=%i", sid, hPage, xZone)
      .NeedsLibrary()
      .WithLockedPage(hPage, [&](CPage& page) { return ZoneLocateComb(page, xZone); });
}
