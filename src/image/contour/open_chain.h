// The pieces of outline that the contour builder grows from row to row.
#pragma once

#include <algorithm>
#include <vector>

#include "image/contour/contours.h"

namespace velmora {

// Moves in one block that grows at both ends.
class ChainBuffer {
 public:
  std::span<const ChainCode> Moves() const { return {block_.data() + begin_, end_ - begin_}; }
  void Clear() { begin_ = end_ = block_.size() / 2; }

  void Prepend(ChainCode code, size_t count = 1) { std::fill_n(GrowFront(count), count, code); }
  void Append(ChainCode code, size_t count = 1) { std::fill_n(GrowBack(count), count, code); }

  // Appends the other buffer's moves by copying the shorter of the two; the other is left to be cleared.
  void Absorb(ChainBuffer& other) {
    if (other.Moves().size() <= Moves().size()) {
      std::ranges::copy(other.Moves(), GrowBack(other.Moves().size()));
    } else {
      std::swap(*this, other);
      std::ranges::copy(other.Moves(), GrowFront(other.Moves().size()));
    }
  }

 private:
  static constexpr size_t kFirstSize = 256;

  ChainCode* GrowFront(size_t count) {
    if (begin_ < count) Enlarge(count);
    begin_ -= count;
    return block_.data() + begin_;
  }

  ChainCode* GrowBack(size_t count) {
    if (block_.size() - end_ < count) Enlarge(count);
    end_ += count;
    return block_.data() + end_ - count;
  }

  [[gnu::noinline]] void Enlarge(size_t wanted) {
    const size_t length = end_ - begin_;
    const size_t room = length + wanted;
    std::vector<ChainCode> block(std::max(block_.size(), length + 2 * room));
    std::ranges::copy(Moves(), block.data() + room);
    block_ = std::move(block);
    begin_ = room;
    end_ = room + length;
  }

  std::vector<ChainCode> block_ = std::vector<ChainCode>(kFirstSize);
  size_t begin_ = kFirstSize / 2;
  size_t end_ = kFirstSize / 2;
};

struct OpenChain;

// Closed outlines, linked through Contour::next.
struct ContourList {
  OpenChain* first = nullptr;
  OpenChain* last = nullptr;

  void Splice(ContourList other);
};

// An arch whose two ends hang down to the newest row. It rises from its head, at the start of a run, and comes down to
// its tail, at the end of one. Whether it belongs to an outer outline or to a hole shows only when it closes.
struct OpenChain : Contour {
  ChainBuffer moves;
  int head_x = 0;
  int tail_x = 0;
  int64_t signed_area = 0;
  ContourList closed_holes;    // those that closed on its black side
  ContourList closed_objects;  // and on its white side
};

inline void ContourList::Splice(ContourList other) {
  if (!other.first) return;
  if (last) last->next = other.first;
  if (!first) first = other.first;
  last = other.last;
}

}  // namespace velmora
