// How the quantizer divides and measures colour space.
#pragma once

#include <array>
#include <cstdint>

namespace velmora::color_cells {

using Cell = std::array<int, 3>;

// A cell is 8, 4 and 8 values wide.
inline constexpr Cell kShift = {3, 2, 3};
inline constexpr Cell kLastCell = {31, 63, 31};
inline constexpr int kCellCount = 1 << 16;

constexpr int IndexOf(const Cell& cell) { return cell[0] << 11 | cell[1] << 5 | cell[2]; }
constexpr Cell CellOf(const uint8_t* color) {
  return {color[0] >> kShift[0], color[1] >> kShift[1], color[2] >> kShift[2]};
}

// Calls `visit(cell)` for a cuboid, both bounds included.
template <class Visit>
void ForEachCell(const Cell& lower, const Cell& upper, Visit visit) {
  for (int a = lower[0]; a <= upper[0]; ++a) {
    for (int b = lower[1]; b <= upper[1]; ++b) {
      for (int c = lower[2]; c <= upper[2]; ++c) visit(Cell{a, b, c});
    }
  }
}

constexpr bool IsSmallPalette(int colors) { return colors <= 16; }

// A large palette can afford to follow the eye, which is keenest in green.
constexpr Cell ChannelWeights(int colors) { return IsSmallPalette(colors) ? Cell{1, 1, 1} : Cell{2, 3, 1}; }

}  // namespace velmora::color_cells
