// What the form module sees on a form: rule lines, the frames that they close, the printed text lines, and the fields
// that these make.
#pragma once

#include <velmora/types.h>

#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;

struct FoundComb {
  RECT rect;
  std::vector<RECT> cells;
};

struct FoundUnderline {
  RECT area;  // where the writing above it goes
};

struct FoundTextLine {
  RECT rect;
  int characters = 0;
};

struct FoundForm {
  std::vector<RECT> boxes;       // frames that hold other frames, or that are too flat to be written into
  std::vector<RECT> fillBoxes;   // frames to write into
  std::vector<RECT> checkBoxes;  // small square frames
  std::vector<FoundComb> combs;  // frames that ticks divide into cells
  std::vector<FoundUnderline> underlines;
  std::vector<FoundTextLine> textLines;
};

// Reads the form in `area` of a 1-bit image. False, with the image error set, when the image cannot be read.
bool FindFormObjects(const CImage& image, const RECT& area, FoundForm& found);

}  // namespace velmora
