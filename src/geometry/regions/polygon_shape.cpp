// The polygon is stored as the circuit that walks its points backward from the same start.
#include "geometry/regions/polygon_shape.h"

namespace velmora {
namespace {

// The start keeps its place, so A B C D becomes A D C B. A second pass restores the order, so
// points given to SetShape come back from GetPointArray as they were.
template <class Items>
void ReverseAroundStart(Items& items) {
  if (!items.empty()) std::reverse(items.begin() + 1, items.end());
}

}  // namespace

void DROX_PolygonShape::SetShape(std::span<const POINT> points) {
  Circuit circuit;
  for (const POINT point : points) circuit.push_back({point.x, point.y});
  ReverseAroundStart(circuit);
  SetOutline(std::move(circuit), {});
}

std::vector<POINT> DROX_PolygonShape::GetPointArray() const {
  std::vector<POINT> points;
  for (const Node& node : Nodes()) points.push_back(node.Point());
  ReverseAroundStart(points);
  return points;
}

std::vector<POINT> DROX_PolygonShape::GetVectArray() const {
  const std::vector<POINT> points = GetPointArray();
  std::vector<POINT> vectors;
  // The remainder joins the last point to the first: (0,0), (0,10), (10,10), (10,0) give (0,10),
  // (10,0), (0,-10), (-10,0).
  for (size_t i = 0; i < points.size(); ++i) vectors.push_back(points[(i + 1) % points.size()] - points[i]);
  return vectors;
}

POINT DROX_PolygonShape::GetCornerPoint(CornerType corner) const {
  if (const Node* node = FindCorner(corner)) return node->Point();
  return Nodes().empty() ? POINT{} : Nodes().front().Point();
}

bool DROX_PolygonShape::IsPizzaBox() const {
  // A stack runs down one side and up the other. Begun partway along a side it reads down, up,
  // down: two changes. A U shape read from its top-left corner goes down, up, down, up: three.
  constexpr int kMaxDirectionChanges = 2;
  if (master_ == Master::kRects) return DROX_Shape::IsPizzaBox();
  int changes = 0;
  int last_dy = 0;
  for (const POINT vector : GetVectArray()) {
    if (vector.y == 0) continue;
    if (last_dy != 0 && (vector.y < 0) != (last_dy < 0)) ++changes;
    last_dy = vector.y;
  }
  return changes <= kMaxDirectionChanges;
}

void DROX_PolygonShape::InflateShape(int dx, int dy) {
  if (Nodes().empty()) {
    Union(Inflate({}, dx, dy));
  } else {
    OutlinedShape::InflateShape(dx, dy);
  }
}

bool DROX_PolygonShape::MovePoint(int index, int dx, int dy, RECT* changed, int snap) {
  if (changed) *changed = {};
  std::vector<POINT> points = GetPointArray();
  if ((dx == 0 && dy == 0) || index < 0 || index >= std::ssize(points)) return false;
  // Vector i ends at point i + 1, so of four vectors the last one, 3, moves point 0. The range
  // check above also rules out a remainder by zero.
  const size_t moved = (index + 1) % points.size();
  return MoveCorner(std::move(points), moved, {dx, dy}, snap, changed);
}

bool DROX_PolygonShape::MovePointWithRect(int index, int dx, int dy, RECT* changed) {
  if (changed) *changed = {};
  const std::vector<POINT> points = GetPointArray();
  if ((dx == 0 && dy == 0) || index < 0 || index >= std::ssize(points)) return false;
  const POINT point = points[(index + 1) % points.size()];
  const std::span<const RECT> rects = GetRectArray();
  // The first rectangle in order with the point at one of its four corners is taken; lying on a
  // side is not enough.
  const auto at_corner = std::ranges::find_if(rects, [&](const RECT& r) {
    return (r.left == point.x || r.right == point.x) && (r.top == point.y || r.bottom == point.y);
  });
  if (at_corner == rects.end()) return false;
  MoveSidesThrough(point, static_cast<int>(at_corner - rects.begin()), {dx, dy}, changed);
  return true;
}

}  // namespace velmora
