#include "core/testing/test_areas.h"

namespace velmora {

namespace {

// Plain values: a host sets them between page tests, and the display only reads them.
I2BOX user_zone;
I2BOX area_of_interest;

I2BOX BoxOf(TEST_BOX box) {
  I2BOX result;
  result.left = box.left;
  result.top = box.top;
  result.right = box.right;
  result.bottom = box.bottom;
  return result;
}

}  // namespace

const I2BOX& TestUserZone() { return user_zone; }

}  // namespace velmora

using namespace velmora;

void set_wysttest_user_zone(TEST_BOX box) { user_zone = BoxOf(box); }

void set_wysttest_area_of_interest(TEST_BOX box) { area_of_interest = BoxOf(box); }

INTBOOL is_inside_area_of_interest(int x, int y) {
  if (area_of_interest.is_empty()) return false;
  const auto column = static_cast<int16_t>(x), row = static_cast<int16_t>(y);
  return area_of_interest.left <= column && column <= area_of_interest.right && area_of_interest.top <= row &&
         row <= area_of_interest.bottom;
}
