/* The zones of a page: the user zones, which the host defines, and the OCR zones, which zone location builds.

   Coordinates are pixels of the page's image iiImg. A zone index counts from 0, and unless a call says otherwise -1
   names the last zone. Every call on a page may give API_NOTINIT_ERR and PAGE_HANDLE_ERR; ZONE_INDEX_ERR for an index
   outside the list (many give ZONE_NOTFOUND_ERR instead when the list is empty); ZONE_RECT_ERR for a rectangle that is
   inverted or outside the image; and API_PARAMETER_ERR for a null pointer or an iiImg that names no image (below 0
   or from II_SIZE on). A refused call changes no zone.
   Arrays and texts that a call hands out are released with kRecFree. */
#ifndef VELMORA_ZONE_CALLS_H
#define VELMORA_ZONE_CALLS_H

#include <velmora/image_types.h>
#include <velmora/zones.h>

VELMORA_BEGIN_DECLS

/* ---- Making, reading and removing zones ---- */

/* Sets every field to 0: a flow zone with the default method, engine and filter. */
void kRecInitZone(ZONE* pZone);

/* Inserts a user zone before zone nZone; the count, or -1, appends. Its rectangle must not be empty. A type, filling
   method or filter out of range becomes 0. */
RECERR kRecInsertZone(HPAGE hPage, IMAGEINDEX iiImg, const ZONE* pZone, int nZone);

/* Changes a user zone. It keeps its shape while the rectangle is the one that kRecGetZoneInfo gives; otherwise it
   becomes that rectangle, and its table or comb follows. An anchor zone cannot be moved (API_PARAMETER_ERR), and loses
   its anchor with its type. */
RECERR kRecUpdateZone(HPAGE hPage, IMAGEINDEX iiImg, const ZONE* pZone, int nZone);

RECERR kRecDeleteZone(HPAGE hPage, int nZone);
/* The OCR zones too. */
RECERR kRecDeleteAllZones(HPAGE hPage);

/* The count is 0 after a failure, and while a form template is being applied to the page. */
RECERR kRecGetZoneCount(HPAGE hPage, int* pnZones);
RECERR kRecGetOCRZoneCount(HPAGE hPage, int* pnOCRZones);

/* The record is cleared when there is no such zone. */
RECERR kRecGetZoneInfo(HPAGE hPage, IMAGEINDEX iiImg, ZONE* pZone, int nZone);
RECERR kRecGetOCRZoneInfo(HPAGE hPage, IMAGEINDEX iiImg, ZONE* pZone, int nZone);

/* pZoneData may be null; iiImg is not used. */
RECERR kRecGetOCRZoneData(HPAGE hPage, IMAGEINDEX iiImg, ZONEDATA* pZoneData, int nZone);

/* Sorts the user zones by `order`, which holds a key for each; equals keep their order. Drops the OCR zones. */
RECERR kRecSetZoneOrder(HPAGE hPage, const int* order);

/* The user zones become copies of the OCR zones. */
RECERR kRecCopyOCRZones(HPAGE hPage);
/* Appends copies of the user zones, except auto and ignore zones, to the OCR zones. */
RECERR kRecCopyUserZones(HPAGE hPage);

/* ---- Shapes ----
   A zone's area is a stack of rectangles, each starting where the one above ends and sharing columns with it.
   Check-mark zones may have any rectangles; table, left-text and right-text zones have one. An edit that would give
   another shape is refused with API_PARAMETER_ERR. */

RECERR kRecGetZoneLayout(HPAGE hPage, IMAGEINDEX iiImg, RECT** ppRects, int* pnRects, int nZone);
RECERR kRecGetOCRZoneLayout(HPAGE hPage, IMAGEINDEX iiImg, RECT** ppRects, int* pnRects, int nZone);

/* The corners of the outline, clockwise from the top left. */
RECERR kRecGetZoneNodeArray(HPAGE hPage, IMAGEINDEX iiImg, POINT** ppNodes, int* pnNodes, int nZone);
RECERR kRecGetOCRZoneNodeArray(HPAGE hPage, IMAGEINDEX iiImg, POINT** ppNodes, int* pnNodes, int nZone);

/* Add a rectangle to a user zone, cut one out of it, or replace its area. The first two refuse an anchor zone. */
RECERR kRecAddZoneRect(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone);
RECERR kRecSubZoneRect(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone);
RECERR kRecSetZoneLayout(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRects, int length, int nZone);

/* ---- Names and ids ---- */

/* The empty name removes a zone's name. */
RECERR kRecSetZoneNameW(HPAGE hPage, int nZone, const WCHAR* pZoneName);
RECERR kRecSetZoneNameU8(HPAGE hPage, int nZone, const char* pZoneName);
RECERR kRecSetZoneNameA(HPAGE hPage, int nZone, const char* pZoneName);
RECERR kRecSetOCRZoneNameW(HPAGE hPage, int nZone, const WCHAR* pZoneName);
RECERR kRecSetOCRZoneNameU8(HPAGE hPage, int nZone, const char* pZoneName);
RECERR kRecSetOCRZoneNameA(HPAGE hPage, int nZone, const char* pZoneName);

/* *ppName is null for a zone without a name. */
RECERR kRecGetZoneNameW(HPAGE hPage, int nZone, WCHAR** ppName);
RECERR kRecGetZoneNameU8(HPAGE hPage, int nZone, char** ppName);
RECERR kRecGetZoneNameA(HPAGE hPage, int nZone, char** ppName);
RECERR kRecGetOCRZoneNameW(HPAGE hPage, int nZone, WCHAR** ppName);
RECERR kRecGetOCRZoneNameU8(HPAGE hPage, int nZone, char** ppName);
RECERR kRecGetOCRZoneNameA(HPAGE hPage, int nZone, char** ppName);

/* A zone gets an id when it is inserted and keeps it through edits; an OCR zone shares that of its user zone.
   kRecCreateZoneId draws one that the page has not used. */
RECERR kRecCreateZoneId(HPAGE hPage, int* pId);
RECERR kRecSetZoneId(HPAGE hPage, int nZone, int id);
RECERR kRecGetZoneId(HPAGE hPage, int nZone, int* pId);
RECERR kRecGetOCRZoneId(HPAGE hPage, int nZone, int* pId);

/* ---- Zone files (docs/zone-files.md) ----
   After loading or saving user zones, the page's template name is the file's name without folder and extension. */

/* Replaces the user zones by those of a file of any form; the old ones are gone even when it fails. FILE_OPEN_ERR,
   FILE_EOF_ERR for a damaged binary file or an unknown form, API_FILEFORMAT_ERR for damaged XML. The zones of an XML
   file are clipped to the image (ZONE_CROPPED_WARN), and dropped when they lie outside it (ZONE_RECT_ERR). */
RECERR kRecLoadZonesU8(HPAGE hPage, const char* pFileName);
RECERR kRecLoadZonesA(HPAGE hPage, const char* pFileName);
RECERR kRecLoadZonesW(HPAGE hPage, const WCHAR* pFileName);

/* Write the XML form. An empty list is written too, with ZONE_NOTFOUND_WARN. FILE_OPEN_ERR, FILE_WRITE_ERR. */
RECERR kRecSaveZonesU8(HPAGE hPage, const char* pFileName);
RECERR kRecSaveZonesA(HPAGE hPage, const char* pFileName);
RECERR kRecSaveZonesW(HPAGE hPage, const WCHAR* pFileName);
RECERR kRecSaveOCRZonesU8(HPAGE hPage, const char* pFileName);
RECERR kRecSaveOCRZonesA(HPAGE hPage, const char* pFileName);
RECERR kRecSaveOCRZonesW(HPAGE hPage, const WCHAR* pFileName);

/* ---- Form fields ---- */

/* A zone's form field, rule lines and rectangle: a velmora::CZoneFormFieldInfo that the caller owns. */
typedef struct ZONEFORMFIELDINFO* HFORMFIELDINFO;

/* Copy the field and the lines from `ffi` to a zone, and back. */
RECERR kRecSetZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi);
RECERR kRecGetZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi);
RECERR kRecSetOCRZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi);
RECERR kRecGetOCRZoneFormFieldInfo(HPAGE hPage, int xZone, HFORMFIELDINFO ffi);

/* A comb is a user zone of type flow with a row of boxes for one character each. Creating one replaces the zone's form
   field by a comb without cells; deleting does nothing to a zone that is no comb. */
RECERR kRecCreateCombInfo(HPAGE hPage, int xZone, INTBOOL hasTopBorder, COMB_SPLITTER_HEIGHT splitterHeight);
/* Finds the comb of the boxes in the upper two inches of a flow zone from their rule lines, and makes the zone that
   comb: its rectangle, its top border and splitters, a cell for each box. The page's images stay as they are. REC_OK
   with the zone unchanged when there is no comb; ZONE_NOTFOUND_WARN when the boxes make no usable row. */
RECERR kRecLocateComb(int sid, HPAGE hPage, int xZone);
RECERR kRecDeleteCombInfo(HPAGE hPage, int xZone);
RECERR kRecIsComb(HPAGE hPage, int xZone, INTBOOL* isComb);
/* 0 for a zone that is no comb, for which the calls after this one give API_PARAMETER_ERR. */
RECERR kRecGetCombCellCount(HPAGE hPage, int xZone, int* pnCells);
RECERR kRecSetCombInfo(HPAGE hPage, int xZone, INTBOOL hasTopBorder, COMB_SPLITTER_HEIGHT splitterHeight);
RECERR kRecGetCombInfo(HPAGE hPage, int xZone, INTBOOL* hasTopBorder, COMB_SPLITTER_HEIGHT* splitterHeight);

/* Cells run from left to right inside the zone, do not overlap and are at least 10 pixels wide. A null pCells divides
   the zone into nCells equal ones. These two do not take the index -1. */
RECERR kRecSetCombCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, const COMB_CELL_INFO* pCells, int nCells);
RECERR kRecGetCombCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, COMB_CELL_INFO** ppCells, int* pnCells);

/* ---- The states of form processing. These do not take the index -1. ---- */

RECERR kRecSetUserZoneFTEState(HPAGE hPage, int xZone, FTE_ZONE_STATE fteZoneState);
RECERR kRecGetUserZoneFTEState(HPAGE hPage, int xZone, FTE_ZONE_STATE* pfteZoneState);
RECERR kRecGetOCRZoneFTEState(HPAGE hPage, int xZone, FTE_ZONE_STATE* pfteZoneState);

/* *pInfo is 0 when all is well, 1 when the zone's reference anchor was not found, 2 when its text does not match its
   data rule, and otherwise -1. *pNumModChar is 0 when all is well, else -1. *ppDataRuleName is the zone's chk_sect, or
   null when that is empty. The last two pointers may be null. */
RECERR kRecGetOCRZoneFormRecognitionStateU8(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar,
                                            char** ppDataRuleName);
RECERR kRecGetOCRZoneFormRecognitionStateA(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar, char** ppDataRuleName);
RECERR kRecGetOCRZoneFormRecognitionStateW(HPAGE hPage, int xZone, int* pInfo, int* pNumModChar,
                                           WCHAR** ppDataRuleName);

VELMORA_END_DECLS

#endif
