// Windows of 4 x 4 pixels as 16-bit codes, read row by row from the highest bit.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

inline constexpr unsigned kPatternCodes = 1 << 16;
inline constexpr unsigned kWhitePattern = 0, kBlackPattern = kPatternCodes - 1;

// Where a pattern is at home.
enum class PatternClass : uint8_t { kAnywhere, kPrint, kDenseScreen, kLightScreen, kWhite, kBlack };

// For each code, the smallest among its turned and mirrored forms.
std::span<const uint16_t> CanonicalPatterns();
std::span<const PatternClass> PatternClasses();

// The 3 x 3 code around one of the four inner pixels; (0, 0) is the upper left one.
constexpr unsigned InnerWindow(unsigned code, int x, int y) {
  const auto row = [&](int i) { return code >> (13 - 4 * (y + i) - x) & 7; };
  return row(0) << 6 | row(1) << 3 | row(2);
}

}  // namespace velmora
