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

}  // namespace velmora
