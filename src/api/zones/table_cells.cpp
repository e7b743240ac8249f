// The exported calls for the dimensions of a table and the names of its cells.
#include <velmora/tables.h>

#include "api/zones/zone_call.h"
#include "page/table/zone_tables.h"

using namespace velmora;

namespace {

CTable& RequireTable(const CPage& page, ZoneList list, int zone) {
  CTable* table = ZoneTable(page, list, zone);
  if (!table) ThrowError(API_PARAMETER_ERR);
  return *table;
}

// Each helper is traced under the name of its caller.

RECERR GetDimensions(HPAGE hPage, ZoneList list, int xZone, int* pnRows, int* pnColumns,
                     const char* function = __builtin_FUNCTION()) {
  ApiCall call({"hPage=%p, xZone=%i, pnRows=%p, pnColumns=%p", function}, hPage, xZone, pnRows, pnColumns);
  return call.WithLockedPage(hPage, [&](CPage& page) {
    const CZone* zone = ZoneAt(page, list, ResolveZone(page, list, xZone));
    RequirePointers(zone, pnRows, pnColumns);
    *pnRows = *pnColumns = 0;
    if (zone->table) zone->table->GetDimensions(pnRows, pnColumns);
    ApiCall::Detail("nRows=%i, nColumns=%i", *pnRows, *pnColumns);
  });
}

RECERR SetName(HPAGE hPage, ZoneList list, int nZone, int nCell, const char* pCellName,
               const char* function = __builtin_FUNCTION()) {
  ApiCall call({"hPage=%p, nZone=%d, nCell=%d, pCellName=%s", function}, hPage, nZone, nCell, pCellName);
  return call.WithLockedPage(hPage, [&](CPage& page) {
    RequireTable(page, list, nZone).SetCellName(nCell, ViewOf(pCellName));
    OnZoneContentChanged(page, list);
  });
}

template <class Char>
RECERR GetName(HPAGE hPage, ZoneList list, int nZone, int nCell, Char** ppName,
               const char* function = __builtin_FUNCTION()) {
  if (ppName) *ppName = nullptr;
  ApiCall call({"hPage=%p, nZone=%d, nCell=%d, ppName=%p", function}, hPage, nZone, nCell, ppName);
  return call.WithLockedPage(hPage, [&](CPage& page) {
    RequirePointers(ppName);
    return HandOutText(ViewOf(RequireTable(page, list, nZone).GetCellName(nCell)), ppName);
  });
}

}  // namespace

RECERR kRecGetTableDimensions(HPAGE hPage, int xZone, int* pnRows, int* pnColumns) {
  return GetDimensions(hPage, ZoneList::kUser, xZone, pnRows, pnColumns);
}

RECERR kRecSetCellNameU8(HPAGE hPage, int nZone, int nCell, const char* pCellName) {
  return SetName(hPage, ZoneList::kUser, nZone, nCell, pCellName);
}

RECERR kRecSetCellNameA(HPAGE hPage, int nZone, int nCell, const char* pCellName) {
  return kRecSetCellNameU8(hPage, nZone, nCell, pCellName);
}

RECERR kRecSetCellNameW(HPAGE hPage, int nZone, int nCell, const WCHAR* pCellName) {
  return kRecSetCellNameU8(hPage, nZone, nCell, Utf8Str(pCellName));
}

RECERR kRecGetCellNameU8(HPAGE hPage, int nZone, int nCell, char** ppName) {
  return GetName(hPage, ZoneList::kUser, nZone, nCell, ppName);
}

RECERR kRecGetCellNameA(HPAGE hPage, int nZone, int nCell, char** ppName) {
  return kRecGetCellNameU8(hPage, nZone, nCell, ppName);
}

RECERR kRecGetCellNameW(HPAGE hPage, int nZone, int nCell, WCHAR** ppName) {
  return GetName(hPage, ZoneList::kUser, nZone, nCell, ppName);
}

RECERR kRecGetOCRTableDimensions(HPAGE hPage, int xZone, int* pnRows, int* pnColumns) {
  return GetDimensions(hPage, ZoneList::kOcr, xZone, pnRows, pnColumns);
}

RECERR kRecSetOCRCellNameU8(HPAGE hPage, int nZone, int nCell, const char* pCellName) {
  return SetName(hPage, ZoneList::kOcr, nZone, nCell, pCellName);
}

RECERR kRecSetOCRCellNameA(HPAGE hPage, int nZone, int nCell, const char* pCellName) {
  return kRecSetOCRCellNameU8(hPage, nZone, nCell, pCellName);
}

RECERR kRecSetOCRCellNameW(HPAGE hPage, int nZone, int nCell, const WCHAR* pCellName) {
  return kRecSetOCRCellNameU8(hPage, nZone, nCell, Utf8Str(pCellName));
}

RECERR kRecGetOCRCellNameU8(HPAGE hPage, int nZone, int nCell, char** ppName) {
  return GetName(hPage, ZoneList::kOcr, nZone, nCell, ppName);
}

RECERR kRecGetOCRCellNameA(HPAGE hPage, int nZone, int nCell, char** ppName) {
  return kRecGetOCRCellNameU8(hPage, nZone, nCell, ppName);
}

RECERR kRecGetOCRCellNameW(HPAGE hPage, int nZone, int nCell, WCHAR** ppName) {
  return GetName(hPage, ZoneList::kOcr, nZone, nCell, ppName);
}
