// What lies inside a rectangle of the page image: the holes of the glyph that fills it, and the other components.
#pragma once

#include <velmora/types.h>

#include <array>
#include <initializer_list>

namespace velmora {

class CImage;
struct CLangShapeDetector;

inline constexpr RECT kNoBox = {-1, -1, -1, -1};
inline constexpr int kComponentSlots = 16;
inline constexpr int kMinimumHoleArea = 8;

struct ComponentRecord {
  int next_slot = 1;
  int hole_count = 0;  // of the component that fills the rectangle
  int size_sum = 0;
  int minimum_hole_area = kMinimumHoleArea;
  std::array<RECT, kComponentSlots> boxes{};       // slot 0 is the rectangle searched
  std::array<RECT, kComponentSlots> hole_boxes{};  // slot 0: the first counted hole; others: each one's first hole
};

// The holes larger than `minimum_area` of the component whose box is `rect`.
int CountHolesInRect(const CLangShapeDetector& detector, const RECT& rect, RECT* first_hole = nullptr,
                     int minimum_area = kMinimumHoleArea);
// Fills the record; returns its next free slot, 1 + the other components recorded.
int CollectComponentsInRect(const CLangShapeDetector& detector, const RECT& rect, ComponentRecord& record);
// The outlines in `rect`, holes included.
int CountContoursInRect(const CLangShapeDetector& detector, const RECT& rect);

// Spreads black pixels by one pixel: along the rows with a non-zero mode, along the columns with mode 0.
inline constexpr int kSpreadAlongColumns = 0;
inline constexpr int kSpreadAlongRows = 1;
RECERR ApplyDilationFilter(CImage* image, int mode);

// Counts the edges of the current glyph's box into the clusters of their sides.
void CountBoxEdges(CLangShapeDetector& detector);
// Counts `position` into the first cluster of `side` within reach of it, or opens an empty one; with every cluster
// taken and none close, it is not counted.
void CountEdgeCluster(CLangShapeDetector& detector, int side, int position);

// Appends a line to a counter file: the values up to the first -1, each followed by a tab, then the text. Answers 0,
// or -1 when the file cannot be opened.
int AppendCounterLine(const char* file_name, const char* text, std::initializer_list<int> values);

}  // namespace velmora
