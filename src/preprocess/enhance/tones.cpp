/*
 * Changes the tones of a page's current image, or makes its black-and-white image anew with
 * another brightness, for the whole image or for areas. The public functions check their arguments
 * first and then pass the areas through TakeAreas, which converts and checks them in the caller's
 * own array. What comes back is a view of that array, and an empty view stands for the whole
 * image. Brightness, contrast and hue changes write to the current image, while binarization reads
 * it and writes to II_BW.
 */
#include "preprocess/enhance/tones.h"

#include <cmath>
#include <span>
#include <vector>

#include "image/image.h"
#include "imaging/binarize/threshold.h"
#include "imaging/enhance/tones.h"
#include "page/page.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"

namespace velmora {
namespace {

constexpr int kToneRange = 100;
constexpr int kHueRange = 180;
constexpr int kBinarizationThreshold = 128;

bool InRange(int value, int range) { return value >= -range && value <= range; }

// The checks shared by the tone changes once the page, its current image and the arguments are known to be good:
// the areas end up in current-image coordinates, each inside the image and not empty.
RECERR TakeAreas(const CPage& page, RECT* areas, int count, IMAGEINDEX location, std::span<const RECT>& taken) {
  taken = {};
  if (!areas) return count >= 2 ? SetImgErrorCode(IMG_RECT_ERR) : REC_OK;
  // The callers have refused a count below 1 for areas that are not null; a negative count would
  // turn into a huge size here.
  const std::span<RECT> given(areas, static_cast<size_t>(count));
  if (location == II_BW) {
    // Mapping comes before the bounds check, which measures against the current image. When a
    // later area fails, the earlier ones have already been overwritten.
    for (RECT& area : given) {
      if (Failed(page.TransOcr2Pre(area, area))) return SetImgErrorCode(IMG_RECT_ERR);
    }
  }
  const CImage* image = page.GetImage(II_CURRENT);
  for (const RECT& area : given) {
    if (!image->RectValidate(&area)) return GetImgErrorCode();
  }
  taken = given;
  return REC_OK;
}

bool LocationIsGood(IMAGEINDEX location) { return location == II_CURRENT || location == II_BW; }

// Whether the black-and-white image is to be made at a higher resolution than the current one.
IMG_RESENH EnhancementFor(const CPage& page) {
  if (!page.GetImage(II_BW)) return page.GetResEnh();
  // An existing black-and-white image decides by its own scale, so that a patch made for it has
  // matching pixels: a rate of 1 gives RE_NO and 2 gives RE_YES. Other rates, such as 1.5, fall
  // back on the page's setting.
  const float rate = page.GetEnhRatePre2Ocr();
  if (rate == 1.0F) return RE_NO;
  if (rate == 2.0F) return RE_YES;
  return page.GetResEnh();
}

RECERR BinarizeWhole(CPage& page, int brightness) {
  // Must be asked before the drop: once II_BW is gone, the page's setting would answer instead of
  // the scale of the old image.
  const IMG_RESENH enhancement = EnhancementFor(page);
  if (page.GetImage(II_BW) && !page.DropImage(II_BW)) return GetImgErrorCode();
  ImagePtr result;
  RETURN_IF_FAILED(
      ImgConvert2BW(page.GetImage(II_CURRENT), CNV_AUTO, brightness, kBinarizationThreshold, enhancement, &result));
  if (!page.Attach(II_BW, std::move(result))) return GetImgErrorCode();
  page.SetEnhRatePre2Ocr(false);
  return REC_OK;
}

RECERR BinarizeArea(CPage& page, int brightness, RECT area) {
  CImage* black_and_white = nullptr;
  RETURN_IF_FAILED(ImgGetImg(page.Handle(), II_BW, &black_and_white));
  const IMG_RESENH enhancement = EnhancementFor(page);
  const CImage* current = page.GetImage(II_CURRENT);
  CImage view;
  // The view covers just the area of the current image, so the binarizer sees nothing outside it.
  RETURN_IF_FAILED(ImgMapImg(current, &area, &view, false));
  CImage patch;
  view.SetParentPage(&page);
  // The code is kept and not returned at once, because the view has to be detached from the page
  // and unmapped on failure too.
  const RECERR converted =
      ImgConvert2BW_1(&view, CNV_AUTO, brightness, kBinarizationThreshold, enhancement, {}, &patch);
  view.SetParentPage(nullptr);
  ImgUnmapImg(current, &view);
  RETURN_IF_FAILED(converted);
  // From here on `area` is in the coordinates of the black-and-white image.
  if (Failed(page.TransPre2Ocr(area, area))) return SetImgErrorCode(IMG_RECT_ERR);
  // Mapping and binarizing can round differently, so the smaller size counts: a mapped width of
  // 201 and a patch of 202 copy 201 columns, without reading past the patch or writing past the
  // area.
  const RECT from = {0, 0, std::min<int>(area.right - area.left, patch.Width()),
                     std::min<int>(area.bottom - area.top, patch.Height())};
  const RECT to = {area.left, area.top, area.left + from.right, area.top + from.bottom};
  return ImgResult(black_and_white->nsW32_CopyRect(&to, &patch, &from, STRETCH_DELETE));
}

}  // namespace

RECERR SetImgBrightnessContrast(CPage& page, int brightness, int contrast, RECT* areas, int count,
                                IMAGEINDEX location) {
  if (areas && count < 1) return SetError(API_PARAMETER_ERR);
  CImage* image = page.GetImage(II_CURRENT);
  if (!image) return SetError(API_PARAMETER_ERR);
  const int depth = image->GetBitsPerPixel();
  // At 4 bits a brightness of 50 becomes 16 / 255 * 50 = 3.1, cut to 3. Small values vanish: 10
  // gives 0.6 and so 0.
  if (depth < 8) brightness = static_cast<int>(std::exp2(depth) / 255 * brightness);
  if (!InRange(brightness, kToneRange) || !InRange(contrast, kToneRange) || !LocationIsGood(location)) {
    return SetError(API_PARAMETER_ERR);
  }
  std::span<const RECT> taken;
  RETURN_IF_FAILED(TakeAreas(page, areas, count, location, taken));
  return ChangeBrightnessContrast(*image, brightness, contrast, taken);
}

RECERR SetImgHueSaturation(CPage& page, int hue, int saturation, int lightness, RECT* areas, int count,
                           IMAGEINDEX location) {
  if (areas && count < 1) return SetError(API_PARAMETER_ERR);
  CImage* image = page.GetImage(II_CURRENT);
  if (!image || !LocationIsGood(location) || !InRange(lightness, kToneRange) || !InRange(hue, kHueRange) ||
      !InRange(saturation, kToneRange)) {
    return SetError(API_PARAMETER_ERR);
  }
  std::span<const RECT> taken;
  RETURN_IF_FAILED(TakeAreas(page, areas, count, location, taken));
  return ModifyImgHLS(*image, hue, saturation, lightness, taken);
}

RECERR SetImgBinarizationBrightness(CPage& page, int brightness, RECT* areas, int count, IMAGEINDEX location) {
  if (areas && count < 1) return SetError(API_PARAMETER_ERR);
  // The cast makes a negative brightness a very large number, so one comparison refuses both ends
  // of the range.
  if (static_cast<unsigned>(brightness) > kToneRange || !LocationIsGood(location)) return SetError(API_PARAMETER_ERR);
  const CImage* image = page.GetImage(II_CURRENT);
  if (!image || image->GetBitsPerPixel() == 1) return SetError(API_PARAMETER_ERR);
  std::span<const RECT> taken;
  RETURN_IF_FAILED(TakeAreas(page, areas, count, location, taken));
  if (taken.empty()) return BinarizeWhole(page, brightness);
  for (const RECT& area : taken) {
    const bool covers =
        area.left == 0 && area.top == 0 && area.right == image->Width() && area.bottom == image->Height();
    // The first area on a page without a black-and-white image makes the whole of it; the areas
    // after it are then patched into that image.
    if (covers || !page.GetImage(II_BW)) {
      RETURN_IF_FAILED(BinarizeWhole(page, brightness));
      // The areas that remain need no work, as the whole image has just been made with the same
      // brightness.
      if (covers) return REC_OK;
      continue;
    }
    RETURN_IF_FAILED(BinarizeArea(page, brightness, area));
  }
  return REC_OK;
}

}  // namespace velmora
