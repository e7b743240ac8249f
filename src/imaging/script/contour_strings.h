// A glyph's outer outline as a string of sides ('u', 'r', 'd', 'l') with a record for each, and the glyph tests run
// on it in the four orientations.
#pragma once

#include <velmora/types.h>

#include <span>

namespace velmora {

struct CLangShapeDetector;

// A straight run of equal chain codes of the outline.
struct ContourRun {
  POINT start{}, end{};
  int code = 0;
};

// Describes the detector's current glyph, whose chain is set, and runs the tests on it; returns its segment count.
int TraceContourString(CLangShapeDetector& detector);
// The sides of a list of runs that ends in a closing copy of its first run.
int BuildDirectionSegments(CLangShapeDetector& detector, std::span<const ContourRun> runs);
void CountSideNotches(CLangShapeDetector& detector);
void RunOrientationTests(CLangShapeDetector& detector, int segments);

// Moves `point` by `distance` in the chain direction `direction` (0 up, 1 right, 2 down, 3 left; y grows downward).
void MovePointInDirection(POINT& point, int direction, int distance);
// True when one of the columns x, (x + x2) / 2 and x2 - 2 of the rows [top, bottom) of the detector's image holds a
// single black run shorter than a quarter of that height.
bool HasVerticalGap(const CLangShapeDetector& detector, int x, int x2, int top, int bottom);

}  // namespace velmora
