/*
 * Checks the two steps that bring a zone's rectangle onto a page: mapping it from the template and
 * limiting it to the image.
 */
#include "forms/register/zone_rect_limits.h"

#include <gtest/gtest.h>

#include "geometry/transform/transform.h"

namespace velmora {
namespace {

TEST(LimitZoneRect, PullsRectanglesOntoTheImageAndSaysWhenTheyLayTooFarOut) {
  // 300 dpi on 2480 × 3508: a quarter inch is 75 pixels, a fortieth 7.
  const struct {
    // 80 pixels out exceeds the 75 allowed and 70 does not; a width of 6 falls short of 7. The
    // rectangle is limited even when an error is returned, with 2479 and 3507 as the last column
    // and row.
    RECT in, out;
    RECERR status;
  } cases[] = {
      {{-80, 100, 500, 200}, {0, 100, 500, 200}, ZONE_OUTOFTHEIMAGE_ERR},
      {{-70, 100, 500, 200}, {0, 100, 500, 200}, REC_OK},
      {{2400, 100, 2500, 200}, {2401, 100, 2479, 200}, REC_OK},
      {{0, 100, 6, 200}, {0, 100, 6, 200}, ZONE_OUTOFTHEIMAGE_ERR},
      {{100, 3400, 200, 3600}, {100, 3401, 200, 3507}, ZONE_OUTOFTHEIMAGE_ERR},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    RECT rect = test.in;
    EXPECT_EQ(LimitZoneRect(&rect, 300, 300, 2480, 3508), test.status);
    EXPECT_EQ(rect.left, test.out.left);
    EXPECT_EQ(rect.top, test.out.top);
    EXPECT_EQ(rect.right, test.out.right);
    EXPECT_EQ(rect.bottom, test.out.bottom);
  }
}

TEST(MapRectCorners, MovesTemplateRectanglesOntoThePage) {
  RECT rect = {10, 20, 110, 70};
  MapRectCorners(nullptr, &rect);
  EXPECT_EQ(rect.left, 10);
  CTransform shift;
  // The mapping runs against the transform, so the shift is subtracted: 10 - 5 = 5 and 20 + 3 =
  // 23. Without a transform the rectangle stays as it is.
  shift.Shift(5, -3);  // page to template
  MapRectCorners(&shift, &rect);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 23);
  EXPECT_EQ(rect.right, 105);
  EXPECT_EQ(rect.bottom, 73);
}

}  // namespace
}  // namespace velmora
