// The grid operations of CTable on the zones of a page, in page coordinates. They work on a user zone unless the name
// says OCR. A bad zone index and a zone without a grid give API_PARAMETER_ERR. The caller holds the page's lock.
#pragma once

#include <vector>

#include "page/page_types.h"
#include "page/table/table.h"

namespace velmora {

class CPage;

// The grid of a zone; null, with the error recorded, when there is none.
CTable* ZoneTable(const CPage& page, ZoneList list, int zone);

// A grid of one cell in place of any other, for a table zone of one rectangle.
RECERR TableCreateTableInfoInUserZone(CPage& page, int zone);
RECERR TableCreateTableInfoInOCRZone(CPage& page, int zone);
RECERR TableDeleteTableInfo(CPage& page, int zone);
// Starts a grid where there is none.
RECERR TableInsertCell(CPage& page, int zone, CELL_INFO cell);
RECERR TableSortCells(CPage& page, int zone);
// Replaces the grid by cells that tile the zone; an edge that is one pixel off the zone's is taken to be on it.
RECERR TableSetCells(CPage& page, int zone, std::span<const CELL_INFO> cells);

// 0 for a zone without a grid.
RECERR TableGetCellNumber(const CPage& page, int zone, int* count);
RECERR TableGetOCRCellNumber(const CPage& page, int zone, int* count);
RECERR TableGetCellInfo(const CPage& page, int zone, int cell, CELL_INFO* info);
RECERR TableGetOCRCellInfo(const CPage& page, int zone, int cell, CELL_INFO* info);
RECERR TableSetCellColor(CPage& page, int zone, int cell, COLORREF color);
RECERR TableGetCellColor(const CPage& page, int zone, int cell, COLORREF* color);
RECERR TableGetPointInfo(const CPage& page, int zone, POINT point, int x_distance, int y_distance, int* cell,
                         BORDERINDEX* border);
RECERR TableGetTabPosition(const CPage& page, int zone, POINT point, int* tab);

RECERR TableSelectCell(CPage& page, int zone, int cell);
RECERR TableSelectCells(CPage& page, int zone, const RECT& area);
RECERR TableOCRSelectCells(CPage& page, int zone, const RECT& area);
RECERR TableEndSelection(CPage& page, int zone);
RECERR TableOCREndSelection(CPage& page, int zone);
RECERR TableGetSelectedRect(const CPage& page, int zone, RECT* rect);
RECERR TableMergeCells(CPage& page, int zone);
RECERR TableOCRMergeCells(CPage& page, int zone);

RECERR TableSplitCells(CPage& page, int zone, bool vertical, int position, const CellLine& line);
RECERR TableMoveBorder(CPage& page, int zone, int cell, BORDERINDEX border, int position);
RECERR TableDragBorder(const CPage& page, int zone, int cell, BORDERINDEX border, BorderDrag* drag);

RECERR TableStartNextBorder(const CPage& page, int zone);
RECERR TableGetNextBorder(const CPage& page, int zone, POINT* from, POINT* to, uint8_t* width);
RECERR TableStartNextHSplitter(const CPage& page, int zone);
RECERR TableGetNextHSplitter(const CPage& page, int zone, int* y);
RECERR TableStartNextVSplitter(const CPage& page, int zone);
// Whole column lines, over the cells that interrupt them.
RECERR TableGetNextVSplitter(const CPage& page, int zone, int* x, int* y1, int* y2);
RECERR TableGetHSplitters(const CPage& page, int zone, std::vector<int>* lines);
RECERR TableGetVSplitters(const CPage& page, int zone, std::vector<int>* lines);

}  // namespace velmora
