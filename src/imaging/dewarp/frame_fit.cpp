/*
 * Adjusts a correcting transform in place so that page and output frame match, along one of two
 * paths: one fits the box of eight control points to the frame with four anchors, the other only
 * shifts the map. Both look at the up direction of the inverse map and, on a quarter turn,
 * exchange width and height in the caller's size and report it. The margin computation takes such
 * a flag, sends the first and last output rows through the page shape, and maps their ends back to
 * the source.
 */
#include "imaging/dewarp/frame_fit.h"

#include <algorithm>
#include <array>

#include "core/tunables/tunable.h"
#include "geometry/page_shape/row_maps.h"
#include "geometry/transform/matrix.h"
#include "image/image.h"

namespace velmora {
namespace {

DOUBLE_THRESHOLD control_point_position("img_3d_controlpointposition", 0.2);

// At one half the two control points of a side meet in its middle; a larger fraction would make
// them change places.
constexpr double kMostControlPosition = 0.5;

// Only a quarter turn exchanges the sides of the output; a half turn keeps them.
bool TurnsByAQuarter(MappedDirection direction) {
  return direction == MappedDirection::kRight || direction == MappedDirection::kLeft;
}

CTransform Shifted(double dx, double dy) {
  CTransform shift;
  shift.Shift(dx, dy);
  return shift;
}

}  // namespace

double ControlPointPosition() { return std::clamp(control_point_position.Get(), 0.0, kMostControlPosition); }

BoundingBox TransformedBoundingBox(SIZE size, const CTransform& map) {
  // Starts inside out, so that the first corner sets all four limits.
  BoundingBox box = {kInfiniteDistance, -kInfiniteDistance, kInfiniteDistance, -kInfiniteDistance};
  const double w = size.cx, h = size.cy;
  // A perspective keeps straight edges straight, so the corners alone give the limits as long as
  // the rectangle does not cross the line that maps to infinity.
  for (const CTPoint& corner : {CTPoint(0, 0), CTPoint(w, 0), CTPoint(0, h), CTPoint(w, h)}) {
    const CTPoint p = map.UV2XY(corner);
    box.xMin = std::min(box.xMin, p.x), box.xMax = std::max(box.xMax, p.x);
    box.yMin = std::min(box.yMin, p.y), box.yMax = std::max(box.yMax, p.y);
  }
  return box;
}

void FitOutputFrameAnchors(const CImage& source, SIZE& out_size, CTransform& map, bool& quarter_turn, int left,
                           int right) {
  const CTransform inverse = Invert(map);
  quarter_turn = false;
  const double c = ControlPointPosition();
  // Read before the exchange below: the control points belong to the unturned size, the anchors to
  // the turned one.
  const int w = out_size.cx, h = out_size.cy;
  const int cw = static_cast<int>(c * w), ch = static_cast<int>(c * h);
  // Two points on each side, away from the corners: with a fraction of 0.2 and a size of 1000 by
  // 2000, the top has (200,0) and (800,0). The box need not contain the page corners, so the tips
  // of a slanted page may end up outside the frame.
  const std::array<CTPoint, 8> control = {CTPoint(cw, 0),     CTPoint(w - cw, 0), CTPoint(w, ch),
                                          CTPoint(w, h - ch), CTPoint(w - cw, h), CTPoint(cw, h),
                                          CTPoint(0, h - ch), CTPoint(0, ch)};
  double x_min = kInfiniteDistance, x_max = -kInfiniteDistance, y_min = kInfiniteDistance, y_max = -kInfiniteDistance;
  for (const CTPoint& point : control) {
    const CTPoint p = inverse.XY2UV(point);
    x_min = std::min(x_min, p.x), x_max = std::max(x_max, p.x);
    y_min = std::min(y_min, p.y), y_max = std::max(y_max, p.y);
  }
  if (TurnsByAQuarter(MapUpDirection(inverse.b.data(), source.GetSize()))) {
    std::swap(out_size.cx, out_size.cy);
    quarter_turn = true;
  }
  const double w2 = out_size.cx, h2 = out_size.cy;
  const std::array<CTPoint, 4> object = {CTPoint(x_min, y_min), CTPoint(x_max, y_min), CTPoint(x_min, y_max),
                                         CTPoint(x_max, y_max)};
  // Same corner order as in `object`, since the anchors are paired by index. With a width of 1000,
  // left 30 and right 20, x_min goes to 30 and x_max to 980.
  const std::array<CTPoint, 4> image = {CTPoint(left, 0), CTPoint(w2 - right, 0), CTPoint(left, h2),
                                        CTPoint(w2 - right, h2)};
  CTransform fit;
  fit.SetAnchorCoords(object, image);
  map = Invert(fit * inverse);
}

void FitOutputFrameShifts(const CImage& source, SIZE& out_size, CTransform& map, bool& quarter_turn) {
  CTransform inverse = Invert(map);
  quarter_turn = false;
  const int w = source.Width(), h = source.Height();
  if (TurnsByAQuarter(MapUpDirection(inverse.b.data(), source.GetSize()))) {
    quarter_turn = true;
    std::swap(out_size.cx, out_size.cy);
    // Half the difference of the sides separates the centres of the upright and the turned page:
    // for 600 by 800 they are (300,400) and (400,300), 100 apart on each axis.
    const double d = (h - w) * 0.5;
    inverse = Shifted(d, -d) * inverse;
    map = Invert(inverse);
  }
  // Both helpers refresh the map and its inverse together, because the next box may be taken
  // through either one.
  const auto primary = [&](double dx, double dy) {
    map = Shifted(dx, dy) * map;
    inverse = Invert(map);
  };
  const auto secondary = [&](double dx, double dy) {
    inverse = inverse * Shifted(dx, dy);
    map = Invert(inverse);
  };
  const SIZE source_size = {w, h};
  const double out_w = out_size.cx, out_h = out_size.cy;

  // Each of the four passes handles one source edge and measures the box anew, as the earlier
  // shifts have moved it. A positive yMin means that a strip at the top of the source lies outside
  // the frame's box.
  BoundingBox box = TransformedBoundingBox(out_size, inverse);
  if (box.yMin > 0) {
    primary(0, -box.yMin);
    box = TransformedBoundingBox(source_size, map);
    // After a quarter turn the vertical of the source runs along the output's x, so the remaining
    // gap is read from the width.
    if (quarter_turn ? out_w > box.xMax : out_h > box.yMax)
      secondary(0, quarter_turn ? out_w - box.xMax : out_h - box.yMax);
  }
  box = TransformedBoundingBox(out_size, inverse);
  if (box.xMin > 0) {
    primary(-box.xMin, 0);
    box = TransformedBoundingBox(source_size, map);
    if (quarter_turn ? out_h > box.yMax : out_w > box.xMax)
      secondary(quarter_turn ? out_h - box.yMax : out_w - box.xMax, 0);
  }
  box = TransformedBoundingBox(out_size, inverse);
  if (w > box.xMax) {
    primary(w - box.xMax, 0);
    box = TransformedBoundingBox(source_size, map);
    if (quarter_turn ? box.yMin > 0 : box.xMin > 0) secondary(quarter_turn ? -box.yMin : -box.xMin, 0);
  }
  box = TransformedBoundingBox(out_size, inverse);
  if (h > box.yMax) {
    primary(0, h - box.yMax);
    box = TransformedBoundingBox(source_size, map);
    if (quarter_turn ? box.xMin > 0 : box.yMin > 0) secondary(0, quarter_turn ? -box.xMin : -box.yMin);
  }
}

ShapeMargins PageShapeMargins(SIZE out_size, const CTransform& map, const CPageShapeInfo& shape, bool quarter_turn) {
  ShapeMargins margins;
  ShapeRowMap row;
  PrepareInverseRow(shape, row);
  // The row maps hold straightLength entries; when that is the width, the last entry stands in for the right edge.
  const auto at = [&](size_t position) {
    const size_t last = row.x.empty() ? 0 : row.x.size() - 1;
    const size_t i = std::min(position, last);
    return row.x.empty() ? CTPoint(static_cast<double>(position), 0) : CTPoint(row.x[i], row.y[i]);
  };
  // A negative width would become a huge index when converted to size_t.
  const size_t width = static_cast<size_t>(std::max(0, static_cast<int>(out_size.cx)));
  MapDestRow(shape, 0, row);
  // Both ends are read before the next MapDestRow call, which refills the same row.
  CTPoint p0 = map.XY2UV(at(0)), p1 = map.XY2UV(at(width));
  MapDestRow(shape, out_size.cy, row);
  CTPoint p2 = map.XY2UV(at(0)), p3 = map.XY2UV(at(width));

  const double c = ControlPointPosition();
  const int ch = static_cast<int>(c * out_size.cy);
  const int controls[2] = {ch, static_cast<int>(out_size.cy) - ch};
  // Interpolates along the edge from a to b: for (10,0), (30,100) and v = 20 by y, t is 0.2 and
  // the result 14. An edge with no extent in that direction yields the coordinate of a instead of
  // a division by zero.
  const auto along = [](const CTPoint& a, const CTPoint& b, double v, bool by_y) {
    const double from = by_y ? a.y : a.x, to = by_y ? b.y : b.x;
    if (to == from) return by_y ? a.x : a.y;
    const double t = (v - from) / (to - from);
    return by_y ? a.x + (b.x - a.x) * t : a.y + (b.y - a.y) * t;
  };
  double first[2], second[2];
  if (!quarter_turn) {
    for (int k = 0; k < 2; ++k) {
      const double y = controls[k];
      // Only the left edge decides whether the control row is crossed; the right edge may be
      // extended beyond its ends. Otherwise the outermost ends are taken.
      if (p0.y <= y && y <= p2.y) {
        first[k] = along(p0, p2, y, true);
        second[k] = along(p1, p3, y, true);
      } else {
        first[k] = std::min(p0.x, p2.x);
        second[k] = std::max(p1.x, p3.x);
      }
    }
    // The innermost crossing counts on each side: lefts of 12 and 20 and rights of 980 and 970 in
    // a width of 1000 give margins of 20 and 30. An edge outside the frame gives a negative
    // margin.
    margins.left = std::max(first[0], first[1]);
    margins.right = out_size.cx - std::min(second[0], second[1]);
  } else {
    // When the page is turned the other way, the corners are exchanged with their opposites, so
    // that the left edge again runs from the larger x at p0 to the smaller at p2. The returned
    // corners keep this new order.
    const bool relabelled = p2.x > p0.x;
    if (relabelled) {
      const auto truncated = [](const CTPoint& p) { return CTPoint(static_cast<int>(p.x), static_cast<int>(p.y)); };
      const CTPoint old0 = p0, old1 = p1, old2 = p2, old3 = p3;
      p0 = truncated(old3), p3 = old0, p1 = truncated(old2), p2 = truncated(old1);
    }
    for (int k = 0; k < 2; ++k) {
      const double v = controls[k];
      if (p2.x <= v && v <= p0.x) {
        first[k] = along(p2, p0, v, false);
        second[k] = along(p3, p1, v, false);
      } else {
        first[k] = std::min(p0.y, p2.y);
        second[k] = std::max(p1.x, p3.x);
      }
    }
    if (!relabelled) {
      margins.left = std::max(first[0], first[1]);
      margins.right = out_size.cx - std::min(second[0], second[1]);
    } else {
      margins.right = std::min(first[0], first[1]);
      margins.left = out_size.cx - std::max(second[0], second[1]);
    }
  }
  margins.corners[0] = p0, margins.corners[1] = p1, margins.corners[2] = p2, margins.corners[3] = p3;
  return margins;
}

}  // namespace velmora
