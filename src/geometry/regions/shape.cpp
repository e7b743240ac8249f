// The storage of a region, and the edits that cut or move it.
#include "geometry/regions/shape.h"

#include <algorithm>
#include <optional>

namespace velmora {

DROX_Shape::DROX_Shape(POINT origin, SIZE size) {
  RECT r = RectOfSize(size, origin);
  // A negative size gives swapped sides: origin (10,10) with size (-4,3) has to become 6,10,10,13
  // before it is inserted.
  NormalizeRect(r);
  Insert(r);
}

DROX_Shape& DROX_Shape::operator=(const DROX_Shape& other) {
  SetShape(other);
  return *this;
}

// Brings the rectangles up to date only when the outline was edited last. Afterwards both forms
// count as current, so further calls cost nothing until the next edit.
const TRectBaseShape& DROX_Shape::RectSet() const {
  if (master_ == Master::kOutline) {
    UpdateShape();
    master_ = Master::kBoth;
  }
  return set_;
}

TRectBaseShape& DROX_Shape::EditRects() {
  // Must come before the change of master, or an outline edit still waiting to be converted would
  // be lost.
  RectSet();
  master_ = Master::kRects;
  return set_;
}

RECT DROX_Shape::BoundOf(std::span<const RECT> rects) {
  RECT bound = rects.empty() ? RECT{} : kInvertedRect;
  for (const RECT& r : rects) bound = BoundingBox(bound, r);
  return bound;
}

void DROX_Shape::SetEmpty() {
  set_.rects.clear();
  set_.bound = {};
  // An outline edit not yet converted is dropped here, since the rectangles now rule.
  master_ = Master::kRects;
  reduced_ = true;
}

void DROX_Shape::SetShape(const RECT& r) { SetShape(TRectBaseShape{.rects = {r}}); }

void DROX_Shape::SetShape(const DROX_Shape& source) {
  if (&source == this) return;
  SetShape(source.RectSet());
  // Copied last, because the rebuild above starts by resetting the flag.
  reduced_ = source.reduced_;
}

void DROX_Shape::SetShape(const TRectBaseShape& source) {
  // Emptying the region would otherwise wipe out the source before it is read.
  if (&source == &set_) return;
  SetEmpty();
  if (source.rects.empty() && !IsEmpty(source.bound)) Insert(source.bound);
  for (const RECT& r : source.rects) Insert(r);
}

// The list is kept sorted, so the place is found by halving: building a region of many rectangles stays fast.
void DROX_Shape::Place(const RECT& r) {
  const auto place = std::ranges::lower_bound(set_.rects, r);
  if (place == set_.rects.end() || *place != r) set_.rects.insert(place, r);
}

void DROX_Shape::EraseAt(size_t index) {
  // Going through SetEmpty clears the bound as well; while other rectangles remain, the bound is
  // left to the caller.
  if (set_.rects.size() == 1) return SetEmpty();
  set_.rects.erase(set_.rects.begin() + index);
}

void DROX_Shape::AddRectToShape(RECT r) {
  EditRects();
  Place(r);
}

void DROX_Shape::AddRectToShapeComputeBRect(RECT r) {
  TRectBaseShape& set = EditRects();
  set.bound = set.rects.empty() ? r : BoundingBox(set.bound, r);
  Place(r);
}

void DROX_Shape::RemoveRect(int index) {
  if (index < 0 || index >= GetRectCount()) return;
  EditRects();
  EraseAt(index);
}

void DROX_Shape::RemoveRects(int (*select)(const RECT*)) {
  std::vector<RECT> kept = RectSet().rects;
  // Without a match nothing is touched, so an outline that is current stays so.
  if (std::erase_if(kept, [&](const RECT& r) { return select(&r) != 0; }) == 0) return;
  // The braces evaluate from left to right, so the bound is taken before the list is moved away.
  EditRects() = {BoundOf(kept), std::move(kept)};
}

namespace {

bool IsInsideOut(const RECT& r) { return r.right < r.left || r.bottom < r.top; }

// The rectangle that `rects[index]` can take in: the first, in order, that continues it exactly or that a side move
// turned inside out. Without such turned ones, only those that start where it ends need to be looked at.
std::optional<size_t> FindAbsorbable(std::span<const RECT> rects, size_t index, bool any_inside_out) {
  const RECT& upper = rects[index];
  size_t first = 0;
  if (!any_inside_out) {
    // The list is sorted by top, so everything before this place starts above the end of `upper`
    // and cannot continue it.
    first = static_cast<size_t>(
        std::ranges::partition_point(rects, [&](const RECT& r) { return r.top < upper.bottom; }) - rects.begin());
  }
  for (size_t i = first; i < rects.size() && rects[i].top <= upper.bottom; ++i) {
    const RECT& r = rects[i];
    const bool continues = r.top == upper.bottom && r.left == upper.left && r.right == upper.right;
    if (i != index && (continues || IsInsideOut(r))) return i;
  }
  return std::nullopt;
}

}  // namespace

// Walks the list and lets each rectangle take in its continuations. Only bottoms change, so the
// order by top and left holds. When nothing goes, the master and the flag stay as they were.
void DROX_Shape::Reduce(bool force) {
  if (GetRectCount() < 2 || (reduced_ && !force)) return;
  std::vector<RECT>& rects = set_.rects;
  const size_t old_count = rects.size();
  // Merging turns none inside out, so a walk that starts without them stays without them.
  const bool any_inside_out = std::ranges::any_of(rects, IsInsideOut);
  for (size_t i = 0; i < rects.size();) {
    if (rects[i].bottom <= rects[i].top) {
      rects.erase(rects.begin() + i);
    } else if (const std::optional<size_t> absorbed = FindAbsorbable(rects, i, any_inside_out)) {
      const int old_bottom = std::exchange(rects[i].bottom, rects[*absorbed].bottom);
      rects.erase(rects.begin() + *absorbed);
      // Erasing an earlier entry moves the current one down by one place.
      if (*absorbed < i) --i;
      // A rectangle that has grown is looked at again: with rows 0-5, 5-8 and 8-12 in the same
      // columns, the first ends at 8, then at 12.
      if (rects[i].bottom == old_bottom) ++i;
    } else {
      ++i;
    }
  }
  if (rects.size() == old_count) return;
  master_ = Master::kRects;
  reduced_ = true;
}

bool DROX_Shape::Union(RECT r) {
  if (IsContain(r)) return false;
  Insert(r);
  return true;
}

bool DROX_Shape::Union(const DROX_Shape& other) {
  if (&other == this) return false;
  bool grown = false;
  for (const RECT& r : other.GetRectArray()) grown |= Union(r);
  return grown;
}

bool DROX_Shape::Remove(RECT cut, bool keep_pizza) {
  DROX_Shape rest;
  bool overlapped = false;
  for (const RECT& r : GetRectArray()) {
    RECT hole;
    if (!GetOverlapRect(r, cut, hole)) {
      rest.Insert(r);
      continue;
    }
    // A cut strictly between the two sides would leave two pieces in one row, which no stack can
    // have.
    if (keep_pizza && r.left < hole.left && hole.right < r.right) return false;
    overlapped = true;
    // The strips above and below keep the full width, those beside the hole only its rows. Cutting
    // 4,4,6,6 out of 0,0,10,10 leaves 0,0,10,4, then 6,4,10,6 and 0,4,4,6, then 0,6,10,10.
    rest.Insert({r.left, r.top, r.right, hole.top});
    rest.Insert({hole.right, hole.top, r.right, hole.bottom});
    rest.Insert({r.left, hole.top, hole.left, hole.bottom});
    rest.Insert({r.left, hole.bottom, r.right, r.bottom});
  }
  const bool pizza_box = rest.IsPizzaBox();
  // Without an overlap the region is not rewritten, and the answer just tells whether it is a
  // pizza box already.
  if (overlapped && (pizza_box || !keep_pizza)) SetShape(rest.set_);
  return pizza_box;
}

bool DROX_Shape::Remove(const DROX_Shape& cut, bool keep_pizza) {
  // Single cuts are applied one by one, so a refusal at a later one needs this copy to undo the
  // earlier ones.
  const TRectBaseShape before = keep_pizza ? RectSet() : TRectBaseShape();
  const std::vector<RECT> cuts = cut.RectSet().rects;  // a copy, since `cut` may be this region
  bool always_pizza_box = true;
  for (const RECT& r : cuts) {
    always_pizza_box &= Remove(r, keep_pizza);
    if (keep_pizza && !always_pizza_box) {
      SetShape(before);
      break;
    }
  }
  return always_pizza_box;
}

void DROX_Shape::RemoveWithInflated(const DROX_Shape& cut, int dx, int dy) {
  std::vector<RECT> cuts = cut.RectSet().rects;
  if (cuts.empty()) return;
  // In a stack the front is the top band and the back the lowest. With `dy` 2, bands in rows 10-20
  // and 20-30 cut rows 8-20 and 20-32.
  cuts.front().top -= dy;
  cuts.back().bottom += dy;
  for (const RECT& r : cuts) Remove(Inflate(r, dx, 0));
}

void DROX_Shape::RemoveAbove(int y) {
  const RECT bound = GetBoundRectangle();
  if (bound.bottom <= y) return SetEmpty();
  // Row `y` itself stays here, whereas RemoveBelow takes it away.
  if (y > bound.top) Remove(RECT{bound.left, bound.top, bound.right, y});
}

void DROX_Shape::RemoveBelow(int y) {
  const RECT bound = GetBoundRectangle();
  if (y <= bound.top) return SetEmpty();
  if (y < bound.bottom) Remove(RECT{bound.left, y, bound.right, bound.bottom});
}

bool DROX_Shape::InterSection(const RECT& r, bool test_only) { return InterSection(TRectBaseShape{r, {r}}, test_only); }

bool DROX_Shape::InterSection(const TRectBaseShape& other, bool test_only) {
  if (test_only) return std::ranges::any_of(other.rects, [&](const RECT& r) { return IsIntersect(r); });
  DROX_Shape common;
  for (const RECT& theirs : other.rects) {
    // Both lists are disjoint, so the common pieces are too. They are gathered apart because
    // `other` may be this region's own set.
    for (const RECT& ours : GetRectArray()) common.Insert(Intersection(ours, theirs));
  }
  if (common.IsShapeEmpty()) return false;
  SetShape(common.set_);
  return true;
}

void DROX_Shape::CreateSimmetricDifference(const DROX_Shape& other) {
  DROX_Shape only_theirs(other);
  // Has to precede the cut below, which changes this region. With columns 0-10 here and 5-15
  // there, 10-15 is kept aside, 0-5 remains here, and the union holds both.
  only_theirs.Remove(*this);
  Remove(other);
  Union(only_theirs);
}

void DROX_Shape::Offset(int dx, int dy) {
  TRectBaseShape& set = EditRects();
  // The qualified name is needed, as the member hides the free function. An equal shift keeps the
  // list sorted.
  for (RECT& r : set.rects) r = velmora::Offset(r, dx, dy);
  set.bound = velmora::Offset(set.bound, dx, dy);
}

void DROX_Shape::ConvertRects(const DROX_Shape& source, PointConverter convert, SIZE size, unsigned mode) {
  const auto convert_corners = [&](RECT& r) {
    POINT first{r.left, r.top};
    POINT last{r.right, r.bottom};
    convert(first, size, mode);
    convert(last, size, mode);
    r = {first.x, first.y, last.x, last.y};
  };
  SetShape(source);
  TRectBaseShape& set = EditRects();
  std::ranges::for_each(set.rects, convert_corners);
  // The bound is converted like the rectangles, not rebuilt from them, and the list is not sorted
  // again, so the conversion itself must preserve the order.
  convert_corners(set.bound);
}

void DROX_Shape::MoveVerticalSides(int left_shift, int right_shift) {
  if (GetRectCount() == 0) return;
  // Shifts are signed to the right, so a positive `left_shift` narrows. A rectangle from 2 to 6
  // shifted by 5 on the left runs from 7 to 6, inside out.
  const auto move_sides = [&](RECT& r) {
    r.left += left_shift;
    r.right += right_shift;
  };
  TRectBaseShape& set = EditRects();
  std::ranges::for_each(set.rects, move_sides);
  move_sides(set.bound);
  if (std::ranges::any_of(set.rects, [](const RECT& r) { return r.left > r.right; })) Reduce(false);
}

void DROX_Shape::IncTopSide(int distance) {
  if (GetRectCount() == 0) return;
  // The count above has made `set_` current, so its bound can be read directly. Moving inward is a
  // cut that may drop whole bands: top 10 with distance -3 removes what lies above 13.
  if (distance < 0) return RemoveAbove(set_.bound.top - distance);
  TRectBaseShape& set = EditRects();
  set.bound.top -= distance;
  set.rects.front().top -= distance;
}

void DROX_Shape::IncBottomSide(int distance) {
  if (GetRectCount() == 0) return;
  if (distance < 0) return RemoveBelow(set_.bound.bottom + distance);
  TRectBaseShape& set = EditRects();
  set.bound.bottom += distance;
  // Only the last rectangle in the order is stretched, which in a stack is the lowest band.
  set.rects.back().bottom += distance;
}

}  // namespace velmora
