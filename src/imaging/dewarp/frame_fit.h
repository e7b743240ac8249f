// Where the corrected page lies in the output image: the correcting transform is adjusted so that the page fills the
// frame, with width and height exchanged when the correction turns the page by a quarter.
#pragma once

#include <velmora/types.h>

#include "geometry/transform/transform.h"

namespace velmora {

class CImage;
class CPageShapeInfo;

// The bounding box of the corners of `size` under the inverse map of `map`.
struct BoundingBox {
  double xMin, xMax, yMin, yMax;
};
BoundingBox TransformedBoundingBox(SIZE size, const CTransform& map);

// The position of the frame's control points, as a fraction of width or height.
double ControlPointPosition();

// Fits the box of the page's control points to the frame, leaving `left` and `right` pixels at the sides.
void FitOutputFrameAnchors(const CImage& source, SIZE& out_size, CTransform& map, bool& quarter_turn, int left,
                           int right);
// Pushes the page against the frame edges by shifts only.
void FitOutputFrameShifts(const CImage& source, SIZE& out_size, CTransform& map, bool& quarter_turn);

// How far the straightened page's left and right edges stay inside the frame, and the source positions of the four
// output corners.
struct ShapeMargins {
  CTPoint corners[4];
  double left = 0, right = 0;
};
ShapeMargins PageShapeMargins(SIZE out_size, const CTransform& map, const CPageShapeInfo& shape, bool quarter_turn);

}  // namespace velmora
