#include "geometry/regions/outlined_shape.h"

#include <cstdlib>

namespace velmora {
namespace {

RECT RectBetween(POINT a, POINT b) {
  RECT r{a.x, a.y, b.x, b.y};
  NormalizeRect(r);
  return r;
}

POINT Swapped(POINT p) { return {p.y, p.x}; }

POINT SnapTo(std::span<const POINT> points, POINT target, int reach) {
  POINT nearest = target;
  int64_t least_distance = INT64_MAX;
  for (const POINT point : points) {
    const int64_t dx = std::abs(int64_t{point.x} - target.x);
    const int64_t dy = std::abs(int64_t{point.y} - target.y);
    if (dx < reach && dy < reach && dx + dy < least_distance) {
      least_distance = dx + dy;
      nearest = point;
    }
  }
  return nearest;
}

// The area swept by the vertical side through a moving corner. The side grows when the corner moves away from its far
// end.
RECT SweptByVerticalSide(POINT previous, POINT corner, POINT next, POINT shift) {
  const int far_end = previous.x == corner.x ? previous.y : next.y;
  const bool toward_far_end = shift.y < 0 ? far_end < corner.y : far_end >= corner.y;
  return RectBetween({corner.x, far_end}, {corner.x + shift.x, toward_far_end ? corner.y : corner.y + shift.y});
}

// The box around what `cut` leaves of `r`.
RECT BoxOfDifference(RECT r, const RECT& cut) {
  if (IsEmpty(r) || Inside(cut, r)) return {};
  if (!IsOverlapRects(r, cut) || nsW32_SubtractRect(r, cut)) return r;
  RECT turned = Transposed(r);
  nsW32_SubtractRect(turned, Transposed(cut));
  return Transposed(turned);
}

// Moves the run of vertical sides on the line `x` that includes a side of `rects[first]`, and returns the swept area.
RECT MoveVerticalRun(std::span<RECT> rects, int first, int x, int shift) {
  RECT run = rects[first];
  const auto in_run = [&](const RECT& r) { return (r.left == x || r.right == x) && HorizontalMatch(r, run); };
  for (RECT before = kInvertedRect; before != run;) {
    before = run;
    for (const RECT& r : rects) {
      if (in_run(r)) run = BoundingBox(run, r);
    }
  }

  // A side stops at the opposite side of its own rectangle, and at the first other rectangle in its way.
  int target = x + shift;
  for (const RECT& r : rects) {
    if (!HorizontalMatch(r, run)) continue;
    if (shift > 0 && r.left >= x) target = std::min(target, r.left == x ? r.right : r.left);
    if (shift < 0 && r.right <= x) target = std::max(target, r.right == x ? r.left : r.right);
  }

  for (RECT& r : rects) {
    if (in_run(r)) (r.left == x ? r.left : r.right) = target;
  }
  return RectBetween({x, run.top}, {target, run.bottom});
}

void TransposeAll(std::span<RECT> rects) {
  for (RECT& r : rects) r = Transposed(r);
}

bool ShareASide(const RECT& a, const RECT& b) {
  return ((a.right == b.left || a.left == b.right) && HorizontalMatch(a, b)) ||
         ((a.bottom == b.top || a.top == b.bottom) && VerticalMatch(a, b));
}

// Returns the box around those that were dropped. The last rectangle always stays.
RECT DropIsolated(std::vector<RECT>& rects) {
  RECT dropped{};
  for (size_t i = 0; i < rects.size() && rects.size() > 1;) {
    if (std::ranges::any_of(rects, [&](const RECT& other) { return ShareASide(rects[i], other); })) {
      ++i;
    } else {
      dropped = Union(dropped, rects[i]);
      rects.erase(rects.begin() + i);
    }
  }
  return dropped;
}

}  // namespace

OutlinedShape& OutlinedShape::operator=(const OutlinedShape& other) {
  SetShape(other);
  return *this;
}

// The rectangles are copied as they are, not inserted anew, because the nodes refer to them by index.
void OutlinedShape::SetShape(const OutlinedShape& source) {
  set_ = source.set_;
  master_ = source.master_;
  reduced_ = source.reduced_;
  circuit_ = source.circuit_;
  losses_ = source.losses_;
}

const Circuit& OutlinedShape::Nodes() const {
  if (master_ == Master::kRects) {
    circuit_ = ComputeNodeArray(set_.rects, losses_);
    master_ = Master::kBoth;
    reduced_ = false;
  }
  return circuit_;
}

Circuit& OutlinedShape::EditNodes() {
  Nodes();
  master_ = Master::kOutline;
  return circuit_;
}

const OutlineLosses& OutlinedShape::Losses() const {
  Nodes();
  return losses_;
}

void OutlinedShape::SetOutline(Circuit circuit, OutlineLosses losses) {
  circuit_ = std::move(circuit);
  losses_ = losses;
  master_ = Master::kOutline;
}

void OutlinedShape::UpdateShape() const {
  if (circuit_.size() < kLeastCorners) return;
  set_.rects = ComputeRectArray(circuit_);
  set_.bound = BoundOf(set_.rects);
  reduced_ = false;
}

// Both forms move as they stand: a conversion would cost time, and lose holes and other parts.
void OutlinedShape::Offset(int dx, int dy) {
  const Master master = std::exchange(master_, Master::kRects);
  DROX_Shape::Offset(dx, dy);
  master_ = master;
  for (Node& node : circuit_) {
    node.x += dx;
    node.y += dy;
  }
}

std::vector<RECT> OutlinedShape::EdgeMargins(int dx, int dy) const {
  const Circuit& nodes = Nodes();
  std::vector<RECT> margins;
  for (size_t i = 0; i < nodes.size(); ++i) {
    margins.push_back(Inflate(RectBetween(nodes[i].Point(), nodes[(i + 1) % nodes.size()].Point()), dx, dy));
  }
  std::erase_if(margins, IsEmpty);
  return margins;
}

void OutlinedShape::InflateShape(int dx, int dy) {
  for (const RECT& margin : EdgeMargins(dx, dy)) Union(margin);
}

void OutlinedShape::DeflateShape(int dx, int dy) {
  for (const RECT& margin : EdgeMargins(dx, dy)) Remove(margin);
}

const OutlinedShape::Node* OutlinedShape::FindCorner(CornerType corner) const {
  if (corner < TopLeft || corner > BottomRight) return nullptr;
  const RECT bound = GetBoundRectangle();
  const int line = corner == TopLeft || corner == TopRight ? bound.top : bound.bottom;
  const bool left = corner == TopLeft || corner == BottomLeft;
  const Node* found = nullptr;
  for (const Node& node : Nodes()) {
    if (node.y == line && (!found || (left ? node.x < found->x : node.x > found->x))) found = &node;
  }
  return found;
}

int OutlinedShape::ExtractShapes2(STL_EXT_SHAPE_LIST<DROX_Shape>& parts) const {
  parts.clear();
  if (GetRectCount() == 0) return 0;
  for (DROX_Shape rest(*this);;) {
    const std::span<const RECT> rects = rest.GetRectArray();
    OutlineLosses losses;
    const std::set<int> first_part = GetOverlappedRects(rects, ComputeNodeArray(rects, losses));
    if (first_part.empty() || first_part.size() == rects.size()) {
      parts.push_back(rest);
      return static_cast<int>(parts.size());
    }
    DROX_Shape& part = parts.emplace_front();
    TRectBaseShape others;
    for (int i = 0; i < std::ssize(rects); ++i) {
      if (first_part.contains(i)) {
        part.Insert(rects[i]);
      } else {
        others.rects.push_back(rects[i]);
      }
    }
    rest.SetShape(others);
    rest.Reduce(true);
  }
}

bool OutlinedShape::MoveCorner(std::vector<POINT> points, size_t index, POINT shift, int snap, RECT* changed) {
  const POINT previous = points[(index + points.size() - 1) % points.size()];
  const POINT corner = points[index];
  const POINT next = points[(index + 1) % points.size()];
  points.erase(points.begin() + index);
  shift = SnapTo(points, corner + shift, snap) - corner;

  RectSet();
  const OutlinedShape before(*this);
  RECT vertical = SweptByVerticalSide(previous, corner, next, shift);
  RECT horizontal = Transposed(SweptByVerticalSide(Swapped(previous), Swapped(corner), Swapped(next), Swapped(shift)));

  // A side that moves into the region cuts its strip away, and one that moves outward adds it; cutting wins.
  const bool vertical_cuts = IsIntersect(vertical);
  const bool horizontal_cuts = IsIntersect(horizontal);
  if (horizontal_cuts && !vertical_cuts) vertical = BoxOfDifference(vertical, horizontal);
  if (vertical_cuts && !horizontal_cuts) horizontal = BoxOfDifference(horizontal, vertical);
  for (const auto& [strip, cuts] : {std::pair(vertical, vertical_cuts), std::pair(horizontal, horizontal_cuts)}) {
    if (cuts) {
      Remove(strip);
    } else if (!IsEmpty(strip)) {
      Union(strip);
    }
  }
  if (changed) *changed = velmora::Union(vertical, horizontal);

  if (!HasHole() && !HasSeveralParts()) return true;
  SetShape(before);
  return false;
}

void OutlinedShape::MoveSidesThrough(POINT corner, int rect, POINT shift, RECT* changed) {
  std::vector<RECT>& rects = EditRects().rects;
  const RECT swept_across = MoveVerticalRun(rects, rect, corner.x, shift.x);
  TransposeAll(rects);
  const RECT swept_down = Transposed(MoveVerticalRun(rects, rect, corner.y, shift.y));
  TransposeAll(rects);

  // The rectangles that are left stand in order again before the isolated ones go, so that it is the last of them
  // in that order that stays when all of them are isolated.
  if (std::erase_if(rects, IsEmpty) > 0) std::ranges::sort(rects);
  const RECT dropped = DropIsolated(rects);
  std::ranges::sort(rects);
  set_.bound = BoundOf(rects);
  if (changed) *changed = velmora::Union(velmora::Union(swept_across, swept_down), dropped);
}

}  // namespace velmora
