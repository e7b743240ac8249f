// Puts the open blocks into reading order. What is ordered are the records of the upper region: the column runs, and
// copies of the horizontal separators. Each has its free horizontal span in `rect2`. Here they are numbered from 0.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

using Records = std::span<DECOMPBLOCK>;
using Order = std::vector<int>;

constexpr int kNoRecord = -1;

void DecompCopySeparators(DECOMPSTATE& state) {
  for (auto [i, block] : LiveFixed(state)) {
    if (!IsHorizontalRule(block) && !IsFrameSide(block, kSubTop) && !IsFrameSide(block, kSubBottom)) continue;
    if (!state.HasRoom()) return;
    DECOMPBLOCK& copy = state.blocks[--state.blockLimit] = block;
    copy.rect2 = {DecompLeftLimit(state, i), block.rect.top, DecompRightLimit(state, i), block.rect.bottom};
    copy.group = i;
    block.group = kChainEnd;
  }
}

BlockKind ClassOf(const DECOMPSTATE& state, const DECOMPBLOCK& record) {
  const std::vector<int> members = ChainMembers(state, record.group, &DECOMPBLOCK::group);
  const auto count = [&](BlockKind kind) {
    return std::ranges::count(members, kind, [&](int member) { return state.blocks[member].type; });
  };
  if (count(BlockKind::kRule) + count(BlockKind::kFrameSide) > 0) return BlockKind::kRule;
  for (const BlockKind kind : {BlockKind::kCrossColumn, BlockKind::kColumnText}) {
    if (count(kind) > 0) return kind;
  }
  for (const BlockKind kind : {BlockKind::kTable, BlockKind::kJoined}) {
    if (count(kind) == std::ssize(members)) return kind;
  }
  return BlockKind::kPlain;
}

void DecompClassSeparators(const DECOMPSTATE& state, Records records) {
  for (DECOMPBLOCK& record : records) record.type = ClassOf(state, record);
}

// Which record comes before which.
class Precedence {
 public:
  explicit Precedence(int size) : size_(size), cells_(static_cast<size_t>(size) * size) {}

  bool Before(int a, int b) const { return cells_[a * size_ + b] != 0; }
  bool Decided(int a, int b) const { return Before(a, b) || Before(b, a); }
  void Set(int a, int b) { cells_[a * size_ + b] = 1; }
  void Close() { DecompCloseRelation(size_, cells_.data(), size_); }

  // Adds a pair to a closed relation and keeps it closed, which is much cheaper than closing it anew.
  void SetAndClose(int a, int b) {
    const uint8_t* after = &cells_[b * size_];
    for (int earlier = 0; earlier < size_; ++earlier) {
      if ((earlier != a && !Before(earlier, a)) || Before(earlier, b)) continue;
      uint8_t* row = &cells_[earlier * size_];
      std::transform(row, row + size_, after, row, std::bit_or());
      row[b] = 1;
    }
  }

 private:
  int size_;
  std::vector<uint8_t> cells_;
};

bool DecompSeparatorBefore(const RECT& a, const RECT& b) {
  if (ShareRows(a, b)) return a.left < b.left;
  if (ShareColumns(a, b)) return a.top < b.top;
  return a.right <= b.left && a.bottom <= b.top;
}

// What geometry leaves open is a record above and to the right of another. It comes first when either of the two could
// be widened over the other.
bool ComesBeforeLeftOne(const DECOMPBLOCK& right, const DECOMPBLOCK& left) {
  return right.rect2.left <= left.rect.left || left.rect2.right >= right.rect.right;
}

Precedence DecompBuildSeparatorOrder(Records records) {
  const int count = static_cast<int>(records.size());
  Precedence order(count);
  const auto for_each_pair = [count](auto visit) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < count; ++j) {
        if (i != j) visit(i, j);
      }
    }
  };
  for_each_pair([&](int i, int j) {
    if (DecompSeparatorBefore(records[i].rect, records[j].rect)) order.Set(i, j);
  });
  order.Close();
  for_each_pair([&](int i, int j) {
    if (order.Decided(i, j)) return;
    const DECOMPBLOCK& a = records[i];
    const DECOMPBLOCK& b = records[j];
    if (a.rect.left >= b.rect.left && ComesBeforeLeftOne(a, b)) {
      order.SetAndClose(i, j);
    } else if (a.rect.left <= b.rect.left && ComesBeforeLeftOne(b, a)) {
      order.SetAndClose(j, i);
    }
  });
  for_each_pair([&](int i, int j) {
    if (!order.Decided(i, j) && std::pair(records[i].rect.left, j) < std::pair(records[j].rect.left, i))
      order.Set(i, j);
  });
  return order;
}

// The relation may have cycles, so this is an insertion and no sort.
Order DecompChainSeparators(const Precedence& precedence, int count) {
  Order order;
  for (int record = 0; record < count; ++record) {
    order.insert(std::ranges::find_if(order, [&](int placed) { return !precedence.Before(placed, record); }), record);
  }
  return order;
}

// Rearranges the records, and the open blocks so that the members of each run follow one another.
void DecompApplyOrder(DECOMPSTATE& state, Records records, const Order& order) {
  std::vector<DECOMPBLOCK> sorted_records, sorted_blocks;
  for (const int old_index : order) {
    const DECOMPBLOCK& old = records[old_index];
    const int slot = state.blockLimit + static_cast<int>(sorted_records.size());
    DECOMPBLOCK& record = sorted_records.emplace_back(old);
    if (record.group < state.fixedCount) {
      state.blocks[record.group].owner = slot;
      continue;
    }
    int position = record.group = state.fixedCount + static_cast<int>(sorted_blocks.size());
    for (const int index : RunMembers(state, old)) {
      DECOMPBLOCK& member = sorted_blocks.emplace_back(state.blocks[index]);
      member.owner = slot;
      member.group = ++position;
    }
    sorted_blocks.back().group = kChainEnd;
  }
  std::ranges::move(sorted_records, records.begin());
  std::ranges::move(sorted_blocks, state.OpenBlocks().begin());
}

// Every record hangs under the last one before it that covers it from above.
class SeparatorTree {
 public:
  explicit SeparatorTree(Records records) : parents_(records.size(), kNoRecord), children_(records.size()) {
    for (int k = 0; k < std::ssize(records); ++k) {
      int parent = k - 1;
      while (parent != kNoRecord && !DecompSeparatorCovers(records[parent], records[k])) --parent;
      parents_[k] = parent;
      (parent == kNoRecord ? roots_ : children_[parent]).push_back(k);
    }
  }

  // A record that reaches further left than its parent takes the columns on its left along under that parent.
  void Relink(const DECOMPSTATE& state) {
    // Two parents can take the same columns from each other, so the sweeps are counted.
    bool changed = true;
    for (size_t sweep = 0; sweep < parents_.size() && std::exchange(changed, false); ++sweep) {
      for (int k = 0; k < std::ssize(parents_); ++k) changed |= AdoptLeftColumns(state, k);
    }
  }

  Order DepthFirst() const {
    Order order, pending(roots_.rbegin(), roots_.rend());
    while (!pending.empty()) {
      const int record = pending.back();
      pending.pop_back();
      order.push_back(record);
      pending.insert(pending.end(), children_[record].rbegin(), children_[record].rend());
    }
    return order;
  }

 private:
  static bool DecompSeparatorCovers(const DECOMPBLOCK& upper, const DECOMPBLOCK& lower) {
    return upper.rect.bottom <= lower.rect.top &&
           (ShareColumns(upper.rect2, lower.rect) || ShareColumns(lower.rect2, upper.rect));
  }

  bool DecompTreeReaches(int ancestor, int record) const {
    while (record != kNoRecord && record != ancestor) record = parents_[record];
    return record == ancestor;
  }

  bool AdoptLeftColumns(const DECOMPSTATE& state, int record) {
    const int parent = parents_[record], base = state.blockLimit;
    if (parent == kNoRecord || children_[parent].front() != record) return false;
    const RECT& rect = state.blocks[base + record].rect;
    const int parent_left = state.blocks[base + parent].rect.left;
    if (parent_left <= rect.left) return false;
    const int above = DecompUpperRectNearestAbove(state, {rect.left, rect.top, parent_left, rect.top}) - base;
    const int left = DecompUpperNearestLeft(state, base + record) - base;
    if (above < 0 || left < 0 || parents_[left] != above || DecompTreeReaches(above, parent)) return false;

    Order& siblings = children_[above];
    const auto first_moved = std::ranges::find(siblings, left);
    std::for_each(first_moved, siblings.end(), [&](int moved) { parents_[moved] = parent; });
    children_[parent].insert(children_[parent].begin(), first_moved, siblings.end());
    siblings.erase(first_moved, siblings.end());
    return true;
  }

  std::vector<int> parents_;
  std::vector<Order> children_;
  Order roots_;
};

}  // namespace

void DecompOrderBySeparators(DECOMPSTATE& state) {
  DecompCompactBlocks(state);
  DecompSetNeighbourEdges(state);
  // Some blocks may be in no run then, and the page is about to become one block anyway.
  if (state.stop) return;
  DecompCopySeparators(state);
  const Records records = std::span(state.blocks).subspan(state.blockLimit);
  DecompClassSeparators(state, records);
  const int count = static_cast<int>(records.size());
  DecompApplyOrder(state, records, DecompChainSeparators(DecompBuildSeparatorOrder(records), count));

  SeparatorTree tree(records);
  tree.Relink(state);
  DecompApplyOrder(state, records, tree.DepthFirst());
}

}  // namespace velmora
