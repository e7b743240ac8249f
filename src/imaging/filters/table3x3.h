// The code of a pixel's 3 x 3 window, and tables indexed by it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace velmora {

using Table3x3 = std::array<uint8_t, 512>;

// A set bit is a black pixel.
struct Window3x3 {
  static constexpr unsigned kTopLeft = 256, kTop = 128, kTopRight = 64;
  static constexpr unsigned kLeft = 32, kCentre = 16, kRight = 8;
  static constexpr unsigned kBottomLeft = 4, kBottom = 2, kBottomRight = 1;

  static constexpr unsigned kAll = 511;
  static constexpr unsigned kRing = kAll & ~kCentre;
  static constexpr unsigned kBeside = kLeft | kRight;
  static constexpr unsigned kAboveAndBelow = kTop | kBottom;
  static constexpr unsigned kSides = kBeside | kAboveAndBelow;
  static constexpr unsigned kCorners = kRing & ~kSides;
  static constexpr unsigned kLowerRightSquare = kCentre | kRight | kBottom | kBottomRight;

  // Octal, so each digit is a row.
  using Shapes = std::array<unsigned, 4>;
  static constexpr Shapes kSquares = {0660, 0330, 0066, 0033};    // the 2 x 2 squares around the centre
  static constexpr Shapes kEdges = {0700, 0007, 0444, 0111};      // the outer rows and columns
  static constexpr Shapes kHalves = {0770, 0077, 0666, 0333};     // two rows or two columns
  static constexpr Shapes kHalfRings = {0750, 0057, 0646, 0313};  // those without the centre
  static constexpr Shapes kOpposites = {0050, 0202, 0401, 0104};  // the ends of the lines through the centre

  unsigned code;

  constexpr bool IsBlack() const { return HasAny(kCentre); }
  constexpr bool HasAny(unsigned pixels) const { return (code & pixels) != 0; }
  constexpr bool HasAll(unsigned pixels) const { return (code & pixels) == pixels; }
  constexpr int Neighbours() const { return std::popcount(code & kRing); }
  constexpr Window3x3 Inverted() const { return {kAll & ~code}; }

  constexpr bool FillsOneOf(const Shapes& shapes) const {
    return std::ranges::any_of(shapes, [this](unsigned shape) { return HasAll(shape); });
  }
  constexpr bool TouchesAll(const Shapes& shapes) const { return !Inverted().FillsOneOf(shapes); }
  constexpr bool NeighboursAreOneOf(const Shapes& shapes) const {
    return std::ranges::find(shapes, code & kRing) != shapes.end();
  }
};

// Each entry is `rule(window)`: 1 for a pixel that becomes black.
template <class Rule>
constexpr Table3x3 MakeTable3x3(Rule rule) {
  Table3x3 table{};
  for (unsigned code = 0; code < table.size(); ++code) table[code] = rule(Window3x3{code});
  return table;
}

// The table that does to white what `table` does to black.
constexpr Table3x3 DualTable(const Table3x3& table) {
  return MakeTable3x3([&](Window3x3 window) { return !table[window.Inverted().code]; });
}

}  // namespace velmora
