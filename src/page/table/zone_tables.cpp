/*
 * Offers table operations on a page's zones, addressed by zone index and in page coordinates,
 * while CTable counts from the zone's top left corner. Most calls pass through OnTable, which
 * finds the grid, pairs it with the frame of its zone and runs the operation; EditTable adds a
 * content notice if that did not fail. Positions are shifted to the table on the way in and back
 * to the page on the way out. New grids are handed to the page by AttachGrid. The border and
 * splitter walks keep their place in the table itself, so a Start call has to precede the Get
 * calls.
 */
#include "page/table/zone_tables.h"

#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/table/table_axis.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"

namespace velmora {
namespace {

// For grids that CreateGrid makes; those that are filled by insertion ask for 0.
constexpr int kNewGridCapacity = 32;

// Where a grid lies on its page. Positions from a host may be anything, so they saturate on the way in.
struct TableFrame {
  static int Minus(int value, int offset) {
    // Subtracting in 64 bits and clamping keeps INT32_MIN minus 10 at INT32_MIN instead of
    // overflowing.
    return static_cast<int>(std::clamp<int64_t>(int64_t{value} - offset, INT32_MIN, INT32_MAX));
  }

  int ToTable(bool is_x, int position) const { return Minus(position, is_x ? origin.x : origin.y); }
  POINT ToTable(POINT point) const { return {Minus(point.x, origin.x), Minus(point.y, origin.y)}; }
  RECT ToTable(const RECT& rect) const {
    return {Minus(rect.left, origin.x), Minus(rect.top, origin.y), Minus(rect.right, origin.x),
            Minus(rect.bottom, origin.y)};
  }
  RECT ToPage(const RECT& rect) const { return Offset(rect, origin.x, origin.y); }

  POINT origin;
};

TableFrame FrameOf(const CZone& zone) { return {{zone.rect.left, zone.rect.top}}; }

template <class Operation>
RECERR OnTable(const CPage& page, ZoneList list, int zone, Operation operation) {
  // The page is const but its table is not, because even reading calls can sort the cells or move
  // the cursor. ZoneTable has already recorded the error when it gives null, so below the code is
  // merely returned.
  CTable* table = ZoneTable(page, list, zone);
  return table ? operation(*table, FrameOf(*ZoneAt(page, list, zone))) : API_PARAMETER_ERR;
}

template <class Operation>
RECERR OnUserTable(const CPage& page, int zone, Operation operation) {
  return OnTable(page, ZoneList::kUser, zone, operation);
}

template <class Operation>
RECERR EditTable(CPage& page, ZoneList list, int zone, Operation operation) {
  const RECERR result = OnTable(page, list, zone, operation);
  if (!Failed(result)) OnZoneContentChanged(page, list);
  return result;
}

std::unique_ptr<CTable> NewGridFor(const CPage& page, const CZone& zone, int capacity) {
  // The grid needs a resolution because its tolerances are held in inches and turned into pixels.
  SIZE resolution = {};
  GetImgDPI(page, II_BW, resolution);
  return ImgNewTable(zone.Size(), resolution, capacity);
}

// The index has been checked, so the zone takes the grid.
RECERR AttachGrid(CPage& page, ZoneList list, int zone, std::unique_ptr<CTable> grid) {
  // Ownership is released before the page answers, and nothing here frees the grid afterwards, so
  // callers have to check the index first. Passing a null grid is how TableDeleteTableInfo removes
  // a table.
  const bool attached = list == ZoneList::kUser ? page.AttachTable2UserZone(zone, grid.release())
                                                : page.AttachTable2OCRZone(zone, grid.release());
  return attached ? REC_OK : LastError();
}

RECERR CreateGrid(CPage& page, ZoneList list, int index) {
  const CZone* zone = ZoneAt(page, list, index);
  if (!zone || zone->type != ZT_TABLE) return TableRefusal();
  // The grid is a single rectangle of the zone's size, so a zone made of several is turned down,
  // with an error code of its own.
  if (zone->RectCount() != 1) return SetImgErrorCode(ZONE_NOTRECT_ERR);
  return AttachGrid(page, list, index, NewGridFor(page, *zone, kNewGridCapacity));
}

RECERR CountCells(const CPage& page, ZoneList list, int index, int* count) {
  // A zone without a table is no error and counts 0 cells; a missing zone also writes 0 but is
  // refused.
  const CZone* zone = ZoneAt(page, list, index);
  *count = zone && zone->table ? zone->table->GetCellNumber() : 0;
  return zone ? REC_OK : TableRefusal();
}

RECERR ReadCell(const CPage& page, ZoneList list, int zone, int cell, CELL_INFO* info) {
  return OnTable(page, list, zone, [&](CTable& table, TableFrame frame) -> RECERR {
    RETURN_IF_FAILED(table.GetCellInfo(cell, info));
    info->rect = frame.ToPage(info->rect);
    return REC_OK;
  });
}

// Goes through OnTable and not EditTable, so a change of selection sends no content notice.
RECERR SelectArea(CPage& page, ZoneList list, int zone, const RECT& area) {
  return OnTable(page, list, zone,
                 [&](CTable& table, TableFrame frame) { return table.SelectCells(frame.ToTable(area), false); });
}

RECERR Deselect(CTable& table, TableFrame) {
  table.EndSelection();
  return REC_OK;
}

RECERR Merge(CTable& table, TableFrame) { return table.MergeCells(); }

RECT SnappedToFrame(RECT rect, const RECT& frame) {
  constexpr int kSnapPixels = 2;
  // Each edge is compared with the same edge of the frame: with the frame's left at 100, a cell's
  // left of 99 or 101 becomes 100, and 102 stays. A cell one pixel off would otherwise not begin
  // at 0 in the table, and its border would pass for an inner line.
  for (const auto edge : {&RECT::left, &RECT::top, &RECT::right, &RECT::bottom}) {
    if (std::abs(int64_t{rect.*edge} - frame.*edge) < kSnapPixels) rect.*edge = frame.*edge;
  }
  return rect;
}

RECERR ReadSplitters(const CPage& page, int zone, bool vertical, std::vector<int>* lines) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) -> RECERR {
    *lines = vertical ? table.GetVSplitters() : table.GetHSplitters();
    // Vertical lines lie at an x, horizontal ones at a y. A table that cannot be sorted gives an
    // empty list here, still with REC_OK.
    for (int& line : *lines) line += vertical ? frame.origin.x : frame.origin.y;
    return REC_OK;
  });
}

}  // namespace

CTable* ZoneTable(const CPage& page, ZoneList list, int zone) {
  CTable* table = list == ZoneList::kUser ? page.GetTableInfoFromUserZone(zone) : page.GetTableInfoFromOCRZone(zone);
  if (!table) TableRefusal();
  return table;
}

RECERR TableCreateTableInfoInUserZone(CPage& page, int zone) { return CreateGrid(page, ZoneList::kUser, zone); }
RECERR TableCreateTableInfoInOCRZone(CPage& page, int zone) { return CreateGrid(page, ZoneList::kOcr, zone); }

RECERR TableDeleteTableInfo(CPage& page, int zone) {
  return page.UserZone(zone) ? AttachGrid(page, ZoneList::kUser, zone, nullptr) : TableRefusal();
}

RECERR TableInsertCell(CPage& page, int zone, CELL_INFO cell) {
  const CZone* owner = page.UserZone(zone);
  if (!owner) return TableRefusal();
  // The first cell brings the grid into being, without a check of the zone's type. If the
  // insertion then fails, the new grid stays attached.
  if (!owner->table) RETURN_IF_FAILED(AttachGrid(page, ZoneList::kUser, zone, NewGridFor(page, *owner, 0)));
  return EditTable(page, ZoneList::kUser, zone, [&](CTable& table, TableFrame frame) {
    cell.rect = frame.ToTable(cell.rect);
    return table.InsertCell(cell);
  });
}

// Cell numbers the caller holds may stand for other cells afterwards.
RECERR TableSortCells(CPage& page, int zone) {
  return OnUserTable(page, zone, [](CTable& table, TableFrame) { return table.Sort(); });
}

RECERR TableSetCells(CPage& page, int zone, std::span<const CELL_INFO> cells) {
  const CZone* owner = page.UserZone(zone);
  if (cells.empty() || !owner || owner->type != ZT_TABLE) return TableRefusal();
  // The new grid is filled and sorted apart from the page, so a cell that is refused leaves the
  // zone's present table in place.
  std::unique_ptr<CTable> grid = NewGridFor(page, *owner, 0);
  for (CELL_INFO cell : cells) {
    // Snapping compares page coordinates, so it has to come before the shift.
    cell.rect = FrameOf(*owner).ToTable(SnappedToFrame(cell.rect, owner->rect));
    RETURN_IF_FAILED(grid->InsertCell(cell));
  }
  RETURN_IF_FAILED(grid->Sort());
  return AttachGrid(page, ZoneList::kUser, zone, std::move(grid));
}

RECERR TableGetCellNumber(const CPage& page, int zone, int* count) {
  return CountCells(page, ZoneList::kUser, zone, count);
}
RECERR TableGetOCRCellNumber(const CPage& page, int zone, int* count) {
  return CountCells(page, ZoneList::kOcr, zone, count);
}

RECERR TableGetCellInfo(const CPage& page, int zone, int cell, CELL_INFO* info) {
  return ReadCell(page, ZoneList::kUser, zone, cell, info);
}
RECERR TableGetOCRCellInfo(const CPage& page, int zone, int cell, CELL_INFO* info) {
  return ReadCell(page, ZoneList::kOcr, zone, cell, info);
}

RECERR TableSetCellColor(CPage& page, int zone, int cell, COLORREF color) {
  return EditTable(page, ZoneList::kUser, zone,
                   [&](CTable& table, TableFrame) { return table.SetCellColor(cell, color); });
}

RECERR TableGetCellColor(const CPage& page, int zone, int cell, COLORREF* color) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame) { return table.GetCellColor(cell, color); });
}

RECERR TableGetPointInfo(const CPage& page, int zone, POINT point, int x_distance, int y_distance, int* cell,
                         BORDERINDEX* border) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) {
    // The point is shifted but the distances are not, as they are lengths and not places.
    return table.GetPointInfo(frame.ToTable(point), x_distance, y_distance, cell, border);
  });
}

RECERR TableGetTabPosition(const CPage& page, int zone, POINT point, int* tab) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) {
    const RECERR result = table.GetTabPosition(frame.ToTable(point), tab);
    // A tab is an x position, so the zone's left edge is all that has to be added.
    if (result == REC_OK) *tab += frame.origin.x;
    return result;
  });
}

RECERR TableSelectCell(CPage& page, int zone, int cell) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame) { return table.SelectCell(cell); });
}

RECERR TableSelectCells(CPage& page, int zone, const RECT& area) {
  return SelectArea(page, ZoneList::kUser, zone, area);
}
RECERR TableOCRSelectCells(CPage& page, int zone, const RECT& area) {
  return SelectArea(page, ZoneList::kOcr, zone, area);
}

RECERR TableEndSelection(CPage& page, int zone) { return OnTable(page, ZoneList::kUser, zone, Deselect); }
RECERR TableOCREndSelection(CPage& page, int zone) { return OnTable(page, ZoneList::kOcr, zone, Deselect); }

RECERR TableGetSelectedRect(const CPage& page, int zone, RECT* rect) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) {
    const RECERR result = table.GetSelectedRect(rect);
    if (result == REC_OK) *rect = frame.ToPage(*rect);
    return result;
  });
}

RECERR TableMergeCells(CPage& page, int zone) { return EditTable(page, ZoneList::kUser, zone, Merge); }
RECERR TableOCRMergeCells(CPage& page, int zone) { return EditTable(page, ZoneList::kOcr, zone, Merge); }

RECERR TableSplitCells(CPage& page, int zone, bool vertical, int position, const CellLine& line) {
  return EditTable(page, ZoneList::kUser, zone, [&](CTable& table, TableFrame frame) {
    // `position` is an x for a vertical line and a y for a horizontal one, so the flag also picks
    // the origin to subtract.
    return table.SplitCells(vertical, frame.ToTable(vertical, position), line);
  });
}

RECERR TableMoveBorder(CPage& page, int zone, int cell, BORDERINDEX border, int position) {
  return EditTable(page, ZoneList::kUser, zone, [&](CTable& table, TableFrame frame) {
    // The new place must lie within `min` and `max` as TableDragBorder reports them, both
    // inclusive and in page coordinates.
    return table.MoveBorder(cell, border, frame.ToTable(IsVerticalBorder(border), position));
  });
}

RECERR TableDragBorder(const CPage& page, int zone, int cell, BORDERINDEX border, BorderDrag* drag) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) -> RECERR {
    RETURN_IF_FAILED(table.DragBorder(cell, border, drag));
    // A vertical border moves in x but runs in y, so `xy`, `min` and `max` take one origin and
    // `from` and `to` the other. With the zone at (100, 50), a vertical border at 200 running from
    // 0 to 400 becomes 300, running from 50 to 450.
    const int across = IsVerticalBorder(border) ? frame.origin.x : frame.origin.y;
    const int along = IsVerticalBorder(border) ? frame.origin.y : frame.origin.x;
    *drag = {drag->xy + across, drag->from + along, drag->to + along, drag->min + across, drag->max + across};
    return REC_OK;
  });
}

RECERR TableStartNextBorder(const CPage& page, int zone) {
  return OnUserTable(page, zone, [](CTable& table, TableFrame) { return table.StartNextBorder(); });
}

RECERR TableGetNextBorder(const CPage& page, int zone, POINT* from, POINT* to, uint8_t* width) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) -> RECERR {
    // The end of the walk also comes back as a result other than REC_OK, so the points are shifted
    // only for a border that was found.
    if (const RECERR result = table.GetNextBorder(from, to, width)) return result;
    *from += frame.origin;
    *to += frame.origin;
    return REC_OK;
  });
}

RECERR TableStartNextHSplitter(const CPage& page, int zone) {
  return OnUserTable(page, zone, [](CTable& table, TableFrame) { return table.StartNextHSplitter(); });
}

RECERR TableGetNextHSplitter(const CPage& page, int zone, int* y) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) {
    // Overwrites `*y` before the origin is added, so a caller can pass the same variable again
    // without the shifts adding up.
    const RECERR result = table.GetNextHSplitter(*y);
    if (result == REC_OK) *y += frame.origin.y;
    return result;
  });
}

RECERR TableStartNextVSplitter(const CPage& page, int zone) {
  return OnUserTable(page, zone, [](CTable& table, TableFrame) { return table.StartNextVSplitter(); });
}

RECERR TableGetNextVSplitter(const CPage& page, int zone, int* x, int* y1, int* y2) {
  return OnUserTable(page, zone, [&](CTable& table, TableFrame frame) -> RECERR {
    // Asks for whole lines, so each x comes up once, with `y1` and `y2` reaching over gaps in the
    // line.
    if (const RECERR result = table.GetNextVSplitter(*x, *y1, *y2, true)) return result;
    *x += frame.origin.x;
    *y1 += frame.origin.y;
    *y2 += frame.origin.y;
    return REC_OK;
  });
}

RECERR TableGetHSplitters(const CPage& page, int zone, std::vector<int>* lines) {
  return ReadSplitters(page, zone, false, lines);
}
RECERR TableGetVSplitters(const CPage& page, int zone, std::vector<int>* lines) {
  return ReadSplitters(page, zone, true, lines);
}

}  // namespace velmora
