// The strokes of light print that a bilevel scan broke into rows of specks.
#pragma once

#include <span>

#include "image/image.h"

namespace velmora {

// Puts back into `filtered` the pixels that filtering `original` took from characters whose strokes are broken into
// specks, so that pepper goes while such characters stay whole. Both are 1-bit images of one size that their caller
// has locked or owns alone. The dots of a printed screen, joined, make shapes of that kind too: nothing is put back
// into the screened areas `screens`.
void KeepBrokenStrokes(const CImage& original, CImage& filtered, std::span<const RECT> screens = {});

}  // namespace velmora
