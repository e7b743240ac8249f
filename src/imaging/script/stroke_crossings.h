// How many strokes a line across the middle half of a glyph meets, and how thick they are.
#pragma once

namespace velmora {

struct CLangShapeDetector;

struct StrokeCrossings {
  double per_line = 0;  // crossings per column or row
  int thickness = 0;    // mean run length
};

// Columns for orientations 0 and 2, rows for 1 and 3.
StrokeCrossings MeasureStrokeCrossings(const CLangShapeDetector& detector, int turns);

}  // namespace velmora
