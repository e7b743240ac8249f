// Operations on the pixels of an image that a 1-bit mask selects. The mask covers the image.
#pragma once

#include "image/image.h"
#include "image/kernels/row_arithmetic.h"

namespace velmora {

// Zeroes the pixels of an 8- or 24-bit image whose mask bit equals `bit`.
RECERR ImgClearByMaskMt(CImage* image, const CImage* mask, bool bit);
inline RECERR MaskedClear(CImage* image, const CImage* mask) { return ImgClearByMaskMt(image, mask, true); }
inline RECERR ClearOutsideMask(CImage* image, const CImage* mask) { return ImgClearByMaskMt(image, mask, false); }

// Takes the pixels under the set bits from `source`, which has the image's depth.
RECERR ImgCopyByMaskMt(CImage* image, const CImage* mask, const CImage* source);

// The grays of the pixels of `rect` under the set bits. Only pixels of 8 or 24 bits are counted.
bool MaskedHistogram(const CImage* image, const CImage* mask, const RECT* rect, GrayHistogram& histogram);

// A reduced layer for mixed raster content. Each pixel of `layer` is the mean of the source pixels in its cell whose
// mask bit equals `bit`; `map` is black for the cells that have any. The source is no larger than the mask; one of
// fewer than 8 bits gives only the map, and a blank layer.
RECERR CreateLayer(const CImage* mask, const CImage* source, SIZE size, CImage* map, CImage* layer, bool bit);

}  // namespace velmora
