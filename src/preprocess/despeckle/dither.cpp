/*
 * Replaces the current page image by a 1-bit one whose dot density imitates its grays. Dither
 * brings the image to plain 8-bit gray where needed, and DitherGray walks it row by row with two
 * working buffers, so the source pixels stay unchanged.
 */
#include <algorithm>
#include <vector>

#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "page/page.h"
#include "preprocess/despeckle/page_despeckle.h"

namespace velmora {
namespace {

// Floyd and Steinberg's error diffusion. The rows have a spare pixel at either end.
void DiffuseRow(uint8_t* own, uint8_t* next, int width, uint8_t* bits) {
  for (int x = 0; x < width; ++x) {
    const bool black = own[x] < 128;
    // Gray 100 turns black with error 100, which adds 43 to the right neighbour and 18, 31 and 6
    // to the three below; gray 200 turns white and passes on -55.
    const int error = black ? own[x] : own[x] - 255;
    const auto pass_on = [error](uint8_t& gray, int sixteenths) {
      gray = std::clamp(gray + error * sixteenths / 16, 0, 255);
    };
    if (black) SetRowBit(bits, x);
    pass_on(own[x + 1], 7);
    pass_on(next[x - 1], 3);
    pass_on(next[x], 5);
    pass_on(next[x + 1], 1);
  }
}

RECERR DitherGray(const CImage& gray, CImage& target) {
  const auto area = LockArea(&gray, nullptr, {8});
  if (!area || !target.CreateCleared(gray.GetSize(), gray.GetResolution(), 1)) return GetImgErrorCode();
  const int width = gray.Width();
  std::vector<uint8_t> own(width + 2), next(width + 2);
  std::copy_n(area->rows[0], width, &own[1]);
  for (int y = 0; y < gray.Height(); ++y) {
    if (y + 1 < gray.Height()) std::copy_n(area->rows[y + 1], width, &next[1]);
    DiffuseRow(&own[1], &next[1], width, target.Row(y));
    // The next row already carries this row's errors. After the last row nothing reads the buffers
    // again.
    own.swap(next);
  }
  return REC_OK;
}

}  // namespace

RECERR Dither(CPage* page) {
  const CImage* source = page->GetImage(II_CURRENT);
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (source->GetBitsPerPixel() == 1) return REC_OK;
  if (!RequireDepth(*source, {4, 8, 24})) return GetImgErrorCode();
  ImagePtr gray;
  // Palette pixels are indices, not grays, so even an 8-bit palette image is converted.
  if (source->GetBitsPerPixel() != 8 || source->IsPalette())
    RETURN_IF_FAILED(ImgTransform(source, nullptr, nullptr, 8, &gray));
  auto dithered = std::make_unique<CImage>();
  RETURN_IF_FAILED(DitherGray(gray ? *gray : *source, *dithered));
  return page->Attach(II_CURRENT, std::move(dithered)) ? REC_OK : LastError();
}

}  // namespace velmora
