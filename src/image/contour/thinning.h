// Thinning peels an object's outlines, pass after pass, until a skeleton one pixel wide is left. Pixels outside `clip`
// are neither read nor changed.
#pragma once

#include <velmora/types.h>

#include <algorithm>
#include <span>

#include "image/kernels/bit_tables.h"
#include "image/kernels/bit_words.h"

namespace velmora {

class CImage;

// The number of stretches of black in a ring of neighbours; none when all are black.
constexpr int RingStretches(uint8_t ring) { return BitCountTable[ring & ~std::rotl(ring, 1)]; }

// A pixel may go when it is no line end and its black neighbours hold together without it.
constexpr bool ThinDeletePredicate(uint8_t code) {
  const uint8_t ring = NeighbourRingTable[code];
  const uint8_t direct = ring & NeighbourRingTable[kNorth | kWest | kEast | kSouth];
  // Two direct neighbours touch across the corner between them, whatever its colour.
  const uint8_t bridged_corners = std::rotl(direct, 1) & std::rotr(direct, 1);
  return BitCountTable[code] >= 2 && RingStretches(ring | bridged_corners) <= 1;
}

// A line end or a small bump: up to three black neighbours, next to each other.
constexpr bool ThinSpurPredicate(uint8_t code) {
  return BitCountTable[code] <= 3 && RingStretches(NeighbourRingTable[code]) == 1;
}

// By neighbourhood code: 255 for a pixel that a pass removes, else 0.
inline constexpr ByteTable ThinDeleteTable =
    MakeByteTable([](uint8_t code) { return 255 * ThinDeletePredicate(code); });
inline constexpr ByteTable ThinSpurTable = MakeByteTable([](uint8_t code) { return 255 * ThinSpurPredicate(code); });
static_assert(std::ranges::count(ThinDeleteTable, 255) == 124 && std::ranges::count(ThinSpurTable, 255) == 24);

enum class ThinOutline {
  Object,  // from a black pixel with a white one on its left
  Hole,    // from a white pixel with a black one on its left
};

// One round along an outline, removing the pixels that `table` marks. `start` becomes the start of the next pass.
// An object's start pixel is removed only when it is left as a line end, and not even then with `keep_start`.
// Returns the union of the removed pixels' bit masks: 0 when the walk changed nothing.
int ThinPass(PixelRows bits, POINT& start, ThinOutline outline, const RECT& clip, const ByteTable& table,
             bool keep_start);

// A pass with ThinSpurTable or ThinDeleteTable.
int Vekony(PixelRows bits, POINT& start, ThinOutline outline, const RECT& clip, bool spurs_only);

// A pass over a 1-bit image that the caller owns for writing, keeping the start pixel.
int Thinning(CImage& image, POINT& start, ThinOutline outline, const RECT& clip, const ByteTable& table);

// Thins the object whose run starts at `start` to its skeleton, on which `start` ends. `holes` receives a point of each
// hole; the first 100 are thinned from within. `prune` first removes the spurs of the outer outline.
// Returns 0, or 1 when `start` is no black pixel of `clip` or the holes do not fit.
int Vekonyitas(PixelRows bits, PixelRows scratch, const RECT& clip, std::span<POINT> holes, int& hole_count,
               POINT& start, bool prune);

// The first line end along the outline from the run start (x, y); failing that, the first pixel with a free top edge.
// (-1, -1) for a start outside `clip`.
POINT VKeres(ConstPixelRows bits, int x, int y, const RECT& clip);
// Lists the line ends each time the outline comes by, as many as fit, and returns their number.
int VKeres2(ConstPixelRows bits, int x, int y, const RECT& clip, std::span<POINT> ends);

}  // namespace velmora
