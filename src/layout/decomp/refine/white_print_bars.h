// Whether a dark band that holds white shapes is a bar of white print, such as a reversed heading or a table's header
// row, which the search for words may read turned black on white.
#pragma once

#include "geometry/rect.h"

namespace velmora {

class CImage;

// Of a 1-bit image: the bar is inked over most of its box, its long edges are straight and sharp, and the white in it
// is letters, set close as in words and standing on the baseline of their line, one line or more, with few specks
// away from them. The band of a plate, a border of ornaments set apart, or a bar printed through a screen, whose white
// holes become a mesh of black specks once turned, is none.
bool IsBarOfWhitePrint(const CImage& image, const RECT& bar);

}  // namespace velmora
