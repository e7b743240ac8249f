// Points and pixels on a PDF page.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace velmora::karvo {

inline constexpr double kPointsPerInch = 72.0;

// The resolution of `pixels` laid over `points`, negative along a box whose corners are given the other way round;
// nothing where the length is none, or so much smaller than the picture that the figure exceeds what a resolution
// holds.
inline std::optional<int32_t> DotsPerInch(double pixels, double points) {
  const double dpi = std::round(pixels * kPointsPerInch / points);
  if (!(std::abs(dpi) <= std::numeric_limits<int32_t>::max())) return std::nullopt;
  return static_cast<int32_t>(dpi);
}

}  // namespace velmora::karvo
