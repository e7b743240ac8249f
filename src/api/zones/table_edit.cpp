// The exported calls that edit and query the grid of a table zone.
#include <velmora/tables.h>

#include <algorithm>

#include "api/zones/zone_call.h"
#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "page/images/page_geometry.h"
#include "page/table/table_axis.h"
#include "page/table/zone_tables.h"
#include "support/format.h"

using namespace velmora;

namespace {

// Between the caller's image and the OCR image, in which grids are kept. A failure is thrown to the frame.
class Coords {
 public:
  Coords(const CPage& page, IMAGEINDEX ii) : page_(page), ii_(ii) {}

  POINT In(POINT point) const { return Converted(ImgTransformPoints(page_, II_OCR, ii_, &point, 1), point); }
  POINT Out(POINT point) const { return Converted(ImgTransformPoints(page_, ii_, II_OCR, &point, 1), point); }
  RECT In(RECT rect) const { return Converted(ImgTransformRect(page_, II_OCR, ii_, rect), rect); }

  CELL_INFO In(CELL_INFO cell) const {
    cell.rect = In(cell.rect);
    for (const int side : {kLeftSide, kRightSide}) {
      SIZE widths = {cell.borderWidth[side], cell.borderWidth[side + 1]};
      widths = Converted(ImgTransformSize(page_, II_OCR, ii_, widths), widths);
      cell.borderWidth[side] = LineWidthOf(widths.cx);
      cell.borderWidth[side + 1] = LineWidthOf(widths.cy);
    }
    return cell;
  }

  static uint8_t LineWidthOf(int pixels) { return static_cast<uint8_t>(std::clamp(pixels, 0, UINT8_MAX)); }

 private:
  template <class Value>
  static Value Converted(RECERR result, const Value& value) {
    if (Failed(result)) ThrowError(result);
    return value;
  }

  const CPage& page_;
  IMAGEINDEX ii_;
};

// Runs `body` with the page, the zone's true index and the caller's coordinates.
template <class Body>
RECERR OnGrid(ApiCall& call, HPAGE handle, IMAGEINDEX ii, int zone, Body body) {
  return call.WithLockedPage(handle, [&](CPage& page) -> RECERR {
    RequireImageSlot(ii);
    return body(page, ResolveUserZone(page, zone), Coords(page, ii));
  });
}

RECERR WithSelection(CPage& page, int zone, const Coords& coords, const RECT* area, FunctionRef<RECERR()> edit) {
  constexpr RECT kEverything = {0, 0, INT32_MAX, INT32_MAX};
  RETURN_IF_FAILED(TableSelectCells(page, zone, area ? coords.In(*area) : kEverything));
  RETURN_IF_FAILED(edit());
  return TableEndSelection(page, zone);
}

RECERR GetSplitters(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int** pSplitters, int* nSplitter, bool vertical,
                    const char* function = __builtin_FUNCTION()) {
  ApiCall call({"hPage=%p, iiImg=%i, xZone=%i, pSplitters=%p, nSplitter=%p", function}, hPage, iiImg, xZone, pSplitters,
               nSplitter);
  // Cleared before any check, so that every refusal leaves them empty.
  if (pSplitters) *pSplitters = nullptr;
  if (nSplitter) *nSplitter = 0;
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) -> RECERR {
    ClearArray(pSplitters, nSplitter);
    std::vector<int> lines;
    RETURN_IF_FAILED(vertical ? TableGetVSplitters(page, zone, &lines) : TableGetHSplitters(page, zone, &lines));
    const POINT middle = Center(page.UserZone(zone)->rect);
    const bool turned = iiImg == II_ORIGINAL && IsQuarterTurn(page.GetRotation());
    std::string list;
    for (size_t i = 0; i < lines.size(); ++i) {
      const POINT point = coords.Out(vertical ? POINT{lines[i], middle.y} : POINT{middle.x, lines[i]});
      lines[i] = vertical != turned ? point.x : point.y;
      if (LogEnabled()) list += Format(" %i:[%i,%i]", i, point.x, point.y);
    }
    ApiCall::Detail("Splitters:%s", list);
    return HandOut(lines, pSplitters, nSplitter);
  });
}

}  // namespace

RECERR kRecSetCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, const CELL_INFO* pCells, int nCells) {
  ApiCall call("hPage=%p, iiImg=%i, xZone=%i, pCells=%p, nCells=%d", hPage, iiImg, xZone, pCells, nCells);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) {
    RequirePointers(pCells);
    std::vector<CELL_INFO> cells;
    for (int i = 0; i < nCells; ++i) cells.push_back(coords.In(pCells[i]));
    return TableSetCells(page, zone, cells);
  });
}

RECERR kRecSplitCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, INTBOOL bVertical, const RECT* pRect, POINT Position,
                      int LineWidth, RLSTYLE LineStyle, COLORREF lineColor) {
  ApiCall call(
      "hPage=%p, iiImg=%i, xZone=%i, bVertical=%i, pRect=%p, Position={%i,%i}, LineWidth=%i, LineStyle=%i, "
      "lineColor=0X%X",
      hPage, iiImg, xZone, bVertical, pRect, Position.x, Position.y, LineWidth, LineStyle, lineColor);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) {
    const POINT point = coords.In(Position);
    const CellLine line = {Coords::LineWidthOf(LineWidth), LineStyle, lineColor};
    return WithSelection(page, zone, coords, pRect, [&] {
      return TableSplitCells(page, zone, bVertical != 0, bVertical ? point.x : point.y, line);
    });
  });
}

RECERR kRecMergeCells(HPAGE hPage, IMAGEINDEX iiImg, int xZone, const RECT* pRect) {
  ApiCall call("hPage=%p, xZone=%i, pRect=%p", hPage, xZone, pRect);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) {
    return WithSelection(page, zone, coords, pRect, [&] { return TableMergeCells(page, zone); });
  });
}

RECERR kRecDragCellBorder(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, BORDERINDEX BorderIndex, POINT* xy,
                          POINT* from, POINT* to, POINT* mmin, POINT* mmax) {
  ApiCall call("hPage=%p, iiImg=%i, xZone=%i, CellIndex=%i, BorderIndex=%i, xy=%p, from=%p, to=%p, mmin=%p, mmax=%p",
               hPage, iiImg, xZone, CellIndex, BorderIndex, xy, from, to, mmin, mmax);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) -> RECERR {
    RequirePointers(xy, from, to, mmin, mmax);
    // The table would measure a border that is not there as if it were one, and hand out made-up places.
    if (!IsBorder(BorderIndex)) return SetError(API_PARAMETER_ERR);
    BorderDrag drag;
    RETURN_IF_FAILED(TableDragBorder(page, zone, CellIndex, BorderIndex, &drag));
    const auto at = [&](int across, int along) {
      return coords.Out(IsVerticalBorder(BorderIndex) ? POINT{across, along} : POINT{along, across});
    };
    const int middle = (drag.from + drag.to) / 2;
    *xy = at(drag.xy, middle);
    *from = at(drag.xy, drag.from);
    *to = at(drag.xy, drag.to);
    *mmin = at(drag.min, middle);
    *mmax = at(drag.max, middle);
    ApiCall::Detail("xy=[%i,%i], from=[%i,%i] to=[%i,%i] mmin=[%i,%i] mmax=[%i,%i]", xy->x, xy->y, from->x, from->y,
                    to->x, to->y, mmin->x, mmin->y, mmax->x, mmax->y);
    return REC_OK;
  });
}

RECERR kRecMoveCellBorder(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int CellIndex, BORDERINDEX BorderIndex,
                          POINT NewPosition) {
  ApiCall call("hPage=%p, iiImg=%i, xZone=%i, CellIndex=%i, BorderIndex=%i, NewPosition={%i,%i});", hPage, iiImg, xZone,
               CellIndex, BorderIndex, NewPosition.x, NewPosition.y);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) -> RECERR {
    if (BorderIndex < BORDER_LEFT || BorderIndex > BORDER_BOTTOM) return REC_OK;
    const POINT point = coords.In(NewPosition);
    return TableMoveBorder(page, zone, CellIndex, BorderIndex, IsVerticalBorder(BorderIndex) ? point.x : point.y);
  });
}

RECERR kRecGetPointInfoFromTable(HPAGE hPage, IMAGEINDEX iiImg, int xZone, POINT Point, int xDist, int yDist,
                                 int* pCellIndex, BORDERINDEX* pBorderIndex) {
  ApiCall call("hPage=%p, iiImg=%i, xZone=%i, Point=[%i,%i], xDist=%i, yDist=%i, pCellIndex=%p, pBorderIndex=%p", hPage,
               iiImg, xZone, Point.x, Point.y, xDist, yDist, pCellIndex, pBorderIndex);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) {
    RequirePointers(pCellIndex, pBorderIndex);
    const RECERR result = TableGetPointInfo(page, zone, coords.In(Point), xDist, yDist, pCellIndex, pBorderIndex);
    if (!Failed(result)) ApiCall::Detail("CellIndex=%i, BorderIndex=%i", *pCellIndex, *pBorderIndex);
    return result;
  });
}

RECERR kRecGetTabPositionInTable(HPAGE hPage, IMAGEINDEX iiImg, int xZone, POINT Point, POINT* pTab) {
  ApiCall call("hPage=%p, iiImg=%i, xZone=%i, Point=[%i,%i], pTab=%p", hPage, iiImg, xZone, Point.x, Point.y, pTab);
  return OnGrid(call, hPage, iiImg, xZone, [&](CPage& page, int zone, Coords coords) -> RECERR {
    RequirePointers(pTab);
    POINT point = coords.In(Point);
    if (const RECERR result = TableGetTabPosition(page, zone, point, &point.x)) return result;
    *pTab = coords.Out(point);
    ApiCall::Detail("Tab=[%i,%i]", pTab->x, pTab->y);
    return REC_OK;
  });
}

RECERR kRecSetCellColor(HPAGE hPage, int xZone, int CellIndex, COLORREF color) {
  return ApiCall("hPage=%p, xZone=%i, CellIndex=%i, color=0x%x", hPage, xZone, CellIndex, color)
      .WithLockedPage(
          hPage, [&](CPage& page) { return TableSetCellColor(page, ResolveUserZone(page, xZone), CellIndex, color); });
}

RECERR kRecGetCellColor(HPAGE hPage, int xZone, int CellIndex, COLORREF* pcolor) {
  return ApiCall("hPage=%p, xZone=%i, CellIndex=%i, pcolor=%p", hPage, xZone, CellIndex, pcolor)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(pcolor);
        RETURN_IF_FAILED(TableGetCellColor(page, ResolveUserZone(page, xZone), CellIndex, pcolor));
        ApiCall::Detail("color=0x%x", *pcolor);
        return REC_OK;
      });
}

RECERR kRecGetHSplitters(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int** pSplitters, int* nSplitter) {
  return GetSplitters(hPage, iiImg, xZone, pSplitters, nSplitter, false);
}

RECERR kRecGetVSplitters(HPAGE hPage, IMAGEINDEX iiImg, int xZone, int** pSplitters, int* nSplitter) {
  return GetSplitters(hPage, iiImg, xZone, pSplitters, nSplitter, true);
}
