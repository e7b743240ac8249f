/*
 * Changes the block table by dropping, merging, chaining, moving and appending blocks. Dropping
 * alters only a block's level, so its slot, rectangle and links survive and a refused merge can be
 * undone. The guarded merges share two helpers, one for pairs and one for chains, and differ in
 * the hit test they pass in. DecompCollectOverlapping links its finds through `scratch`, the word
 * the chain merges follow.
 */
#include "layout/decomp/block_table.h"

#include <algorithm>

#include "image/components/segmentation.h"
#include "layout/decomp/block_queries.h"
#include "layout/decomp/block_walks.h"
#include "layout/decomp/primitives.h"

namespace velmora {
namespace {

using HitTest = bool(const DECOMPSTATE&, const RECT&);

bool MergePairUnlessHit(DECOMPSTATE& state, int block, int other, HitTest* hits) {
  DECOMPBLOCK& kept = state.blocks[block];
  DECOMPBLOCK& absorbed = state.blocks[other];
  if (kept.IsLocked() || absorbed.IsLocked()) return false;
  RECT merged;
  DecompUnionRect(merged, kept.rect, absorbed.rect);

  // Both blocks play dead during the test, since the union covers them and would otherwise hit
  // them. A refusal puts both levels back and leaves the rectangles as they were.
  const uint8_t kept_level = std::exchange(kept.level, kLevelDead);
  const uint8_t absorbed_level = std::exchange(absorbed.level, kLevelDead);
  const bool refused = hits(state, merged);
  if (refused) {
    absorbed.level = absorbed_level;
  } else {
    kept.rect = merged;
  }
  kept.level = kept_level;
  return !refused;
}

bool MergeChainUnlessHit(DECOMPSTATE& state, int head, HitTest* hits) {
  RECT merged;
  DecompMergeChain(state, merged, head);
  // The chain merge drops only the blocks behind the head, so the head is dropped here lest it hit
  // its own union.
  DecompDropBlock(state, head);
  if (hits(state, merged)) {
    // The links are still intact, so the same walk revives the head and its members, as live
    // blocks whatever their level was before.
    for (const int member : BlockChain(state, head)) state.blocks[member].level = kLevelLive;
    return false;
  }
  state.blocks[head].rect = merged;
  state.blocks[head].level = kLevelLive;
  return true;
}

bool MayBeCollected(const DECOMPBLOCK& block, bool fixed, bool allow_rules) {
  if (block.IsLocked()) return false;
  if (fixed) return allow_rules && block.type == BlockKind::kRule;
  return block.type != BlockKind::kColumnText && block.type != BlockKind::kCrossColumn;
}

void DecompCountComponent(DECOMPSTATE& state, const RECT& box) {
  constexpr int kMaxAspect = 5;
  const int width = Width(box), height = Height(box);
  const bool speck = width < state.unitDiv50 && height < state.unitDiv50;
  // A box 4 wide and 21 high is elongated, since 21 exceeds 5 * 4; one 20 high is not.
  const bool elongated = height > kMaxAspect * width || width > kMaxAspect * height;
  ++(speck || elongated ? state.smallComponents : state.compactComponents);
}

}  // namespace

void DecompLinkChain(DECOMPSTATE& state, std::span<const int> members, BlockChain::Link link) {
  for (size_t i = 0; i < members.size(); ++i) {
    state.blocks[members[i]].*link = i + 1 < members.size() ? members[i + 1] : kChainEnd;
  }
}

void DecompAbsorbBlock(DECOMPSTATE& state, int block, int other) {
  DecompGrowRect(state.blocks[block].rect, state.blocks[other].rect);
  DecompDropBlock(state, other);
}

void DecompMergeChain(DECOMPSTATE& state, RECT& merged, int head) {
  merged = state.blocks[head].rect;
  for (const int member : BlockChain(state, state.blocks[head].scratch)) {
    DecompGrowRect(merged, state.blocks[member].rect);
    DecompDropBlock(state, member);
  }
}

void DecompMergeChain(DECOMPSTATE& state, int head) { DecompMergeChain(state, state.blocks[head].rect, head); }

bool DecompMergePair(DECOMPSTATE& state, int block, int other) {
  return MergePairUnlessHit(state, block, other, DecompRectHitsLiveBlock);
}

bool DecompMergePairAvoidOpen(DECOMPSTATE& state, int block, int other) {
  return MergePairUnlessHit(state, block, other, DecompRectHitsOpen);
}

bool DecompMergePairAvoidFixed(DECOMPSTATE& state, int block, int other) {
  // Making both live first means that only the hit test can refuse; after a refusal `other` stays
  // live too.
  state.blocks[block].level = state.blocks[other].level = kLevelLive;
  return MergePairUnlessHit(state, block, other, DecompRectHitsFixedOrUpper);
}

bool DecompMergeChainIfFree(DECOMPSTATE& state, int head) {
  // A refused chain comes back live, so demanding that level beforehand means a refusal changes no
  // level.
  for (const int member : BlockChain(state, head)) {
    if (state.blocks[member].level != kLevelLive) return false;
  }
  return MergeChainUnlessHit(state, head, DecompRectHitsLiveBlock);
}

bool DecompMergeChainAvoidOpen(DECOMPSTATE& state, int head) {
  return MergeChainUnlessHit(state, head, DecompRectHitsOpen);
}

int DecompCollectOverlapping(DECOMPSTATE& state, int head, RECT& area, bool allow_rules) {
  // `ruledTable` is non-zero for the blocks that can still be taken.
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.ruledTable = block.level;
  state.blocks[head].ruledTable = 0;
  int tail = head, count = 1;
  // A block taken late in a pass can widen `area` over one already passed, so passes repeat until
  // one adds nothing. If the area reaches block 5 and, so grown, block 2, the second pass takes 2.
  // With no overlap the count stays 1, the head alone.
  for (int before = 0; before != count;) {
    before = count;
    for (auto [i, block] : PresentBlocks(state)) {
      if (block.ruledTable == 0 || !DecompRectsOverlap(block.rect, area)) continue;
      if (!MayBeCollected(block, i < state.fixedCount, allow_rules)) return 0;
      state.blocks[tail].scratch = i;
      tail = i;
      DecompGrowRect(area, block.rect);
      block.ruledTable = 0;
      ++count;
    }
  }
  state.blocks[tail].scratch = kChainEnd;
  return count;
}

void DecompMakeFixed(DECOMPSTATE& state, int block) {
  const auto table = state.blocks.begin();
  // With 3 fixed blocks and `block` 6, blocks 3 to 5 move to 4 to 6 and block 6 lands at 3.
  // Indexes and links taken earlier are not adjusted.
  std::rotate(table + state.fixedCount, table + block, table + block + 1);
  ++state.fixedCount;
}

DECOMPBLOCK* DecompAppendBlock(DECOMPSTATE& state, const DECOMPBLOCK& block) {
  if (!state.HasRoom()) {
    state.stop = true;
    return nullptr;
  }
  DECOMPBLOCK& appended = state.blocks[state.blockCount++] = block;
  appended.table.reset();
  appended.markFlags = 0;
  return &appended;
}

void DecompVerifyByComponents(DECOMPSTATE& state, const CImage& image, int block) {
  state.smallComponents = state.compactComponents = 0;
  const RECT& area = state.blocks[block].rect;
  if (!IsEmpty(area)) {
    ImageSegmentation(&image, &area, [&](const ImageObject& object) {
      DecompCountComponent(state, object.box);
      return true;
    });
  }
  // Equal counts keep the block, say 3 compact against 3 small; an empty rectangle leaves both at
  // zero and is dropped.
  if (state.compactComponents == 0 || state.compactComponents < state.smallComponents) DecompDropBlock(state, block);
}

}  // namespace velmora
