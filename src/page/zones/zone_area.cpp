// CZone: changing and testing its area.
#include <algorithm>
#include <numeric>

#include "core/tunables/tunable.h"
#include "geometry/regions/shape.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// Any value but 0 makes TakesAnyRects true for every zone, which lifts the stacking rule.
INT_THRESHOLD zones_disable_check("_zones_disable_check", 0);

bool Refuse(SourcePlace place = SourcePlace::Here()) {
  SetError(API_PARAMETER_ERR, {}, place);
  return false;
}

// Such a zone is refused by AddRect and SubRect, and SetRects takes only a list of one for it.
bool IsAlwaysOneRect(ZONETYPE type) { return type == ZT_TABLE || type == ZT_LEFTTEXT || type == ZT_RIGHTTEXT; }

// Needs at least one rectangle, because the first one seeds the bound.
RECT BoundOf(std::span<const RECT> rects) {
  return std::accumulate(rects.begin(), rects.end(), rects.front(), BoundingBox);
}

DROX_Shape ShapeOf(std::span<const RECT> rects) {
  DROX_Shape shape;
  for (const RECT& rect : rects) shape.Insert(rect);
  return shape;
}

// The rectangles that are not empty, top to bottom and joined where they continue each other; none unless they stack.
std::vector<RECT> AsStack(std::span<const RECT> rects) {
  std::vector<RECT> sorted;
  for (const RECT& rect : rects) {
    // One inverted rectangle rejects the whole list, while an empty one is merely dropped.
    if (rect.right < rect.left || rect.bottom < rect.top) return {};
    if (!IsEmpty(rect)) sorted.push_back(rect);
  }
  std::ranges::sort(sorted, {}, &RECT::top);

  std::vector<RECT> stack;
  for (const RECT& rect : sorted) {
    if (!stack.empty()) {
      RECT& above = stack.back();
      // After sorting by top, a gap or an overlap in rows shows up as a top that differs from the
      // bottom above. Neighbours whose columns lie apart are no stack either.
      if (rect.top != above.bottom || rect.left > above.right || rect.right < above.left) return {};
      // {0,0,10,5} followed by {0,5,10,9} becomes {0,0,10,9}, so a list of several may come back
      // as one.
      if (SameColumns(rect, above)) {
        above.bottom = rect.bottom;
        continue;
      }
    }
    stack.push_back(rect);
  }
  return stack;
}

// The runs of columns that the rectangles cover from row `top` down to `bottom`, where none of them begins or ends.
std::vector<RECT> RunsOfBand(std::span<const RECT> by_left, int top, int bottom) {
  std::vector<RECT> runs;
  for (const RECT& rect : by_left) {
    // `top` and `bottom` are neighbouring row edges, so a rectangle that passes this test covers
    // the full height of the band.
    if (rect.top > top || rect.bottom <= top) continue;
    // Sorting by left means only the last run can be met. Touching columns join too: 0..10 and
    // 10..20 give 0..20. The maximum matters when a rectangle lies inside the run.
    if (!runs.empty() && rect.left <= runs.back().right) {
      runs.back().right = std::max(runs.back().right, rect.right);
    } else {
      runs.push_back({rect.left, top, rect.right, bottom});
    }
  }
  return runs;
}

// The one form that all divisions of an area share: bands of equal rows, each cut into its runs of columns.
std::vector<RECT> DisjointBoxes(std::span<const RECT> rects) {
  std::vector<RECT> by_left(rects.begin(), rects.end());
  std::erase_if(by_left, IsEmpty);
  std::ranges::sort(by_left, {}, &RECT::left);
  std::vector<int> rows;
  for (const RECT& rect : by_left) rows.insert(rows.end(), {rect.top, rect.bottom});
  std::ranges::sort(rows);
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  std::vector<RECT> boxes;
  size_t band_start = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<RECT> runs = RunsOfBand(by_left, rows[i - 1], rows[i]);
    const std::span band = std::span(boxes).subspan(band_start);
    // A band with the same runs as the one above extends those boxes downwards, so the result does
    // not depend on where the input was cut.
    if (std::ranges::equal(band, runs, SameColumns)) {
      for (RECT& box : band) box.bottom = rows[i];
    } else {
      // A band without runs also moves the start to the end of the list, so equal columns below a
      // gap begin new boxes rather than stretch across it.
      band_start = boxes.size();
      boxes.insert(boxes.end(), runs.begin(), runs.end());
    }
  }
  return boxes;
}

// The pixels that stand for a tested rectangle: a line is one pixel thick, and a point has none. The bound is tested
// with these pixels too, so that a line along the zone's first row or column is judged like any other.
RECT PixelsOf(RECT tested) {
  if (tested.bottom <= tested.top && tested.right <= tested.left) return {};
  if (tested.bottom <= tested.top) tested.bottom = tested.top + 1;
  if (tested.right <= tested.left) tested.right = tested.left + 1;
  return tested;
}

// Follows one side of the outline past a rectangle, from `from` to `to`.
void TraceSide(std::vector<POINT>& nodes, POINT from, POINT to, bool continues) {
  // When the side goes straight on, its last node moves along, so no node is left in the middle of
  // a straight edge.
  if (continues && nodes.back().x == from.x) {
    nodes.back() = to;
  } else {
    nodes.insert(nodes.end(), {from, to});
  }
}

}  // namespace

bool CZone::TakesAnyRects() const {
  return fm == FM_OMR || (fm == FM_DEFAULT && rm == RM_OMR) || zones_disable_check != 0;
}

void CZone::AssignRects(std::span<const RECT> rects) {
  if (rects.empty()) return;
  // Computed before rects_ is replaced, since `rects` may be a view of this zone's own rectangles.
  // An empty list has already returned, leaving the area unchanged.
  const RECT bound = BoundOf(rects);
  rects_ = rects.size() == 1 ? std::vector<RECT>() : std::vector<RECT>(rects.begin(), rects.end());
  rect = bound;
}

bool CZone::ReplaceArea(std::span<const RECT> rects, bool adjust_field) {
  if (rects.size() > kMaxRects) return Refuse();
  const RECT old = rect;
  AssignRects(rects);
  // The field is given the old corner minus the new: a left edge going from 100 to 90 passes 10.
  if (adjust_field && formField && (old.left != rect.left || old.top != rect.top)) {
    AdjustFormField(*formField, old.left - rect.left, old.top - rect.top, false);
  }
  return true;
}

bool CZone::AddRect(const RECT& added, bool pizza) {
  if (IsAlwaysOneRect(type)) return Refuse();
  std::vector<RECT> area(Rects().begin(), Rects().end());
  if (TakesAnyRects()) {
    area.push_back(added);
    return ReplaceArea(area);
  }

  // The plain case of adding directly below needs no shape. The columns must share at least one
  // pixel column: 10..20 under 0..10 only touches and is refused.
  if (RECT& last = area.back(); added.top == last.bottom) {
    if (added.right <= last.left || added.left >= last.right) return Refuse();
    if (SameColumns(added, last)) {
      last.bottom = added.bottom;
    } else {
      area.push_back(added);
    }
    return ReplaceArea(area);
  }

  DROX_Shape shape = ShapeOf(area);
  shape.Insert(added, pizza);
  if (!shape.IsPizzaBox()) return Refuse();
  if (!pizza) shape.Reduce(true);
  area.clear();
  for (const RECT& band : shape.GetRectArray()) {
    // Only bands that begin where the last kept one ends are taken, so what is stored has no gaps.
    if (!IsEmpty(band) && (area.empty() || band.top == area.back().bottom)) area.push_back(band);
  }
  return !area.empty() && ReplaceArea(area);
}

bool CZone::SubRect(const RECT& removed, bool keep_pizza, bool silent) {
  if (!IsAlwaysOneRect(type)) {
    DROX_Shape shape = ShapeOf(Rects());
    shape.Remove(removed, keep_pizza);
    // A removal that would leave nothing, or no pizza box, changes nothing and falls through to
    // the refusal.
    if (shape.IsPizzaBox() && shape.GetRectCount() > 0) {
      if (!keep_pizza) shape.Reduce(true);
      return ReplaceArea(shape.GetRectArray());
    }
  }
  // False either way; `silent` only decides whether the error is recorded.
  return !silent && Refuse();
}

bool CZone::SetRects(std::span<const RECT> rects, unsigned flags) {
  if (rects.empty() || (IsAlwaysOneRect(type) && rects.size() != 1)) return Refuse();
  const bool adjust_field = (flags & kKeepFieldCoords) == 0;
  // With a table the zone goes on to the paths below, because ReplaceArea alone would not fit the
  // table to a new rectangle.
  if (TakesAnyRects() && !table) return ReplaceArea(rects, adjust_field);
  if (rects.size() == 1) return SetSingleRect(rects.front(), flags);

  const std::vector<RECT> stack = AsStack(rects);
  if (stack.empty()) return Refuse();
  // Rectangles that joined into one take the single path, so that table and field follow as for
  // one given directly.
  return stack.size() == 1 ? SetSingleRect(stack.front(), flags) : ReplaceArea(stack, adjust_field);
}

bool CZone::SetSingleRect(RECT new_rect, unsigned flags) {
  const RECT old = rect;
  // The result needs no check: one rectangle is never over kMaxRects. `new_rect` is held by value,
  // so it stays valid while the area is replaced.
  ReplaceArea({&new_rect, 1}, (flags & kKeepFieldCoords) == 0);
  if ((flags & kRescaleField) && formField && !IsEmpty(old)) {
    // Plain ratios, so a width going from 100 to 150 passes 1.5. The test for an empty old
    // rectangle keeps the divisor from being zero.
    RescaleFormField(*formField, static_cast<float>(Width(rect)) / static_cast<float>(Width(old)),
                     static_cast<float>(Height(rect)) / static_cast<float>(Height(old)));
  }
  // kKeepTable wins over kRescaleTable when both are given.
  if (!table || (flags & kKeepTable)) return true;
  if (flags & kRescaleTable) {
    table->Rescale(Size());
    // False here comes after the area has changed; nothing is rolled back.
    return table->Check();
  }
  table->Resize({rect.left - old.left, rect.top - old.top}, Size());
  return true;
}

bool CZone::CreateDisjunctBoxes(std::span<const RECT> rects) {
  // A single rectangle is taken as it is, even an empty one, which DisjointBoxes would drop.
  const std::vector<RECT> boxes = rects.size() == 1 ? std::vector{rects.front()} : DisjointBoxes(rects);
  // Compared before the area is replaced, since `rects` may be a view of it. False from this
  // method can therefore also mean that the area was stored in a different division.
  const bool unchanged = std::ranges::equal(boxes, rects);
  return !boxes.empty() && ReplaceArea(boxes, false) && unchanged;
}

bool CZone::CreateBoundaryBox() {
  rect = BoundOf(Rects());
  return true;
}

// Both sides are brought to the same form first, so {0,0,10,4} with {0,4,10,8} equals {0,0,10,8}.
bool CZone::CompareRects(std::span<const RECT> rects) const { return DisjointBoxes(Rects()) == DisjointBoxes(rects); }

// Equality is about the area alone; type, name, table and the rest are not compared.
bool CZone::operator==(const CZone& other) const { return rect == other.rect && CompareRects(other.Rects()); }

bool CZone::RectInZone(const RECT& tested) const {
  // Only a rectangle without width or height stands for a line here; an inverted one holds no pixels.
  const bool inverted = tested.right < tested.left || tested.bottom < tested.top;
  // Without this, PixelsOf would widen {10,0,5,8} to the pixel column 10..11, and it could pass as
  // a line.
  if (inverted && tested.right != tested.left && tested.bottom != tested.top) return false;
  const RECT pixels = PixelsOf(tested);
  if (!IsOverlapRects(rect, pixels)) return false;
  int64_t covered = 0;
  for (const RECT& part : Rects()) covered += Area(Intersection(part, pixels));
  // A tested rectangle of 20 pixels is inside when the parts hold, say, 12 and 8 of them.
  // Requiring more than 0 keeps one without pixels from passing as 0 == 0.
  return covered > 0 && covered == Area(pixels);
}

bool CZone::IntersectRect(const RECT& tested) const {
  const RECT pixels = PixelsOf(tested);
  if (!IsOverlapRects(rect, pixels)) return false;
  return std::ranges::any_of(Rects(), [&](const RECT& part) { return IsOverlapRects(part, pixels); });
}

bool CZone::IntersectRects(std::span<const RECT> tested) const {
  return std::ranges::any_of(tested, [&](const RECT& one) { return IntersectRect(one); });
}

bool CZone::PntAroundRect(int index, POINT point, int margin) const {
  return index >= 0 && index < RectCount() && Contains(Inflate(Rects()[index], margin, margin), point);
}

int CZone::PntAroundZone(POINT point, int margin) const {
  // The widened bound contains each widened part, so a point outside it can be dismissed at once.
  // Widened parts may overlap, and then the lowest index wins.
  if (!Contains(Inflate(rect, margin, margin), point)) return -1;
  for (int i = 0; i < RectCount(); ++i) {
    if (PntAroundRect(i, point, margin)) return i;
  }
  return -1;
}

std::vector<POINT> CZone::GetNodeArray() const {
  // The rectangles of such a zone need not stack, so its outline is that of the bound.
  const std::span<const RECT> stack = fm == FM_OMR ? std::span(&rect, 1) : Rects();
  std::vector<POINT> nodes;
  for (const RECT& band : stack) TraceSide(nodes, {band.right, band.top}, {band.right, band.bottom}, !nodes.empty());
  for (auto band = stack.rbegin(); band != stack.rend(); ++band) {
    TraceSide(nodes, {band->left, band->bottom}, {band->left, band->top}, band != stack.rbegin());
  }
  // The trace runs down the right side and up the left, ending at the top left corner, which moves
  // to the front. {0,0,10,5} over {0,5,20,9} gives (0,0), (10,0), (10,5), (20,5), (20,9), (0,9).
  std::rotate(nodes.begin(), nodes.end() - 1, nodes.end());
  return nodes;
}

}  // namespace velmora
