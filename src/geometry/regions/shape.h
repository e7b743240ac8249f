// A region of pixels, kept as disjoint rectangles sorted by top, then left.
//
// A region is a "pizza box" when it is one connected stack of bands: each rectangle starts on the row where the one
// before it ends, and shares columns with it. The empty region is one too. Zones must keep this form.
#pragma once

#include <list>
#include <span>
#include <vector>

#include "geometry/rect.h"

namespace velmora {

/// The plain data of a region. Without rectangles, a bound that is not empty stands for that one rectangle.
struct TRectBaseShape {
  RECT bound{};
  std::vector<RECT> rects;
};

template <class Shape>
using STL_EXT_SHAPE_LIST = std::list<Shape>;

/// Even the const members of a derived shape may recompute one of its forms, so those belong to one thread at a time.
class DROX_Shape {
 public:
  /// Which sides of a rectangle stick out, as bits.
  enum Extension { kExtendsLeft = 1, kExtendsRight = 2 };
  using PointConverter = void (*)(POINT& point, SIZE size, unsigned mode);

  DROX_Shape() = default;
  explicit DROX_Shape(const RECT& r) { Insert(r); }
  /// The size may be negative.
  DROX_Shape(POINT origin, SIZE size);
  DROX_Shape(const DROX_Shape& other) { SetShape(other); }
  DROX_Shape& operator=(const DROX_Shape& other);
  virtual ~DROX_Shape() = default;

  void SetEmpty();
  void SetShape(const RECT& r);
  void SetShape(const DROX_Shape& source);
  void SetShape(const TRectBaseShape& source);

  // Access. References and spans last until the region next changes.

  const TRectBaseShape& RectSet() const;
  const RECT& GetBoundRectangle() const { return RectSet().bound; }
  std::span<const RECT> GetRectArray() const { return RectSet().rects; }
  int GetRectCount() const { return static_cast<int>(RectSet().rects.size()); }
  int Width() const { return velmora::Width(GetBoundRectangle()); }
  int Height() const { return velmora::Height(GetBoundRectangle()); }

  // Tests and measures.

  bool IsShapeEmpty() const { return GetRectCount() == 0 || IsEmpty(GetBoundRectangle()); }
  bool IsIrregular() const { return GetRectCount() > 1; }
  bool IsPizzaBox() const;
  /// Compares bounds and rectangles: the same pixels cut up differently are not equal.
  bool IsEqual(const DROX_Shape& other) const;
  bool IsIntersect(const RECT& r) const;
  bool IsIntersect(const DROX_Shape& other) const;
  /// Counts all four edges of a rectangle as inside it.
  bool PtInShape(POINT p) const { return IsContain(RECT{p.x, p.y, p.x, p.y}); }
  /// Whether the region covers all of the argument; `ratio` receives the covered share. A rectangle without width or
  /// height is measured as a segment or a point, with edges counting as inside.
  bool IsContain(const RECT& r, float& ratio) const;
  bool IsContain(const RECT& r) const;
  bool IsContain(const DROX_Shape& other, float& ratio) const;
  bool IsContain(const DROX_Shape& other) const;
  int GetArea() const;
  int GetInterSectArea(const RECT& r) const;
  int GetInterSectArea(const DROX_Shape& other) const;

  /// The columns that the region spans in row `y`, or in the rows from `y` to `y + dy`; false when it has none there.
  bool GetShapeExtent(int y, int& left, int& right) const { return GetShapeExtent(y, 0, left, right); }
  bool GetShapeExtent(int y, int dy, int& left, int& right) const;
  /// The rows that the region spans in column `x`.
  bool GetShapeExtentVert(int x, int& top, int& bottom) const;
  /// The rows spanned in every column where a rectangle starts; false when the region misses the columns x to x + dx.
  bool GetShapeExtentVert(int x, int dx, int& top, int& bottom) const;

  /// Moves `p` along its row (column) to the nearest pixel of the region; false when there is none on that line.
  bool GetNearestPointHorz(POINT& p) const;
  bool GetNearestPointVert(POINT& p) const;
  /// The nearest point by Manhattan distance, right and bottom edges included.
  POINT GetNearestPoint(POINT p) const;

  /// The parts of rectangle `index` that stick out beyond the band below or above it, as Extension bits.
  int GetExtension(int index, RECT& left_part, RECT& right_part, bool below) const;
  /// Replaces `pieces` by the region's pizza-box pieces, from the top down, and returns their number.
  int ExtractShapes(STL_EXT_SHAPE_LIST<DROX_Shape>& pieces) const;

  // Adding.

  /// Adds `r`. In pizza mode bands are widened, stretched and bridged (within the given columns) so that the region
  /// stays one stack. That can fail where `r` meets it at a corner only, so ask IsPizzaBox afterwards.
  void Insert(RECT r, bool pizza = false, int min_left = INT32_MIN, int max_right = INT32_MAX);
  /// These return whether anything was not there yet.
  bool Union(RECT r);
  bool Union(const DROX_Shape& other);
  /// Adds a rectangle that the caller knows to overlap no other. Only the second form grows the bound.
  void AddRectToShape(RECT r);
  void AddRectToShapeComputeBRect(RECT r);
  /// Merges rectangles that continue each other downward. Unless forced, only when an insertion has noticed such a
  /// pair.
  void Reduce(bool force);

  // Cutting.

  /// Subtracts, and tells whether the result is a pizza box. With `keep_pizza` any other result is not applied.
  bool Remove(RECT cut, bool keep_pizza = false);
  bool Remove(const DROX_Shape& cut, bool keep_pizza = false);
  /// Subtracts `cut` widened by `dx` on both sides and by `dy` at its very top and bottom.
  void RemoveWithInflated(const DROX_Shape& cut, int dx, int dy);
  void RemoveAbove(int y);
  void RemoveBelow(int y);
  /// Drops one rectangle and leaves the bound as it is.
  void RemoveRect(int index);
  void RemoveRects(int (*select)(const RECT*));
  /// Keeps the common part. When there is none the answer is false and the region stays as it was.
  bool InterSection(const RECT& r, bool test_only = false);
  bool InterSection(const TRectBaseShape& other, bool test_only = false);
  bool InterSection(const DROX_Shape& other, bool test_only = false) {
    return InterSection(other.RectSet(), test_only);
  }
  void CreateSimmetricDifference(const DROX_Shape& other);

  // Moving.

  virtual void Offset(int dx, int dy);
  /// Becomes `source` with `convert` applied to the corners. The conversion must keep their order and orientation.
  void ConvertRects(const DROX_Shape& source, PointConverter convert, SIZE size, unsigned mode);
  /// Move a side outward by `distance`. Left and right move for every rectangle, top and bottom for the outermost.
  void IncLeftSide(int distance) { MoveVerticalSides(-distance, 0); }
  void IncRightSide(int distance) { MoveVerticalSides(0, distance); }
  void IncTopSide(int distance);
  void IncBottomSide(int distance);
  void IncLeftSideTo(int x) { IncLeftSide(GetBoundRectangle().left - x); }
  void IncRightSideTo(int x) { IncRightSide(x - GetBoundRectangle().right); }
  void IncTopSideTo(int y) { IncTopSide(GetBoundRectangle().top - y); }
  void IncBottomSideTo(int y) { IncBottomSide(y - GetBoundRectangle().bottom); }

 protected:
  /// A derived shape holds the region as an outline too; the form that was edited last is the master.
  enum class Master : uint8_t { kRects, kOutline, kBoth };

  /// Recomputes `set_` from the outline.
  virtual void UpdateShape() const {}
  /// The rectangles, current and about to be changed.
  TRectBaseShape& EditRects();
  static RECT BoundOf(std::span<const RECT> rects);

  mutable TRectBaseShape set_;
  mutable Master master_ = Master::kRects;
  mutable bool reduced_ = true;  // no pair of rectangles is known to await Reduce

 private:
  void Place(const RECT& r);
  void EraseAt(size_t index);
  void NoteContinuation(const RECT& a, const RECT& b);
  bool StartWith(const RECT& r);
  void InsertDisjointly(RECT r, bool nested);
  void InsertOverTopOf(size_t index, const RECT& r);
  void InsertWithinRowsOf(size_t index, const RECT& r);
  void InsertIntoStack(const RECT& r, int min_left, int max_right);
  void StackBelow(RECT r, int min_left, int max_right);
  void StackAbove(RECT r, int min_left, int max_right);
  void WidenBands(RECT r);
  void MakePizzaBox();
  void MoveVerticalSides(int left_shift, int right_shift);
};

}  // namespace velmora
