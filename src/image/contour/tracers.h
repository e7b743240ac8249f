// Tracers measure the object at a run's end by walking its outer outline. Pixels outside `clip` are background.
#pragma once

#include <span>
#include <vector>

#include "image/contour/outline_walk.h"

namespace velmora {

inline constexpr int kNoTraceLimit = INT32_MAX;
inline constexpr int kObjectTooBig = -1;

// Walks the outline from `start`, the first pixel of a run that touches nothing above it, and hands each move to
// `record`. Returns the outline's length, 0 when the object has a pixel earlier in raster order, or kObjectTooBig.
template <class Region, class Record>
int TraceFromFirstPixel(const Region& region, POINT start, int max_size, int max_length, OutlineMeasure& result,
                        Record record) {
  OutlineMeasure measure(start);
  bool too_big = false;
  const WalkEnd end = WalkOutline(region, ClosingAtRunStart(start.x, start.y), [&](OutlineStep step) {
    const auto [x, y] = step.corner;
    if (step.direction == ChainCode::Up && (y < start.y || (y == start.y && x < start.x))) return false;
    measure.Add(step);
    record(step.direction);
    too_big = Width(measure.box) > max_size || Height(measure.box) > max_size || measure.length > max_length;
    return !too_big;
  });
  if (end != WalkEnd::Closed) return too_big ? kObjectTooBig : 0;
  result = measure;
  return measure.length;
}

// The results are those of TraceFromFirstPixel for an 8-connected black object, and `box` is written only on success.
int TraceFirstObject(ConstPixelRows bits, int x, int y, const RECT& clip, RECT& box);
// As TraceFromFirstPixel with a box, and appends to `tops` each corner where the walk climbed the left edge of a pixel
// and turned along its top. A later run that starts at one of them lies on the same outline, which has a pixel earlier
// in raster order or is too big, so its own walk would give nothing. Nothing is appended by a walk that lost its way.
// Defined for BlackRegion, WhiteRegion and DarkRegion.
template <class Region>
int TraceBoxNotingTops(const Region& region, POINT start, int max_size, RECT& box, std::vector<POINT>& tops);

// The same for a 4-connected black (Segment04TraceObject: white) object, with its enclosed area and its chain.
struct TracedObject {
  RECT box{};
  int area = 0;
  std::vector<ChainCode> chain;
};
int Segment4TraceObject(ConstPixelRows bits, int x, int y, const RECT& clip, int max_size, int max_length,
                        TracedObject& object);
int Segment04TraceObject(ConstPixelRows bits, int x, int y, const RECT& clip, int max_size, int max_length,
                         TracedObject& object);

// For scans that look at some rows only: the enclosed area and the box of the black object whose run starts at (x, y).
// 0 when the object reaches `row_limit` or above, has a run further left in row y, or needs `step_limit` steps.
int TraceObjectBounds(ConstPixelRows bits, int x, int y, const RECT& clip, int row_limit, unsigned step_limit,
                      RECT& box);
// For scans by columns, from the run of column x that ends in row `end`: 0 when the object reaches left of x as far as
// `column_limit`, or needs `step_limit` steps. A run that ends at a hole gives the hole's box and its negated area.
int TraceObjectBoundsV(ConstPixelRows bits, int x, int end, const RECT& clip, int column_limit, unsigned step_limit,
                       RECT& box);

// The chain of the black (ImageContur0Kernel: white) object at (x, y), which has background above it, closed by
// ChainCode::End. Returns the number of moves, negated when they do not fit; 0 when the start lies on no outline.
int ImageConturKernel(ConstPixelRows bits, int x, int y, const RECT& clip, std::span<ChainCode> chain);
int ImageContur0Kernel(ConstPixelRows bits, int x, int y, const RECT& clip, std::span<ChainCode> chain);

// Chains of 4-connected regions of one value in an 8-bit image, without a closing code. They return the number of
// moves, negated when it is not below the room in `chain`; 0 when the start lies on no outline.
// The region that ends just left of (x, y), from its right edge down; pixels set in the mask are not part of it.
int ImageConturCKernel(ConstPixelRows pixels, int x, int y, const RECT& clip, std::span<ChainCode> chain);
int ImageConturCKernelM(ConstPixelRows pixels, ConstPixelRows mask, int x, int y, const RECT& clip,
                        std::span<ChainCode> chain);
// The region of `value` from the top edge of (x, y); beside the start, only pixels set in the mask are part of it.
int ImageConturCKernelV(ConstPixelRows pixels, int x, int y, const RECT& clip, std::span<ChainCode> chain, int value);
int ImageConturCKernelVM(ConstPixelRows pixels, ConstPixelRows mask, int x, int y, const RECT& clip,
                         std::span<ChainCode> chain, int value);

// Toggle in `marks` the first pixel of every horizontal span of the filled 4- or 8-connected black object at (x, y),
// and the pixel after its last unless that lies outside `clip`.
void MarkObjectEdges4(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);
void MarkObjectEdges8(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks);

}  // namespace velmora
