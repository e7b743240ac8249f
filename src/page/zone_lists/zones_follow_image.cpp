// Moving all zones along when the page's image is scaled, turned, straightened, shifted or cut.
#include "geometry/regions/shape.h"
#include "image/bitmap/rotation.h"
#include "imaging/skew/deskew_point.h"
#include "page/coordinates/truncate.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"
#include "page/table/table.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

// The size of the black-and-white image, even while an OCR image of a former size is still there.
SIZE ZoneSpace(const CPage& page) {
  const ImageSlots& slots = page.State().images;
  if (slots[II_BW]) return slots[II_BW]->GetSize();
  SIZE size{INT32_MAX, INT32_MAX};
  if (slots[II_CURRENT]) page.TransPre2Ocr(slots[II_CURRENT]->GetSize(), size);
  return size;
}

template <class Visit>
void ForEachZone(const ZoneVector& zones, Visit visit) {
  for (const auto& zone : zones) {
    if (zone) visit(*zone);
  }
}

// The bounding box first. A zone of one rectangle has no other.
template <class Change>
void ChangeEveryRect(CZone& zone, Change change) {
  change(zone.rect);
  if (zone.RectCount() > 1) std::ranges::for_each(zone.Rects(), change);
}

// For a change after which the rectangles may overlap or lie in another order.
template <class Change>
void RebuildArea(CZone& zone, Change change) {
  if (zone.RectCount() == 1) {
    change(zone.rect);
    return;
  }
  std::vector<RECT> rects(zone.Rects().begin(), zone.Rects().end());
  std::ranges::for_each(rects, change);
  zone.CreateDisjunctBoxes(rects);
}

// A stack of bands, once turned, may be no stack any more; each of its pieces then becomes a zone in its place.
void SplitIntoPizzaBoxes(CPage& page, int i) {
  const CZone& zone = *page.UserZone(i);
  DROX_Shape area;
  for (const RECT& rect : zone.Rects()) area.Union(rect);
  if (area.IsPizzaBox()) return;
  STL_EXT_SHAPE_LIST<DROX_Shape> shapes;
  area.ExtractShapes(shapes);
  int place = i;
  for (const DROX_Shape& shape : shapes) {
    CZone piece(zone);
    piece.SetRects(shape.GetRectArray());
    page.InsertUserZone(++place, piece);
  }
  page.DeleteUserZone(i);
}

enum class Cropped { kUntouched, kClipped, kOutside };

Cropped CropZone(CZone& zone, SIZE image) {
  Cropped outcome = Cropped::kUntouched;
  for (RECT& rect : zone.Rects()) {
    const RECT inside = Intersection(rect, RectOfSize(image));
    if (IsEmpty(inside)) return Cropped::kOutside;
    if (inside != rect) outcome = Cropped::kClipped;
    rect = inside;
  }
  if (outcome == Cropped::kClipped) {
    zone.CreateBoundaryBox();
    if (zone.type == ZT_TABLE && zone.table) zone.table->Resize({0, 0}, zone.Size());
  }
  return outcome;
}

}  // namespace

ImagePtr DescribeBlackAndWhiteImage(const CPage& page) {
  if (const CImage* image = page.GetImage(II_BW)) return std::make_unique<CImage>(*image, true, false);
  SIZE size;
  GetImgSize(page, II_BW, size);
  auto description = std::make_unique<CImage>();
  description->Attach(tagIMAGE{.size = size,
                               .bytes_per_line = CImage::CalcLineSize(size, 1, description->GetPadding()),
                               .resolution = kDefaultResolution,
                               .bits_per_pixel = 1});
  return description;
}

void CPage::TransformZones(ZoneList list, double factor) {
  const PageLock lock(*this);
  const SIZE space = ZoneSpace(*this);
  ForEachZone(ZonesOf(*this, list), [&](CZone& zone) {
    ChangeEveryRect(zone, [&](RECT& rect) {
      rect = {RoundCoordinate(rect.left * factor), RoundCoordinate(rect.top * factor),
              std::min(RoundCoordinate(rect.right * factor), space.cx),
              std::min(RoundCoordinate(rect.bottom * factor), space.cy)};
    });
    if (zone.table) zone.table->Rescale(zone.Size());
  });
}

void CPage::RotateUserZones(IMG_ROTATE turn) {
  const PageLock lock(*this);
  if (UserZones().empty()) return;
  const SIZE space = ZoneSpace(*this);
  OnUserZoneChanged(false);
  // Backward, since a zone may become several.
  for (int i = UserZoneCount() - 1; i >= 0; --i) {
    CZone* zone = UserZone(i);
    if (!zone) continue;
    if (zone->table) zone->table->Rotate(turn);
    RebuildArea(*zone, [&](RECT& rect) { ImgRotateRect(space, &rect, turn); });
    if (zone->RectCount() > 1) SplitIntoPizzaBoxes(*this, i);
  }
}

bool CPage::DeskewUserZones(const POINT* slope, int min_slope, SkewRotation rotation) {
  if (UserZones().empty()) return true;
  OnUserZoneChanged(false);
  const ImagePtr frame = DescribeBlackAndWhiteImage(*this);
  ForEachZone(UserZones(), [&](CZone& zone) {
    RebuildArea(zone, [&](RECT& rect) { DeskewRect(&rect, frame.get(), slope, min_slope, rotation); });
  });
  return true;
}

bool CPage::ShiftUserZones(int dx, int dy) {
  ForEachZone(UserZones(),
              [&](CZone& zone) { ChangeEveryRect(zone, [&](RECT& rect) { rect = Offset(rect, dx, dy); }); });
  return true;
}

void CPage::FaxCorrectionOfUserZones() {
  const PageLock lock(*this);
  ForEachZone(UserZones(), [](CZone& zone) {
    ChangeEveryRect(zone, [](RECT& rect) {
      rect.top *= 2;
      rect.bottom *= 2;
    });
    if (zone.table) zone.table->Rescale(zone.Size());
  });
  OnUserZoneChanged(false);
}

RECERR CPage::CropUserZones() {
  const PageLock lock(*this);
  SIZE image;
  RETURN_IF_FAILED(GetImgSize(*this, II_OCR, image));
  RECERR result = REC_OK;
  // The zones outside go together: one by one, a page of many zones would take a time that grows with their square.
  std::vector<bool> outside(UserZoneCount());
  for (int i = UserZoneCount() - 1; i >= 0; --i) {
    const Cropped outcome = UserZone(i) ? CropZone(*UserZone(i), image) : Cropped::kUntouched;
    if (outcome == Cropped::kOutside) {
      outside[i] = true;
      result = ZONE_RECT_ERR;
    } else if (outcome == Cropped::kClipped && result == REC_OK) {
      result = ZONE_CROPPED_WARN;
    }
  }
  DeleteUserZones(outside);
  return result == REC_OK ? REC_OK : SetError(result);
}

}  // namespace velmora
