#include "forms/register/zone_rect_limits.h"

#include <algorithm>

#include "geometry/transform/transform.h"

namespace velmora {
namespace {

constexpr int kOutsideParts = 4;  // a quarter inch may stick out
constexpr int kNearParts = 40;    // a far edge within a fortieth of an inch of the near border is out
constexpr int kLeastExtent = 3;   // pixels that a pulled-in rectangle keeps

struct AxisLimit {
  int outside;
  int near;
  int extent;
};

// One axis: the near edge `low` and the far edge `high`.
RECERR LimitAxis(int& low, int& high, const AxisLimit& limit) {
  RECERR status = REC_OK;
  int low_if_pulled = 0;
  if (low < 0) {
    if (low < -limit.outside) status = ZONE_OUTOFTHEIMAGE_ERR;
    low = 0;
    low_if_pulled = 1;
  } else {
    if (low > limit.extent + limit.near) status = ZONE_OUTOFTHEIMAGE_ERR;
    low_if_pulled = low + 1;
  }
  if (high > limit.extent) {
    if (high > limit.extent + limit.outside) status = ZONE_OUTOFTHEIMAGE_ERR;
    high = limit.extent - 1;
    low = std::min(low_if_pulled, limit.extent - kLeastExtent);
  } else if (high < limit.near) {
    status = ZONE_OUTOFTHEIMAGE_ERR;
  }
  return status;
}

}  // namespace

RECERR LimitZoneRect(RECT* rect, int dpi_x, int dpi_y, int width, int height) {
  const RECERR horizontal = LimitAxis(rect->left, rect->right, {dpi_x / kOutsideParts, dpi_x / kNearParts, width});
  const RECERR vertical = LimitAxis(rect->top, rect->bottom, {dpi_y / kOutsideParts, dpi_y / kNearParts, height});
  return horizontal != REC_OK ? horizontal : vertical;
}

namespace {

// The bounding box of the rectangle's corners, each moved by `map`, rounded.
template <class Map>
void MapCorners(RECT* rect, Map map) {
  const CTPoint top_left = map(CTPoint(rect->left, rect->top));
  const CTPoint top_right = map(CTPoint(rect->right, rect->top));
  const CTPoint bottom_right = map(CTPoint(rect->right, rect->bottom));
  const CTPoint bottom_left = map(CTPoint(rect->left, rect->bottom));
  const auto round = [](double value) { return static_cast<int>(value + 0.5); };
  rect->left = round(std::min(top_left.x, bottom_left.x));
  rect->top = round(std::min(top_left.y, top_right.y));
  rect->right = round(std::max(top_right.x, bottom_right.x));
  rect->bottom = round(std::max(bottom_left.y, bottom_right.y));
}

}  // namespace

void MapRectCorners(const CTransform* transform, RECT* rect) {
  if (!transform) return;
  MapCorners(rect, [&](const CTPoint& point) { return transform->UV2XY(point); });
}

void MapRectToTemplate(const CTransform& transform, RECT* rect) {
  MapCorners(rect, [&](const CTPoint& point) { return transform.XY2UV(point); });
}

}  // namespace velmora
