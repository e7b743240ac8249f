// Two boxes that a test host sets between page tests: a user zone that the OCR test puts on the page, and an area of
// interest that limits what the debug page display shows.
#pragma once

#include <velmora/test_tools.h>

#include "core/tools/coordinates.h"

namespace velmora {

const I2BOX& TestUserZone();

// is_inside_area_of_interest is false while no area is set; the bounds belong to the area.

}  // namespace velmora
