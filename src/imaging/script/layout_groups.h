// The layout statistics of the components: coordinate histograms of small ones, row and touch groups, text lines and
// columns, and the best lines for reading.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

struct CLangShapeDetector;
struct EdgeCount;

// The entry within 20 pixels of `coordinate`, inserted with `count` when there is none.
EdgeCount& FindOrInsert(std::vector<EdgeCount>& edges, int coordinate, int count);
// The count of the longest run of regularly spaced, frequent positions; 0 unless it holds a quarter of the components.
int MeasureGridRegularity(const CLangShapeDetector& detector, const std::vector<EdgeCount>& edges);
// Puts the component into a row group (`rows`) or a touch group.
void AddEmbracedBox(CLangShapeDetector& detector, bool rows, const RECT& box);
// The variance of the sizes of the objects in the widest row group or the tallest touch group; -1 when it does not
// look like a grid of characters. Empties that list of groups.
double ScoreEmbracedObjects(CLangShapeDetector& detector, bool rows, int* objects);

void AddToLineBuilder(CLangShapeDetector& detector, const RECT& box, int value);
void AddToColumnBuilder(CLangShapeDetector& detector, const RECT& box, int value);
void ClearLineSet(CLangShapeDetector& detector);

// Offers the zone's best rows and columns as Chinese line candidates.
void CollectChineseLines(CLangShapeDetector& detector);

}  // namespace velmora
