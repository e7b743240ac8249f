// Tints that the halftone check finds only in patches.
#pragma once

#include <vector>

#include "geometry/rect.h"
#include "image/image.h"

namespace velmora {

struct TintArea {
  RECT box;    // in pixels
  int blocks;  // that are tint all over
};

// The tints of a 1-bit page that hold blocks of the halftone map `screens`: each is the box of the blocks that are
// tint all over, joined to those blocks across or down and holding a square of them, grown over the lines of its rim.
// The caller has locked the image for reading.
std::vector<TintArea> TintAreas(const CImage& image, const CImage& screens);

// Whether each block of the page that lies within a box, in pixels, is tint all over (in raster order over the blocks
// of the page; the others are 0).
std::vector<uint8_t> TintBlocksWithin(const CImage& image, const RECT& box);

}  // namespace velmora
