#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

// Truncates like a cast, but is defined for the huge and non-finite values that arise near a vanishing line.
inline int SaturateToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace velmora
