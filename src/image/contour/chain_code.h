// Outlines run along pixel edges from corner to corner, with the object on their right. Corner (x, y) is the top-left
// corner of pixel (x, y).
#pragma once

#include <velmora/types.h>

#include <cstdint>

namespace velmora {

// One move of an outline. `End` closes the chains of ImageContur and ImageContur0.
enum class ChainCode : uint8_t { Up, Right, Down, Left, End = 0xFF };

constexpr ChainCode TurnedRight(ChainCode code) { return static_cast<ChainCode>((static_cast<int>(code) + 1) & 3); }
constexpr ChainCode TurnedLeft(ChainCode code) { return static_cast<ChainCode>((static_cast<int>(code) + 3) & 3); }
constexpr bool IsVertical(ChainCode code) { return code == ChainCode::Up || code == ChainCode::Down; }

constexpr POINT Moved(POINT corner, ChainCode code) {
  return {corner.x + (code == ChainCode::Right) - (code == ChainCode::Left),
          corner.y + (code == ChainCode::Down) - (code == ChainCode::Up)};
}

// The pixel on the right of the edge that leaves `corner` in the direction `code`.
constexpr POINT PixelOnRight(POINT corner, ChainCode code) {
  return {corner.x - (code == ChainCode::Down || code == ChainCode::Left),
          corner.y - (code == ChainCode::Up || code == ChainCode::Left)};
}
constexpr POINT PixelOnLeft(POINT corner, ChainCode code) { return PixelOnRight(corner, TurnedLeft(code)); }

// A move that has been made.
struct OutlineStep {
  POINT corner;  // where it ended
  ChainCode direction;

  // The pixels on either side of the edge: that of the followed object or region, and the one across from it.
  constexpr POINT Inside() const { return PixelOnRight(corner, TurnedRight(direction)); }
  constexpr POINT Outside() const { return PixelOnLeft(corner, TurnedLeft(direction)); }
};

}  // namespace velmora
