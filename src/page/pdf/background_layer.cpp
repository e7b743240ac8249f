// Giving a PDF page its background layer. Rendered pages often use few colours, so both images are first reduced.
#include "image/convert/background.h"
#include "image/convert/transform.h"
#include "page/page_state.h"

namespace velmora {
namespace {

// Palette entries take three bytes, so entry 1 is bytes 3 to 5. Black and white may come in either
// order, but must be exactly 0 and 255 in all three components.
bool IsBlackAndWhite(const CImage& image, int color_count) {
  if (color_count != 2) return false;
  const auto all = [&](int entry, uint8_t level) {
    return std::ranges::count(std::span(image.GetPaletteAddress() + 3 * entry, 3), level) == 3;
  };
  return (all(0, 0) && all(1, 255)) || (all(0, 255) && all(1, 0));
}

// The page's 1-bit form, with the background replaced by its own; null, and no change, unless both can be had.
ImagePtr ReduceToOneBit(const CImage& page_image, ImagePtr& background) {
  // Both results are held in locals until both conversions are done; otherwise a failure could
  // leave a 1-bit background with a page image of another depth.
  ImagePtr reduced, reduced_background;
  if (Failed(ImgTransform(&page_image, nullptr, nullptr, 1, &reduced))) return nullptr;
  if (background && Failed(ImgTransform(background.get(), nullptr, nullptr, 1, &reduced_background))) return nullptr;
  background = std::move(reduced_background);
  return reduced;
}

ImagePtr ReduceToPalette(const CImage& page_image, ImagePtr& background) {
  ImagePtr reduced;
  int color_count = 0;
  ImgTransformPalette(&page_image, nullptr, nullptr, &reduced, {.exact_only = true}, &color_count);
  // The image, not the return code, tells whether the page has a palette form.
  if (!reduced) return nullptr;
  if (background) {
    auto converted = std::make_unique<CImage>();
    // The background is converted with the reduced page image at hand. If that fails, null leaves
    // both images as they were.
    if (!ConvertBG2Palette(background.get(), &page_image, reduced.get(), converted.get())) return nullptr;
    background = std::move(converted);
  }
  // If the 1-bit step fails, the palette form is used, with the background already converted to
  // match.
  ImagePtr bilevel = IsBlackAndWhite(*reduced, color_count) ? ReduceToOneBit(*reduced, background) : nullptr;
  return bilevel ? std::move(bilevel) : std::move(reduced);
}

// Null means that the page image stays as it is. That holds for depths other than 8 and 24 bits,
// and for gray images with more than two levels.
ImagePtr Reduce(const CImage& page_image, ImagePtr& background) {
  if (page_image.GetBitsPerPixel() == 24) return ReduceToPalette(page_image, background);
  const bool gray = page_image.GetBitsPerPixel() == 8 && !page_image.IsPalette();
  return gray && ImgIsGrayBilevel(&page_image) ? ReduceToOneBit(page_image, background) : nullptr;
}

}  // namespace

// The current image is reduced even when no background is given, so a null background is a valid
// call.
RECERR CPage::AttachBgImg(std::unique_ptr<CImage> background) {
  CImage* current = state_->images[II_CURRENT];
  if (!current) return SetError(IMG_NOIMAGE_ERR);
  if (const ImagePtr reduced = Reduce(*current, background); reduced && !current->Attach(*reduced)) {
    return GetImgErrorCode();
  }
  if (!background) return REC_OK;
  // Still needed when nothing was reduced: with an 8-bit page image, a 24-bit background is
  // converted to 8 bits here.
  if (background->GetBitsPerPixel() != current->GetBitsPerPixel()) {
    ImagePtr converted;
    RETURN_IF_FAILED(ImgTransform(background.get(), nullptr, nullptr, current->GetBitsPerPixel(), &converted));
    background = std::move(converted);
  }
  return Attach(II_BGLAYER, std::move(background)) ? REC_OK : LastError();
}

}  // namespace velmora
