#pragma once

#include <atomic>

namespace velmora {

// What a host sets for the whole process, through ImfEL, ImfEA and ImfEnableBMPPalette.
struct ImfSwitches {
  std::atomic<int> reserved = 1;
  std::atomic<int> jbig2_arithmetic = 1;
  std::atomic<int> bmp_palette = 1;
};

inline constinit ImfSwitches imf_switches;

}  // namespace velmora
