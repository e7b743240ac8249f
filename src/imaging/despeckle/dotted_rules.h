// The light gray rules of a bilevel print, which its dither broke into rows or columns of lone dots.
#pragma once

#include "image/image.h"

namespace velmora {

// Puts back into `filtered` the pixels of dotted rules that filtering `original` removed, so that specks, dust and
// screens go while the rules stay. Both are 1-bit images of one size that their caller has locked or owns alone.
void KeepDottedRules(const CImage& original, CImage& filtered);

}  // namespace velmora
