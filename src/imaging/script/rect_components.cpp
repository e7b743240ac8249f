#include "imaging/script/rect_components.h"

#include "image/contour/contours.h"
#include "imaging/script/detector.h"

namespace velmora {
namespace {

bool SameBox(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int CollectContourStats(const Contour& component, ComponentRecord& record) {
  record.size_sum += component.area;
  if (SameBox(component.rect, record.boxes[0])) {
    for (const Contour* hole = component.holes; hole; hole = hole->next) {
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
  record.boxes[0] = rect;
  record.hole_boxes[0] = kNoBox;
  RECT area = rect;
  area.left = std::max<int>(area.left, 0);
  area.top = std::max<int>(area.top, 0);
  area.right = std::min<int>(area.right, detector.page_width);
  area.bottom = std::min<int>(area.bottom, detector.page_height);
  if (area.right <= area.left || area.bottom <= area.top) return 0;
  return ImageSegmentContour(detector.image, &area, ContourMode::Tree,
                             [&](const Contour& contour) { return CollectContourStats(contour, record); });
}

}  // namespace

int CountHolesInRect(const CLangShapeDetector& detector, const RECT& rect, RECT* first_hole, int minimum_area) {
  ComponentRecord record;
  record.minimum_hole_area = minimum_area;
  SegmentRect(detector, rect, record);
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

}  // namespace velmora
