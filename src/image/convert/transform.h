// New images from an area of another one, at any size, depth and layout. A null area is the whole image and a null size
// the area's; the result is set only on success.
#pragma once

#include <span>

#include "image/image.h"

namespace velmora {

// As a depth: that of the source, with its palette if it has one.
inline constexpr int kSourceDepth = 0;

// As a background colour (0x00BBGGRR): the image's own padding value.
inline constexpr uint32_t kNoBackgroundColor = 0x1000000;

struct PixelLayout {
  IMG_LINEORDER line_order = TOP_DOWN;
  IMG_RGBORDER rgb_order = COLOR_RGB;
  IMG_PADDING padding = PAD_128BITBOUNDARY;

  // For an image whose pixels are yet to be made.
  void ApplyTo(CImage& image) const {
    image.SetFormat(line_order, rgb_order);
    image.SetPadding(padding);
  }
};

// Shrinking averages where the depths allow it.
RECERR ImgTransform(const CImage* source, const RECT* area, const SIZE* size, int bits_per_pixel, ImagePtr* result,
                    const PixelLayout& layout = {});

struct PaletteOptions {
  int bits_per_pixel = 8;   // or 4
  bool exact_only = false;  // when the colours do not fit the palette: success, but no image
  bool dither = false;
};

// A palette image: with the area's own colours where they fit, else quantized. `color_count` (-1 without an image) and
// `mean_square_error` may be null.
RECERR ImgTransformPalette(const CImage* source, const RECT* area, const SIZE* size, ImagePtr* result,
                           const PaletteOptions& options = {}, int* color_count = nullptr,
                           double* mean_square_error = nullptr);

// The rectangles, in their order, on a background; `size` is that of the box around them. None means the whole image.
RECERR ImgTransformRegion(const CImage* source, std::span<const RECT> rects, const SIZE* size, int bits_per_pixel,
                          uint32_t background, ImagePtr* result);
RECERR ImgTransformRegionPalette(const CImage* source, std::span<const RECT> rects, const SIZE* size,
                                 uint32_t background, ImagePtr* result);
// Describes what these would make.
RECERR ImgGetTransformRegionInfo(const CImage* source, std::span<const RECT> rects, const SIZE* size,
                                 int bits_per_pixel, bool palette, IMG_INFO* info);

// Gives `target`, an 8-bit image of the 24-bit source's size, a palette for the rectangles and writes their pixels.
// Returns the number of colours (256 when they were quantized), or 0 after a failure.
int ImgConvertRegionPalette(const CImage* source, std::span<const RECT> rects, CImage* target);

}  // namespace velmora
