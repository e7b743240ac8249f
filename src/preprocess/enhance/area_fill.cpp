#include "preprocess/enhance/area_fill.h"

#include <optional>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/image.h"
#include "image/kernels/gray.h"
#include "imaging/enhance/fill_rects.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"

namespace velmora {
namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kHalfOpaque = 128;  // a 1-bit image shows a translucent colour from here on, else nothing
constexpr uint8_t kWhiteLevel = 255;
constexpr int kLuminanceMiddle = 32768;  // of 256 times the weighted sum: darker is black on a 1-bit image
constexpr uint8_t kColorOverWhiteEntry = 1, kColorOverBlackEntry = 2;
// Enhancement rates halfway between the steps of 2, 1.5 and 1.
constexpr float kBetweenDoubleAndHalfAgain = 1.75F, kBetweenHalfAgainAndSame = 1.25F;

struct Rgba {
  uint8_t red, green, blue, alpha;

  Rgb Color() const { return {red, green, blue}; }
  bool Gray() const { return red == green && green == blue; }
  bool BlackOrWhite() const { return Gray() && (red == 0 || red == kWhiteLevel); }
  int Luminance() const { return 77 * red + 150 * green + 29 * blue; }
};

Rgba Unpacked(uint32_t color) {
  return {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16),
          static_cast<uint8_t>(color >> 24)};
}

enum class Kind { kKeep, kGray, kPalette, kTrueColor };

// The kind of image that can show the colour. A palette image that has an entry for a gray keeps its depth: made 1-bit
// or gray for it, the image would lose the colours of everything outside the area.
Kind KindFor(const CImage& image, const Rgba& color, bool entry_found) {
  switch (image.GetBitsPerPixel()) {
    case 1:
      if (color.BlackOrWhite() && color.alpha == kOpaque) return Kind::kKeep;
      return color.Gray() ? Kind::kGray : Kind::kPalette;
    case 8:
      if (image.IsPalette()) return entry_found && color.Gray() ? Kind::kKeep : Kind::kTrueColor;
      return color.Gray() ? Kind::kKeep : Kind::kTrueColor;
    case 24: return Kind::kKeep;
    default: return Kind::kTrueColor;
  }
}

uint8_t Over(uint8_t color, uint8_t background, uint8_t alpha) {
  return static_cast<uint8_t>(((kOpaque - alpha) * background + color * alpha) / kOpaque);
}

// A gray ramp keeps black at entry 0 and white at 255, so entries 1 and 2 are free for the colour over either.
RECERR ConvertTo(CImage& image, Kind kind, const Rgba& color) {
  ImagePtr converted;
  RETURN_IF_FAILED(ImgTransform(&image, nullptr, nullptr, kind == Kind::kTrueColor ? 24 : 8, &converted));
  if (kind == Kind::kPalette) {
    if (!converted->SetGrayPalette()) return GetImgErrorCode();
    Palette palette;
    converted->GetPalette(palette.data());
    const Rgb over_white = {Over(color.red, kWhiteLevel, color.alpha), Over(color.green, kWhiteLevel, color.alpha),
                            Over(color.blue, kWhiteLevel, color.alpha)};
    std::copy(over_white.begin(), over_white.end(), palette.begin() + 3 * kColorOverWhiteEntry);
    if (color.alpha != kOpaque) {
      const Rgb over_black = {Over(color.red, 0, color.alpha), Over(color.green, 0, color.alpha),
                              Over(color.blue, 0, color.alpha)};
      std::copy(over_black.begin(), over_black.end(), palette.begin() + 3 * kColorOverBlackEntry);
    }
    if (!converted->SetPalette(palette.data())) return GetImgErrorCode();
  }
  return ImgResult(image.Attach(*converted));
}

// The area, or the strips around it in the order top, left, right, bottom.
std::vector<RECT> PaintedRects(const CImage& image, const RECT& area, bool outside) {
  if (!outside) return {area};
  const int width = image.Width(), height = image.Height();
  std::vector<RECT> strips = {{0, 0, width, area.top},
                              {0, area.top, area.left, area.bottom},
                              {area.right, area.top, width, area.bottom},
                              {0, area.bottom, width, height}};
  std::erase_if(strips, [](const RECT& strip) { return IsEmpty(strip); });
  return strips;
}

// Whether the fill leaves every pixel as it was: strips around an area that covers the whole image, or a colour too
// faint for a 1-bit image to show.
bool PaintsNothing(const CImage& image, const RECT& area, const Rgba& color, bool outside) {
  if (image.GetBitsPerPixel() == 1 && color.alpha < kHalfOpaque) return true;
  return PaintedRects(image, area, outside).empty();
}

RECERR PaintArea(CImage& image, const RECT& area, Rgba color, bool outside, bool entry_found) {
  if (image.IsPalette() && !entry_found) {
    // A palette without room for the colour is painted through a true-colour copy and quantized again.
    ImagePtr true_color, requantized;
    RETURN_IF_FAILED(ImgTransform(&image, nullptr, nullptr, 24, &true_color));
    RETURN_IF_FAILED(PaintArea(*true_color, area, color, outside, true));
    RETURN_IF_FAILED(ImgTransformPalette(true_color.get(), nullptr, nullptr, &requantized));
    return ImgResult(image.Attach(*requantized));
  }
  if (image.GetBitsPerPixel() == 8 && !image.IsPalette()) {
    color.red = color.green = color.blue = static_cast<uint8_t>((color.Luminance() + 128) >> 8);
  } else if (image.GetBitsPerPixel() == 1) {
    if (color.alpha < kHalfOpaque) return REC_OK;
    const uint8_t level = color.Luminance() < kLuminanceMiddle ? 0 : kWhiteLevel;
    color = {level, level, level, kOpaque};
  }
  for (const RECT& rect : PaintedRects(image, area, outside)) {
    RETURN_IF_FAILED(FillImgRectAlpha(image, rect, color.red, color.green, color.blue, color.alpha));
  }
  return REC_OK;
}

// A page whose black-and-white image is inverted, or made from its layers, does not show a fill of the current image
// in the same colour.
bool ShowsFillAlike(const CPage& page) {
  return page.GetPreprocFlags(Preproc::kAutoInversionMask) != Preproc::kAutoInversionApplied &&
         !page.GetPreprocFlags(Preproc::kInverted) && !page.GetInversion() && !page.GetImage(II_BGLAYER);
}

// The black-and-white image of its own that takes the fill too, or null when it is to be made again. Pure black or
// white looks the same in it as in the current image, and the one made again would not be the one that preprocessing
// cut from its enlargement of the page before turning it upright, so that the page would read otherwise.
CImage* BlackAndWhiteToPaint(const CPage& page, const Rgba& color, bool keeps_depth) {
  const CImage* current = page.GetImage(II_CURRENT);
  CImage* black_and_white = page.GetImage(II_BW);
  if (!black_and_white || black_and_white == current || black_and_white->GetBitsPerPixel() != 1) return nullptr;
  if (!keeps_depth || current->IsPalette() || color.alpha != kOpaque || !color.BlackOrWhite()) return nullptr;
  return ShowsFillAlike(page) ? black_and_white : nullptr;
}

// Drops the images made from the current one, the black-and-white image excepted.
bool DropImagesAfterBlackAndWhite(CPage& page) {
  if (!page.SeparateImage(II_CURRENT) || !page.DropImageAfter(II_BW)) return false;
  for (const IMAGEINDEX slot : {II_EXTRA, II_OUTPUT, II_THUMBNAIL}) {
    if (page.GetImage(slot) && !page.DropImage(slot)) return false;
  }
  return true;
}

// The enlargement by which a gray or colour page's black-and-white image, once dropped, is to be made again: that of
// the image it replaces. Left to the page's own setting, it may follow advice on the size of the text that came after
// preprocessing had made its image, and the image made again would have another size than the one the page read with.
std::optional<uint32_t> EnlargementToKeep(const CPage& page) {
  const CImage* current = page.GetImage(II_CURRENT);
  const CImage* black_and_white = page.GetImage(II_BW);
  if (!black_and_white || black_and_white == current || current->GetBitsPerPixel() < 8 || current->IsPalette())
    return std::nullopt;
  const float rate = page.GetEnhRatePre2Ocr();
  if (rate > kBetweenDoubleAndHalfAgain) return Preproc::kOcrResDouble;
  return rate > kBetweenHalfAgainAndSame ? Preproc::kOcrResOneAndHalf : Preproc::kOcrResSame;
}

}  // namespace

RECERR ImgFillRect(CPage& page, IMAGEINDEX location, const RECT* rects, int count, uint8_t red, uint8_t green,
                   uint8_t blue) {
  if ((location != II_CURRENT && location != II_BW) || (rects && count < 1)) return SetImgErrorCode(API_PARAMETER_ERR);
  CImage* image = page.GetImage(location);
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // Without rectangles the whole image is filled, so a count of two or more cannot be met.
  if (!rects && count > 1) {
    RETURN_IF_FAILED(CheckFillColor(*image, {red, green, blue}));
    return SetImgErrorCode(IMG_RECT_ERR);
  }
  const RECT whole = image->Bounds();
  return FillImageRects(*image, rects ? std::span(rects, static_cast<size_t>(count)) : std::span(&whole, 1), red, green,
                        blue);
}

RECERR FillImgArea(CPage& page, const RECT* area, uint32_t packed, unsigned flags) {
  if (!page.GetImage(II_CURRENT)) return SetImgErrorCode(API_PARAMETER_ERR);
  const RECT painted = area ? *area : page.GetImage(II_CURRENT)->Bounds();
  if (IsEmpty(painted) || !Inside(page.GetImage(II_CURRENT)->Bounds(), painted)) {
    return SetImgErrorCode(API_PARAMETER_ERR);
  }
  const Rgba color = Unpacked(packed);
  if (color.alpha == 0) return REC_OK;
  // The images made from the current one stay when the fill changes nothing: made again from it, they would not be
  // those that preprocessing made, and the page would read otherwise.
  const CImage& unchanged = *page.GetImage(II_CURRENT);
  const bool keeps_depth =
      !(flags & kFillAdaptDepth) || (!unchanged.IsPalette() && KindFor(unchanged, color, false) == Kind::kKeep);
  if (keeps_depth && PaintsNothing(unchanged, painted, color, flags & kFillOutside)) return REC_OK;

  // The guard comes first: a preserved original that is the current image gets a copy before anything changes.
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  CImage* current = page.GetImage(II_CURRENT);
  bool entry_found = false;
  if (current->IsPalette() && color.alpha == kOpaque)
    entry_found = FindOrAddPaletteEntry(*current, color.Color()).has_value();
  if (flags & kFillAdaptDepth) {
    const Kind kind = KindFor(*current, color, entry_found);
    if (kind != Kind::kKeep) {
      RETURN_IF_FAILED(ConvertTo(*current, kind, color));
      entry_found = kind == Kind::kPalette;
    }
  }
  CImage* black_and_white = BlackAndWhiteToPaint(page, color, keeps_depth);
  if (!black_and_white) {
    const std::optional<uint32_t> enlargement = keeps_depth ? EnlargementToKeep(page) : std::nullopt;
    if (!page.DropImageAfter(II_CURRENT)) return GetImgErrorCode();
    if (enlargement) page.SetOcrRes(*enlargement);
    return PaintArea(*page.GetImage(II_CURRENT), painted, color, flags & kFillOutside, entry_found);
  }
  if (!DropImagesAfterBlackAndWhite(page)) return GetImgErrorCode();
  RECT mapped;
  RETURN_IF_FAILED(page.TransPre2Ocr(painted, mapped));
  mapped = Intersection(mapped, black_and_white->Bounds());
  // An area too small to show in the black-and-white image paints nothing there, or all of it around the area.
  if (!IsEmpty(mapped) || (flags & kFillOutside))
    RETURN_IF_FAILED(PaintArea(*black_and_white, mapped, color, flags & kFillOutside, false));
  return PaintArea(*page.GetImage(II_CURRENT), painted, color, flags & kFillOutside, entry_found);
}

}  // namespace velmora
