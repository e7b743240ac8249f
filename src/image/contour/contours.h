// All outlines of a 1-bit image, built in one pass over its runs.
#pragma once

#include <span>

#include "image/contour/chain_code.h"
#include "support/function_ref.h"

namespace velmora {

class CImage;
struct tagIMAGE;

// An outer outline, which runs clockwise, or that of a hole, which runs the other way.
struct Contour {
  int x = 0;  // the chain starts at the corner (x, rect.bottom)
  RECT rect = {};
  int area = 0;  // the pixels inside the outline, whatever their colour
  const ChainCode* first = nullptr;
  const ChainCode* last = nullptr;  // inclusive
  const Contour* holes = nullptr;   // the outlines directly inside: an object's holes, or the objects in a hole
  const Contour* next = nullptr;    // in the same list

  POINT Start() const { return {x, rect.bottom}; }
  std::span<const ChainCode> Chain() const { return {first, last + 1}; }
};

enum class ContourMode {
  Separate,  // every outline by itself, holes too
  Tree,      // the outermost objects, with everything inside them hanging from `holes`
};

// Returns 0 to go on and anything else to stop: the opposite of an ObjectVisitor. The contour lives only for the call.
using ContourVisitor = FunctionRef<int(const Contour&)>;

// Reports the 8-connected black objects of `area` (null: the whole image) as their outlines close, from the top down.
// Returns the number of outlines closed, holes included; 0 with the image error set after a failure.
int ImageSegmentContour(const CImage* image, const RECT* area, ContourMode mode, ContourVisitor visitor);

// The same on bare pixels, for the black or the white objects.
int ImageSegmentContour(const tagIMAGE* image, bool black, const RECT* area, ContourMode mode, ContourVisitor visitor);

}  // namespace velmora
