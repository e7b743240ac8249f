// What the two regions with an outline share. Such a region is held both as rectangles and as a rectilinear outline;
// an edit changes one form, and the other follows when it is next asked for. The outline shows only the outer edge of
// one part, so editing it loses holes and other parts.
#pragma once

#include "geometry/regions/outline.h"

namespace velmora {

class OutlinedShape : public DROX_Shape {
 public:
  using Node = OutlineNode;
  enum CornerType : int { TopLeft, TopRight, BottomLeft, BottomRight };

  using DROX_Shape::SetShape;
  /// Takes over whichever form is the newer in `source`.
  void SetShape(const OutlinedShape& source);

  bool HasHole() const { return Losses().hole; }
  bool HasSeveralParts() const { return Losses().other_parts; }

  void Offset(int dx, int dy) override;

  /// Add or remove a margin along every edge of the outline.
  void InflateShape(int dx, int dy);
  void DeflateShape(int dx, int dy);

  /// Replaces `parts` by the connected parts and returns their number. The part found first, from the top left, comes
  /// last but one, those found later before it, and the one found last at the end.
  int ExtractShapes2(STL_EXT_SHAPE_LIST<DROX_Shape>& parts) const;

 protected:
  /// With fewer corners a circuit encloses nothing, and leaves the rectangles as they were.
  static constexpr size_t kLeastCorners = 4;

  OutlinedShape() { master_ = Master::kBoth; }
  OutlinedShape(const OutlinedShape& other) : DROX_Shape() { SetShape(other); }
  OutlinedShape& operator=(const OutlinedShape& other);

  /// The circuit, current; and current and about to be changed.
  const Circuit& Nodes() const;
  Circuit& EditNodes();
  const OutlineLosses& Losses() const;
  void SetOutline(Circuit circuit, OutlineLosses losses);
  void UpdateShape() const override;

  /// The node that lies farthest toward a corner of the bound, on its top or bottom line; null when there is none.
  const Node* FindCorner(CornerType corner) const;

  /// Moves one of the outline's `points` with the two sides that join it to its neighbours. It lands on the nearest
  /// other point that is nearer to the target than `snap` in both directions. False, with the region as before, when
  /// that would make a hole or a second part.
  bool MoveCorner(std::vector<POINT> points, size_t index, POINT shift, int snap, RECT* changed);
  /// Moves the sides of rectangles that run through a corner of rectangle `rect`, until they meet another side.
  void MoveSidesThrough(POINT corner, int rect, POINT shift, RECT* changed);

  mutable Circuit circuit_;

 private:
  std::vector<RECT> EdgeMargins(int dx, int dy) const;

  mutable OutlineLosses losses_;
};

}  // namespace velmora
