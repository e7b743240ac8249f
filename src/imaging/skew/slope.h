// A slope point names a quarter turn and a skew at once: it is (skew per 1000, 1000), turned by that quarter turn.
#pragma once

#include <velmora/image_types.h>

namespace velmora {

inline constexpr int kSlopeUnit = 1000;

// Text runs `dy` rows down for `dx` columns to the right once the page has been turned by `turn`.
struct SplitSlope {
  IMG_ROTATE turn;
  int64_t dy, dx;

  int PerThousand() const { return static_cast<int>(dy * kSlopeUnit / dx); }
  bool IsCorrectable() const { return dx > 0 && (dy < 0 ? -dy : dy) * kSlopeUnit <= dx * kSteepest; }
  bool IsBelow(int64_t per_thousand) const { return (dy < 0 ? -dy : dy) * kSlopeUnit < per_thousand * dx; }

  static constexpr int kSteepest = 578;  // 30 degrees
};

constexpr SplitSlope SlopeToRotation(POINT slope) {
  const int64_t x = slope.x, y = slope.y;
  if (-y <= x && x <= y) return {ROT_NO, x, y};
  if (-x <= y && y <= x) return {ROT_LEFT, -y, x};
  if (y <= x && x <= -y) return {ROT_DOWN, -x, -y};
  return {ROT_RIGHT, y, -x};
}

// A mirrored turn, which a deskew cannot make, leaves the page unturned rather than upside down: half a turn would
// be right for none of the mirrored quarter turns, and turning a page the wrong way loses its reading.
constexpr POINT SlopePoint(IMG_ROTATE turn, int skew) {
  switch (turn) {
    case ROT_LEFT: return {kSlopeUnit, -skew};
    case ROT_DOWN: return {-skew, -kSlopeUnit};
    case ROT_RIGHT: return {-kSlopeUnit, skew};
    default: return {skew, kSlopeUnit};
  }
}

}  // namespace velmora
