/* The cell grids of table zones.

   Coordinates are pixels of the page's image iiImg. xZone names a user zone unless the call says OCR, and -1 the last.
   Cells are numbered in row order. Every call may give API_NOTINIT_ERR and PAGE_HANDLE_ERR; API_PARAMETER_ERR for a bad
   index, a null pointer or a zone without a grid; and IMG_NOMORE_WARN when there was nothing to find, split or merge.
 */
#ifndef VELMORA_TABLES_H
#define VELMORA_TABLES_H

#include <velmora/image_types.h>
#include <velmora/zones.h>

VELMORA_BEGIN_DECLS

/* Gives a table zone a new grid. The cells must tile the zone, though an outer edge may be a pixel off; otherwise the
   old grid stays. */
RECERR kRecSetCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, const CELL_INFO* pCells, int nCells);

/* Draws a line through Position across the cells that overlap pRect (null: all). A cell is not split within 1/8 inch of
   its left or right border, or 0.055 inch of its top or bottom; the line then goes onto that border. */
RECERR kRecSplitCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, INTBOOL bVertical, const RECT* pRect, POINT Position,
                      int LineWidth, RLSTYLE LineStyle, COLORREF lineColor);

/* Merges the cells that overlap pRect (null: all), if they form a rectangle. The first gives its look and its name. */
RECERR kRecMergeCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, const RECT* pRect);

/* The line that moving a cell's border would move: its middle, its ends, and the nearest and farthest places of its
   middle. */
RECERR kRecDragCellBorder(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, BORDERINDEX BorderIndex, POINT* xy,
                          POINT* from, POINT* to, POINT* mmin, POINT* mmax);

/* Moves that line within that range. The table's frame moves only with its zone. Nothing for BORDER_NONE. */
RECERR kRecMoveCellBorder(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, BORDERINDEX BorderIndex,
                          POINT NewPosition);

/* The cell under a point, and its nearest border within xDist and yDist pixels of the OCR image. */
RECERR kRecGetPointInfoFromTable(HPAGE hPage, IMAGEINDEX iiImg, int xZone, POINT Point, int xDist, int yDist,
                                 int* pCellIndex, BORDERINDEX* pBorderIndex);

/* The point on the right edge of the cell under Point, level with it. */
RECERR kRecGetTabPositionInTable(HPAGE hPage, IMAGEINDEX iiImg, int xZone, POINT Point, POINT* pTab);

RECERR kRecSetCellColor(HPAGE hPage, int xZone, int CellIndex, COLORREF color);
RECERR kRecGetCellColor(HPAGE hPage, int xZone, int CellIndex, COLORREF* pcolor);

/* The positions of the lines between the rows, and between the columns. Release the array with kRecFree; it is null
   when there are none. */
RECERR kRecGetHSplitters(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int** pSplitters, int* nSplitter);
RECERR kRecGetVSplitters(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int** pSplitters, int* nSplitter);

/* Both are 0 for a zone without a grid, and for a grid with merged cells. */
RECERR kRecGetTableDimensions(HPAGE hPage, int xZone, int* pnRows, int* pnColumns);
RECERR kRecGetOCRTableDimensions(HPAGE hPage, int xZone, int* pnRows, int* pnColumns);

/* Cell names. These do not take the zone index -1, and pass over a cell that does not exist. A null or empty name
   removes the cell's. *ppName is null for a cell without one; otherwise release it with kRecFree. */
RECERR kRecSetCellNameU8(HPAGE hPage, int nZone, int nCell, const char* pCellName);
RECERR kRecSetCellNameA(HPAGE hPage, int nZone, int nCell, const char* pCellName);
RECERR kRecSetCellNameW(HPAGE hPage, int nZone, int nCell, const WCHAR* pCellName);
RECERR kRecGetCellNameU8(HPAGE hPage, int nZone, int nCell, char** ppName);
RECERR kRecGetCellNameA(HPAGE hPage, int nZone, int nCell, char** ppName);
RECERR kRecGetCellNameW(HPAGE hPage, int nZone, int nCell, WCHAR** ppName);
RECERR kRecSetOCRCellNameU8(HPAGE hPage, int nZone, int nCell, const char* pCellName);
RECERR kRecSetOCRCellNameA(HPAGE hPage, int nZone, int nCell, const char* pCellName);
RECERR kRecSetOCRCellNameW(HPAGE hPage, int nZone, int nCell, const WCHAR* pCellName);
RECERR kRecGetOCRCellNameU8(HPAGE hPage, int nZone, int nCell, char** ppName);
RECERR kRecGetOCRCellNameA(HPAGE hPage, int nZone, int nCell, char** ppName);
RECERR kRecGetOCRCellNameW(HPAGE hPage, int nZone, int nCell, WCHAR** ppName);

/* Finds the grid of a table user zone, or only its columns. A flow zone becomes a table zone, and with bForce any
   other zone does too; when only a warning came of the search, the table zone gets a grid of one cell. ZONE_INDEX_ERR
   for an index that names no user zone. */
RECERR kRecLocateTable(int sid, HPAGE hPage, int xzone, INTBOOL bForce);
RECERR kRecLocateTableColumns(int sid, HPAGE hPage, int xzone);
/* Kernel.Decomp.EnableNonGrid: whether tables without ruling lines are looked for as well. */
RECERR kRecSetNongriddedTableDetect(int sid, INTBOOL bEnable);
RECERR kRecGetNongriddedTableDetect(int sid, INTBOOL* pbEnable);
/* A grid of one cell for a table user zone, in place of any other. */
RECERR kRecCreateTableInfo(HPAGE hPage, int xZone);
/* The number of cells, 0 for a zone without a grid, and the description of one cell in the pixels of image iiImg. */
RECERR kRecGetCellCount(HPAGE hPage, int xZone, int* pnCells);
RECERR kRecGetOCRCellCount(HPAGE hPage, int xZone, int* pnCells);
RECERR kRecGetCellInfo(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, CELL_INFO* pCellInfo);
RECERR kRecGetOCRCellInfo(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, CELL_INFO* pCellInfo);

VELMORA_END_DECLS

#endif
