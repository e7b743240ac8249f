// The rectangles that cover the ink of an image of handwriting.
#pragma once

#include <span>
#include <vector>

#include "image/image.h"

namespace velmora {

RECERR CreateZonesFromTextLines(const CImage& handwriting, std::vector<RECT>& zones);

// What the decomposition made of the image.
struct WrittenLayout {
  std::vector<RECT> words, lines, graphics;
};

// Parts the lines at wide gaps, adds the graphics and any other large ink, and merges what overlaps or is small.
std::vector<RECT> GroupWrittenZones(const CImage& handwriting, const WrittenLayout& layout);

}  // namespace velmora
