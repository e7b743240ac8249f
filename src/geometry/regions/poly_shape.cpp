/*
 * Edits the region through its circuit of nodes, and turns that circuit clockwise before
 * rectangles are made from it. The node edits check the index first, which also brings circuit_ up
 * to date, and then change it through EditNodes. The two moves leave the geometry to MoveCorner
 * and MoveSidesThrough.
 */
#include "geometry/regions/poly_shape.h"

namespace velmora {

bool DROX_PolyShape::TurnClockwise() const {
  const bool reversed = RunsAnticlockwise(circuit_);
  // Reversing renumbers the nodes: of four, node 0 becomes node 3.
  if (reversed) std::ranges::reverse(circuit_);
  return reversed;
}

bool DROX_PolyShape::SetCircuit() {
  Nodes();
  return TurnClockwise();
}

void DROX_PolyShape::UpdateShape() const {
  TurnClockwise();
  OutlinedShape::UpdateShape();
}

bool DROX_PolyShape::IsPizzaBox() const {
  if (master_ == Master::kRects) return DROX_Shape::IsPizzaBox();
  return !HasHole() && !HasSeveralParts() && circuit_.size() >= kLeastCorners && EnclosesOneRunPerRow(circuit_);
}

void DROX_PolyShape::SetNode(int index, Node node) {
  if (HasNode(index)) EditNodes()[index] = node;
}

void DROX_PolyShape::RemoveNode(int index) {
  if (HasNode(index)) EditNodes().erase(circuit_.begin() + index);
}

void DROX_PolyShape::InsertBeforeNode(int index, Node node) {
  if (HasNode(index) || index == GetNodeCount()) EditNodes().insert(circuit_.begin() + index, node);
}

void DROX_PolyShape::InsertAfterNode(int index, Node node) {
  // Index -1 passes too and inserts at the front, even into an empty circuit.
  if (index < GetNodeCount()) InsertBeforeNode(index + 1, node);
}

bool DROX_PolyShape::MoveNode(int index, int dx, int dy, RECT* changed, int snap) {
  if (changed) *changed = {};
  if ((dx == 0 && dy == 0) || !HasNode(index)) return false;
  std::vector<POINT> points;
  for (const Node& node : circuit_) points.push_back(node.Point());
  return MoveCorner(std::move(points), index, {dx, dy}, snap, changed);
}

bool DROX_PolyShape::MoveNodeWithRect(int index, int dx, int dy, RECT* changed) {
  if (changed) *changed = {};
  // Asked for before the node is read, because making the rectangles may reverse the circuit and
  // so change which node the index means.
  const int rect_count = GetRectCount();
  if ((dx == 0 && dy == 0) || !HasNode(index)) return false;
  const Node node = circuit_[index];
  if (node.rect < 0 || node.rect >= rect_count) return false;
  MoveSidesThrough(node.Point(), node.rect, {dx, dy}, changed);
  return true;
}

}  // namespace velmora
