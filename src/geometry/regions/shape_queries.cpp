// What can be asked of a region. A vertical query is the horizontal one over transposed rectangles.
#include <cstdlib>

#include "geometry/regions/shape.h"

namespace velmora {
namespace {

using Rects = std::span<const RECT>;

enum class Axis { kHorizontal, kVertical };

RECT Along(Axis axis, const RECT& r) { return axis == Axis::kHorizontal ? r : Transposed(r); }

// Only exact contact counts, and the shared columns need some width: below {0,0,10,5}, the
// rectangle {9,5,20,8} continues it, while {10,5,20,8} meets it at a corner and does not.
bool Continues(const RECT& upper, const RECT& lower) {
  return lower.top == upper.bottom && lower.right > upper.left && lower.left < upper.right;
}

// Adds up the overlaps one by one, so the sum is a true area only while the listed rectangles do
// not overlap each other; shared pixels would count twice.
int64_t CoveredArea(Rects rects, const RECT& area) {
  int64_t covered = 0;
  for (const RECT& r : rects) covered += Area(Intersection(r, area));
  return covered;
}

// Edges count as inside, so two rectangles may cover the same stretch: the rest is measured on its own.
int64_t CoveredLength(Rects rects, Axis axis, int line, int from, int to) {
  if (from >= to) return 0;
  for (const RECT& listed : rects) {
    const RECT r = Along(axis, listed);
    const int first = std::max(from, r.left);
    const int last = std::min(to, r.right);
    if (line < r.top || line > r.bottom || first >= last) continue;
    // The first match takes its stretch and the recursion measures only what is left on either
    // side, so nothing counts twice. From 0 to 10 with a match over 3 to 6, the result is 3 plus
    // whatever is found in 0 to 3 and in 6 to 10. Both remainders are shorter than the request,
    // which ends the recursion.
    return int64_t{last} - first + CoveredLength(rects, axis, line, from, first) +
           CoveredLength(rects, axis, line, last, to);
  }
  return 0;
}

// The span of the rectangles that cross any of the lines from `first_line` to `last_line`.
bool Extent(Rects rects, Axis axis, int first_line, int last_line, int& from, int& to) {
  RECT extent = kInvertedRect;
  for (const RECT& listed : rects) {
    const RECT r = Along(axis, listed);
    if (r.top <= last_line && r.bottom > first_line) extent = BoundingBox(extent, r);
  }
  if (extent == kInvertedRect) return false;
  from = extent.left;
  to = extent.right;
  return true;
}

// Keeps a position that is already inside, and otherwise applies the smallest shift. From 12, the
// spans [0, 10) and [14, 20) offer -3 and 2, so the position becomes 14. An outside position
// cannot produce a shift of 0, so 0 can stand for nothing found yet. On a tie the earlier
// rectangle wins.
bool MoveToNearest(Rects rects, Axis axis, int line, int& position) {
  int nearest_shift = 0;
  for (const RECT& listed : rects) {
    const RECT r = Along(axis, listed);
    if (line < r.top || line >= r.bottom) continue;
    if (r.left <= position && position < r.right) return true;
    const int shift = (position < r.left ? r.left : r.right - 1) - position;
    if (nearest_shift == 0 || std::abs(shift) < std::abs(nearest_shift)) nearest_shift = shift;
  }
  position += nearest_shift;
  return nearest_shift != 0;
}

}  // namespace

// An empty region counts as a stack. Otherwise one neighbouring pair that fails Continues is
// enough to refuse, be it a gap of a single row or two rectangles side by side.
bool DROX_Shape::IsPizzaBox() const {
  const Rects rects = GetRectArray();
  if (rects.empty()) return true;
  return rects.front().left < rects.front().right &&
         std::ranges::adjacent_find(rects, [](const RECT& a, const RECT& b) { return !Continues(a, b); }) ==
             rects.end();
}

// The lists are compared rectangle by rectangle and in order, so two lists that cut the same area
// differently are unequal.
bool DROX_Shape::IsEqual(const DROX_Shape& other) const {
  return GetBoundRectangle() == other.GetBoundRectangle() && set_.rects == other.set_.rects;
}

bool DROX_Shape::IsIntersect(const RECT& r) const {
  return !Outside(GetBoundRectangle(), r) &&
         std::ranges::any_of(set_.rects, [&](const RECT& listed) { return IsOverlapRects(listed, r); });
}

bool DROX_Shape::IsIntersect(const DROX_Shape& other) const {
  return std::ranges::any_of(other.GetRectArray(), [&](const RECT& r) { return IsIntersect(r); });
}

// Measures by area, by length when `r` lacks height or width, or by a plain inside test for a
// single point, where `whole` stays 1. Both numbers share a unit, so 50 covered pixels of 100 give
// a ratio of 0.5 and the answer false.
bool DROX_Shape::IsContain(const RECT& r, float& ratio) const {
  const Rects rects = GetRectArray();
  int64_t covered = 0;
  int64_t whole = 1;
  if (r.top != r.bottom && r.left != r.right) {
    covered = CoveredArea(rects, r);
    whole = Area(r);
  } else if (r.left != r.right) {
    covered = CoveredLength(rects, Axis::kHorizontal, r.top, r.left, r.right);
    whole = velmora::Width(r);
  } else if (r.top != r.bottom) {
    covered = CoveredLength(rects, Axis::kVertical, r.left, r.top, r.bottom);
    whole = velmora::Height(r);
  } else {
    covered = std::ranges::any_of(rects, [&](const RECT& listed) { return Inside(listed, r); });
  }
  ratio = covered == 0 ? 0.0f : static_cast<float>(covered) / static_cast<float>(whole);
  // Not by the ratio, which cannot show a few pixels missing from a page-sized rectangle.
  return covered != 0 && covered == whole;
}

bool DROX_Shape::IsContain(const RECT& r) const {
  float ratio;
  return IsContain(r, ratio);
}

// Each share is weighted by the area of its rectangle, and `&=` does not stop early, because the
// ratio needs every rectangle even after one has failed. An empty `other` is contained, yet its
// ratio is 0.
bool DROX_Shape::IsContain(const DROX_Shape& other, float& ratio) const {
  bool all = true;
  float covered = 0;
  float total = 0;
  for (const RECT& r : other.GetRectArray()) {
    float share;
    all &= IsContain(r, share);
    covered += share * static_cast<float>(Area(r));
    total += static_cast<float>(Area(r));
  }
  ratio = total > 0 ? covered / total : 0;
  return all;
}

bool DROX_Shape::IsContain(const DROX_Shape& other) const {
  return std::ranges::all_of(other.GetRectArray(), [&](const RECT& r) { return IsContain(r); });
}

int DROX_Shape::GetArea() const {
  int64_t area = 0;
  for (const RECT& r : GetRectArray()) area += Area(r);
  return static_cast<int>(area);
}

int DROX_Shape::GetInterSectArea(const RECT& r) const { return static_cast<int>(CoveredArea(GetRectArray(), r)); }

// Pairs each rectangle of one region with the whole list of the other, so both lists must be free
// of overlaps for the sum to be an area.
int DROX_Shape::GetInterSectArea(const DROX_Shape& other) const {
  int64_t area = 0;
  for (const RECT& r : other.GetRectArray()) area += CoveredArea(GetRectArray(), r);
  return static_cast<int>(area);
}

bool DROX_Shape::GetShapeExtent(int y, int dy, int& left, int& right) const {
  return Extent(GetRectArray(), Axis::kHorizontal, y + std::min(dy, 0), y + std::max(dy, 0), left, right);
}

bool DROX_Shape::GetShapeExtentVert(int x, int& top, int& bottom) const {
  return Extent(GetRectArray(), Axis::kVertical, x, x, top, bottom);
}

bool DROX_Shape::GetShapeExtentVert(int x, int dx, int& top, int& bottom) const {
  const RECT bound = GetBoundRectangle();
  if (!IsIntersect(RECT{x, bound.top, x + dx, bound.bottom})) return false;
  top = bound.top;
  bottom = bound.bottom;
  // Starting from the bounds, `top` can only rise and `bottom` only fall. For {0,0,5,10} and
  // {5,2,9,8}, the left columns span 0 to 10 and 2 to 8, which leaves 2 to 8.
  for (const RECT& r : set_.rects) {
    int column_top, column_bottom;
    // A rectangle with positive width covers its own left column, so this fails only for one
    // without width.
    if (!GetShapeExtentVert(r.left, column_top, column_bottom)) {
      top = bottom = 0;
      return false;
    }
    top = std::max(top, column_top);
    bottom = std::min(bottom, column_bottom);
  }
  return true;
}

bool DROX_Shape::GetNearestPointHorz(POINT& p) const {
  return MoveToNearest(GetRectArray(), Axis::kHorizontal, p.y, p.x);
}

bool DROX_Shape::GetNearestPointVert(POINT& p) const {
  return MoveToNearest(GetRectArray(), Axis::kVertical, p.x, p.y);
}

// Clamps the point into each rectangle and keeps the candidate with the least sum of horizontal
// and vertical distance. From (15, 3), the rectangle {0,0,10,10} gives (10, 3) at distance 5. An
// empty region returns the point unchanged, and a tie keeps the earlier candidate.
POINT DROX_Shape::GetNearestPoint(POINT p) const {
  POINT nearest = p;
  int64_t least_distance = INT64_MAX;
  for (const RECT& r : GetRectArray()) {
    const POINT candidate{std::min(std::max(p.x, r.left), r.right), std::min(std::max(p.y, r.top), r.bottom)};
    const int64_t distance = std::abs(int64_t{candidate.x} - p.x) + std::abs(int64_t{candidate.y} - p.y);
    if (distance < least_distance) {
      least_distance = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

int DROX_Shape::GetExtension(int index, RECT& left_part, RECT& right_part, bool below) const {
  constexpr int kMaxGapRows = 1;
  const int count = GetRectCount();
  // The first band has nothing above it and the last has nothing below, so this also keeps the
  // neighbour's index within the list.
  if (index < 0 || index >= count || index == (below ? count - 1 : 0)) return 0;
  const RECT band = set_.rects[index];
  const RECT neighbour = set_.rects[below ? index + 1 : index - 1];
  const int gap = below ? neighbour.top - band.bottom : band.top - neighbour.bottom;
  if (gap > kMaxGapRows || band.right < neighbour.left || band.left > neighbour.right) return 0;

  // A part is written only when its flag is set; the other keeps its old value. A band over
  // columns 0 to 10 beside a neighbour over 3 to 8 yields 0 to 3 on the left and 8 to 10 on the
  // right.
  int sides = 0;
  if (band.left < neighbour.left) {
    left_part = {band.left, band.top, neighbour.left, band.bottom};
    sides |= kExtendsLeft;
  }
  if (band.right > neighbour.right) {
    right_part = {neighbour.right, band.top, band.right, band.bottom};
    sides |= kExtendsRight;
  }
  return sides;
}

int DROX_Shape::ExtractShapes(STL_EXT_SHAPE_LIST<DROX_Shape>& pieces) const {
  STL_EXT_SHAPE_LIST<DROX_Shape> found;
  for (const RECT& r : GetRectArray()) {
    // A rectangle that could continue several pieces continues the leftmost.
    DROX_Shape* continued = nullptr;
    // Only the last rectangle of a piece can be continued, so a fork splits: after {0,0,10,5} and
    // {0,5,4,9}, the rectangle {6,5,10,9} no longer meets the frontier and starts a second piece.
    // The pointer stays usable because the list grows only when no piece was chosen.
    for (DROX_Shape& piece : found) {
      const RECT& frontier = piece.set_.rects.back();
      if (Continues(frontier, r) && (!continued || frontier.left < continued->set_.rects.back().left)) {
        continued = &piece;
      }
    }
    (continued ? *continued : found.emplace_back()).AddRectToShapeComputeBRect(r);
  }
  pieces = std::move(found);
  return static_cast<int>(pieces.size());
}

}  // namespace velmora
