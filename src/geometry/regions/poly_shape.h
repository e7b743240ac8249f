#pragma once

#include "geometry/regions/outlined_shape.h"

namespace velmora {

/// A region whose outline is edited as a circuit of corner nodes. A traced circuit starts at the top-left corner and
/// runs clockwise on screen; one that is given the other way round is reversed when its rectangles are needed.
class DROX_PolyShape : public OutlinedShape {
 public:
  DROX_PolyShape() = default;
  explicit DROX_PolyShape(const RECT& r) { SetShape(r); }
  explicit DROX_PolyShape(const DROX_Shape& source) { SetShape(source); }
  explicit DROX_PolyShape(const OutlinedShape& source) : OutlinedShape(source) {}

  /// The span and the pointer last until the region next changes.
  std::span<const Node> GetNodeArray() const { return Nodes(); }
  const Node* GetCornerPoint(CornerType corner) const { return FindCorner(corner); }
  int GetNodeCount() const { return static_cast<int>(Nodes().size()); }

  /// Judges by the circuit when that is current, and then an empty region is no pizza box.
  bool IsPizzaBox() const;
  /// Reverses a circuit that runs anticlockwise, and tells whether it did.
  bool SetCircuit();

  /// These ignore an index out of range. The circuit must be closed and rectilinear again before the rectangles are
  /// next used.
  void AddNode(Node node) { EditNodes().push_back(node); }
  void SetNode(int index, Node node);
  void RemoveNode(int index);
  void InsertBeforeNode(int index, Node node);
  void InsertAfterNode(int index, Node node);

  /// Moves a corner with its two sides, onto another node when the target is nearer to one than `snap`. Refused when
  /// that would make a hole or a second part. `changed` (optional) receives the area to redraw.
  bool MoveNode(int index, int dx, int dy, RECT* changed = nullptr, int snap = 0);
  /// Moves the sides of the rectangles that run through a traced node, and drops those that end up empty or alone.
  bool MoveNodeWithRect(int index, int dx, int dy, RECT* changed = nullptr);

 protected:
  void UpdateShape() const override;

 private:
  bool HasNode(int index) const { return index >= 0 && index < GetNodeCount(); }
  bool TurnClockwise() const;
};

}  // namespace velmora
