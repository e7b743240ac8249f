// Pages of one column, where whatever stands side by side belongs to one row.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The bits of `mark`: nothing is left beside the block on that side.
enum ClearSide : int { kClearLeft = 1, kClearRight = 2, kClearBoth = kClearLeft | kClearRight };

// The open blocks that share rows with this one and reach further to that side. The holes punched in the margin are
// no part of any row.
std::vector<int> BlocksBeside(const DECOMPSTATE& state, int block, Side side) {
  const auto next = side == Side::kLeft ? DecompNextFurtherLeft : DecompNextFurtherRight;
  std::vector<int> found;
  if (DecompIsPunchHole(state, block)) return found;
  for (int i = state.fixedCount - 1; (i = next(state, block, i)) >= 0;) {
    if (!DecompIsPunchHole(state, i)) found.push_back(i);
  }
  return found;
}

int64_t AreaBeside(const DECOMPSTATE& state, int block, Side side) {
  int64_t area = 0;
  for (const int other : BlocksBeside(state, block, side)) area += DecompBlockArea(state.blocks[other]);
  return area;
}

// As wide and as high as the text of a column: wider than an inch and higher than a few lines.
bool IsColumnSized(const DECOMPSTATE& state, const RECT& rect) {
  return Width(rect) > state.unit && Height(rect) > state.unitDiv2;
}

// Whether the blocks beside stand clear of the block as the text of a column of their own, such as the few lines
// that begin the last column of a page. Their area may be small, but their lines are no pieces of the block's rows.
bool HasColumnBeside(const DECOMPSTATE& state, int block, Side side) {
  const RECT& rect = state.blocks[block].rect;
  if (!IsColumnSized(state, rect)) return false;
  const std::vector<int> beside = BlocksBeside(state, block, side);
  const bool clear =
      std::ranges::all_of(beside, [&](int other) { return Gap(side, rect, state.blocks[other].rect) > 0; });
  return !beside.empty() && clear && IsColumnSized(state, BoxOf(state, beside));
}

// Whether little stands beside the larger blocks, and no column of text. Marks the clear sides on the way.
bool IsSingleColumn(DECOMPSTATE& state) {
  int64_t side_material = 0;
  for (int i = state.fixedCount; i < state.blockCount; ++i) {
    DECOMPBLOCK& block = state.blocks[i];
    block.mark = 0;
    if (!IsLive(block)) continue;
    if (HasColumnBeside(state, i, Side::kLeft) || HasColumnBeside(state, i, Side::kRight)) return false;
    const int64_t own = DecompBlockArea(block);
    const int64_t left = AreaBeside(state, i, Side::kLeft), right = AreaBeside(state, i, Side::kRight);
    if (left < own) side_material += left;
    if (right < own) side_material += right;
    if (left >= own && right >= own) side_material += std::min(left, right);
    if (side_material > state.unitSq / 2) return false;
    block.mark = (left == 0 ? kClearLeft : 0) | (right == 0 ? kClearRight : 0);
  }
  return true;
}

bool AbsorbBlocksBeside(DECOMPSTATE& state, int index, Side side) {
  DECOMPBLOCK& block = state.blocks[index];
  std::vector<int> members = BlocksBeside(state, index, side);
  if (members.empty()) return false;
  const RECT box = BoxOf(state, members);
  if (Height(box) <= Height(block) / 3 || Gap(side, block.rect, box) >= state.unit2x) return false;
  members.insert(members.begin(), index);
  if (!MergeIfFree(state, members)) return false;
  if (std::ranges::any_of(members, [&](int member) { return IsTable(state.blocks[member]); })) {
    block.type = BlockKind::kTable;
  }
  return true;
}

}  // namespace

void DecompSingleColumnRows(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutNone || !IsSingleColumn(state)) return;
  for (auto [i, block] : LiveOpen(state)) {
    if (!(block.mark & kClearLeft) && AbsorbBlocksBeside(state, i, Side::kLeft)) block.mark |= kClearLeft;
    if (!(block.mark & kClearRight) && AbsorbBlocksBeside(state, i, Side::kRight)) block.mark |= kClearRight;
    if (block.mark == kClearBoth && IsPlain(block)) block.type = BlockKind::kJoined;
  }
  const bool all_rows = std::ranges::all_of(
      state.OpenBlocks(), [](const DECOMPBLOCK& block) { return !IsLive(block) || block.mark == kClearBoth; });
  state.layoutMode = all_rows ? kLayoutSingleColumnRows : kLayoutSingleColumn;
}

void DecompMergeRows(DECOMPSTATE& state) {
  state.layoutMode = kLayoutSingleColumnRows;
  for (auto [i, row] : PresentOpen(state)) {
    for (auto [j, later] : PresentOpen(state)) {
      if (j <= i) continue;
      const bool same_row = ShareRows(row.rect, later.rect);
      if (same_row) DecompAbsorbBlock(state, i, j);
      if (same_row || !row.IsLocked()) row.type = BlockKind::kJoined;
    }
  }
  DecompJoinRuleUnder(state);
  DecompJoinAboveRule(state);
  for (DECOMPBLOCK& block : state.FixedBlocks()) {
    if (!block.IsGraphic()) block.level = kLevelDead;
  }
  DecompCompactBlocks(state);
}

}  // namespace velmora
