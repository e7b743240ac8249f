// Raising an image's resolution by a fixed factor.
#pragma once

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// These make `result` anew from an area (null: all) of an image of 8 or 24 bits.
RECERR ImgDup(CImage* result, const CImage* source, const RECT* area);      // doubled, with a sharpening filter
RECERR ImgDup_old(CImage* result, const CImage* source, const RECT* area);  // doubled, with plain means
RECERR Img3_2_Res(CImage* result, const CImage* source, const RECT* area, bool filter);

enum class Enlargement { kNone = 0, kOneAndHalf = 1, kDouble = 2, kTriple = 3 };

// An enlarged 8-bit gray copy of an image of 4, 8 or 24 bits. For `filter_mode` see kernels/resolution.h.
RECERR ImgConvert2GrayResEnh(const CImage* source, ImagePtr* result, Enlargement factor, unsigned filter_mode,
                             GrayWeights weights = {});

// Doubles the lines of a 1-bit fax of standard resolution, about 200 x 100 dpi; any other gives IMG_DPI_ERR.
// Interpolation smooths slanted edges.
RECERR ImgStdFax(const CImage* source, ImagePtr* result, bool interpolate);

}  // namespace velmora
