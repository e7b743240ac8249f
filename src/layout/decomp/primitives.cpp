/*
 * Tells which blocks a rectangle hits and which one is nearest on a given side, subtracts
 * rectangles and closes relations. All four directions share one downward search, which turns the
 * rectangles by a view instead of repeating the comparisons. The searches are layered: the array
 * ones take any span, those built on them pass the blocks in use, and the upper ones pass the
 * records from `blockLimit` on. The block table is only read, so an index found here holds until a
 * caller moves records.
 */
#include "layout/decomp/primitives.h"

namespace velmora {
namespace {

// `seen` turns the page so that the search goes downwards; a block must begin before `limit` there.
template <class View>
int NearestSeenBelow(std::span<const DECOMPBLOCK> blocks, const RECT& rect, int limit, View seen) {
  const RECT from = seen(rect);
  int nearest = -1;
  for (int i = 0; i < std::ssize(blocks); ++i) {
    const RECT to = seen(blocks[i].rect);
    if (blocks[i].IsDead() || to.right <= from.left || to.left >= from.right) continue;
    // Neither edge may lie behind and one at least must lie ahead, so a block never finds itself,
    // though it can find one that overlaps it. Seen from a rectangle between 10 and 20, a block
    // from 15 to 20 counts and one from 5 to 30 does not.
    const bool shifted =
        to.top >= from.top && to.bottom >= from.bottom && (to.top > from.top || to.bottom > from.bottom);
    if (!shifted || to.top >= limit) continue;
    nearest = i;
    // The test against `limit` is strict, so a later block at the same distance cannot replace an
    // earlier one.
    limit = to.top;
  }
  return nearest;
}

// The negated bottom becomes the top. A block with its bottom at 0 gets top 0, which passes the
// backward limit of 1; a bottom at -1 gives 1 and is refused.
constexpr RECT UpsideDown(const RECT& r) { return {r.left, -r.bottom, r.right, -r.top}; }

// Backwards, nothing beyond the page's origin counts.
constexpr int kForwardLimit = INT32_MAX, kBackwardLimit = 1;

// No count bounds the upper region here: the search runs to the end of the table, so unused
// records there must be dead. A hit at 3 with a `blockLimit` of 100 gives 103, while -1 must stay
// -1.
int SearchUpperRegion(const DECOMPSTATE& state, const RECT& rect, decltype(&DecompArrayNearestLeft) search) {
  const int found = search(std::span(state.blocks).subspan(state.blockLimit), rect);
  return found < 0 ? found : state.blockLimit + found;
}

}  // namespace

bool DecompRectHitsLiveBlock(const DECOMPSTATE& state, const RECT& rect) {
  return std::ranges::any_of(state.UsedBlocks(), [&](const DECOMPBLOCK& block) {
    return !block.IsDead() && DecompRectsOverlap(rect, block.rect);
  });
}

int DecompCountRectHits(const DECOMPSTATE& state, const RECT& rect) {
  // Dead blocks count here as well.
  return static_cast<int>(std::ranges::count_if(
      state.UsedBlocks(), [&](const DECOMPBLOCK& block) { return DecompRectsOverlap(rect, block.rect); }));
}

int DecompCountLiveRectHits(const DECOMPSTATE& state, const RECT& rect) {
  return static_cast<int>(std::ranges::count_if(state.UsedBlocks(), [&](const DECOMPBLOCK& block) {
    return !block.IsDead() && DecompRectsOverlap(rect, block.rect);
  }));
}

bool DecompWordsOverlapHalf(std::span<const DECOMPWORD> words, const RECT& rect) {
  return std::ranges::any_of(words, [&](const DECOMPWORD& word) {
    // The lower of the two heights decides, halved with rounding down: heights of 7 and 10 need
    // more than 3 shared rows, heights of 8 and 10 more than 4.
    return DecompRectsOverlap(word.rect, rect) &&
           Height(Intersection(word.rect, rect)) > std::min(Height(rect), Height(word.rect)) / 2;
  });
}

bool DecompSubtractRectSides(const RECT& rect, const RECT& cutter, std::array<RECT, 4>& pieces, uint8_t& sides) {
  if (!IsOverlapRects(rect, cutter)) return false;
  const RECT common = Intersection(rect, cutter);
  // The pieces above and below take the full width, those at the sides only the rows of the
  // intersection, so no two overlap. Cutting 40..60 both ways out of 0..100 leaves a left piece of
  // 0..40 by 40..60.
  const RECT around[] = {{rect.left, rect.top, rect.right, common.top},
                         {rect.left, common.top, common.left, common.bottom},
                         {common.right, common.top, rect.right, common.bottom},
                         {rect.left, common.bottom, rect.right, rect.bottom}};
  sides = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // An empty piece leaves its element of `pieces` as it was, so callers must go by `sides`. A
    // cutter that covers the whole rectangle gives true with `sides` 0.
    if (IsEmpty(around[i])) continue;
    pieces[i] = around[i];
    sides |= static_cast<uint8_t>(1 << i);
  }
  return true;
}

int DecompArrayNearestLeft(std::span<const DECOMPBLOCK> blocks, const RECT& rect) {
  // Transposing turns left into up and the flip turns up into down, so the nearest block is the
  // one whose right edge lies furthest right.
  return NearestSeenBelow(blocks, rect, kBackwardLimit, [](const RECT& r) { return UpsideDown(Transposed(r)); });
}
int DecompArrayNearestRight(std::span<const DECOMPBLOCK> blocks, const RECT& rect) {
  return NearestSeenBelow(blocks, rect, kForwardLimit, [](const RECT& r) { return Transposed(r); });
}
int DecompArrayNearestAbove(std::span<const DECOMPBLOCK> blocks, const RECT& rect) {
  return NearestSeenBelow(blocks, rect, kBackwardLimit, [](const RECT& r) { return UpsideDown(r); });
}
int DecompArrayNearestBelow(std::span<const DECOMPBLOCK> blocks, const RECT& rect) {
  return NearestSeenBelow(blocks, rect, kForwardLimit, std::identity());
}

int DecompRectNearestLeft(const DECOMPSTATE& state, const RECT& rect) {
  return DecompArrayNearestLeft(state.UsedBlocks(), rect);
}
int DecompRectNearestRight(const DECOMPSTATE& state, const RECT& rect) {
  return DecompArrayNearestRight(state.UsedBlocks(), rect);
}
int DecompRectNearestAbove(const DECOMPSTATE& state, const RECT& rect) {
  return DecompArrayNearestAbove(state.UsedBlocks(), rect);
}
int DecompRectNearestBelow(const DECOMPSTATE& state, const RECT& rect) {
  return DecompArrayNearestBelow(state.UsedBlocks(), rect);
}
int DecompNearestLeft(const DECOMPSTATE& state, int block) {
  // The index is not checked, so a -1 from another search must be caught before it is passed on.
  return DecompRectNearestLeft(state, state.blocks[block].rect);
}
int DecompNearestRight(const DECOMPSTATE& state, int block) {
  return DecompRectNearestRight(state, state.blocks[block].rect);
}
int DecompNearestAbove(const DECOMPSTATE& state, int block) {
  return DecompRectNearestAbove(state, state.blocks[block].rect);
}
int DecompNearestBelow(const DECOMPSTATE& state, int block) {
  return DecompRectNearestBelow(state, state.blocks[block].rect);
}

int DecompUpperRectNearestAbove(const DECOMPSTATE& state, const RECT& rect) {
  return SearchUpperRegion(state, rect, DecompArrayNearestAbove);
}
int DecompUpperNearestLeft(const DECOMPSTATE& state, int block) {
  return SearchUpperRegion(state, state.blocks[block].rect, DecompArrayNearestLeft);
}
int DecompUpperNearestRight(const DECOMPSTATE& state, int block) {
  return SearchUpperRegion(state, state.blocks[block].rect, DecompArrayNearestRight);
}
int DecompUpperNearestAbove(const DECOMPSTATE& state, int block) {
  return DecompUpperRectNearestAbove(state, state.blocks[block].rect);
}
int DecompUpperNearestBelow(const DECOMPSTATE& state, int block) {
  return SearchUpperRegion(state, state.blocks[block].rect, DecompArrayNearestBelow);
}

// Warshall's algorithm.
void DecompCloseRelation(int size, uint8_t* matrix, int stride) {
  // `via` has to be the outer loop: a row takes over what `via` reaches once all paths through
  // lower indices are in. With 0 to 1 and 1 to 2 set, the round for 1 adds 0 to 2.
  for (int via = 0; via < size; ++via) {
    const uint8_t* onward = matrix + via * stride;
    for (int from = 0; from < size; ++from) {
      uint8_t* row = matrix + from * stride;
      if (row[via]) std::transform(row, row + size, onward, row, std::bit_or());
    }
  }
}

}  // namespace velmora
