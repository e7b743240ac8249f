/*
 * Carries a rectangle or a line through the page's image transforms together with its thickness.
 * Positions are mapped directly, while a thickness is turned into a small square, mapped, and
 * measured again across the rule. Both functions leave their argument untouched when the image
 * already shares the OCR coordinates.
 */
#include "page/coordinates/line_geometry.h"

#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "support/error.h"

namespace velmora {
namespace {

IMAGEINDEX StandIn(IMAGEINDEX ii) { return ii == II_ORIGINAL ? II_ORIGINAL : II_CURRENT; }

// A thickness is measured on a square, which a turn or a perspective may change differently in each direction.
RECT SquareAround(POINT centre, int side) {
  return RectOfSize({side, side}, {centre.x - side / 2, centre.y - side / 2});
}

}  // namespace

RECERR TransformCellInfo(const CPage& page, IMAGEINDEX ii, CELL_INFO& cell, CellDirection direction) {
  if (IsOcrSpace(ii)) return REC_OK;
  IMAGEINDEX source = II_OCR, target = StandIn(ii);
  if (direction == CellDirection::kImageToOcr) std::swap(source, target);
  RETURN_IF_FAILED(ImgTransformRect(page, target, source, cell.rect));

  const RECT& rect = cell.rect;
  const POINT centre = Center(rect);
  const POINT middles[] = {
      {rect.left, centre.y}, {centre.x, rect.top}, {rect.right, centre.y}, {centre.x, rect.bottom}};
  for (size_t side = 0; side < std::size(middles); ++side) {
    // Zero means no border and stays zero; the lower limit of 1 further down would otherwise
    // create one.
    if (cell.borderWidth[side] == 0) continue;
    RECT square = SquareAround(middles[side], cell.borderWidth[side]);
    RETURN_IF_FAILED(ImgTransformRect(page, target, source, square));
    // The sides run left, top, right, bottom, so the even ones are upright and their thickness is
    // a width.
    const bool upright = side % 2 == 0;
    cell.borderWidth[side] = static_cast<uint8_t>(std::clamp(upright ? Width(square) : Height(square), 1, UINT8_MAX));
  }
  return REC_OK;
}

RECERR TransformLineFromOcr(const CPage& page, IMAGEINDEX ii, RLINE& line) {
  if (IsOcrSpace(ii)) return REC_OK;
  // The thickness comes first because it needs the ends in OCR coordinates. A line from (100, 200)
  // to (900, 200) of width 4 gives a square of side 4 around (500, 200); a transform that doubles
  // sizes makes the width 8.
  if (line.width != 0) {
    const RECT span = {line.x1, line.y1, line.x2, line.y2};
    RECT square = SquareAround(Center(span), line.width);
    RETURN_IF_FAILED(ImgTransformRect(page, StandIn(ii), II_OCR, square));
    const bool horizontal = Width(span) > Height(span);
    line.width = static_cast<uint16_t>(std::clamp(horizontal ? Height(square) : Width(square), 1, UINT16_MAX));
  }
  POINT ends[] = {{line.x1, line.y1}, {line.x2, line.y2}};
  RETURN_IF_FAILED(ImgTransformPoints(page, StandIn(ii), II_OCR, ends, std::size(ends)));
  line.x1 = ends[0].x;
  line.y1 = ends[0].y;
  line.x2 = ends[1].x;
  line.y2 = ends[1].y;
  return REC_OK;
}

}  // namespace velmora
