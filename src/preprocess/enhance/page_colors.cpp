/*
 * Adjusts the colours of a page's current image, or derives a black-and-white image in which one
 * colour is dropped. Tone enhancement turns each range into a byte table and sends the palette or
 * the pixels through the tables. Colour dropout leaves the current image alone: it mixes a gray
 * image by channel weights, thresholds it into II_BW and records the weights on the page.
 * Whiteboard and red-eye correction change the current image inside a CPageImageEdit and take its
 * pointer again after Begin.
 */
#include "preprocess/enhance/page_colors.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "imaging/binarize/options.h"
#include "imaging/binarize/threshold.h"
#include "imaging/enhance/dropout_color.h"
#include "imaging/enhance/red_eye.h"
#include "imaging/enhance/whiteboard.h"
#include "page/images/page_geometry.h"
#include "page/images/page_image_edit.h"
#include "preprocess/derived_images.h"

namespace velmora {
namespace {

// Stretches the levels from black to white over 0 to 255 and clamps those outside. White must lie
// above black, since the span is a divisor. For 50 to 200, level 125 gives (2 * 19125 + 150) / 300
// = 128.
ByteTable ToneTable(ToneRange range, int bits_per_pixel) {
  const int span = range.white - range.black;
  const auto scaled = [&](int level) { return std::clamp(level - range.black, 0, span) * 255; };
  // Times 17 spreads 0 to 15 over 0 to 255. For 50 to 200, nibble 10 becomes 170, then 204, then
  // 12, and nibble 3 becomes 0, so the byte 0xA3, two pixels, maps to 0xC0.
  const auto nibble = [&](int value) { return scaled(value * 17) / span >> 4; };
  ByteTable table;
  for (int i = 0; i < std::ssize(table); ++i) {
    table[i] = static_cast<uint8_t>(bits_per_pixel == 4 ? nibble(i >> 4) << 4 | nibble(i & 15)
                                                        : (2 * scaled(i) + span) / (2 * span));
  }
  return table;
}

// The tables take the bytes in turn.
void MapBytes(std::span<uint8_t> bytes, std::span<const ByteTable> tables) {
  // With three tables, bytes 0, 3, 6 go through the first and 1, 4, 7 through the second; a single
  // table takes every byte.
  for (size_t channel = 0; channel < tables.size(); ++channel) {
    for (size_t i = channel; i < bytes.size(); i += tables.size()) bytes[i] = tables[channel][bytes[i]];
  }
}

// The pixels keep their indices and only the palette entries change. The caller passes three
// tables here, one for each channel.
bool MapPalette(CImage& image, std::span<const ByteTable> tables) {
  Palette palette;
  if (!image.GetPalette(palette.data())) return false;
  MapBytes(palette, tables);
  return image.SetPalette(palette.data());
}

// The tables are taken by value, so they can be reversed for blue-first rows without changing the
// caller's order; reversing a single gray table does nothing.
bool MapPixels(CImage& image, std::vector<ByteTable> tables) {
  if (image.IsBlueFirst()) std::ranges::reverse(tables);
  const ImageWriteLock writing(image);
  // A failed lock skips the loop and comes back as false.
  for (int y = 0; writing && y < image.Height(); ++y) MapBytes({image.Row(y), image.RowBytes()}, tables);
  return static_cast<bool>(writing);
}

}  // namespace

RECERR ImgAutoEnhance(CPage& page, ToneRange red, ToneRange green, ToneRange blue) {
  CImage* image = page.GetImage(II_CURRENT);
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // A palette image counts as 24 bits whatever its pixel depth, because its entries have three
  // channels and need three tables.
  const int bits = image->IsPalette() ? 24 : image->GetBitsPerPixel();
  if (bits == 1) return REC_OK;
  if (!RequireDepth(*image, {4, 8, 24})) return GetImgErrorCode();

  const ToneRange ranges[] = {red, green, blue};
  std::vector<ByteTable> tables;
  // A gray image uses the red range only; the other two are not even checked.
  for (const ToneRange range : std::span(ranges, bits == 24 ? 3 : 1)) {
    // Keeps a zero or negative span out of ToneTable. The image is written only after all tables
    // are built, so a bad range leaves it unchanged.
    if (range.white <= range.black) return SetImgErrorCode(API_PARAMETER_ERR);
    tables.push_back(ToneTable(range, bits));
  }
  if (!(image->IsPalette() ? MapPalette(*image, tables) : MapPixels(*image, tables))) return GetImgErrorCode();
  // The thumbnail is made again only if there was one, and a failure to make it does not fail the
  // call.
  if (page.GetImage(II_THUMBNAIL) && page.DropImage(II_THUMBNAIL)) GetTNImg(&page);
  return REC_OK;
}

RECERR ImgDetectDropoutColorWeights(CPage& page, IMAGEINDEX location, const RECT* rect, GrayWeights* weights) {
  const CImage* image = page.GetImage(II_CURRENT);
  if (!image || !rect || (location != II_CURRENT && location != II_BW)) return SetImgErrorCode(API_PARAMETER_ERR);
  RECT area = *rect;
  // `rect` is in the coordinates of `location`, but the colours are measured in the current image.
  RETURN_IF_FAILED(ImgTransformRect(page, II_CURRENT, location, area));
  RETURN_IF_FAILED(ImgDetectDropoutColorWeights(*image, &area, weights));
  // The weights are read back through the pointer, so the caller must supply it.
  page.SetDropOutColorWeights(weights->red, weights->green, weights->blue);
  return REC_OK;
}

RECERR ImgDropOutColor(CPage& page, DropoutColor color, RECT area, IMAGEINDEX location, DropoutConversion conversion) {
  constexpr int kWholeWeight = 256;
  if (location != II_CURRENT && location != II_BW) return SetImgErrorCode(API_PARAMETER_ERR);
  const CImage* image = page.GetImage(II_CURRENT);
  if (!image || color < DropoutColor::kRed || color > DropoutColor::kMeasured)
    return SetImgErrorCode(API_PARAMETER_ERR);
  // Only the measured colour looks at `area`; for red, green and blue it is neither mapped nor
  // validated.
  if (color == DropoutColor::kMeasured) {
    RETURN_IF_FAILED(ImgTransformRect(page, II_CURRENT, location, area));
    if (!image->RectValidate(&area)) return GetImgErrorCode();
  }
  if (!RequireDepth(*image, {8, 24})) return GetImgErrorCode();
  // An 8-bit image without a palette is gray and has no colour to drop.
  if (image->GetBitsPerPixel() == 8 && !image->IsPalette()) return SetImgErrorCode(IMG_MISMATCH_ERR);

  // A fixed colour puts the full 256 on its own channel. With all of it on red, the gray follows
  // the red channel, so red print of (230, 40, 40) turns light while black text stays dark.
  GrayWeights weights = {0, 0, 0};
  if (color == DropoutColor::kMeasured) {
    RETURN_IF_FAILED(ImgDetectDropoutColorWeights(*image, &area, &weights));
  } else {
    (color == DropoutColor::kRed     ? weights.red
     : color == DropoutColor::kGreen ? weights.green
                                     : weights.blue) = kWholeWeight;
  }
  CImage gray;
  RETURN_IF_FAILED(DropoutGray(*image, weights, gray));
  // The old image goes only after the gray one is ready, so a failure up to there leaves it in
  // place.
  if (page.GetImage(II_BW) && !page.DropImage(II_BW)) return GetImgErrorCode();
  auto black_and_white = std::make_unique<CImage>();
  RETURN_IF_FAILED(ImgConvert2BW_1(&gray, conversion.mode, conversion.brightness, conversion.threshold,
                                   page.GetResEnh(), {}, black_and_white.get()));
  if (!page.Attach(II_BW, std::move(black_and_white))) return GetImgErrorCode();
  page.SetDropOutColorWeights(weights.red, weights.green, weights.blue);
  return REC_OK;
}

RECERR ImgEnhanceWhiteboard(CPage& page) {
  constexpr int kSmallestSide = 48;  // three steps of the measuring windows
  CImage* image = page.GetImage(II_CURRENT);
  if (!image || image->GetBitsPerPixel() != 24) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  // An image too small to measure is left unchanged, and that counts as success.
  if (image->Width() < kSmallestSide || image->Height() < kSmallestSide) return REC_OK;
  {
    // The inner block ends the edit before the page's other images are dropped below.
    CPageImageEdit edit;
    RETURN_IF_FAILED(edit.Begin(page, true));
    RETURN_IF_FAILED(EnhanceWhiteboard(*page.GetImage(II_CURRENT), sts_imgWhiteboardStrength));
  }
  // The original goes unless it is to be preserved or shares the image just corrected.
  if (!GetPreserveOriginalImg(page) && page.GetImage(II_ORIGINAL) != page.GetImage(II_CURRENT)) {
    page.DropImage(II_ORIGINAL);
  }
  // These were made from the colours before the correction and no longer match.
  for (const IMAGEINDEX derived : {II_BW, II_OCR, II_THUMBNAIL}) {
    if (page.GetImage(derived)) page.DropImage(derived);
  }
  return REC_OK;
}

RECERR ImgRemoveRedEye(CPage& page, const RECT* rect) {
  CImage* image = page.GetImage(II_CURRENT);
  // A photograph of another depth is answered, not put on the thread's record.
  if (!image || image->GetBitsPerPixel() != 24) return IMG_BITSPERPIXEL_ERR;
  // Null means nothing to do here, not the whole image.
  if (!rect) return REC_OK;
  // A rectangle that reaches past the image is cut to it, so that nothing outside the bitmap is read or written.
  const RECT clipped = Intersection(*rect, image->Bounds());
  if (IsEmpty(clipped)) return REC_OK;
  // Begun only after all checks, so a call with nothing to correct starts no edit.
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  return RemoveRedEye(*page.GetImage(II_CURRENT), clipped);
}

}  // namespace velmora
