// The words in which the passes are written.
#pragma once

#include <algorithm>
#include <vector>

#include "layout/decomp/block_queries.h"
#include "layout/decomp/block_table.h"
#include "layout/decomp/block_walks.h"
#include "layout/decomp/primitives.h"

namespace velmora {

// Further than anything on a page.
inline constexpr int kFarAway = 32767;

inline int Width(const DECOMPBLOCK& block) { return Width(block.rect); }
inline int Height(const DECOMPBLOCK& block) { return Height(block.rect); }

inline bool IsLive(const DECOMPBLOCK& block) { return block.level == kLevelLive; }
inline bool IsPlain(const DECOMPBLOCK& block) { return block.type == BlockKind::kPlain; }
inline bool IsTable(const DECOMPBLOCK& block) { return block.type == BlockKind::kTable; }
inline bool IsColumnText(const DECOMPBLOCK& block) { return block.type == BlockKind::kColumnText; }
inline bool IsCaption(const DECOMPBLOCK& block) { return block.type == BlockKind::kCaption; }
inline bool IsCrossColumn(const DECOMPBLOCK& block) { return block.type == BlockKind::kCrossColumn; }
inline bool IsRule(const DECOMPBLOCK& block) { return block.type == BlockKind::kRule; }
inline bool IsHorizontalRule(const DECOMPBLOCK& block) { return IsRule(block) && block.subKind == kSubHorizontal; }
inline bool IsFrameSide(const DECOMPBLOCK& block, BlockSubKind side) {
  return block.type == BlockKind::kFrameSide && block.subKind == side;
}
// The top side stands for the whole frame, whose inside is its `rect2`.
inline bool IsFrame(const DECOMPBLOCK& block) { return IsFrameSide(block, kSubTop); }
// The kinds that the joins of column runs refuse.
inline bool DecompIsCaptionOrK(const DECOMPBLOCK& block) { return IsCaption(block) || IsCrossColumn(block); }

// Whether two positions differ by less than the tolerance, or by no more than it.
inline bool Near(int a, int b, int tolerance) { return DecompAbsDiff(a, b) < tolerance; }
inline bool Within(int a, int b, int tolerance) { return DecompAbsDiff(a, b) <= tolerance; }
inline bool SidesNear(const RECT& a, const RECT& b, int tolerance) {
  return Near(a.left, b.left, tolerance) && Near(a.right, b.right, tolerance);
}
inline bool SidesWithin(const RECT& a, const RECT& b, int tolerance) {
  return Within(a.left, b.left, tolerance) && Within(a.right, b.right, tolerance);
}
inline bool OneSideWithin(const RECT& a, const RECT& b, int tolerance) {
  return Within(a.left, b.left, tolerance) || Within(a.right, b.right, tolerance);
}
constexpr bool StrictlyBetween(int low, int value, int high) { return low < value && value < high; }
constexpr bool Between(int low, int value, int high) { return low <= value && value <= high; }

// Unlike their cousins in geometry/rect.h, these let a rectangle without thickness meet what surrounds it.
constexpr bool ShareRows(const RECT& a, const RECT& b) { return a.top < b.bottom && b.top < a.bottom; }
constexpr bool ShareColumns(const RECT& a, const RECT& b) { return a.left < b.right && b.left < a.right; }

// Ways to look at the page, so that one routine serves opposite sides or both axes. Each is its own inverse.
enum class Direction { kDown, kUp };
enum class Side { kRight, kLeft };
constexpr RECT Looking(Direction direction, const RECT& r) {
  return direction == Direction::kDown ? r : RECT{r.left, -r.bottom, r.right, -r.top};
}
constexpr RECT Looking(Side side, const RECT& r) {
  return side == Side::kRight ? r : RECT{-r.right, r.top, -r.left, r.bottom};
}
constexpr RECT TransposedIf(bool transposed, const RECT& r) { return transposed ? Transposed(r) : r; }

// The distance from `from` to a rectangle that lies in that direction; negative when they overlap.
constexpr int Gap(Direction direction, const RECT& from, const RECT& to) {
  return Looking(direction, to).top - Looking(direction, from).bottom;
}
constexpr int Gap(Side side, const RECT& from, const RECT& to) {
  return Looking(side, to).left - Looking(side, from).right;
}

inline int Nearest(const DECOMPSTATE& state, Direction direction, int block) {
  return direction == Direction::kDown ? DecompNearestBelow(state, block) : DecompNearestAbove(state, block);
}
inline int Nearest(const DECOMPSTATE& state, Side side, int block) {
  return side == Side::kRight ? DecompNearestRight(state, block) : DecompNearestLeft(state, block);
}
// The nearest block in the columns of `band` that lies wholly beyond it.
inline int NearestBeyond(const DECOMPSTATE& state, Direction direction, const RECT& band) {
  return direction == Direction::kDown ? DecompNearestBelowInBand(state, band.left, band.right, band.bottom)
                                       : DecompNearestAboveInBand(state, band.left, band.right, band.top);
}

// A block's nearest neighbour one way, when that is an open block.
struct OpenNeighbour {
  int index = -1;
  DECOMPBLOCK* block = nullptr;
  int gap = kFarAway;

  explicit operator bool() const { return block != nullptr; }
  DECOMPBLOCK& operator*() const { return *block; }
  DECOMPBLOCK* operator->() const { return block; }
};
template <class Way>
OpenNeighbour NearestOpen(DECOMPSTATE& state, Way way, int block) {
  const int index = Nearest(state, way, block);
  DECOMPBLOCK* found = OpenBlock(state, index);
  return found ? OpenNeighbour{index, found, Gap(way, state.blocks[block].rect, found->rect)} : OpenNeighbour{};
}

inline RECT United(const RECT& a, const RECT& b) {
  RECT united = a;
  DecompGrowRect(united, b);
  return united;
}

// The box around some blocks, of which there is at least one.
inline RECT BoxOf(const DECOMPSTATE& state, std::span<const int> members) {
  RECT box = state.blocks[members.front()].rect;
  for (const int member : members.subspan(1)) DecompGrowRect(box, state.blocks[member].rect);
  return box;
}

inline void DropBlocks(DECOMPSTATE& state, std::span<const int> members) {
  for (const int member : members) DecompDropBlock(state, member);
}

inline std::vector<int> ChainMembers(const DECOMPSTATE& state, int first,
                                     BlockChain::Link link = &DECOMPBLOCK::scratch) {
  std::vector<int> members;
  for (const int member : BlockChain(state, first, link)) members.push_back(member);
  return members;
}

// Chains the blocks, and merges them into the first if nothing is in the way.
inline bool MergeIfFree(DECOMPSTATE& state, std::span<const int> members) {
  DecompLinkChain(state, members);
  return DecompMergeChainIfFree(state, members.front());
}

// Blocks with equal edges keep their order.
inline void SortByEdge(const DECOMPSTATE& state, std::vector<int>& members, decltype(&RECT::top) edge) {
  std::ranges::stable_sort(members, {}, [&](int member) { return state.blocks[member].rect.*edge; });
}

// The members of a column run, from top to bottom.
inline BlockChain RunMembers(const DECOMPSTATE& state, const DECOMPBLOCK& run) {
  return {state, run.group, &DECOMPBLOCK::group};
}

inline std::span<DECOMPCOLGROUP> ColumnGroups(DECOMPSTATE& state) {
  return std::span(state.colGroups).first(state.headerCount);
}
inline std::span<DECOMPCOLUMN> ColumnsOf(DECOMPSTATE& state, const DECOMPCOLGROUP& group) {
  return std::span(state.columns).subspan(group.firstColumn, group.endColumn - group.firstColumn);
}

}  // namespace velmora
