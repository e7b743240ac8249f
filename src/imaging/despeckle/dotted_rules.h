// The light gray rules of a bilevel print, which its dither broke into rows or columns of lone dots.
#pragma once

#include "image/image.h"

namespace velmora {

// Puts back into `filtered` the pixels of dotted rules that filtering `original` removed, so that specks, dust and
// screens go while the rules stay. Both are 1-bit images of one size that their caller has locked or owns alone.
void KeepDottedRules(const CImage& original, CImage& filtered);

// Draws into `enlarged`, an enlargement of the 1-bit `original` that smoothed it from gray, the light gray rules that
// the original's dither broke into lone dots, as the lines that they were printed as; lone dots that follow each other
// two or three pixels apart are such a rule, however it was printed. Leaders and dotted rules whose dots stand further
// apart are left as the enlargement has them. Both are 1-bit images that their caller has locked or owns alone.
void DrawDitheredRules(const CImage& original, CImage& enlarged);

}  // namespace velmora
