// Cuts an 8-bit image of labels into its 4-connected areas of equal value, and tells which lies inside which.
#pragma once

#include <velmora/types.h>

#include "support/function_ref.h"

namespace velmora {

class CImage;
class PIXELS;

struct ColorArea {
  static constexpr int kMasked = 256;  // the value of pixels that are set in the mask
  static constexpr int kHole = -1;     // not an area, but the areas that one loop of its parent surrounds

  RECT box;     // the bottom is the last row itself, unless that is the last row of the scanned rectangle
  POINT start;  // the first pixel in raster order
  int value;
  unsigned count;  // pixels; for a hole, those of its children
};

// Gets each area after the hole that it lies in, and each hole after its area. `parent` is what was stored in `child`
// for that one, or the root; leaving `child` null skips all that is inside. Returns false to stop.
using ColorAreaVisitor = FunctionRef<bool(const ColorArea& area, void* parent, void*& child)>;

// False when the visitor stopped the report or, with the image error set, after a failure. `rect` and the 1-bit `mask`
// may be null.
bool ImageSegmentColor(const CImage* image, const RECT* rect, void* root, ColorAreaVisitor visitor, const CImage* mask);
bool ImageSegmentColor(const PIXELS* pixels, const RECT* rect, void* root, ColorAreaVisitor visitor,
                       const PIXELS* mask);

}  // namespace velmora
