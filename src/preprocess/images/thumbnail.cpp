// Making a page's thumbnail and its output image.
#include <algorithm>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "imaging/binarize/gray_conversion.h"
#include "page/page_tunables.h"
#include "preprocess/derived_images.h"
#include "preprocess/driver/ports.h"
#include "preprocess/images/slot_access.h"

namespace velmora {
namespace {

constexpr uint32_t kTransparentMargin = 0x02000000;

// The lower limit keeps a side from shrinking to nothing (0.3 gives 1), the upper one keeps the
// cast within the range of int.
int AtLeastOne(float length) { return static_cast<int>(std::clamp(length, 1.0f, 1e9f)); }

// Where the picture lies in the box, of which a side that is not given follows from the other.
RECT FitIntoBox(SIZE picture, SIZE& box) {
  // A 2000 x 1000 picture has aspect 2. In a 100 x 100 box it becomes 100 x 50 and starts 25
  // pixels down; with the box 100 x 0 the missing height is first set to 50, and the picture fills
  // the box. At least one side must be given.
  const float aspect = static_cast<float>(picture.cx) / picture.cy;
  if (box.cx < 1) box.cx = AtLeastOne(box.cy * aspect);
  if (box.cy < 1) box.cy = AtLeastOne(box.cx / aspect);
  const SIZE size = aspect > static_cast<float>(box.cx) / box.cy
                        ? SIZE{box.cx, std::min(AtLeastOne(box.cx / aspect), box.cy)}
                        : SIZE{std::min(AtLeastOne(box.cy * aspect), box.cx), box.cy};
  return RectOfSize(size, {(box.cx - size.cx) / 2, (box.cy - size.cy) / 2});
}

bool Fill(CImage& image, uint32_t colour) {
  const ImageWriteLock writing(image);
  if (!writing) return false;
  const int channels = image.GetBitsPerPixel() / 8;
  // In an image of four channels this colour becomes four zero bytes. With three channels its top
  // byte is not read at all, so the margin is zero there too.
  if (channels == 4 && colour == kTransparentMargin) colour = 0;
  for (int y = 0; y < image.Height(); ++y) {
    // The lowest byte goes first: 0x112233 is written as 33 22 11 for each pixel of three
    // channels. The image needs at least 8 bits per pixel, or `channels` would be 0 and the
    // remainder undefined.
    for (size_t i = 0; i < image.RowBytes(); ++i) image.Row(y)[i] = static_cast<uint8_t>(colour >> (i % channels * 8));
  }
  return true;
}

ImagePtr InBox(const CImage& source, SIZE box, int depth) {
  // This call also fills in a missing side of `box`, so it has to come before the image of that
  // size is created.
  const RECT place = FitIntoBox(source.GetSize(), box);
  const SIZE size = SizeOf(place);
  // The resolution shrinks with the picture: 300 dpi and a width of 2000 brought down to 100 give
  // 15 dpi.
  const SIZE resolution{AtLeastOne(static_cast<float>(source.GetResolution().cx) * size.cx / source.Width()),
                        AtLeastOne(static_cast<float>(source.GetResolution().cy) * size.cy / source.Height())};
  ImagePtr scaled;
  if (Failed(ImgTransform(&source, nullptr, &size, depth, &scaled))) return nullptr;
  auto boxed = std::make_unique<CImage>();
  const bool done = boxed->Create(box, resolution, depth) && Fill(*boxed, sts_ImgThumbnailColor) &&
                    boxed->nsW32_CopyRect(&place, scaled.get(), nullptr);
  return done ? std::move(boxed) : nullptr;
}

bool HasOnlyGrays(const uint8_t* palette) {
  for (int i = 0; i < IMG_PALETTE_BYTES; i += 3) {
    if (palette[i] != palette[i + 1] || palette[i] != palette[i + 2]) return false;
  }
  return true;
}

// A null image passes straight through, so a failure in InBox reaches GetTNImg as null. Depth 1 is
// converted directly; depth 8 goes through a palette, and becomes a gray image if each palette
// entry has three equal parts.
ImagePtr AtDepth(ImagePtr colour, int depth) {
  if (!colour || depth > 8) return colour;
  ImagePtr reduced, gray;
  if (Failed(depth == 1 ? ImgTransform(colour.get(), nullptr, nullptr, 1, &reduced)
                        : ImgTransformPalette(colour.get(), nullptr, nullptr, &reduced))) {
    return nullptr;
  }
  if (!reduced->IsPalette() || !HasOnlyGrays(reduced->GetPaletteAddress())) return reduced;
  return Failed(ImgConvert2Gray(reduced.get(), &gray)) ? nullptr : std::move(gray);
}

}  // namespace

CImage* GetTNImg(CPage* page) {
  if (!page) return NoImage(PAGE_NOPAGE_ERR);
  if (CImage* thumbnail = page->GetImage(II_THUMBNAIL)) return thumbnail;
  const SIZE box{sts_ImgThumbnailSizeX, sts_ImgThumbnailSizeY};
  const int depth = sts_ImgThumbnailBitsPerPixel;
  // One side of the box may be left out, but not both, since FitIntoBox derives the missing one
  // from the other.
  if ((box.cx < 1 && box.cy < 1) || !IsStandardDepth(depth) || depth == 4) return NoImage(API_PARAMETER_ERR);
  const CImage* source = GetSlotImg(page, page->PdfModeIsGraphicsonly() ? II_ORIGINAL : II_CURRENT);
  if (!source) return nullptr;
  // The box is composed with at least 24 bits and reduced afterwards, because Fill writes whole
  // bytes per channel.
  return FillSlot(*page, II_THUMBNAIL, AtDepth(InBox(*source, box, std::max(depth, 24)), depth));
}

CImage* GetOutImg(CPage* page) {
  CImage* current = GetPreImg(page);
  if (!current) return nullptr;
  // The flag is cleared at once, so the decisions below must use this saved value.
  const bool stale = page->Has(PageFlag::kOutputImageStale);
  page->SetPageFlag(PageFlag::kOutputImageStale, false);
  bool layered = GetBGLImg(page);
  // Text drawn over a picture is left out of the output image, which shows the background that the engine separates.
  if (!layered && img_textongraphic && current->GetBitsPerPixel() > 1) {
    layered = true;
    // The engine is asked only when there is no usable output image. If it has no background to
    // give, `layered` stays true and the page falls through to the copy at the end.
    if (!page->GetImage(II_OUTPUT) || stale) {
      if (ImagePtr background = preprocess_engine_port->MrcBackground(*page)) {
        return page->Attach(II_OUTPUT, std::move(background)) ? page->GetImage(II_OUTPUT) : nullptr;
      }
    }
  }
  if (CImage* output = page->GetImage(II_OUTPUT); output && !(layered && stale)) return output;
  // Without layers the output slot shares the current image's object, so no pixels are copied.
  if (!layered) return page->Attach(II_OUTPUT, current) ? current : nullptr;

  // The page composes its pixels from the layers when it is first locked.
  CImage* output = FillSlot(*page, II_OUTPUT, current->Copy(true));
  if (output) output->ClearLoaded();
  return output;
}

}  // namespace velmora
