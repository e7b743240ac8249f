// The ink of a text layer's letter in the page's black-and-white image.
#pragma once

#include <velmora/letters.h>

#include <cstdint>
#include <span>

#include "geometry/rect.h"

namespace velmora {

class CImage;
class CZone;

// The black pixels of a 1-bit image in `area` that the boxes of the other letters do not cover: the ink of letter
// `own` there. The box of a glyph is the cell of its font, and the ink of a tall glyph, as a drop capital's quotation
// mark, may fill a small corner of it. Nothing for an image of another depth.
int64_t OwnInkIn(const CImage& image, const RECT& area, std::span<const LETTER> letters, size_t own);

// The letter's own ink in the zone's rectangles.
int64_t OwnInkInZone(const CImage& image, const CZone& zone, std::span<const LETTER> letters, size_t own);

// The median height of the letters that are no spaces; 0 without any.
int CommonLetterHeight(std::span<const LETTER> letters);

}  // namespace velmora
