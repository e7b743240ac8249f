/*
 * Resizes, turns and crops a page's current image in place. Each change puts a new image in the
 * II_CURRENT slot after dropping the images behind it, so pointers to the former image must not be
 * used afterwards. Scaling and cropping also adjust the page's transform matrix, which keeps later
 * coordinates tied to the original. The zones, lines and frames are deleted last, once the new
 * image is in place.
 */
#include "preprocess/enhance/reshape.h"

#include <algorithm>
#include <cmath>

#include "geometry/rect.h"
#include "geometry/transform/matrix.h"
#include "image/convert/transform.h"
#include "image/image_error.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"
#include "preprocess/deskew/page_deskew.h"

namespace velmora {
namespace {

constexpr int kEvery = -1;

void ForgetLayout(CPage& page) {
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  page.DeleteLine(kEvery);
  page.DeleteFrame(kEvery);
  page.DeletePdfInfoAndBGLayer();
  page.SetPreprocFlags(Preproc::kGeometryMask, 0);
}

// The images after II_CURRENT are dropped before the new one is attached, so that none made from
// the old pixels stays beside it.
RECERR ReplaceCurrent(CPage& page, ImagePtr image) {
  return page.DropImageAfter(II_CURRENT) && page.Attach(II_CURRENT, std::move(image)) ? REC_OK : GetImgErrorCode();
}

// A null size keeps the present one.
RECERR ConvertCurrent(CPage& page, const SIZE* size, int bits_per_pixel, bool palette) {
  const CImage* current = page.GetImage(II_CURRENT);
  ImagePtr converted;
  RETURN_IF_FAILED(palette ? ImgTransformPalette(current, nullptr, size, &converted)
                           : ImgTransform(current, nullptr, size, bits_per_pixel, &converted));
  return ReplaceCurrent(page, std::move(converted));
}

// Takes a rectangle that the caller has already found to lie inside the current image.
RECERR CutOut(CPage& page, const RECT& rect) {
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  auto part = std::make_unique<CImage>();
  if (!part->GetImageArea(page.GetImage(II_CURRENT), &rect)) return GetImgErrorCode();
  RETURN_IF_FAILED(ReplaceCurrent(page, std::move(part)));
  // Moves the origin to the corner of the cut: with a left edge of 100, the old x of 130 becomes
  // 30.
  page.AdjustTransformMatrix(TransformMatrix{1, 0, -1.0 * rect.left, 0, 1, -1.0 * rect.top, 0, 0}.data());
  ForgetLayout(page);
  return REC_OK;
}

}  // namespace

RECERR ImgModifyResolution(CPage& page, double factor) {
  // Written as a negated range so that NaN, which fails each comparison, is refused too.
  if (!(factor > 0 && factor <= 1)) return SetImgErrorCode(API_PARAMETER_ERR);
  if (factor == 1) return REC_OK;
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(API_PARAMETER_ERR);
  // Sizes are truncated: 1001 pixels at a factor of 0.5 become 500. A thin image can come out at
  // 0, hence the check that follows.
  const SIZE size = {static_cast<int>(current->Width() * factor), static_cast<int>(current->Height() * factor)};
  if (size.cx < 1 || size.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);

  // Depth and kind are read from `current` as arguments, before the call replaces that image.
  RETURN_IF_FAILED(ConvertCurrent(page, &size, current->GetBitsPerPixel(), current->IsPalette()));
  page.AdjustTransformMatrix(TransformMatrix{factor, 0, 0, 0, factor, 0, 0, 0}.data());
  page.SetPreprocFlags(Preproc::kOcrResMask, 0);
  page.SetEnhRatePre2Ocr(false);
  ForgetLayout(page);
  return REC_OK;
}

RECERR ImgDeskew(CPage& page, double degrees) {
  constexpr double kFullTurn = 360;
  if (!std::isfinite(degrees)) return SetImgErrorCode(API_PARAMETER_ERR);
  // Brings the angle into 0 up to but not including 360: -90 becomes 270 and 450 becomes 90. The
  // outer fmod is needed because adding a full turn to an angle that is already positive passes
  // 360.
  degrees = std::fmod(std::fmod(degrees, kFullTurn) + kFullTurn, kFullTurn);
  if (degrees == 0) return REC_OK;
  if (!page.GetImage(II_CURRENT)) return SetImgErrorCode(API_PARAMETER_ERR);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, false));
  if (!page.DropImageAfter(II_CURRENT)) return GetImgErrorCode();

  // Only plain gray and colour can be interpolated; other kinds go there and back.
  const int depth = page.GetImage(II_CURRENT)->GetBitsPerPixel();
  // Depth and kind are noted now because the conversion below replaces the image that they
  // describe.
  const bool palette = page.GetImage(II_CURRENT)->IsPalette();
  const bool converts = depth < 8 || palette;
  if (converts) RETURN_IF_FAILED(ConvertCurrent(page, nullptr, palette ? 24 : 8, false));
  if (!ImageRotateA(&page, II_CURRENT, degrees)) return GetImgErrorCode();
  if (converts) RETURN_IF_FAILED(ConvertCurrent(page, nullptr, depth, palette));
  ForgetLayout(page);
  return REC_OK;
}

RECERR ImgCrop(CPage& page, RECT rect, IMAGEINDEX space) {
  const CImage *current = page.GetImage(II_CURRENT), *black_and_white = page.GetImage(II_BW);
  if (!current || !(space == II_CURRENT || (space == II_BW && black_and_white)))
    return SetImgErrorCode(API_PARAMETER_ERR);
  RECT bw_rect = rect;
  // Fills in whichever of the two rectangles was not given, so that `rect` is in current-image
  // coordinates from here on and `bw_rect` in those of II_BW.
  if (Failed(space == II_BW ? page.TransOcr2Pre(bw_rect, rect) : page.TransPre2Ocr(rect, bw_rect)))
    return SetImgErrorCode(IMG_RECT_ERR);

  const RECT bounds = current->Bounds();
  if (rect == bounds) return REC_OK;
  if (current->RectValidate(&rect) && (!black_and_white || black_and_white->RectValidate(&bw_rect)))
    return CutOut(page, rect);

  if (rect.left != 0 || rect.top != 0 || rect.right < 1 || rect.bottom < 1) return SetImgErrorCode(IMG_RECT_ERR);
  // A rectangle that reaches beyond the image is first cut to the shared part and then enlarged.
  // For an image of 1000 by 800 and a rectangle of 1200 by 600, `kept` is 1000 by 600, and white
  // fills the 200 columns on the right.
  const RECT kept = {0, 0, std::min(bounds.right, rect.right), std::min(bounds.bottom, rect.bottom)};
  if (kept != bounds) RETURN_IF_FAILED(CutOut(page, kept));
  return kept == rect ? REC_OK : page.Enlarge(SizeOf(rect), 255, 255, 255);
}

}  // namespace velmora
