// Binarizing rectangles and zones of a page each by itself.
#include "geometry/rect.h"
#include "imaging/binarize/threshold.h"
#include "page/images/binarize_inputs.h"
#include "page/zones/zone.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"
#include "preprocess/despeckle/splittiness.h"
#include "preprocess/images/slot_access.h"

namespace velmora {
namespace {

bool IsGrayOrColour(const CImage& image) { return image.GetBitsPerPixel() == 8 || image.GetBitsPerPixel() == 24; }

// `area` is of the current image and `place` of the black-and-white one.
RECERR ConvertInto(CPage& page, const RECT& area, const RECT& place, const ConversionRequest& request) {
  CImage* bw = GetBWImg(&page);
  if (!bw) return GetImgErrorCode();
  ImagePtr converted;
  RETURN_IF_FAILED(ImgConvertArea2BW(GetPreImg(&page), &area, request, &converted));
  const RECT inside = Intersection(place, bw->Bounds());
  return ImgResult(bw->nsW32_CopyRect(&inside, converted.get(), nullptr));
}

// The area of the current image under a rectangle of the black-and-white one; empty when it cannot be placed.
RECT CurrentAreaOf(CPage& page, const RECT& place) {
  RECT area{};
  if (Failed(page.TransOcr2Pre(place, area))) return {};
  return Intersection(area, GetPreImg(&page)->Bounds());
}

RECERR ConvertTextZones(CPage& page, const ConversionRequest& request, int smallest_side) {
  for (const auto& zone : page.OCRZones()) {
    if (zone->type == ZT_GRAPHIC) continue;
    for (const RECT& place : zone->Rects()) {
      RECT area;
      RETURN_IF_FAILED(page.TransOcr2Pre(place, area));
      area = Intersection(area, GetPreImg(&page)->Bounds());
      if (std::min(Width(area), Height(area)) >= smallest_side)
        RETURN_IF_FAILED(ConvertInto(page, area, place, request));
    }
  }
  return REC_OK;
}

// Copies a zone's conversion unscaled to the zone's top left corner, as far as the black-and-white image reaches.
bool PlaceUnscaled(CImage& bw, const CImage& converted, POINT corner) {
  const RECT target =
      Intersection(RECT{corner.x, corner.y, corner.x + converted.Width(), corner.y + converted.Height()}, bw.Bounds());
  if (IsEmpty(target)) return true;
  const RECT source{0, 0, Width(target), Height(target)};
  return bw.nsW32_CopyRect(&target, &converted, &source);
}

// Each text zone is converted by itself. A zone whose conversion fails keeps the whole page's conversion, and the
// other zones are still converted: the page's black-and-white image stays whole, and the failure is the result.
RECERR ConvertZonesByThemselves(CPage& page, const ConversionRequest& request) {
  constexpr int kSmallestSide = 10;
  RECERR result = REC_OK;
  CImage* bw = GetBWImg(&page);
  if (!bw) return GetImgErrorCode();
  for (const auto& zone : page.OCRZones()) {
    if (zone->type == ZT_GRAPHIC) continue;
    for (const RECT& place : zone->Rects()) {
      const RECT area = CurrentAreaOf(page, place);
      if (std::min(Width(area), Height(area)) < kSmallestSide) continue;
      ImagePtr converted;
      if (const RECERR code = ImgConvertArea2BW(GetPreImg(&page), &area, request, &converted); Failed(code)) {
        result = code;
        break;
      }
      if (!PlaceUnscaled(*bw, *converted, {place.left, place.top})) break;
    }
  }
  return result;
}

}  // namespace

RECERR ImgConvertArea2BW(const CImage* image, const RECT* rect, const ConversionRequest& request, ImagePtr* result) {
  result->reset();
  CImage view;
  RETURN_IF_FAILED(ImgMapImg(image, rect, &view, false));
  auto converted = std::make_unique<CImage>();
  RETURN_IF_FAILED(ImgConvert2BW_1(&view, request.conversion, request.brightness, request.threshold, request.res_enh,
                                   BinarizeOptionsOf(*image), converted.get()));
  *result = std::move(converted);
  return REC_OK;
}

RECERR ImgConvertRect2BW(HPAGE handle, const RECT* rect) {
  return WithPageImage(handle, II_CURRENT, [&](CPage& page, const CImage& current) -> RECERR {
    if (!IsGrayOrColour(current)) return REC_OK;
    RECT area, place;
    // The scale is known only once the black-and-white image exists.
    if (!GetBWImg(&page) || !current.GetValidRect(rect, &area)) return GetImgErrorCode();
    RETURN_IF_FAILED(page.TransPre2Ocr(area, place));
    return ConvertInto(page, area, place, ConversionRequestOf(page));
  });
}

RECERR ImgConvertZones2BW(HPAGE handle) {
  return WithPageImage(handle, II_CURRENT, [&](CPage& page, const CImage& current) -> RECERR {
    const ConversionRequest request = ConversionRequestOf(page);
    if (!IsGrayOrColour(current) || current.IsPalette() || request.conversion != CNV_AUTO) return REC_OK;
    return GetBWImg(&page) ? ConvertTextZones(page, request, 1) : GetImgErrorCode();
  });
}

RECERR ImgBinarizeInZones(CPage* page) {
  const CImage* current = GetPreImg(page);
  if (!current) return GetImgErrorCode();
  ImagePtr whole;
  RETURN_IF_FAILED(ImgConvertArea2BW(current, nullptr, {.res_enh = page->GetResEnh()}, &whole));
  if (!FillSlot(*page, II_BW, std::move(whole))) return GetImgErrorCode();
  const SIZE inch = current->GetResolution();
  if (!IsGrayOrColour(*current) || current->Width() < inch.cx || current->Height() < inch.cy) return REC_OK;

  LocateZonesQuiet(page);
  const RECERR code =
      ConvertZonesByThemselves(*page, {.brightness = page->GetBrightness(), .res_enh = page->GetResEnh()});
  page->FreeOCRZoneBuffer();
  return code;
}

}  // namespace velmora
