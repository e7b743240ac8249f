// Joins the small objects of the scan that stand in a row, as the letters of a headline do. A block's `scratch` is its
// partner on the right and `ruledTable` the one on the left; `mark` is set once it stands for a row.
#include "layout/decomp/passes/object_shapes.h"
#include "layout/decomp/passes/vocabulary.h"

namespace velmora {
namespace {

bool IsSmallObject(const DECOMPBLOCK& block) { return block.type == BlockKind::kSmall; }

void DecompLinkNNeighbours(DECOMPSTATE& state, int block, int max_gap) {
  const auto partner = [&](Side side) {
    const OpenNeighbour neighbour = NearestOpen(state, side, block);
    return neighbour.gap < max_gap && IsSmallObject(*neighbour) ? neighbour.index : kChainEnd;
  };
  state.blocks[block].ruledTable = partner(Side::kLeft);
  state.blocks[block].scratch = partner(Side::kRight);
}

bool DecompMergeNRun(DECOMPSTATE& state, int first) {
  DECOMPBLOCK& head = state.blocks[first];
  std::vector<int> row{first};
  for (const int next : BlockChain(state, head.scratch)) {
    if (next == first || !IsLive(state.blocks[next]) || !ShareRows(state.blocks[next].rect, head.rect)) break;
    row.push_back(next);
  }
  const RECT box = BoxOf(state, row);
  if (row.size() < 2 || (row.size() == 2 && Width(box) < state.unit2x)) return false;
  for (const int next : BlockChain(state, head.scratch)) DecompDropBlock(state, next);
  head.rect = box;
  head.mark = 1;

  // A row bridges wider gaps than a single object.
  DecompLinkNNeighbours(state, first, state.unitDiv3);
  DECOMPBLOCK* left = OpenBlock(state, head.ruledTable);
  if (left && left->scratch == kChainEnd && DecompNearestRight(state, head.ruledTable) == first) left->scratch = first;
  return true;
}

}  // namespace

void DecompMergeNRuns(DECOMPSTATE& state) {
  for (auto [i, block] : PresentOpen(state)) {
    if (!IsSmallObject(block)) continue;
    block.mark = 0;
    DecompLinkNNeighbours(state, i, state.unitDiv4);
  }
  for (bool merged = true; std::exchange(merged, false);) {
    for (auto [i, block] : LiveOpen(state)) {
      merged |= IsSmallObject(block) && block.ruledTable == kChainEnd && DecompMergeNRun(state, i);
    }
  }
  int kept = state.fixedCount;
  for (auto [i, block] : LiveOpen(state)) {
    if (IsSmallObject(block) && block.mark == 1) state.blocks[kept++] = block;
  }
  state.blockCount = kept;
}

}  // namespace velmora
