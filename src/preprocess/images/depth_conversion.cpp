/*
 * Converts a page's current image to another bit depth, as plain, palette or bilevel pixels. The
 * request is checked against the present depth and kind first, then the new image is made and put
 * in the slot, and at the end the images and data that described the old one are dropped.
 */
#include "core/settings/keys/image.h"
#include "image/convert/transform.h"
#include "page/images/page_image_edit.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"
#include "preprocess/despeckle/page_despeckle.h"
#include "preprocess/images/slot_access.h"
#include "preprocess/page_images.h"

namespace velmora {
namespace {

RECERR Convert(const CImage& image, int depth, unsigned flags, ImagePtr* result) {
  if (depth == 1) {
    return ImgConvert2BW(&image, sts_ImgBinarizationSecondaryMode.As<IMG_CONVERSION>(), sts_ImgBinarizationBrightness,
                         sts_ImgBinarizationThreshold, RE_NO, result);
  }
  if (!(flags & CONV_PALETTE)) return ImgTransform(&image, nullptr, nullptr, depth, result);
  // With 256 colours dithering is the rule, and the flag turns it off.
  const bool flagged = flags & CONV_DITHER;
  // At 4 bits CONV_DITHER turns dithering on, at 8 bits it turns it off, and at other depths there
  // is none.
  return ImgTransformPalette(&image, nullptr, nullptr, result,
                             {.bits_per_pixel = depth, .dither = depth == 4 ? flagged : depth == 8 && !flagged});
}

// Drops what described the former current image.
void ForgetFormerImage(CPage& page) {
  if (!GetPreserveOriginalImg(page)) page.DropImage(II_ORIGINAL);
  page.DropImage(II_THUMBNAIL);
  page.SetNoiseMap(nullptr);
  page.SetPdfInfo(nullptr);
  page.DropImage(II_BGLAYER);
}

}  // namespace

RECERR ImgConvertDepth(CPage& page, int bits_per_pixel, unsigned flags) {
  const CImage* current = GetPreImg(&page);
  if (!current) return GetImgErrorCode();
  if (!IsStandardDepth(bits_per_pixel) || bits_per_pixel == 32) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const bool wants_palette = flags & CONV_PALETTE;
  if (current->GetBitsPerPixel() == bits_per_pixel) {
    // An equal depth still leaves work when the kind differs, as from 8-bit gray to an 8-bit
    // palette; 1 and 24 bits are taken as having one kind.
    if (bits_per_pixel == 1 || bits_per_pixel == 24 || current->IsPalette() == wants_palette) return REC_OK;
    if (bits_per_pixel == 4) return SetImgErrorCode(API_PARAMETER_ERR);
  }
  if (bits_per_pixel == 1 && wants_palette) return SetImgErrorCode(API_PARAMETER_ERR);

  if (bits_per_pixel == 1 && (flags & CONV_DITHER)) {
    RETURN_IF_FAILED(Dither(&page));
  } else {
    ImagePtr converted;
    RETURN_IF_FAILED(Convert(*current, bits_per_pixel, flags, &converted));
    // The conversion is complete before anything is dropped, so its failure leaves the page's
    // images alone. `current` must not be used after this.
    if (!page.DropImageAfter(II_CURRENT) || !FillSlot(page, II_CURRENT, std::move(converted))) return GetImgErrorCode();
  }
  ForgetFormerImage(page);
  return REC_OK;
}

}  // namespace velmora
