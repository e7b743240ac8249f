#pragma once

#include <velmora/types.h>

#include <span>

namespace velmora {

class CImage;

// Paints rectangles with an opaque colour. A palette gets an entry for it if there is room; an image of 32 bits is left
// alone. API_PARAMETER_ERR for a colour that the depth cannot show, IMG_RECT_ERR for a rectangle that is empty or not
// inside the image.
RECERR FillImageRects(CImage& image, std::span<const RECT> rects, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace velmora
