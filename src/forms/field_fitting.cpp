/*
 * Puts a borderless trial field on the zone, measures how far the printed lines lie from it, and
 * then replaces it with a field that has the borders found, or removes it.
 */
#include "forms/field_fitting.h"

#include "geometry/rect.h"
#include "image/image.h"
#include "layout/position/form_zone_position.h"
#include "page/form/field_making.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

bool Found(int value) { return value != kNoFormLine; }

}  // namespace

RECERR FitFieldToFormLines(CPage& page, int zone_index, CZone& zone) {
  CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  RECT line = RectOfSize(zone.Size());
  zone.SetField(NewSingleLineField(zone.Size(), {}, &line));

  int dx = kNoFormLine, dy = kNoFormLine;
  RECT distances;
  // A failed measurement is treated like finding no line: the trial field goes and the caller
  // still gets REC_OK.
  if (Failed(ImgFormZonePosition(*image, zone_index, zone, dx, dy, distances, true)) || (!Found(dx) && !Found(dy))) {
    zone.SetField(nullptr);
    return REC_OK;
  }
  const FieldSides borders = {Found(distances.left), Found(distances.top), Found(distances.right),
                              Found(distances.bottom)};
  // The rectangle grows outwards: a distance of 4 moves a left edge at 0 to -4.
  if (borders.left) line.left -= distances.left;
  if (borders.top) line.top -= distances.top;
  if (borders.right) line.right += distances.right;
  if (borders.bottom) line.bottom += distances.bottom;
  const bool any_border = borders.left || borders.top || borders.right || borders.bottom;
  zone.SetField(NewSingleLineField(zone.Size(), borders, any_border ? &line : nullptr));
  return REC_OK;
}

}  // namespace velmora
