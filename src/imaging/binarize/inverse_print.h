// Telling white-on-black print in a 1-bit image. A null rectangle is the whole image; false has set the image error.
#pragma once

#include "image/image.h"

namespace velmora {

inline bool ImageInvert(CImage* image, const RECT* rect) { return image->InvertRect(rect); }

// How many objects look like letters as the area is, and when it is inverted.
struct LetterCounts {
  int normal = 0;
  int inverted = 0;
};
bool CountLetterLikeObjects(const CImage* image, const RECT* rect, LetterCounts* counts);

bool ImageIsInverse(const CImage* image, const RECT* rect, bool* inverse);

// `rect` of a 1-bit image turned the right way for reading into `inverted`, of the rectangle's size: the print black on
// white, and white again what was paper beside the band of print inside the rectangle, as where the band runs aslant
// of it. Turned black, that paper would stand as bars against the letters.
bool InvertPrintArea(const CImage& image, const RECT& rect, CImage* inverted);

}  // namespace velmora
