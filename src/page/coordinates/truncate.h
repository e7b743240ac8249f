#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora {

// Toward zero. Matrices come from files, so a value may be anything: it saturates, and a NaN is 0.
inline int TruncateCoordinate(double value) {
  return std::isnan(value) ? 0 : static_cast<int>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

// To the nearest for values that are not negative; the others lean toward zero.
inline int RoundCoordinate(double value) { return TruncateCoordinate(value + 0.5); }

}  // namespace velmora
