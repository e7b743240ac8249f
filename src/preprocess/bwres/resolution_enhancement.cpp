/*
 * Builds larger or mended black-and-white images for pages whose resolution is too low to read
 * well. BWResEnhStep decides from the settings, the resolution and the size limits how far a 1-bit
 * page may grow. The three BWResEnh functions each finish a new image first and only then hand it
 * to ReplaceBlackAndWhite, so a failure before that point leaves the old image in its slot.
 * Measures that need a page run on scratch pages filled with copies, so that they do not disturb
 * the real one.
 */
#include "preprocess/bwres/resolution_enhancement.h"

#include <cstdlib>

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/image_settings.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/threshold.h"
#include "imaging/bwres/doubling.h"
#include "imaging/bwres/stroke_repair.h"
#include "imaging/despeckle/small_noise.h"
#include "page/zones/zone.h"
#include "preprocess/conversion.h"
#include "preprocess/despeckle/splittiness.h"
#include "preprocess/images/slot_access.h"

namespace velmora {
namespace {

enum Doubler { kNoDoubler = 0, kFirstMatchDoubler = 1, kLastMatchDoubler = 2 };
enum AfterDoubling { kShrinkKeepingBlack = 1, kShrinkInGray = 2, kShrinkInFineGray = 3, kRemoveSpurs = 4 };

INT_THRESHOLD bw_resenh("bw_resenh", kFirstMatchDoubler);
INT_THRESHOLD bw_resenh_display("bw_resenh_display", 0);  // nothing reads it; threshold files may name it
INT_THRESHOLD bw_resenh_zones("bw_resenh_zones", 0);
INT_THRESHOLD bw_resenh_300("bw_resenh_300", 0);

// A limit of 0 means no limit. If a length of 1000 enlarges to 1500 and 2000, a limit of 2000
// allows doubling, 1999 only one and a half, and 1499 nothing.
Enlargement StepWithin(int length, int limit) {
  if (limit == 0 || limit >= Enlarged(length, Enlargement::kDouble)) return Enlargement::kDouble;
  return limit >= Enlarged(length, Enlargement::kOneAndHalf) ? Enlargement::kOneAndHalf : Enlargement::kNone;
}

// The division rounds down: 1001 becomes 750. Applied to a doubled image, this leaves one and a
// half times the original size.
SIZE ThreeQuarters(SIZE size) { return {3 * size.cx / 4, 3 * size.cy / 4}; }

// Scaling in 8-bit gray first lets the threshold decide which edge pixels turn black. `source` and
// `result` may be the same image, because `source` is no longer read once `gray` exists.
RECERR ShrinkInGray(const CImage& source, SIZE size, int threshold, CImage& result) {
  ImagePtr gray;
  RETURN_IF_FAILED(ImgTransform(&source, nullptr, &size, 8, &gray));
  return ImgResult(ImageCutThreshold(&result, gray.get(), threshold, nullptr));
}

// With the default setting 0 the doubled image stays as it came.
RECERR FinishDoubled(CImage& doubled) {
  constexpr int kDarkeningThreshold = 130;
  const SIZE size = ThreeQuarters(doubled.GetSize());
  switch (bw_resenh_300) {
    case kShrinkKeepingBlack: return ImgResult(doubled.GetImageArea(&doubled, nullptr, &size, STRETCH_OR));
    case kShrinkInGray: return ShrinkInGray(doubled, size, kDarkeningThreshold, doubled);
    case kShrinkInFineGray: {
      // Three times the doubled size is six times the original, so one pixel of the result covers
      // about four by four fine ones.
      const SIZE fine_size = Enlarged(doubled.GetSize(), Enlargement::kTriple);
      ImagePtr fine;
      RETURN_IF_FAILED(ImgTransform(&doubled, nullptr, &fine_size, 8, &fine));
      return ShrinkInGray(*fine, size, kMiddleThreshold, doubled);
    }
    case kRemoveSpurs: return RemoveSpurs(&doubled, nullptr);
    default: return REC_OK;
  }
}

// The images derived from the current one go first. If dropping them fails, the new image is not
// attached.
RECERR ReplaceBlackAndWhite(CPage& page, ImagePtr image) {
  return ImgResult(page.DropImageAfter(II_CURRENT) && page.Attach(II_BW, std::move(image)));
}

// For the measures that work on pages; null after a failure.
std::unique_ptr<CPage> ScratchPageOf(const CImage& image) {
  std::unique_ptr<CPage> page;
  // Each slot gets its own copy, so work on the scratch page cannot reach the caller's pixels.
  if (Failed(MakePageOf(image.Copy(), II_CURRENT, &page)) || !FillSlot(*page, II_BW, image.Copy())) return nullptr;
  return page;
}

// A zone that is too small, or that fails, keeps the treatment of the page.
void RepairZone(const CImage& bw, const CZone& zone, CImage& doubled) {
  constexpr int kSmallestSide = 32;
  const RECT rect = Intersection(zone.rect, bw.Bounds());
  if ((zone.type != ZT_FLOW && zone.type != ZT_TABLE) || std::min(Width(rect), Height(rect)) < kSmallestSide) return;
  CImage area;
  if (!area.GetImageArea(&bw, &rect)) return;
  const std::unique_ptr<CPage> scratch = ScratchPageOf(area);
  // The measure takes a modifiable image, so it gets a copy while `area` stays as it is for the
  // repair.
  const ImagePtr measured = area.Copy();
  ImagePtr repaired;
  if (!scratch || !measured) return;
  if (Failed(RepairZoneStrokes(area, CheckSplittinessOnZone(scratch.get(), measured.get()), &repaired))) return;
  // The corner doubles with the page: a zone at (100, 50) is written to (200, 100).
  const RECT place = RectOfSize(repaired->GetSize(), {2 * rect.left, 2 * rect.top});
  doubled.nsW32_CopyRect(&place, repaired.get(), nullptr);
}

}  // namespace

Enlargement BWResEnhStep(HPAGE handle) {
  const CPage* page = CPage::CheckHandle(handle);
  const CImage* current = page ? page->GetImage(II_CURRENT) : nullptr;
  if (!current || current->GetBitsPerPixel() != 1 || bw_resenh == kNoDoubler) return Enlargement::kNone;
  const IMG_RESENH mode = page->GetResEnhBW() ? page->GetResEnh() : RE_NO;
  // RE_YES enlarges at any resolution and RE_NO never does; the other modes leave it to the
  // resolution.
  const bool wanted = mode == RE_YES || (mode != RE_NO && IsLowEvenResolution(current->GetResolution()));
  if (!wanted || page->Has(PageFlag::kDespeckled)) return Enlargement::kNone;
  // The tighter direction decides for both, so that the page keeps its proportions.
  return std::min(StepWithin(current->Width(), sts_ImgMaxPixX), StepWithin(current->Height(), sts_ImgMaxPixY));
}

RECERR BWResEnh(HPAGE handle) {
  return WithPageImage(handle, II_BW, [](CPage& page, const CImage& bw) -> RECERR {
    ImagePtr doubled;
    // Every doubler's failure is reported; the page keeps its image all the same.
    if (bw_resenh == kLastMatchDoubler) {
      RETURN_IF_FAILED(CreateLargePic(&bw, &doubled));
    } else {
      // kNoDoubler also comes here, since this function tests only for kLastMatchDoubler.
      RETURN_IF_FAILED(CreateDoubledPic(&bw, &doubled));
      RETURN_IF_FAILED(FinishDoubled(*doubled));
    }
    return ReplaceBlackAndWhite(page, std::move(doubled));
  });
}

RECERR BWResEnh_M(HPAGE handle) {
  return WithPageImage(handle, II_BW, [](CPage& page, const CImage& bw) -> RECERR {
    ImagePtr repaired;
    RETURN_IF_FAILED(bw_resenh_zones == 1 ? CreateBWEnhance_M(&page, &bw, &repaired)
                                          : CreateBWEnhance_MGray(&bw, &repaired));
    return ReplaceBlackAndWhite(page, std::move(repaired));
  });
}

RECERR BWResEnhColor(HPAGE handle) {
  return WithPageImage(handle, II_CURRENT, [](CPage& page, const CImage& current) -> RECERR {
    // Three quarters, doubled afterwards, make one and a half: a width of 1000 goes to 750 and
    // then to 1500.
    const SIZE size = ThreeQuarters(current.GetSize());
    ImagePtr scaled, bw, doubled;
    std::unique_ptr<CPage> scratch;
    RETURN_IF_FAILED(ImgTransform(&current, nullptr, &size, 24, &scaled));
    RETURN_IF_FAILED(MakePageOf(std::move(scaled), II_ORIGINAL, &scratch));
    RETURN_IF_FAILED(ImgConvert2BW(scratch->GetImage(II_CURRENT), CNV_AUTO, kNeutralBrightness, 0, RE_NO, &bw));
    // Without a doubler the page gets the image at three quarters of its current size.
    if (bw_resenh == kNoDoubler) return ReplaceBlackAndWhite(page, std::move(bw));
    RETURN_IF_FAILED(CreateLargePic(bw.get(), &doubled));
    return ReplaceBlackAndWhite(page, std::move(doubled));
  });
}

StrokeMeasures GetSplittinessPage(const CImage* image) {
  const std::unique_ptr<CPage> scratch = ScratchPageOf(*image);
  // The density comes from the image itself, so it is measured even when no scratch page could be
  // made.
  return {scratch ? CheckSplittinessNew(scratch.get()) : kSplittinessUnknown, static_cast<int>(StrokeDensity(*image))};
}

RECERR CreateBWEnhance_M(CPage* page, const CImage* bw, ImagePtr* result) {
  const std::unique_ptr<CPage> scratch = ScratchPageOf(*bw);
  const ImagePtr source = bw->Copy();
  if (!scratch || !source) return GetImgErrorCode();
  // The whole page is doubled first. Areas outside the zones, and zones that RepairZone gives up,
  // keep this result.
  RETURN_IF_FAILED(DoublePageStrokes(*source, CheckSplittiness(scratch.get()), result));
  // Zones set by the user take precedence. Otherwise zones are located on the scratch page, unless
  // it already has some, and the real page's OCR zones are not touched.
  const bool user_zoned = page->UserZoneCount() > 0;
  if (!user_zoned && scratch->OCRZoneCount() == 0) LocateZonesQuiet(scratch.get());
  for (const auto& zone : user_zoned ? page->UserZones() : scratch->OCRZones()) RepairZone(*source, *zone, **result);
  return REC_OK;
}

}  // namespace velmora
