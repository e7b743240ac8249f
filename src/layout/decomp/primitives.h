// The rectangle arithmetic and the neighbour searches of the block analysis. The passes depend on exactly how these
// treat empty rectangles and ties, which is not always the way of geometry/rect.h.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// A `b` without height overlaps an `a` that surrounds it; any other empty rectangle overlaps nothing.
constexpr bool DecompRectsOverlap(const RECT& a, const RECT& b) {
  return VerticalMatch(a, b) && a.bottom > b.top && b.bottom > a.top && a.bottom > a.top;
}

// When either rectangle is empty these store zeros and answer false.
constexpr bool DecompUnionRect(RECT& united, const RECT& a, const RECT& b) {
  const bool both = !IsEmpty(a) && !IsEmpty(b);
  united = both ? BoundingBox(a, b) : RECT{};
  return both;
}
constexpr bool DecompGrowRect(RECT& rect, const RECT& other) { return DecompUnionRect(rect, rect, other); }

// Whether the rectangle overlaps a block in use that is not dead.
bool DecompRectHitsLiveBlock(const DECOMPSTATE& state, const RECT& rect);

// How many of the blocks in use, or of those that are not dead, the rectangle overlaps.
int DecompCountRectHits(const DECOMPSTATE& state, const RECT& rect);
int DecompCountLiveRectHits(const DECOMPSTATE& state, const RECT& rect);
// Whether a word overlaps the rectangle by more than half the height of either.
bool DecompWordsOverlapHalf(std::span<const DECOMPWORD> words, const RECT& rect);

// The parts of `rect` above, left of, right of and below its intersection with `cutter`; bit n of `sides` tells that
// there is a piece n. False, with nothing stored, when the two do not intersect.
bool DecompSubtractRectSides(const RECT& rect, const RECT& cutter, std::array<RECT, 4>& pieces, uint8_t& sides);

// The index of the nearest block that faces the rectangle and is shifted that way, though it may overlap it; the first
// of equally near ones, or -1.
int DecompArrayNearestLeft(std::span<const DECOMPBLOCK> blocks, const RECT& rect);
int DecompArrayNearestRight(std::span<const DECOMPBLOCK> blocks, const RECT& rect);
int DecompArrayNearestAbove(std::span<const DECOMPBLOCK> blocks, const RECT& rect);
int DecompArrayNearestBelow(std::span<const DECOMPBLOCK> blocks, const RECT& rect);

// The same among the blocks in use.
int DecompRectNearestLeft(const DECOMPSTATE& state, const RECT& rect);
int DecompRectNearestRight(const DECOMPSTATE& state, const RECT& rect);
int DecompRectNearestAbove(const DECOMPSTATE& state, const RECT& rect);
int DecompRectNearestBelow(const DECOMPSTATE& state, const RECT& rect);
int DecompNearestLeft(const DECOMPSTATE& state, int block);
int DecompNearestRight(const DECOMPSTATE& state, int block);
int DecompNearestAbove(const DECOMPSTATE& state, int block);
int DecompNearestBelow(const DECOMPSTATE& state, int block);

// The same in the upper region; the answer is an index in the whole table.
int DecompUpperRectNearestAbove(const DECOMPSTATE& state, const RECT& rect);
int DecompUpperNearestLeft(const DECOMPSTATE& state, int block);
int DecompUpperNearestRight(const DECOMPSTATE& state, int block);
int DecompUpperNearestAbove(const DECOMPSTATE& state, int block);
int DecompUpperNearestBelow(const DECOMPSTATE& state, int block);

// Makes a square matrix of zeros and ones transitive.
void DecompCloseRelation(int size, uint8_t* matrix, int stride);

}  // namespace velmora
