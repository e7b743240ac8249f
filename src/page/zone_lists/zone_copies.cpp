// Making a page's user zones from its OCR zones, or from the user zones of another page.
#include "geometry/rect.h"
#include "image/image.h"
#include "page/coordinates/truncate.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"
#include "page/refusal.h"
#include "page/table/table.h"

namespace velmora {
namespace {

struct ZoneScale {
  double x = 1;
  double y = 1;
  SIZE limit{INT32_MAX, INT32_MAX};
  SIZE resolution{};
};

// Between the OCR images. A page without images has no resolution, and its zones are taken as they are.
ZoneScale ScaleBetween(const CPage& source, const CPage& target, bool clip) {
  const SavedError saved;
  ZoneScale scale;
  SIZE from;
  if (!Failed(GetImgDPI(target, II_OCR, scale.resolution)) && !Failed(GetImgDPI(source, II_OCR, from))) {
    scale.x = SnapScaleFactor(scale.resolution.cx, from.cx);
    scale.y = SnapScaleFactor(scale.resolution.cy, from.cy);
  }
  if (clip) GetImgSize(target, II_OCR, scale.limit);
  return scale;
}

// False when nothing is left of one of its rectangles.
bool ScaleZone(CZone& zone, const ZoneScale& scale) {
  std::vector<RECT> rects;
  for (const RECT& rect : zone.Rects()) {
    rects.push_back({TruncateCoordinate(rect.left * scale.x), TruncateCoordinate(rect.top * scale.y),
                     std::min(TruncateCoordinate(rect.right * scale.x), scale.limit.cx),
                     std::min(TruncateCoordinate(rect.bottom * scale.y), scale.limit.cy)});
    if (IsEmpty(rects.back())) return false;
  }
  zone.AssignRects(rects);
  if (zone.formField) RescaleFormField(*zone.formField, static_cast<float>(scale.x), static_cast<float>(scale.y));
  if (zone.table) {
    zone.table->Rescale(zone.Size());
    if (scale.resolution != SIZE{}) zone.table->SetResolution(scale.resolution);
  }
  return true;
}

}  // namespace

RECERR CPage::CopyOCRZonesToUserZones() {
  const PageLock lock(*this);
  const ZoneVector& ocr_zones = OCRZones();
  FreeUserZoneBuffer();
  ZoneVector& user_zones = state_->parts.user_zones;
  for (const auto& origin : ocr_zones) {
    origin->u_zone_ind = static_cast<int>(user_zones.size());
    CZone& zone = *user_zones.emplace_back(std::make_unique<CZone>(*origin));
    zone.zoneid = origin->zoneid;
    zone.region = nullptr;
    zone.Set(kZoneFromUser);
    // Cells that were found automatically are to be found again.
    if (zone.Has(kZoneAutoTable)) zone.table.reset();
    zone.Set(kZoneAutoTable, false);
  }
  OnUserZoneChanged(false);
  if (!ocr_zones.empty()) OnOCRZoneChanged(false);
  return REC_OK;
}

bool CPage::CopyUserZones(CPage* source, bool clip) {
  if (!source) return Refuse(nullptr);
  if (source == this) return true;
  const PageLock lock(*this);
  const PageLock source_lock(*source);
  const ZoneVector& originals = source->UserZones();
  const ZoneScale scale = ScaleBetween(*source, *this, clip);
  ReAllocUserZoneBuffer(0);
  OnUserZoneChanged(true);
  for (const auto& original : originals) {
    auto zone = original ? std::make_unique<CZone>(*original) : nullptr;
    if (zone && !ScaleZone(*zone, scale)) return Refuse(nullptr, ZONE_RECT_ERR);
    if (zone) zone->zoneid = CreateZoneId();
    state_->parts.user_zones.push_back(std::move(zone));
  }
  return true;
}

}  // namespace velmora
