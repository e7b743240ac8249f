// Column runs: stacks of open blocks that share a free horizontal span. Each has a record in the upper region, with the
// box of its members in `rect`, the free span in `rect2`, the first member in `group` and their number in `owner`.
// A member has the next member in `group` and its run in `owner`.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The values of `ruledTable` while the runs are built.
enum RunRole : int { kUnplaced = 0, kRunHead = 1, kRunMember = 2, kNoRole = 4 };

// How far a stack reaches sideways, and how far it could. It is kept in the `rect2` of the stack's first block.
struct StackSpan {
  int left_limit, left, right_limit, right;

  static StackSpan Of(const DECOMPBLOCK& block) {
    return {block.rect2.left, block.rect2.top, block.rect2.right, block.rect2.bottom};
  }
  void StoreIn(DECOMPBLOCK& block) const { block.rect2 = {left_limit, left, right_limit, right}; }

  StackSpan With(const StackSpan& other) const {
    return {std::max(left_limit, other.left_limit), std::min(left, other.left),
            std::min(right_limit, other.right_limit), std::max(right, other.right)};
  }
  bool IsFree() const { return left_limit <= left && right_limit >= right; }
  RECT At(const DECOMPBLOCK& block) const { return {left, block.rect.top, right, block.rect.bottom}; }
};

// A rule ends the runs in all the room beside it, not only those right above it.
void DecompStretchRules(DECOMPSTATE& state) {
  for (auto [i, rule] : PresentFixed(state)) {
    if (!IsHorizontalRule(rule)) continue;
    rule.rect2.left = rule.rect.left;
    rule.rect2.right = rule.rect.right;
    rule.rect.left = DecompLeftLimit(state, i);
    rule.rect.right = DecompRightLimit(state, i);
  }
}

void DecompRestoreRules(DECOMPSTATE& state) {
  for (auto [i, rule] : PresentFixed(state)) {
    if (!IsHorizontalRule(rule)) continue;
    rule.rect.left = rule.rect2.left;
    rule.rect.right = rule.rect2.right;
  }
}

// A stack that reaches the head of an earlier one takes that over whole. When the earlier stack has more members it
// ends with them: going on from its head with the wider span could pass them by and leave them in no run.
void ChainStackFrom(DECOMPSTATE& state, int head) {
  StackSpan span = StackSpan::Of(state.blocks[head]);
  for (int current = head;;) {
    DECOMPBLOCK& member = state.blocks[current];
    const bool takes_over_stack = member.ruledTable == kRunHead && member.group != kChainEnd;
    member.ruledTable = kRunMember;
    if (takes_over_stack) break;
    const int below = DecompRectNearestBelow(state, span.At(member));
    const DECOMPBLOCK* next = OpenBlock(state, below);
    if (!next || next->ruledTable == kRunMember) break;
    const StackSpan joint = span.With(StackSpan::Of(*next));
    if (!joint.IsFree() || DecompRectNearestAbove(state, joint.At(*next)) != current) break;
    current = member.group = below;
    span = joint;
  }
  span.StoreIn(state.blocks[head]);
  state.blocks[head].ruledTable = kRunHead;
}

void AddRun(DECOMPSTATE& state, int head) {
  if (!state.HasRoom()) {
    state.stop = true;
    return;
  }
  const int index = --state.blockLimit;
  DECOMPBLOCK& run = state.blocks[index] = {};
  run.rect = state.blocks[head].rect;
  run.type = BlockKind::kColumnRun;
  run.level = kLevelLive;
  run.group = head;
  run.scratch = run.ruledTable = kChainEnd;
  for (const int i : RunMembers(state, run)) {
    DECOMPBLOCK& member = state.blocks[i];
    member.owner = index;
    ++run.owner;
    run.rect.left = std::min(run.rect.left, member.rect.left);
    run.rect.right = std::max(run.rect.right, member.rect.right);
    run.rect.bottom = member.rect.bottom;
    if (IsColumnText(member) || IsCrossColumn(member)) run.type = member.type;
    if (member.IsLocked()) run.level = kLevelLocked;
  }
  const StackSpan span = StackSpan::Of(state.blocks[head]);
  run.rect2 = {span.left_limit, run.rect.top, span.right_limit, run.rect.bottom};
}

bool SharesItsRun(const DECOMPSTATE& state, const DECOMPBLOCK& member) {
  return Between(state.blockLimit, member.owner, kMaxBlocks - 1) && state.blocks[member.owner].owner >= 2;
}

bool JoinSideNeighbour(DECOMPSTATE& state, int index) {
  const DECOMPBLOCK& member = state.blocks[index];
  if (!IsLive(member) || DecompIsCaptionOrK(member) || Height(member) >= state.unit) return false;
  const OpenNeighbour left = NearestOpen(state, Side::kLeft, index), right = NearestOpen(state, Side::kRight, index);
  const OpenNeighbour& beside = left.gap < right.gap ? left : right;
  if (!beside || DecompIsCaptionOrK(*beside)) return false;
  if (SharesItsRun(state, member) && SharesItsRun(state, *beside)) return false;
  if (DecompIsMarginNote(state, beside.index, index)) return false;
  const int vertical_gap =
      std::min(NearestOpen(state, Direction::kUp, index).gap, NearestOpen(state, Direction::kDown, index).gap);
  const bool close = (beside.gap < state.unit && vertical_gap < state.unitDiv4) ||
                     (vertical_gap < state.unit2x && beside.gap < state.unitDiv4);
  return close && DecompMergePair(state, index, beside.index);
}

bool IsAtPageEdge(const DECOMPSTATE& state, const RECT& run) {
  return (run.left < state.unitDiv50 && run.right < state.unit) ||
         (run.right > state.pageWidth - state.unitDiv50 && run.left > state.pageWidth - state.unit &&
          Height(run) > state.unit4x);
}

// The edge of the outermost run that is more than dirt; when all are dirt, of the innermost.
int TextAreaEdge(const DECOMPSTATE& state, Side side, int page_edge) {
  std::vector<int> runs;
  for (auto [r, run] : PresentRuns(state)) runs.push_back(r);
  std::ranges::stable_sort(runs, std::greater(), [&](int r) { return Looking(side, state.blocks[r].rect).right; });
  int edge = page_edge;
  for (const int r : runs) {
    const RECT& rect = state.blocks[r].rect;
    edge = side == Side::kLeft ? rect.left : rect.right;
    const bool low = Height(rect) < state.unitDiv5, narrow = Width(rect) < state.unitDiv5;
    const bool too_small = side == Side::kLeft ? low || narrow : low && narrow;
    if (!too_small && !DecompHiddenChainSmall(state, r)) break;
  }
  return edge;
}

}  // namespace

void DecompSetNeighbourEdges(DECOMPSTATE& state) {
  state.blockLimit = kMaxBlocks;
  DecompStoreRightLimits(state);
  DecompStoreLeftLimits(state);
  DecompStretchRules(state);
  for (int i = 0; i < state.fixedCount; ++i) state.blocks[i].owner = i;
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    StackSpan{block.rect2.left, block.rect.left, block.rect2.right, block.rect.right}.StoreIn(block);
  }
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    block.ruledTable = block.IsDead() ? kNoRole : kUnplaced;
    block.group = kChainEnd;
  }
  for (auto [i, block] : PresentOpen(state)) {
    if (block.ruledTable == kUnplaced) ChainStackFrom(state, i);
  }
  for (auto [i, block] : PresentOpen(state)) {
    if (block.ruledTable == kRunHead) AddRun(state, i);
  }
  DecompRestoreRules(state);
}

void DecompJoinNeighbours(DECOMPSTATE& state) {
  bool joined = false;
  for (auto [r, run] : LiveRuns(state)) {
    if (Width(run) >= state.unit) continue;
    for (const int member : RunMembers(state, run)) joined |= JoinSideNeighbour(state, member);
  }
  if (joined) DecompSetNeighbourEdges(state);
}

// What the scanner caught of the facing page.
void DecompDropEdgeColumns(DECOMPSTATE& state) {
  if (state.pageWidth < state.unit4x) return;
  for (auto [r, run] : PresentRuns(state)) {
    if (!IsAtPageEdge(state, run.rect)) continue;
    int height = 0;
    for (const int member : RunMembers(state, run)) {
      if (SidesNear(state.blocks[member].rect, run.rect, state.unitDiv6)) height += Height(state.blocks[member]);
    }
    if (height < state.unit2x) continue;
    for (const int member : RunMembers(state, run)) DecompDropBlock(state, member);
    DecompDropBlock(state, r);
  }
}

void DecompFindTextAreaEdges(DECOMPSTATE& state) {
  if (state.layoutMode == kLayoutColumns) return;
  if (state.blockLimit == kMaxBlocks - 1) {
    state.textArea = state.blocks.back().rect;
  } else {
    state.textArea = {TextAreaEdge(state, Side::kLeft, 0), 0, TextAreaEdge(state, Side::kRight, state.pageWidth),
                      state.pageHeight};
  }
}

}  // namespace velmora
