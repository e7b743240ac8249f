#include "forms/register/zone_rect_limits.h"

#include <algorithm>

#include "geometry/transform/transform.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kQuarterInch = 4;    // an edge may lie a quarter inch outside
constexpr int kFortiethInch = 40;  // a far edge must lie 1/40 inch inside
constexpr int kSmallestInside = 3;

// One axis: the near edge `low` and the far edge `high` on an image of `size` pixels.
bool LimitAxis(int& low, int& high, int dpi, int size) {
  const int quarter = dpi / kQuarterInch, fortieth = dpi / kFortiethInch;
  bool outside = false;
  int moved_low;
  if (low < 0) {
    outside |= low < -quarter;
    low = 0;
    moved_low = 1;
  } else {
    outside |= low > size + fortieth;
    moved_low = low + 1;
  }
  if (high > size) {
    outside |= high > size + quarter;
    high = size - 1;
    low = std::min(moved_low, size - kSmallestInside);
  } else {
    outside |= high < fortieth;
  }
  return outside;
}

int Rounded(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

RECERR LimitZoneRect(RECT* rect, int dpi_x, int dpi_y, int width, int height) {
  const bool out_x = LimitAxis(rect->left, rect->right, dpi_x, width);
  const bool out_y = LimitAxis(rect->top, rect->bottom, dpi_y, height);
  return out_x || out_y ? ZONE_OUTOFTHEIMAGE_ERR : REC_OK;
}

void MapRectCorners(const CTransform* transform, RECT* rect, CTPoint* top_left, CTPoint* bottom_left,
                    CTPoint* top_right, CTPoint* bottom_right) {
  if (!transform) return;
  *top_left = transform->UV2XY(CTPoint(rect->left, rect->top));
  *top_right = transform->UV2XY(CTPoint(rect->right, rect->top));
  *bottom_right = transform->UV2XY(CTPoint(rect->right, rect->bottom));
  *bottom_left = transform->UV2XY(CTPoint(rect->left, rect->bottom));
  rect->left = Rounded(std::min(top_left->x, bottom_left->x));
  rect->top = Rounded(std::min(top_left->y, top_right->y));
  rect->right = Rounded(std::max(top_right->x, bottom_right->x));
  rect->bottom = Rounded(std::max(bottom_left->y, bottom_right->y));
}

}  // namespace velmora
