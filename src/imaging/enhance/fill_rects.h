// Painting rectangles of an image with a colour, opaque or translucent.
#pragma once

#include <velmora/types.h>

#include <array>
#include <optional>
#include <span>

namespace velmora {

class CImage;

using Rgb = std::array<uint8_t, 3>;

// Paints rectangles with an opaque colour. A palette image uses an entry of the colour, or a free or unused
// repeated entry that takes it, or else the nearest entry; entries that pixels use keep their colours.
// API_PARAMETER_ERR for a colour that a gray or 1-bit image cannot show, IMG_BITSPERPIXEL_ERR at 16 and 32 bits,
// IMG_RECT_ERR for a rectangle that is empty or not inside the image.
RECERR FillImageRects(CImage& image, std::span<const RECT> rects, uint8_t red, uint8_t green, uint8_t blue);

// The checks of FillImageRects that come before its rectangles: the image's depth and whether it can show the colour.
RECERR CheckFillColor(const CImage& image, const Rgb& color);

// Blends a colour into a rectangle with an opacity from 0 to 255; a 32-bit image takes the colour and the opacity as
// they are, and a palette image moves each pixel two entries on, to the entries that hold the colour over white and
// over black. IMG_BITSPERPIXEL_ERR for a translucent fill of an image that is neither 8, 24 nor 32 bits deep.
RECERR FillImgRectAlpha(CImage& image, const RECT& rect, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// The first entry of the colour among those that pixels use, else the first entry after them, which takes it.
std::optional<uint8_t> FindOrAddPaletteEntry(CImage& image, const Rgb& color);

}  // namespace velmora
