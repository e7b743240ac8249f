// Loops over the blocks of one part of the table:
//
//   for (auto [i, block] : LiveOpen(state)) ...
//
// A block's level is tested when the loop arrives at it, and blocks appended on the way are visited too.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

template <class Block>
class BlockWalk {
 public:
  struct Entry {
    int index;
    Block& block;
  };
  struct End {};

  BlockWalk(Block* blocks, int first, const int& end, bool only_live)
      : blocks_(blocks), index_(first), end_(&end), only_live_(only_live) {
    SkipOthers();
  }

  BlockWalk begin() const { return *this; }
  End end() const { return {}; }
  Entry operator*() const { return {index_, blocks_[index_]}; }
  void operator++() {
    ++index_;
    SkipOthers();
  }
  bool operator==(End) const { return index_ >= *end_; }

 private:
  bool Counts(const Block& block) const { return only_live_ ? block.level == kLevelLive : !block.IsDead(); }
  void SkipOthers() {
    while (index_ < *end_ && !Counts(blocks_[index_])) ++index_;
  }

  Block* blocks_;
  int index_;
  const int* end_;
  bool only_live_;
};

// "Live" blocks are the ordinary ones; "present" ones also include those that are locked or marked.
auto LiveBlocks(auto& state) { return BlockWalk(state.blocks.data(), 0, state.blockCount, true); }
auto LiveFixed(auto& state) { return BlockWalk(state.blocks.data(), 0, state.fixedCount, true); }
auto LiveOpen(auto& state) { return BlockWalk(state.blocks.data(), state.fixedCount, state.blockCount, true); }
auto LiveRuns(auto& state) { return BlockWalk(state.blocks.data(), state.blockLimit, kMaxBlocks, true); }
auto PresentBlocks(auto& state) { return BlockWalk(state.blocks.data(), 0, state.blockCount, false); }
auto PresentFixed(auto& state) { return BlockWalk(state.blocks.data(), 0, state.fixedCount, false); }
auto PresentOpen(auto& state) { return BlockWalk(state.blocks.data(), state.fixedCount, state.blockCount, false); }
auto PresentRuns(auto& state) { return BlockWalk(state.blocks.data(), state.blockLimit, kMaxBlocks, false); }

// The block that a search has found, if it found one and that is in the open part; else null.
auto* OpenBlock(auto& state, int index) {
  return index >= state.fixedCount && index < state.blockCount ? &state.blocks[index] : nullptr;
}

}  // namespace velmora
