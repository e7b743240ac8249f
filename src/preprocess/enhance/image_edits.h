// Edits of a page's images that the host asks for directly: forced despeckling, erosion and dilation, and copying or
// merging rectangles between pages.
#pragma once

#include <velmora/image_types.h>

namespace velmora {

class CPage;

// Despeckles II_CURRENT or II_BW (made, or taken from a 1-bit current image, when missing) in `rect` (null: all of it)
// by a DESPECKLE_METHOD; `level` is checked against the method's range. The median methods take any depth, the others
// 1 bit only (IMG_BITSPERPIXEL_ERR).
RECERR ForceDespeckle(CPage& page, IMAGEINDEX slot, const RECT* rect, DESPECKLE_METHOD method, int level);

// Erodes (or dilates) the 1-bit current image with a neighbourhood of ERO_DIL_TYPE. IMG_BITSPERPIXEL_ERR for another
// depth.
RECERR ImgMorphology(CPage& page, ERO_DIL_TYPE type, bool dilate);

// Copies a rectangle of the source's current image into one of the target's; both may be the same page, and the source
// is read as it was before. The depths must agree, except that 32 bits go into 24 (IMG_BITSPERPIXEL_ERR).
RECERR CopyImgArea(CPage& target, const RECT* target_rect, CPage& source, const RECT* source_rect);

// Merges a rectangle of the source's current image into one of the target's; `key` is the colour that leaves the
// target showing through.
RECERR MergeImgArea(CPage& target, const RECT* target_rect, CPage& source, const RECT* source_rect, COLORREF key);

}  // namespace velmora
