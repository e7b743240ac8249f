// Rectangles of pixels between an image and a host's memory. The host releases what it gets with kRecFree. Unless a
// layout is given, it is that of the current settings.
#pragma once

#include "image/convert/transform.h"

namespace velmora {

// A null rectangle is the whole image, and a null size the rectangle's.
RECERR ImgGetArea(const CImage* image, const RECT* rect, const SIZE* size, IMG_INFO* info, uint8_t** bits);

// With `convert` the pixels are made 24 bits deep, or 32 for COLOR_BGRA and COLOR_ARGB, and `mode` is not used.
RECERR ImgGetAreaEx(const CImage* image, const RECT* rect, const SIZE* size, IMG_STRETCHMODE mode,
                    const PixelLayout& layout, bool convert, IMG_INFO* info, uint8_t** bits);

RECERR ImgRotateArea(const CImage* image, const RECT* rect, IMG_ROTATE rotation, IMG_INFO* info, uint8_t** bits);

// Writes the host's bitmap at (x, y), scaled to `size` unless that is null.
RECERR ImgPutArea(const IMG_INFO* info, const uint8_t* bits, CImage* image, int x, int y, const SIZE* size);

}  // namespace velmora
