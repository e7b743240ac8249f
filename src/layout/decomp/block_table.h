// The operations by which the passes change the block table. Blocks are named by their index. A chain is a list of
// blocks linked through one of their work words, `scratch` unless another is named.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

inline constexpr int kChainEnd = -1;

// The indexes of a chain from `first` on, for a range-based loop. Each link is read when the loop moves on. Work words
// may hold what earlier passes left, so the walk also ends at a link that leaves the table and in a cycle.
class BlockChain {
 public:
  using Link = int DECOMPBLOCK::*;
  struct End {};

  BlockChain(const DECOMPSTATE& state, int first, Link link = &DECOMPBLOCK::scratch)
      : blocks_(state.blocks.data()), link_(link), index_(first) {}

  BlockChain begin() const { return *this; }
  End end() const { return {}; }
  int operator*() const { return index_; }
  void operator++() {
    index_ = blocks_[index_].*link_;
    ++steps_;
  }
  bool operator==(End) const { return index_ < 0 || index_ >= kMaxBlocks || steps_ >= kMaxBlocks; }

 private:
  const DECOMPBLOCK* blocks_;
  Link link_;
  int index_;
  int steps_ = 0;
};

// Links the blocks in the given order, and ends the chain at the last.
void DecompLinkChain(DECOMPSTATE& state, std::span<const int> members, BlockChain::Link link = &DECOMPBLOCK::scratch);

inline void DecompDropBlock(DECOMPSTATE& state, int block) { state.blocks[block].level = kLevelDead; }
// Grows `block` by `other`, and drops that.
void DecompAbsorbBlock(DECOMPSTATE& state, int block, int other);
// Drops the blocks chained behind `head`, and makes `merged`, which may be the head's rectangle, the box of them all.
void DecompMergeChain(DECOMPSTATE& state, RECT& merged, int head);
// The same into the head's own rectangle.
void DecompMergeChain(DECOMPSTATE& state, int head);

// These absorb `other` and answer true, unless the union would overlap a third block: any block, an open one, or one
// of the fixed part or the upper region. The first two also refuse locked blocks; the third leaves `block` ordinary.
bool DecompMergePair(DECOMPSTATE& state, int block, int other);
bool DecompMergePairAvoidOpen(DECOMPSTATE& state, int block, int other);
bool DecompMergePairAvoidFixed(DECOMPSTATE& state, int block, int other);

// Merges a chain of ordinary blocks whose union overlaps no other block.
bool DecompMergeChainIfFree(DECOMPSTATE& state, int head);
// Merges a chain whose union overlaps no other open block. Whatever survives is ordinary afterwards.
bool DecompMergeChainAvoidOpen(DECOMPSTATE& state, int head);

// Chains behind `head` every block that overlaps `area`, which grows by each. Returns the length of the chain, or 0
// when the area meets column text, a cross-column block, a locked one, or a fixed one other than an allowed rule.
// Overwrites every block's `ruledTable`.
int DecompCollectOverlapping(DECOMPSTATE& state, int head, RECT& area, bool allow_rules);

// Moves an open block to the end of the fixed part; the others keep their order.
void DecompMakeFixed(DECOMPSTATE& state, int block);

// Appends a copy of `block` without its grid and flags, and returns it. When the table is full it sets `stop` and
// returns null.
DECOMPBLOCK* DecompAppendBlock(DECOMPSTATE& state, const DECOMPBLOCK& block);

// Drops the block unless most of the objects in it are as compact as characters.
void DecompVerifyByComponents(DECOMPSTATE& state, const CImage& image, int block);

}  // namespace velmora
