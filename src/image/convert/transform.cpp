/*
 * Builds new images from one area or from several rectangles of a source. ImgTransform checks its
 * input and leaves the work to ScaleAndConvert, which chooses the order of scaling and converting.
 * The region functions work out the box around the rectangles, map them into the result through
 * RegionMapping, and copy the pieces in. Without a palette the pieces are transformed one by one;
 * with one the whole box is transformed once, so that they share their colours. A new image is
 * held locally until the last step has succeeded, so a failure leaves the caller's result alone.
 */
#include "image/convert/transform.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "image/kernels/area_histogram.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/nibbles.h"

namespace velmora {
namespace {

using Color = std::array<uint8_t, 3>;

Color BytesOf(uint32_t color) {
  return {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16)};
}

bool ScaleAndConvert(CImage& result, const CImage& source, const RECT& area, SIZE size, int depth) {
  const int source_depth = source.GetBitsPerPixel();
  const bool enlarges = size.cx > Width(area) || size.cy > Height(area);
  const bool averages = !enlarges && depth >= 8 && ImgGetInterpolation();
  const IMG_STRETCHMODE mode = averages ? STRETCH_AVG : STRETCH_DELETE;
  // One call does when there is nothing to convert. A palette source of equal depth does not
  // qualify, since its values are indexes and not shades.
  if (depth == source_depth && !source.IsPalette()) return result.GetImageArea(&source, &area, &size, mode);
  if (size == SizeOf(area)) return result.ConvertImageArea(&source, depth, &area);

  CImage between;
  // Averaging would make a 4-bit palette gray.
  if (enlarges || (source_depth == 4 && source.IsPalette() && depth == 24)) {
    return between.ConvertImageArea(&source, depth, &area) && result.GetImageArea(&between, nullptr, &size, mode);
  }
  // Shrinking first leaves fewer pixels to convert, and the conversion works on averaged values.
  return between.GetImageArea(&source, &area, &size, STRETCH_AVG) && result.ConvertImageArea(&between, depth);
}

// Where the rectangles of a region go in the result.
class RegionMapping {
 public:
  // None, with the reason recorded, when there is nothing to map.
  static std::optional<RegionMapping> For(const CImage& source, std::span<const RECT> rects, const SIZE* size) {
    // The box starts empty, which relies on Union ignoring an empty rectangle; otherwise the
    // origin would always lie in the box.
    RECT box = rects.empty() ? source.Bounds() : RECT{};
    for (const RECT& rect : rects) box = Union(box, rect);
    const SIZE target = size ? *size : SizeOf(box);
    if (std::min({Width(box), Height(box), target.cx, target.cy}) >= 1) return RegionMapping(source, box, target);
    SetImgErrorCode(API_PARAMETER_ERR);
    return std::nullopt;
  }

  const RECT& Box() const { return box_; }
  const SIZE& Size() const { return size_; }
  SIZE Resolution() const { return {std::max(Across(resolution_.cx), 1), std::max(Down(resolution_.cy), 1)}; }

  // Scales the edges, not position and size, so rectangles that touch still touch in the result:
  // with a box 100 wide and a target of 50, edge 33 gives 17 for both neighbours. A thin rectangle
  // can vanish, as 11 to 12 becomes 6 to 6, so callers test for an empty place.
  RECT Place(const RECT& rect) const {
    if (IsEmpty(rect)) return {};
    const RECT moved = Offset(rect, -box_.left, -box_.top);
    return {Across(moved.left), Down(moved.top), Across(moved.right), Down(moved.bottom)};
  }

 private:
  RegionMapping(const CImage& source, const RECT& box, SIZE size)
      : box_(box), size_(size), resolution_(source.GetResolution()) {}

  static int Scaled(int value, int to, int from) {
    // Adds a half to round, and limits the value while it is still a double, as converting one
    // beyond the int range is undefined.
    return static_cast<int>(std::min<double>(value * (static_cast<double>(to) / from) + 0.5, INT32_MAX));
  }
  int Across(int value) const { return Scaled(value, size_.cx, Width(box_)); }
  int Down(int value) const { return Scaled(value, size_.cy, Height(box_)); }

  RECT box_;
  SIZE size_;
  SIZE resolution_;
};

// Repeats the three bytes through each row.
void FillRows(CImage& image, const Color& bytes) {
  const ImageWriteLock writing(image);
  uint8_t* first = image.Row(0);
  for (size_t i = 0; i < image.RowBytes(); ++i) first[i] = bytes[i % bytes.size()];
  // Bits after the last pixel are cleared before the first row is copied, so the other rows need
  // no clearing.
  ClearTrailingBits(first, static_cast<size_t>(image.Width()) * image.GetBitsPerPixel());
  for (int y = 1; y < image.Height(); ++y) std::memcpy(image.Row(y), first, image.RowBytes());
}

Color BackgroundBytes(const CImage& image, uint32_t color) {
  if (color >= kNoBackgroundColor) return BytesOf(image.GetPaddingValue());
  constexpr int kMiddleGraySum = 128 * 256;
  constexpr int kRounding = 128;
  // The shifts below take this as 256 times the gray value: white gives 65280, which with rounding
  // becomes 15 in 4 bits and 255 in 8.
  const int gray_sum = GetRGB().Sum(BytesOf(color).data());
  int byte = 0;
  switch (image.GetBitsPerPixel()) {
    // A set bit is black, so the darker half of the grays sets the bits.
    case 1: byte = gray_sum < kMiddleGraySum ? 0xFF : 0; break;
    case 4: byte = ((gray_sum + kRounding) >> 12) * kNibbleToByte; break;
    case 8: byte = (gray_sum + kRounding) >> 8; break;
    case 24: return BytesOf(color);
  }
  return BytesOf(byte * 0x010101);
}

// The entry of an 8-bit image's palette that shows the colour: one in use that has it, else the first free one, else
// the nearest, which is given up for it.
uint8_t ClaimPaletteEntry(CImage& image, const Color& color) {
  const ImageReadLock reading(image);
  uint32_t histogram[IMG_PALETTE_COLORS];
  AreaHistogram(histogram, {.rows = RowsOf(image), .weights = {}}, image.Bounds());
  Palette palette;
  image.GetPalette(palette.data());
  // Ranks the entries: a used one with the very colour costs 0, a free one 1, and another used one
  // at least 2, as the distance is doubled. On equal costs the earlier index stays.
  const auto cost = [&](int index) {
    return histogram[index] == 0 ? 1 : 2 * ColorDistance(&palette[3 * index], color.data());
  };
  int claimed = 0;
  for (int index = 1; index < IMG_PALETTE_COLORS; ++index) claimed = std::ranges::min(claimed, index, {}, cost);
  std::ranges::copy(color, &palette[3 * claimed]);
  // Pixels that already use the claimed entry change to the new colour with it.
  image.SetPalette(palette.data());
  return static_cast<uint8_t>(claimed);
}

}  // namespace

RECERR ImgTransform(const CImage* source, const RECT* area, const SIZE* size, int bits_per_pixel, ImagePtr* result,
                    const PixelLayout& layout) {
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (bits_per_pixel == kSourceDepth) {
    bits_per_pixel = source->GetBitsPerPixel();
    // Indexes cannot be averaged like shades, so a result that keeps its palette is left to the
    // palette function.
    if (source->IsPalette()) return ImgTransformPalette(source, area, size, result, {.bits_per_pixel = bits_per_pixel});
  }
  if (!IsStandardDepth(bits_per_pixel)) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  RECT valid;
  if (!source->GetValidRect(area, &valid)) return GetImgErrorCode();
  const SIZE target = size ? *size : SizeOf(valid);
  if (target.cx < 1 || target.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);

  auto image = std::make_unique<CImage>();
  layout.ApplyTo(*image);
  if (!ScaleAndConvert(*image, *source, valid, target, bits_per_pixel)) return GetImgErrorCode();
  *result = std::move(image);
  return REC_OK;
}

RECERR ImgTransformRegion(const CImage* source, std::span<const RECT> rects, const SIZE* size, int bits_per_pixel,
                          uint32_t background, ImagePtr* result) {
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (bits_per_pixel == kSourceDepth && source->IsPalette()) {
    return ImgTransformRegionPalette(source, rects, size, background, result);
  }
  if (rects.empty()) return ImgTransform(source, nullptr, size, bits_per_pixel, result);
  // Create needs a real depth, so kSourceDepth is resolved before the image is made.
  const int depth = bits_per_pixel == kSourceDepth ? source->GetBitsPerPixel() : bits_per_pixel;
  const auto mapping = RegionMapping::For(*source, rects, size);
  auto image = std::make_unique<CImage>();
  if (!mapping || !image->Create(mapping->Size(), mapping->Resolution(), depth)) return GetImgErrorCode();
  FillRows(*image, BackgroundBytes(*image, background));

  for (const RECT& rect : rects) {
    const RECT place = mapping->Place(rect);
    if (IsEmpty(place)) continue;
    const SIZE piece_size = SizeOf(place);
    ImagePtr piece;
    // The piece is asked for in the exact size of its place, so the copy needs no scaling. Where
    // rectangles overlap, the later one covers the earlier.
    RETURN_IF_FAILED(ImgTransform(source, &rect, &piece_size, depth, &piece));
    if (!image->nsW32_CopyRect(&place, piece.get(), nullptr)) return GetImgErrorCode();
  }
  *result = std::move(image);
  return REC_OK;
}

RECERR ImgTransformRegionPalette(const CImage* source, std::span<const RECT> rects, const SIZE* size,
                                 uint32_t background, ImagePtr* result) {
  if (!source || rects.empty()) return ImgTransformPalette(source, nullptr, size, result);
  const auto mapping = RegionMapping::For(*source, rects, size);
  if (!mapping) return GetImgErrorCode();
  ImagePtr whole_box;
  RETURN_IF_FAILED(ImgTransformPalette(source, &mapping->Box(), &mapping->Size(), &whole_box));
  auto image = std::make_unique<CImage>();
  if (!image->Create(mapping->Size(), mapping->Resolution(), 8)) return GetImgErrorCode();

  // A single rectangle is the whole box and covers the result, so no palette entry is spent on a
  // background.
  if (rects.size() > 1) {
    // Has to come before the palette is copied to the result, since it can change an entry.
    // Without a colour, black is the background.
    const uint8_t index = ClaimPaletteEntry(*whole_box, BytesOf(background < kNoBackgroundColor ? background : 0));
    FillRows(*image, {index, index, index});
  }
  for (const RECT& rect : rects) {
    const RECT place = mapping->Place(rect);
    // The box was transformed at the size of the result, so a place has the same coordinates in
    // both images.
    if (!IsEmpty(place) && !image->nsW32_CopyRect(&place, whole_box.get(), &place)) return GetImgErrorCode();
  }
  image->SetPalette(whole_box->GetPaletteAddress());
  *result = std::move(image);
  return REC_OK;
}

RECERR ImgGetTransformRegionInfo(const CImage* source, std::span<const RECT> rects, const SIZE* size,
                                 int bits_per_pixel, bool palette, IMG_INFO* info) {
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // Uses the same mapping as the region functions, so size and resolution agree with what they
  // create.
  const auto mapping = RegionMapping::For(*source, rects, size);
  if (!mapping) return GetImgErrorCode();
  const bool as_source = bits_per_pixel == kSourceDepth;
  const int depth = as_source ? source->GetBitsPerPixel() : bits_per_pixel;
  *info = {.Size = mapping->Size(),
           .DPI = mapping->Resolution(),
           .BytesPerLine = CImage::CalcLineSize(mapping->Size(), depth, PAD_DWORDBOUNDARY),
           .IsPalette = palette || (as_source && source->IsPalette()),
           .BitsPerPixel = static_cast<uint16_t>(depth),
           .ExifHandle = nullptr};
  return REC_OK;
}

}  // namespace velmora
