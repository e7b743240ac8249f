/*
 * Changes rectangles of a page's images by inverting, clearing, tinting or pasting over them.
 * Inverting and clearing share ChangeArea, which edits the current image first and then carries
 * the change to the black-and-white image and the thumbnail. Tinting and pasting send a palette
 * image through EditInTrueColour, which edits a 24-bit copy and puts the result back with a new
 * palette. The public functions reach their image through WithPageImage, and tinting also treats
 * the background layer when the image has no palette.
 */
#include "preprocess/page_areas.h"

#include "geometry/rect.h"
#include "image/convert/host_areas.h"
#include "image/convert/transform.h"
#include "image/image_settings.h"
#include "image/kernels/gray.h"
#include "page/images/page_image_edit.h"
#include "preprocess/derived_images.h"
#include "preprocess/images/slot_access.h"
#include "support/function_ref.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

enum class AreaChange { kInvert, kClear };

// A failure is recorded, but the change of the current image stands.
void FollowInBlackAndWhite(CPage& page, const CImage& current, const RECT* rect, AreaChange change) {
  CImage* bw = page.GetImage(II_BW);
  // One image can fill both slots. It has then been changed already, and a second inversion would
  // undo the first.
  if (!bw || bw == &current) return;
  RECT area = bw->Bounds();
  if (rect && Failed(page.TransPre2Ocr(*rect, area))) return;
  area = Intersection(area, bw->Bounds());
  if (change == AreaChange::kClear) {
    // Clearing leaves zeros in the current image, which are white at 1 bit but black when deeper,
    // so the black-and-white image gets zeros or ones to match.
    current.GetBitsPerPixel() == 1 ? bw->ClearRect(&area) : bw->nsW32_SetRect(&area);
    return;
  }
  // Only an inversion that covers the whole current image flips the page's flag, which
  // ImgGetPreproc later hands on for replay; the flag could not describe a partial one.
  if (!rect || Contains(*rect, current.Bounds())) page.SetInversion(!page.GetInversion());
  bw->InvertRect(&area);
}

RECERR ChangeArea(HPAGE handle, const RECT* rect, AreaChange change) {
  return WithPageImage(handle, II_CURRENT, [&](CPage& page, const CImage&) -> RECERR {
    CPageImageEdit edit;
    if (const RECERR code = edit.Begin(page, true); Failed(code)) return SetImgErrorCode(code);
    CImage& current = *page.GetImage(II_CURRENT);
    if (!(change == AreaChange::kInvert ? current.InvertRect(rect) : current.ClearRect(rect))) return GetImgErrorCode();
    FollowInBlackAndWhite(page, current, rect, change);
    // A thumbnail is remade only where there was one, and failing to remake it does not fail the
    // call.
    if (page.GetImage(II_THUMBNAIL) && page.DropImage(II_THUMBNAIL)) GetTNImg(&page);
    return REC_OK;
  });
}

// Edits a palette image in true colour, and gives it a new palette.
RECERR EditInTrueColour(CImage& image, FunctionRef<RECERR(CImage&)> edit) {
  ImagePtr colour, indexed;
  RETURN_IF_FAILED(ImgTransform(&image, nullptr, nullptr, 24, &colour));
  RETURN_IF_FAILED(edit(*colour));
  RETURN_IF_FAILED(ImgTransformPalette(colour.get(), nullptr, nullptr, &indexed));
  // The image itself is touched only here, so a failed conversion or edit leaves it with its old
  // pixels and palette.
  return ImgResult(image.Attach(*indexed));
}

// Mixes pixels with yellow through two tables filled once: red and green move towards 255, blue
// towards 0. At 50 percent a blue of 200 becomes 100, and removal gets back (100 * 100 + 25 - 0) /
// 50 = 200. Removal divides by the share, so the percentage must then be above 0.
class Highlighter {
 public:
  Highlighter(int percent, bool remove) {
    const int share = std::clamp(percent, 0, 100);
    for (int value = 0; value < 256; ++value) {
      const auto blend = [&](int ink) {
        const int cover = (100 - share) * ink;
        return std::clamp(remove ? (value * 100 + share / 2 - cover) / share : (value * share + cover) / 100, 0, 255);
      };
      red_and_green_[value] = blend(255);
      blue_[value] = blend(0);
    }
  }

  RECERR Mark(CImage& image, const RECT& rect, int border) const {
    // Other depths are left alone and still count as success, so a background layer that is not 24
    // bits deep does not fail the call.
    if (image.GetBitsPerPixel() != 24) return REC_OK;
    const ImageWriteLock writing(image);
    if (!writing) return GetImgErrorCode();
    const RECT outer = Intersection(Inflate(rect, border, border), image.Bounds());
    const int blue_byte = image.IsBlueFirst() ? 0 : 2;
    for (int y = outer.top; y < outer.bottom; ++y) {
      for (int x = outer.left; x < outer.right; ++x) {
        // With a border only the frame around the rectangle is tinted; with 0 the rectangle itself
        // is.
        if (border != 0 && Contains(rect, POINT{x, y})) continue;
        uint8_t* pixel = image.Row(y) + 3 * x;
        for (int i = 0; i < 3; ++i) pixel[i] = (i == blue_byte ? blue_ : red_and_green_)[pixel[i]];
      }
    }
    return REC_OK;
  }

 private:
  ByteTable red_and_green_;
  ByteTable blue_;
};

}  // namespace

RECERR ImgInvertArea(HPAGE handle, const RECT* rect) { return ChangeArea(handle, rect, AreaChange::kInvert); }
RECERR ImgClearArea(HPAGE handle, const RECT* rect) { return ChangeArea(handle, rect, AreaChange::kClear); }

RECERR ImgHighLight(int sid, HPAGE handle, const RECT* rect, int border, int percent, bool remove) {
  const ScopedCollection collection(sid);
  return WithPageImage(handle, II_CURRENT, [&](CPage& page, CImage& image) -> RECERR {
    CImage* background = page.GetImage(II_BGLAYER);
    if (image.GetBitsPerPixel() == 1 || (image.GetBitsPerPixel() == 8 && !image.IsPalette())) {
      // Border, percentage and `remove` play no part here: a second call with the same rectangle
      // inverts it back. SeparateImage comes first, so nothing is inverted if it fails.
      return ImgResult(page.SeparateImage(II_BW) && image.InvertRect(rect) &&
                       (!background || background->InvertRect(rect)));
    }
    if (remove && percent <= 0) return SetImgErrorCode(API_PARAMETER_ERR);
    const Highlighter pen(percent, remove);
    const auto mark = [&](CImage& target) { return pen.Mark(target, rect ? *rect : image.Bounds(), border); };
    if (image.IsPalette()) return EditInTrueColour(image, mark);
    RETURN_IF_FAILED(mark(image));
    return background ? mark(*background) : REC_OK;
  });
}

RECERR ImgPutArea(int sid, const IMG_INFO* info, const uint8_t* bits, HPAGE handle, int x, int y, const SIZE* size,
                  const uint8_t* palette, IMAGEINDEX ii) {
  const ScopedCollection collection(sid);
  return WithPageImage(handle, ii, [&](CPage&, CImage& image) -> RECERR {
    // A target without a palette takes the bits directly, and a palette passed along is ignored.
    if (!image.IsPalette()) return ImgPutArea(info, bits, &image, x, y, size);
    if (!palette) return SetImgErrorCode(API_PARAMETER_ERR);
    CImage given;
    given.SetFormat(ImgGetLineOrder(), COLOR_RGB);
    const tagIMAGE description{const_cast<uint8_t*>(bits), info->Size, info->BytesPerLine, info->DPI,
                               info->BitsPerPixel};
    if (!given.Attach(description) || !given.SetPalette(palette)) return GetImgErrorCode();
    ImagePtr colour;
    RETURN_IF_FAILED(ImgTransform(&given, nullptr, nullptr, 24, &colour));
    const RECT place = RectOfSize(size ? *size : given.GetSize(), {x, y});
    return EditInTrueColour(
        image, [&](CImage& target) { return ImgResult(target.nsW32_CopyRect(&place, colour.get(), nullptr)); });
  });
}

}  // namespace velmora
