// Growing a page's images to the right and downward.
#include <algorithm>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/enhance/fill_rects.h"
#include "page/page.h"

namespace velmora {
namespace {

// The image in the top left corner of a larger one, whose remainder is blank.
ImagePtr Grown(const CImage& image, SIZE size) {
  auto grown = std::make_unique<CImage>(image, true, false);
  const SIZE resolution = image.GetResolution();
  const int depth = image.GetBitsPerPixel();
  // With a palette, blank is entry 0: any other would count as used when the fill looks for a free one.
  const bool made =
      image.IsPalette() ? grown->CreateCleared(size, resolution, depth) : grown->CreateWhite(size, resolution, depth);
  const RECT old_area = image.Bounds();
  return made && grown->nsW32_CopyRect(&old_area, &image, nullptr) ? std::move(grown) : nullptr;
}

void FillNewArea(CImage& grown, SIZE old_size, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<RECT> margins = {{old_size.cx, 0, grown.Width(), old_size.cy},
                               {0, old_size.cy, grown.Width(), grown.Height()}};
  std::erase_if(margins, [](const RECT& margin) { return IsEmpty(margin); });
  const SavedError saved;  // a colour that the depth cannot show leaves the area white
  FillImageRects(grown, margins, red, green, blue);
}

}  // namespace

RECERR CPage::Enlarge(SIZE size, uint8_t red, uint8_t green, uint8_t blue) {
  CImage* current = GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (size.cx < current->Width() || size.cy < current->Height()) return SetImgErrorCode(API_PARAMETER_ERR);
  CImage* black_and_white = GetImage(II_BW);
  const float rate = GetEnhRatePre2Ocr();

  // Both larger images are made before either is put in place, so that a failure changes nothing.
  const ImageWriteLock writing(*current);
  if (!writing) return GetImgErrorCode();
  const ImagePtr grown = Grown(*current, size);
  if (!grown) return GetImgErrorCode();
  FillNewArea(*grown, current->GetSize(), red, green, blue);

  if (black_and_white && black_and_white != current) {
    const ImageWriteLock writing_too(*black_and_white);
    if (!writing_too) return GetImgErrorCode();
    const SIZE scaled{std::max(black_and_white->Width(), static_cast<int>(static_cast<float>(size.cx) * rate)),
                      std::max(black_and_white->Height(), static_cast<int>(static_cast<float>(size.cy) * rate))};
    const ImagePtr grown_too = Grown(*black_and_white, scaled);
    if (!grown_too || !black_and_white->Attach(*grown_too)) return GetImgErrorCode();
  }
  return ImgResult(current->Attach(*grown));
}

}  // namespace velmora
