// The picture of a line as the recogniser is handed it, and the patches of its ink.
#pragma once

#include <utility>
#include <vector>

#include "engines/reader/line_image.h"

struct Pix;

namespace velmora::reader {

// The network reads the picture in gray, whatever its depth: a bilevel one as black and white. Null where there is no
// memory for it.
Pix* GrayPictureOf(const LineImage& image);

// The columns that each 8-connected patch of the picture's ink spans, first and last; ink is any pixel darker than the
// middle gray.
std::vector<std::pair<int, int>> ColumnsOfInkPatches(const LineImage& image);

}  // namespace velmora::reader
