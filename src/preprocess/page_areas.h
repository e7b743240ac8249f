// Changing rectangles of a page's images. A null rectangle is the whole image.
#pragma once

#include "image/image.h"

namespace velmora {

// In the current image; the black-and-white image and the thumbnail follow. Clearing makes all bits zero: white at 1
// bit, black when deeper.
RECERR ImgInvertArea(HPAGE handle, const RECT* rect);
RECERR ImgClearArea(HPAGE handle, const RECT* rect);

// Tints the rectangle, or a frame of `border` pixels around it, yellow; `percent` of the picture shows through. Gray
// and black-and-white images are inverted there instead. API_PARAMETER_ERR for removing a tint that has left nothing.
RECERR ImgHighLight(int sid, HPAGE handle, const RECT* rect, int border, int percent, bool remove);

// Writes the host's bitmap at (x, y), scaled to `size` unless that is null. An image with a palette needs the bitmap's.
RECERR ImgPutArea(int sid, const IMG_INFO* info, const uint8_t* bits, HPAGE handle, int x, int y, const SIZE* size,
                  const uint8_t* palette, IMAGEINDEX ii);

}  // namespace velmora
