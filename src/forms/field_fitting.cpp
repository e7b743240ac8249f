#include "forms/field_fitting.h"

#include "geometry/rect.h"
#include "image/image.h"
#include "page/form/field_making.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

bool Found(int value) { return value != FormLineSearch::kNotFound; }

}  // namespace

RECERR ImgFormZonePosition(const CImage&, int, const CZone&, FormLineSearch*, bool) {
  return NotAvailable("form line search");
}

RECERR FitFieldToFormLines(CPage& page, int zone_index, CZone& zone) {
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  RECT line = RectOfSize(zone.Size());
  zone.SetField(NewSingleLineField(zone.Size(), {}, &line));

  FormLineSearch search;
  if (Failed(ImgFormZonePosition(*image, zone_index, zone, &search, true)) ||
      (!Found(search.position.x) && !Found(search.position.y))) {
    zone.SetField(nullptr);
    return REC_OK;
  }
  const RECT& distances = search.distances;
  const FieldSides borders = {Found(distances.left), Found(distances.top), Found(distances.right),
                              Found(distances.bottom)};
  if (borders.left) line.left -= distances.left;
  if (borders.top) line.top -= distances.top;
  if (borders.right) line.right += distances.right;
  if (borders.bottom) line.bottom += distances.bottom;
  const bool any_border = borders.left || borders.top || borders.right || borders.bottom;
  zone.SetField(NewSingleLineField(zone.Size(), borders, any_border ? &line : nullptr));
  return REC_OK;
}

}  // namespace velmora
