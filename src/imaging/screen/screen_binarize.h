// Screen captures to black and white: text of any colour on any background becomes black, without the rules, frames
// and wavy underlines around it, at three times the size and resolution.
#pragma once

#include "image/image.h"

namespace velmora {

// `result` stays as it is, with success, for a 1-bit source and for one that is not mostly flat areas.
RECERR BinarizeScreenImage(const CImage* source, CImage* result);

// The same with two by-products, either of which may be null: the gray image that was thresholded, and the foreground
// at the source's size.
RECERR ScreenBinarize(const CImage& source, CImage& result, CImage* gray, CImage* mask);

}  // namespace velmora
