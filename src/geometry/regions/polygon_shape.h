#pragma once

#include "geometry/regions/outlined_shape.h"

namespace velmora {

/// A region whose outline is given and read as points, or as the vectors between them. The points run anticlockwise on
/// screen, those of a traced outline from the top-left corner; given clockwise, they enclose nothing.
class DROX_PolygonShape : public OutlinedShape {
 public:
  DROX_PolygonShape() = default;

  using OutlinedShape::SetShape;
  void SetShape(std::span<const POINT> points);
  /// From a clockwise circuit.
  void SetShape(Circuit circuit, OutlineLosses losses) { SetOutline(std::move(circuit), losses); }

  std::vector<POINT> GetPointArray() const;
  /// From each point to the next; the last closes the outline.
  std::vector<POINT> GetVectArray() const;
  /// The start point when no point lies on the top or bottom line.
  POINT GetCornerPoint(CornerType corner) const;

  /// Judges by the polygon when that is current: it may change its vertical direction twice.
  bool IsPizzaBox() const;

  /// A polygon without points grows from the origin.
  void InflateShape(int dx, int dy);

  /// As DROX_PolyShape::MoveNode and MoveNodeWithRect, for the point at the end of vector `index`.
  bool MovePoint(int index, int dx, int dy, RECT* changed = nullptr, int snap = 0);
  bool MovePointWithRect(int index, int dx, int dy, RECT* changed = nullptr);
};

}  // namespace velmora
