// Blocks that lie in or on other blocks, and what the page as a whole falls back to.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// A large block in a corner of another is a text of its own: the outer one keeps what is above or below it, and what
// is beside it becomes a new block.
bool DecompSplitAroundCorner(DECOMPSTATE& state, DECOMPBLOCK& outer, const DECOMPBLOCK& inner) {
  const int tolerance = state.unitDiv20;
  // The copy supplies the inner block's top and bottom, and nothing of the outer block changes
  // until a corner is certain. With outer 0,0,600,800 and inner 0,0,400,300 (left, top, right,
  // bottom), beside becomes 400,0,600,300 and outer 0,300,600,800.
  DECOMPBLOCK beside = inner;
  if (Near(outer.rect.left, inner.rect.left, tolerance)) {
    beside.rect.left = inner.rect.right;
    beside.rect.right = outer.rect.right;
  } else if (Near(outer.rect.right, inner.rect.right, tolerance)) {
    beside.rect.left = outer.rect.left;
    beside.rect.right = inner.rect.left;
  } else {
    return false;
  }
  if (Near(outer.rect.top, inner.rect.top, tolerance)) {
    outer.rect.top = inner.rect.bottom;
  } else if (Near(outer.rect.bottom, inner.rect.bottom, tolerance)) {
    outer.rect.bottom = inner.rect.top;
  } else {
    return false;
  }
  // An empty part must not stay: it would wipe out the block that absorbs it.
  if (!IsEmpty(beside.rect)) DecompAppendBlock(state, beside);
  // This happens when the inner block covers the outer one's full height, for then nothing is left
  // above or below it.
  if (IsEmpty(outer.rect)) outer.level = kLevelDead;
  return true;
}

int FirstBlockInside(const DECOMPSTATE& state, int outer, SIZE tolerance) {
  // A block may stick out by less than the tolerance: 10 allows 9 pixels. A side under 10 pixels
  // has a tolerance of 0, which shrinks the reach by one pixel instead.
  const RECT reach = Inflate(state.blocks[outer].rect, tolerance.cx - 1, tolerance.cy - 1);
  for (auto [j, block] : LiveOpen(state)) {
    if (j != outer && Contains(reach, block.rect)) return j;
  }
  return -1;
}

RECT Surroundings(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return Intersection(Inflate(block.rect, state.unit, state.unit), RectOfSize({state.pageWidth, state.pageHeight}));
}

bool AbsorbSurroundings(DECOMPSTATE& state, int block) {
  // The reach is fixed for the whole walk, even when a merge enlarges the block. The caller
  // therefore repeats the call until no merge is reported, each time with a fresh reach.
  const RECT reach = Surroundings(state, state.blocks[block]);
  bool grew = false;
  for (auto [j, other] : PresentOpen(state)) {
    if (j != block && Contains(reach, other.rect)) grew |= DecompMergePairAvoidOpen(state, block, j);
  }
  return grew;
}

bool HoldsText(const DECOMPSTATE& state, const RECT& graphic) {
  constexpr int kMaxTextArea = 10;  // square units
  int64_t area = 0;
  for (auto [i, block] : LiveOpen(state)) {
    if (!Contains(graphic, block.rect)) continue;
    area += DecompBlockArea(block);
    if (IsColumnText(block) || area > kMaxTextArea * state.unitSq) return true;
  }
  return false;
}

}  // namespace

void DecompAbsorbContained(DECOMPSTATE& state) {
  for (auto [i, outer] : LiveOpen(state)) {
    const SIZE tolerance{std::min(Width(outer) / 10, state.unitDiv10), std::min(Height(outer) / 10, state.unitDiv10)};
    // The search starts over after every step because absorbing or splitting changes the outer
    // block's extent. A split can also leave it dead, which ends the loop.
    for (int j; IsLive(outer) && (j = FirstBlockInside(state, i, tolerance)) >= 0;) {
      const DECOMPBLOCK& inner = state.blocks[j];
      const bool large = Width(inner) > state.unit2x && Height(inner) > state.unit2x;
      if (!large || !DecompSplitAroundCorner(state, outer, inner)) {
        DecompAbsorbBlock(state, i, j);
      } else if (state.stop) {
        return;
      }
    }
  }
}

void DecompAbsorbDenseClusters(DECOMPSTATE& state) {
  constexpr int kCrowd = 7;
  for (int i = state.fixedCount; i < state.blockCount; ++i) {
    DECOMPBLOCK& block = state.blocks[i];
    // The count lives in the block's own ruledTable field, which is reset even for the dead and
    // large blocks skipped next.
    int& weight = block.ruledTable = 0;
    if (block.IsDead() || Width(block) >= state.unit || Height(block) >= state.unit) continue;
    const RECT reach = Surroundings(state, block);
    std::vector<int> crowd{i};
    for (auto [j, other] : PresentOpen(state)) {
      if (j == i || !Contains(reach, other.rect)) continue;
      crowd.push_back(j);
      // Each neighbour counts one to three, more if it is small. Three that are under unitDiv2
      // both ways make 9 and reach the crowd; two make only 6.
      weight += 1 + (Width(other) < state.unitDiv2) + (Height(other) < state.unitDiv2);
    }
    DecompLinkChain(state, crowd);
    if (weight < kCrowd) continue;
    DecompMergeChainAvoidOpen(state, i);
    while (AbsorbSurroundings(state, i)) continue;
  }
}

void DecompDropTextFilledGraphics(DECOMPSTATE& state) {
  constexpr int kMinArea = 30;  // square units
  for (auto [i, block] : LiveFixed(state)) {
    if (block.IsGraphic() && DecompBlockArea(block) >= kMinArea * state.unitSq && HoldsText(state, block.rect)) {
      DecompDropBlock(state, i);
    }
  }
}

void DecompWholePageBlock(DECOMPSTATE& state) {
  state.layoutMode = kLayoutSingleColumnRows;
  DECOMPBLOCK page;
  for (auto [i, block] : PresentBlocks(state)) {
    // The first block found lends the page block all its fields but the rectangle. If there is
    // none, page stays dead and the block count becomes 0.
    if (page.IsDead()) page = block;
    page.rect = Union(page.rect, block.rect);
  }
  // The counts may change only now, after the walk over the blocks that they delimit.
  state.fixedCount = 0;
  state.blockCount = page.IsDead() ? 0 : 1;
  DecompDemoteTable(page, BlockKind::kJoined);
  state.blocks.front() = page;
}

bool DecompTooManyGraphics(DECOMPSTATE& state) {
  constexpr int kMaxGraphics = 14;  // a small one counts twice
  int count = 0;
  for (auto [i, block] : PresentFixed(state)) {
    // Ten large graphics and two small ones make 14 and are still accepted; a third small one
    // makes 16.
    if (block.IsGraphic()) count += Width(block) >= state.unit && Height(block) >= state.unit ? 1 : 2;
  }
  if (count <= kMaxGraphics) return false;
  for (DECOMPBLOCK& block : state.FixedBlocks()) {
    if (block.IsGraphic()) block.type = BlockKind::kPlain;
  }
  return true;
}

}  // namespace velmora
