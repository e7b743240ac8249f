// The exported calls that find the grid of a table zone, switch the search for tables without ruling, and read
// cells.
#include <velmora/tables.h>

#include "api/zones/zone_call.h"
#include "core/settings/keys/layout.h"
#include "page/coordinates/line_geometry.h"
#include "page/table/zone_tables.h"
#include "recognition/zoning/zone_locate.h"

using namespace velmora;

namespace {

// The index names a user zone before anything of the zone is read.
int RequireUserZoneIndex(const CPage& page, int xzone) {
  const int index = ResolveUserZone(page, xzone);
  RequireZone(page, ZoneList::kUser, index);
  return index;
}

RECERR CellCount(HPAGE hPage, ZoneList list, int xZone, int* pnCells, const char* function = __builtin_FUNCTION()) {
  ApiCall call({"hPage=%p, xZone=%i, pnCells=%p", function}, hPage, xZone, pnCells);
  return call.WithPage(hPage, [&](CPage& page) {
    RequirePointers(pnCells);
    const int index = ResolveZone(page, list, xZone);
    const RECERR result = list == ZoneList::kUser ? TableGetCellNumber(page, index, pnCells)
                                                  : TableGetOCRCellNumber(page, index, pnCells);
    if (!Failed(result)) ApiCall::Detail("nCells=%i", *pnCells);
    return result;
  });
}

RECERR CellInfo(HPAGE hPage, ZoneList list, IMAGEINDEX iiImg, int xZone, int CellIndex, CELL_INFO* pCellInfo,
                const char* function = __builtin_FUNCTION()) {
  ApiCall call({"hPage=%p, iiImg=%i, xZone=%i, CellIndex=%i, pCellInfo=%p", function}, hPage, iiImg, xZone, CellIndex,
               pCellInfo);
  return call.WithPage(hPage, [&](CPage& page) {
    RequirePointers(pCellInfo);
    const int index = ResolveZone(page, list, xZone);
    RETURN_IF_FAILED(list == ZoneList::kUser ? TableGetCellInfo(page, index, CellIndex, pCellInfo)
                                             : TableGetOCRCellInfo(page, index, CellIndex, pCellInfo));
    TransformCellInfo(page, iiImg, *pCellInfo, CellDirection::kOcrToImage);
    const CELL_INFO& c = *pCellInfo;
    ApiCall::Detail(
        "Color=%x, Flags=%x, Ref=%i, Left=%i, LeftColor=%x, LeftStyle=%i, LeftWidth=%i, Top=%i, TopColor=%x, "
        "TopStyle=%i, TopWidth=%i, Right=%i, RightColor=%x, RightStyle=%i, RightWidth=%i, Bottom=%i, BottomColor=%x, "
        "BottomStyle=%i, BottomWidth=%i",
        c.color, c.flags, c.reference, c.rect.left, c.borderColor[0], c.borderStyle[0], c.borderWidth[0], c.rect.top,
        c.borderColor[1], c.borderStyle[1], c.borderWidth[1], c.rect.right, c.borderColor[2], c.borderStyle[2],
        c.borderWidth[2], c.rect.bottom, c.borderColor[3], c.borderStyle[3], c.borderWidth[3]);
    return REC_OK;
  });
}

}  // namespace

RECERR kRecLocateTable(int sid, HPAGE hPage, int xzone, INTBOOL bForce) {
  return ApiCall(sid, "sid=%i, hPage=%p, xzone=%i, bForce=%i", sid, hPage, xzone, bForce)
      .WithLockedPage(hPage, [&](CPage& page) {
        const int index = RequireUserZoneIndex(page, xzone);
        // The location refuses a zone that is not yet a table zone, which the call makes one all the same: a flow zone
        // always, another zone when forced. Located again, it then gets its grid.
        RECERR result = ZoneLocateTable(page, index, bForce != 0);
        const ZONETYPE type = page.UserZone(index)->type;
        if (type == ZT_FLOW || (bForce && type != ZT_TABLE)) page.SetUserZoneType(index, ZT_TABLE);
        const CZone& zone = *page.UserZone(index);
        if (result != REC_OK && !Failed(result) && zone.type == ZT_TABLE && !zone.table) {
          result = TableCreateTableInfoInUserZone(page, index);
        }
        return result;
      });
}

RECERR kRecLocateTableColumns(int sid, HPAGE hPage, int xzone) {
  return ApiCall(sid, "sid=%i, hPage=%p, xzone=%i", sid, hPage, xzone).WithLockedPage(hPage, [&](CPage& page) {
    return ZoneLocateTableColumns(page, RequireUserZoneIndex(page, xzone));
  });
}

RECERR kRecSetNongriddedTableDetect(int sid, INTBOOL bEnable) {
  return ApiCall(sid, "sid=%i, bEnable=%i", sid, bEnable).Run([&] { sts_DecompEnableNonGrid.Set(bEnable != 0); });
}

RECERR kRecGetNongriddedTableDetect(int sid, INTBOOL* pbEnable) {
  return ApiCall(sid, "sid=%i, pbEnable=%p", sid, pbEnable).Needs(pbEnable).Run([&] {
    *pbEnable = sts_DecompEnableNonGrid ? 1 : 0;
    ApiCall::Detail("bEnable=%i", *pbEnable);
  });
}

RECERR kRecCreateTableInfo(HPAGE hPage, int xZone) {
  return ApiCall("hPage=%p, xZone=%i", hPage, xZone).WithLockedPage(hPage, [&](CPage& page) {
    return TableCreateTableInfoInUserZone(page, ResolveUserZone(page, xZone));
  });
}

RECERR kRecGetCellCount(HPAGE hPage, int xZone, int* pnCells) {
  return CellCount(hPage, ZoneList::kUser, xZone, pnCells);
}

RECERR kRecGetOCRCellCount(HPAGE hPage, int xZone, int* pnCells) {
  return CellCount(hPage, ZoneList::kOcr, xZone, pnCells);
}

RECERR kRecGetCellInfo(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, CELL_INFO* pCellInfo) {
  return CellInfo(hPage, ZoneList::kUser, iiImg, xZone, CellIndex, pCellInfo);
}

RECERR kRecGetOCRCellInfo(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, CELL_INFO* pCellInfo) {
  return CellInfo(hPage, ZoneList::kOcr, iiImg, xZone, CellIndex, pCellInfo);
}
