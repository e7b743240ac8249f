#include "forms/register/zone_rect_limits.h"

#include <gtest/gtest.h>

#include "geometry/transform/transform.h"
#include "support/error.h"

namespace velmora {
namespace {

TEST(ZoneRectLimits, PullsZonesInsideAndRefusesThoseFarOut) {
  // A 300 dpi A4 page: a quarter inch is 75 pixels, 1/40 inch 7.
  const struct {
    RECT rect;
    RECT limited;
    RECERR result;
  } cases[] = {
      {{-80, 100, 500, 200}, {0, 100, 500, 200}, ZONE_OUTOFTHEIMAGE_ERR},
      {{-70, 100, 500, 200}, {0, 100, 500, 200}, REC_OK},
      {{2400, 100, 2500, 200}, {2401, 100, 2479, 200}, REC_OK},
      {{0, 100, 6, 200}, {0, 100, 6, 200}, ZONE_OUTOFTHEIMAGE_ERR},
      {{100, 3400, 300, 3600}, {100, 3401, 300, 3507}, ZONE_OUTOFTHEIMAGE_ERR},
      {{100, 3490, 300, 3550}, {100, 3491, 300, 3507}, REC_OK},
  };
  for (const auto& test : cases) {
    RECT rect = test.rect;
    EXPECT_EQ(LimitZoneRect(&rect, 300, 300, 2480, 3508), test.result) << test.rect.left << ' ' << test.rect.top;
    EXPECT_EQ(rect.left, test.limited.left);
    EXPECT_EQ(rect.top, test.limited.top);
    EXPECT_EQ(rect.right, test.limited.right);
    EXPECT_EQ(rect.bottom, test.limited.bottom);
  }
}

TEST(ZoneRectLimits, MapsCornersThroughTheTransform) {
  const CTransform identity;
  RECT rect = {10, 20, 110, 220};
  CTPoint corners[4];
  MapRectCorners(&identity, &rect, &corners[0], &corners[1], &corners[2], &corners[3]);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 220);
  EXPECT_EQ(corners[1].x, 10);  // bottom left
  EXPECT_EQ(corners[1].y, 220);
  EXPECT_EQ(corners[2].x, 110);  // top right
  MapRectCorners(nullptr, &rect, &corners[0], &corners[1], &corners[2], &corners[3]);
  EXPECT_EQ(rect.right, 110);
}

}  // namespace
}  // namespace velmora
