// The strokes of light print that a bilevel scan broke into rows of specks.
#pragma once

#include "image/image.h"

namespace velmora {

// Puts back into `filtered` the pixels that filtering `original` took from characters whose strokes are broken into
// specks, so that pepper goes while such characters stay whole. Both are 1-bit images of one size that their caller
// has locked or owns alone.
void KeepBrokenStrokes(const CImage& original, CImage& filtered);

}  // namespace velmora
