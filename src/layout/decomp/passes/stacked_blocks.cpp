// Joins a block with the one right under it when their sides agree, and evens out the sides of those that stay apart.
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

// `ruledTable` tells afterwards which blocks the pair overlaps already.
void DecompMarkOverlapping(DECOMPSTATE& state, const RECT& a, const RECT& b) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    block.ruledTable = !block.IsDead() && (DecompRectsOverlap(a, block.rect) || DecompRectsOverlap(b, block.rect));
  }
}

bool DecompUnionIsFree(const DECOMPSTATE& state, const RECT& united) {
  return std::ranges::none_of(state.UsedBlocks(), [&](const DECOMPBLOCK& block) {
    return !block.IsDead() && block.ruledTable == 0 && DecompRectsOverlap(united, block.rect);
  });
}

// `rect` without the blank strips by which it is wider than `other`.
RECT WithoutBlankOverhang(DECOMPSTATE& state, RECT rect, const RECT& other) {
  if (rect.left < other.left && !DecompScaledRectHasBlack(state, {rect.left, rect.top, other.left, rect.bottom})) {
    rect.left = other.left;
  }
  if (rect.right > other.right && !DecompScaledRectHasBlack(state, {other.right, rect.top, rect.right, rect.bottom})) {
    rect.right = other.right;
  }
  return rect;
}

enum class PairUnion { kBlocked, kFree, kFreeWhenTrimmed };

PairUnion DecompTryJoinPair(DECOMPSTATE& state, RECT& united, const RECT& a, const RECT& b) {
  DecompMarkOverlapping(state, a, b);
  united = United(a, b);
  if (DecompUnionIsFree(state, united)) return PairUnion::kFree;
  united = United(WithoutBlankOverhang(state, a, b), WithoutBlankOverhang(state, b, a));
  return DecompUnionIsFree(state, united) ? PairUnion::kFreeWhenTrimmed : PairUnion::kBlocked;
}

BlockKind DecompCombineLetters(BlockKind a, BlockKind b) {
  if (a == b) return a;
  for (const BlockKind kind : {BlockKind::kColumnText, BlockKind::kTable}) {
    if (a == kind || b == kind) return kind;
  }
  return BlockKind::kPlain;
}

// A block may be somewhat narrower than the column text that it joins, but hardly wider.
bool FitsColumnText(const DECOMPSTATE& state, const DECOMPBLOCK& a, const DECOMPBLOCK& b) {
  if (IsColumnText(a) == IsColumnText(b)) return true;
  const RECT& column = IsColumnText(a) ? a.rect : b.rect;
  const RECT& other = IsColumnText(a) ? b.rect : a.rect;
  return Between(-state.unitDiv20, other.left - column.left, state.unitDiv5) &&
         Between(-state.unitDiv20, column.right - other.right, state.unitDiv5);
}

int FirstStackedUnder(const DECOMPSTATE& state, const RECT& upper) {
  for (auto [j, block] : LiveOpen(state)) {
    const RECT& lower = block.rect;
    if (lower.top > upper.top && Within(lower.top, upper.bottom, state.unitDiv10) && ShareColumns(upper, lower) &&
        SidesWithin(upper, lower, state.unitDiv2)) {
      return j;
    }
  }
  return kChainEnd;
}

// Works on a block and the one that its `scratch` links to. True when either changed.
bool JoinLinkedBlock(DECOMPSTATE& state, DECOMPBLOCK& upper) {
  DECOMPBLOCK& lower = state.blocks[upper.scratch];
  const bool flush = SidesWithin(upper.rect, lower.rect, 0);
  if (!lower.IsDead() && flush && upper.rect.bottom != lower.rect.top) return false;
  RECT united{};
  const PairUnion result =
      lower.IsDead() ? PairUnion::kBlocked : DecompTryJoinPair(state, united, upper.rect, lower.rect);
  if (result == PairUnion::kBlocked || IsEmpty(united) || !FitsColumnText(state, upper, lower)) {
    upper.scratch = kChainEnd;
    return false;
  }
  if (result == PairUnion::kFree) {
    upper.rect.left = lower.rect.left = united.left;
    upper.rect.right = lower.rect.right = united.right;
  }
  if (lower.rect.top > upper.rect.bottom + state.unitDiv50) return result == PairUnion::kFree;
  upper.rect = united;
  upper.type = DecompCombineLetters(upper.type, lower.type);
  upper.scratch = std::exchange(lower.scratch, kChainEnd);
  lower.level = kLevelDead;
  return true;
}

}  // namespace

void DecompJoinStackedBlocks(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    block.scratch = IsLive(block) ? FirstStackedUnder(state, block.rect) : kChainEnd;
  }
  for (bool changed = true; std::exchange(changed, false);) {
    for (auto [i, block] : LiveOpen(state)) {
      if (block.scratch != kChainEnd) changed |= JoinLinkedBlock(state, block);
    }
  }
}

}  // namespace velmora
