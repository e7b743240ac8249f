// Brightness, contrast, hue, saturation and lightness of an image or of areas of it.
#pragma once

#include <velmora/types.h>

#include <cstdint>
#include <span>

namespace velmora {

class CImage;

// Levels on the scale of hue, lightness and saturation, 0 to 252. The hue may come out below 0 or above 252 before it
// is brought into range.
struct Hls {
  int hue, lightness, saturation;
};
inline constexpr int kHlsMax = 252;
Hls RGBtoHLS(int red, int green, int blue);

// Of a 4-, 8- or 24-bit image, or the palette of an 8-bit one, which takes no partial area (IMG_MISMATCH_ERR). The
// brightness is in levels of the image, from -100 to 100, the contrast from -100 to 100. The areas are checked.
RECERR ChangeBrightnessContrast(CImage& image, int brightness, int contrast, std::span<const RECT> areas);

// The colour (red in the lowest byte) with its hue turned by `hue` degrees and its saturation and lightness changed by
// the percentages.
uint32_t ModifyRGBbyHLS(uint32_t color, int hue, int saturation, int lightness);

// Of a 24-bit image or the palette of an 8-bit one, which takes no partial area (IMG_MISMATCH_ERR).
RECERR ModifyImgHLS(CImage& image, int hue, int saturation, int lightness, std::span<const RECT> areas);

// Whether the areas cover the image: none, or one from the origin to beyond the far edges.
bool CoversImage(const CImage& image, std::span<const RECT> areas);

}  // namespace velmora
