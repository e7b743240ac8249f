// Frames: rectangles whose four sides are rule lines.
#pragma once

#include <span>
#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;

// A side may have had an end moved to close a corner. One that was seen only in the image runs clockwise.
struct tagRECRECT {
  RECT rect = {};
  RECLINE left, top, right, bottom;
};

// The frames in the order of their top lines; one may come twice. Only lines of the given lengths count as sides. The
// 1-bit image is read where a short side is missing among the lines.
RECERR ImgSearchRect(const CImage& image, std::span<const RECLINE> horizontal, std::span<const RECLINE> vertical,
                     std::vector<tagRECRECT>& frames, int min_horizontal, int min_vertical);

}  // namespace velmora
