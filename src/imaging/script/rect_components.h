// What lies inside a rectangle of the page image: the holes of the glyph that fills it, and the other components.
#pragma once

#include <velmora/types.h>

#include <array>

namespace velmora {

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

}  // namespace velmora
