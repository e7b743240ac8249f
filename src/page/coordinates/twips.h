// Pixels to twips, a twentieth of a point, as stored documents and the book size count lengths.
#pragma once

#include <cstdint>

namespace velmora {

inline constexpr int kTwipsPerInch = 1440;

// To the nearest twip; an image without a resolution has no length in twips, so it gives 0.
inline int ToTwips(int pixels, int dpi) {
  return dpi ? static_cast<int>((int64_t{pixels} * kTwipsPerInch + dpi / 2) / dpi) : 0;
}

}  // namespace velmora
