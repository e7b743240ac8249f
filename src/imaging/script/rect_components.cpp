/*
 * Sorts the contours found inside a rectangle of the page image into a ComponentRecord: the
 * component whose box equals the rectangle gives its holes, the others take the free slots from 1
 * up. The three query functions share SegmentRect, which hands each contour to
 * CollectContourStats, and differ in the number they return. The other functions do not use the
 * record: a one-pixel dilation driven by a 3x3 table, the clustering of box edges kept in the
 * detector, and a writer for counter files.
 */
#include "imaging/script/rect_components.h"

#include <cstdio>
#include <cstdlib>

#include "image/contour/contours.h"
#include "image/image.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"
#include "imaging/script/detector.h"

namespace velmora {
namespace {

// Box edges closer than this to a cluster's position count in that cluster.
constexpr int kEdgeClusterReach = 10;
// Ends the values of a counter line.
constexpr int kEndOfValues = -1;

bool SameBox(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Once the slots are full, further components are left out of the boxes, but their area still goes
// into size_sum.
int CollectContourStats(const Contour& component, ComponentRecord& record) {
  record.size_sum += component.area;
  if (SameBox(component.rect, record.boxes[0])) {
    for (const Contour* hole = component.holes; hole; hole = hole->next) {
      // A hole is measured by its box, not its pixels, in 64 bits. With a minimum of 8, a 3 by 3
      // box (9) counts and a 2 by 4 box (8) does not.
      const int64_t area = int64_t{hole->rect.right - hole->rect.left} * (hole->rect.bottom - hole->rect.top);
      if (area <= record.minimum_hole_area) continue;
      if (record.hole_count == 0) record.hole_boxes[0] = hole->rect;
      ++record.hole_count;
    }
  } else if (record.next_slot < kComponentSlots) {
    record.boxes[record.next_slot] = component.rect;
    record.hole_boxes[record.next_slot] = component.holes ? component.holes->rect : kNoBox;
    ++record.next_slot;
  }
  return 0;
}

int SegmentRect(const CLangShapeDetector& detector, const RECT& rect, ComponentRecord& record) {
  record.next_slot = 1;
  // Slot 0 keeps the rectangle as asked, before clipping, because CollectContourStats compares
  // each contour with it.
  record.boxes[0] = rect;
  record.hole_boxes[0] = kNoBox;
  RECT area = rect;
  area.left = std::max<int>(area.left, 0);
  area.top = std::max<int>(area.top, 0);
  area.right = std::min<int>(area.right, detector.page_width);
  area.bottom = std::min<int>(area.bottom, detector.page_height);
  // With nothing left on the page, segmentation is skipped and slot 0 shows no hole.
  if (area.right <= area.left || area.bottom <= area.top) return 0;
  return ImageSegmentContour(detector.image, &area, ContourMode::Tree,
                             [&](const Contour& contour) { return CollectContourStats(contour, record); });
}

}  // namespace

int CountHolesInRect(const CLangShapeDetector& detector, const RECT& rect, RECT* first_hole, int minimum_area) {
  ComponentRecord record;
  record.minimum_hole_area = minimum_area;
  SegmentRect(detector, rect, record);
  // This is kNoBox when no hole was large enough.
  if (first_hole) *first_hole = record.hole_boxes[0];
  return record.hole_count;
}

int CollectComponentsInRect(const CLangShapeDetector& detector, const RECT& rect, ComponentRecord& record) {
  SegmentRect(detector, rect, record);
  return record.next_slot;
}

int CountContoursInRect(const CLangShapeDetector& detector, const RECT& rect) {
  ComponentRecord record;
  return SegmentRect(detector, rect, record);
}

RECERR ApplyDilationFilter(CImage* image, int mode) {
  // Callers take this code for a missing image.
  if (!image) return IMG_LOCKED_ERR;
  // A pixel turns black when it or a neighbour on the line it spreads along is black.
  const unsigned line = mode != kSpreadAlongColumns ? Window3x3::kBeside | Window3x3::kCentre
                                                    : Window3x3::kAboveAndBelow | Window3x3::kCentre;
  Table3x3 table{};
  // The answer for each window code is worked out here, so the filter gets a finished table.
  for (unsigned code = 0; code < table.size(); ++code) table[code] = Window3x3{code}.HasAny(line) ? 1 : 0;
  return ImgCustomFilt9(image, table.data());
}

void CountEdgeCluster(CLangShapeDetector& detector, int side, int position) {
  if (side < 0 || side >= kBoxSides) return;
  // Clusters fill from the front, so the first empty one ends the search. A cluster keeps the
  // position that opened it: one at 100 takes 91 to 109, while 110 goes on to the next.
  for (EdgeCluster& cluster : detector.edge_clusters[side]) {
    if (cluster.position == -1) {
      cluster = {position, 1};
      return;
    }
    if (std::abs(cluster.position - position) < kEdgeClusterReach) {
      ++cluster.count;
      return;
    }
  }
}

void CountBoxEdges(CLangShapeDetector& detector) {
  const RECT& box = detector.image_box;
  CountEdgeCluster(detector, kSideBottom, box.bottom);
  CountEdgeCluster(detector, kSideLeft, box.left);
  CountEdgeCluster(detector, kSideTop, box.top);
  CountEdgeCluster(detector, kSideRight, box.right);
}

int AppendCounterLine(const char* file_name, const char* text, std::initializer_list<int> values) {
  std::FILE* file = file_name ? std::fopen(file_name, "a") : nullptr;
  if (!file) return -1;
  for (const int value : values) {
    // The values 3, 0, -1, 7 write only 3 and 0; a value of -1 can therefore not be logged.
    if (value == kEndOfValues) break;
    std::fprintf(file, "%d\t", value);
  }
  if (text) {
    std::fprintf(file, "%s\n", text);
  } else {
    std::fputc('\n', file);
  }
  std::fclose(file);
  return 0;
}

}  // namespace velmora
