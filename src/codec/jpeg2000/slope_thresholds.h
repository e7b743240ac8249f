#pragma once

#include <cstdint>

#include "core/settings/keys/image_file.h"

namespace velmora {

// The ends of the range from which a JPEG 2000 quality chooses its slope threshold, by the current settings.
inline void GetJP2KSlopeThresholds(bool colour, uint16_t* minimum, uint16_t* maximum) {
  const auto colour_threshold = [](int set, int with_weights) {
    constexpr int kUnweightedRise = 250;
    return set != UINT16_MAX ? set : with_weights + (sts_ImfJP2KNoColorWeights ? kUnweightedRise : 0);
  };
  *minimum = static_cast<uint16_t>(colour ? colour_threshold(sts_ImfJP2KColorSlopeThrMin, 50550)
                                          : sts_ImfJP2KGraySlopeThrMin.Get());
  *maximum = static_cast<uint16_t>(colour ? colour_threshold(sts_ImfJP2KColorSlopeThrMax, 52550)
                                          : sts_ImfJP2KGraySlopeThrMax.Get());
}

}  // namespace velmora
