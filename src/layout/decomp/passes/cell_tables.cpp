// Finds tables without rules: clusters of narrow blocks laid out in rows, and text with labels on its left.
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

void DecompReleaseFixedTables(DECOMPSTATE& state) {
  const auto table = state.blocks.begin();
  for (int i = 0; i < state.fixedCount;) {
    if (IsLive(table[i]) && IsTable(table[i])) {
      std::rotate(table + i, table + i + 1, table + state.fixedCount--);
    } else {
      ++i;
    }
  }
}

// How much each block looks like the column of a table: the narrower and higher the more. 0 for no cell at all.
std::vector<int> DecompCellWeights(DECOMPSTATE& state) {
  std::vector<int> weights(state.blockCount);
  for (auto [i, block] : LiveOpen(state)) {
    if (IsColumnText(block)) continue;
    const int width = Width(block);
    if (StrictlyBetween(0, width, state.unit2x) && Height(block) > state.unitDiv2) {
      weights[i] = state.unit / width + Height(block) / width + 1;
    }
    block.mark = 0;
    block.scratch = weights[i];
  }
  return weights;
}

// A table that grows from a seed. Its members have `mark` set while it lives.
class TableCandidate {
 public:
  TableCandidate(DECOMPSTATE& state, std::span<const int> weights, int seed)
      : state_(state), weights_(weights), area_(state.blocks[seed].rect) {
    Add(seed);
  }
  TableCandidate(const TableCandidate&) = delete;
  TableCandidate& operator=(const TableCandidate&) = delete;
  ~TableCandidate() {
    DecompLinkChain(state_, members_, &DECOMPBLOCK::ruledTable);
    for (const int member : members_) state_.blocks[member].mark = 0;
  }

  // False when there are too few cells, or a block is in the way.
  bool Grow() {
    constexpr size_t kMinMembers = 3;
    constexpr int kMinWeight = 8, kMaxSweeps = 1000;
    Growth growth = Growth::kGrown;
    for (int sweep = 0; sweep < kMaxSweeps && growth == Growth::kGrown; ++sweep) {
      WalkRow(Side::kRight);
      WalkRow(Side::kLeft);
      if (members_.size() < kMinMembers || Weight() < kMinWeight) return false;
      growth = DecompGrowTableArea();
    }
    return growth != Growth::kBlocked;
  }

  // A higher cluster needs more evidence, for it might be columns of text.
  bool IsTable() const {
    constexpr int kLowScore = 25, kMediumScore = 40, kHighScore = 60;
    const int height = Height(area_);
    const int needed = height < state_.unit2x ? kLowScore : height < state_.unit5x ? kMediumScore : kHighScore;
    return !IsEmpty(area_) && DecompTableScore() >= needed;
  }

  void MakeTable() {
    DECOMPBLOCK& seed = state_.blocks[members_.front()];
    seed.rect = area_;
    seed.type = BlockKind::kTable;
    DropBlocks(state_, std::span(members_).subspan(1));
  }

 private:
  enum class Growth { kComplete, kGrown, kBlocked };

  const RECT& RectOf(int block) const { return state_.blocks[block].rect; }

  void Add(int block) {
    members_.push_back(block);
    state_.blocks[block].mark = 1;
    area_ = Union(area_, RectOf(block));
  }

  int Weight() const {
    int weight = 0;
    for (const int member : members_) weight += weights_[member] + 1;
    return weight;
  }

  bool DecompOutsideRowBand(const DECOMPBLOCK& block) const {
    return block.rect.top < area_.top - state_.unitDiv6 || block.rect.bottom > area_.bottom + state_.unitDiv6 ||
           (Width(block) >= state_.unit && (IsColumnText(block) || block.IsLocked()));
  }

  // Adds the blocks on that side that are as high as the table.
  void WalkRow(Side side) {
    for (int i = Nearest(state_, side, members_.front()); i >= 0; i = Nearest(state_, side, i)) {
      const DECOMPBLOCK& block = state_.blocks[i];
      const bool fixed = i < state_.fixedCount;
      if ((fixed && !IsRule(block) && block.subKind != kSubVertical) || DecompOutsideRowBand(block)) return;
      if (!fixed && block.mark == 0 && block.rect.top < area_.top + state_.unitDiv6 &&
          block.rect.bottom > area_.bottom - state_.unitDiv6) {
        Add(i);
      }
    }
  }

  Growth DecompGrowTableArea() {
    Growth growth = Growth::kComplete;
    for (auto [i, block] : LiveBlocks(state_)) {
      if (block.mark != 0 || !IsOverlapRects(area_, block.rect)) continue;
      const bool fixed = i < state_.fixedCount;
      if (fixed || Contains(Inflate(area_, state_.unitDiv6, state_.unitDiv6), block.rect)) {
        if (!Contains(area_, block.rect)) growth = Growth::kGrown;
        Add(i);
      } else if (!DecompDropTableEdgeMember(Side::kLeft, block.rect) &&
                 !DecompDropTableEdgeMember(Side::kRight, block.rect)) {
        return Growth::kBlocked;
      }
    }
    return growth;
  }

  // Gives up the outermost member on that side if the rest is then clear of the obstacle.
  bool DecompDropTableEdgeMember(Side side, const RECT& obstacle) {
    const auto reach = [&](int member) { return Looking(side, RectOf(member)).right; };
    const int outermost = std::ranges::max(members_, {}, reach);
    if (outermost == members_.front()) return false;
    std::vector<int> rest = members_;
    std::erase(rest, outermost);
    const RECT box = BoxOf(state_, rest);
    if (DecompRectsOverlap(box, obstacle)) return false;
    state_.blocks[outermost].mark = 0;
    members_ = std::move(rest);
    area_ = box;
    return true;
  }

  // Besides the cells' weights, wide gaps and unequal widths speak for a table.
  int DecompTableScore() const {
    int score = Weight() + (Height(area_) + state_.pageWidth) / Width(area_);
    std::vector<int> cells = members_;
    SortByEdge(state_, cells, &RECT::left);
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
      const RECT& cell = RectOf(cells[i]);
      score += std::max(Gap(Side::kRight, cell, RectOf(cells[i + 1])), 0) * 4 / state_.unit;
      for (const int other : std::span(cells).subspan(i + 1)) {
        score += !Within(Width(cell), Width(RectOf(other)), state_.unitDiv6);
      }
    }
    return score;
  }

  DECOMPSTATE& state_;
  std::span<const int> weights_;
  RECT area_;
  std::vector<int> members_;  // the seed first
};

bool DecompExtendTableToRule(DECOMPSTATE& state, int table, int rule) {
  RECT& rect = state.blocks[table].rect;
  const RECT span = DecompRuleSpan(state, table, rule);
  if (span.left < rect.left - state.unitDiv2 || span.right > rect.right + state.unitDiv2) return false;
  const RECT both = United(rect, state.blocks[rule].rect);
  RECT grown = both;
  // The table itself is the first of the collected blocks.
  if (DecompCollectOverlapping(state, table, grown, true) < 2) return false;
  if (!Contains(Inflate(both, state.unitDiv6, state.unitDiv6), grown)) return false;
  DecompMergeChain(state, table);
  rect = grown;
  return true;
}

bool GrowTable(DECOMPSTATE& state, int table, Direction direction) {
  const RECT& rect = state.blocks[table].rect;
  const int rule = DecompNearestRule(state, direction, table);
  const bool extended = rule >= 0 && Gap(direction, rect, state.blocks[rule].rect) < state.unit &&
                        DecompExtendTableToRule(state, table, rule);
  const int found = DecompGrowCaptionAtEdge(state, direction, rect);
  if (found < 0) return extended;
  DECOMPBLOCK& caption = state.blocks[found];
  const bool is_new = !IsTable(caption) || caption.scratch != kChainEnd;
  caption.type = BlockKind::kTable;
  return extended || is_new;
}

bool IsLabelOf(const DECOMPSTATE& state, const DECOMPBLOCK& label, const RECT& text) {
  return label.rect.right <= text.left && Between(-state.unitDiv10, label.rect.top - text.top, state.unitDiv2) &&
         !IsColumnText(label) && !label.IsLocked() && Width(label) <= Width(text) / 2 &&
         Height(label) <= state.unit2x && label.rect.left >= text.left - 3 * state.unit &&
         !DecompIsParagraph(state, label);
}

// The text and as many blocks under it as make it clearly higher than its label; nothing when there are too few.
std::vector<int> StackBeside(DECOMPSTATE& state, int first, const RECT& label) {
  const DECOMPBLOCK& text = state.blocks[first];
  std::vector<int> stack{first};
  for (RECT box = text.rect; label.bottom > box.bottom + state.unitDiv50 || Height(label) > Height(box) * 3 / 4;) {
    const OpenNeighbour next = NearestOpen(state, Direction::kDown, stack.back());
    if (!next || IsColumnText(*next) || !Near(next->rect.left, text.rect.left, state.unitDiv20) ||
        next->rect.right >= text.rect2.right) {
      return {};
    }
    stack.push_back(next.index);
    DecompGrowRect(box, next->rect);
  }
  return stack;
}

// Labels name the rows of a table: each of their lines stands on a line of the text beside them. The lines of a
// pull quote set in larger type beside the prose are taller than its rows and fall between them.
bool StandsOnRows(const DECOMPSTATE& state, const RECT& label, const RECT& text) {
  constexpr int kLevelCells = 1;  // slack either way for accents, and for where the cells cut the line
  const std::vector<CellRowRun> rows = DecompTextLinesIn(state, text);
  return std::ranges::all_of(DecompTextLinesIn(state, label), [&](const CellRowRun& line) {
    return std::ranges::any_of(rows, [&](const CellRowRun& row) {
      return row.first - kLevelCells <= line.first && line.end <= row.end + kLevelCells;
    });
  });
}

// False when something other than labels stands left of the stack.
bool AddLabels(const DECOMPSTATE& state, std::vector<int>& stack, int left) {
  const RECT box = BoxOf(state, stack);
  const RECT labels{left, box.top, box.left, box.bottom};
  for (auto [j, block] : LiveBlocks(state)) {
    if (!DecompRectsOverlap(labels, block.rect)) continue;
    if (j < state.fixedCount || !Contains(Inflate(labels, state.unitDiv15, state.unitDiv15), block.rect)) return false;
    stack.push_back(j);
  }
  return true;
}

}  // namespace

bool DecompIsParagraph(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  constexpr size_t kMostLabelLines = 2;
  return Width(block) > state.unit &&
         (Height(block) > state.unitDiv2 || DecompTextLinesIn(state, block.rect).size() > kMostLabelLines);
}

void DecompFindCellTables(DECOMPSTATE& state) {
  DecompReleaseFixedTables(state);
  const std::vector<int> weights = DecompCellWeights(state);
  if (std::ranges::all_of(weights, std::logical_not())) return;
  for (auto [seed, block] : LiveOpen(state)) {
    if (weights[seed] == 0) continue;
    TableCandidate candidate(state, weights, seed);
    if (candidate.Grow() && candidate.IsTable()) candidate.MakeTable();
  }
  DecompGrowTables(state);
}

bool DecompGrowTables(DECOMPSTATE& state) {
  bool grew = false;
  for (bool changed = true; std::exchange(changed, false); grew |= changed) {
    for (auto [t, table] : LiveOpen(state)) {
      if (!IsTable(table)) continue;
      changed |= GrowTable(state, t, Direction::kUp);
      changed |= GrowTable(state, t, Direction::kDown);
    }
  }
  for (auto [t, table] : LiveOpen(state)) {
    while (IsTable(table)) {
      const OpenNeighbour below = NearestOpen(state, Direction::kDown, t);
      if (below.gap > state.unitDiv20 || !IsTable(*below) || !DecompMergePair(state, t, below.index)) break;
    }
  }
  return grew;
}

void DecompLabelledTables(DECOMPSTATE& state) {
  DecompStoreRightLimits(state);
  for (auto [i, text] : LiveOpen(state)) {
    if (IsColumnText(text) || Height(text) <= state.unitDiv2 || Width(text) <= state.unit) continue;
    const OpenNeighbour label = NearestOpen(state, Side::kLeft, i);
    // A note in the margin beside a paragraph is no label of it: made a table, it is read as part of the lines.
    if (!label || !IsLabelOf(state, *label, text.rect) || DecompIsMarginNote(state, i, label.index)) continue;
    std::vector<int> members = StackBeside(state, i, label->rect);
    if (members.empty()) continue;
    const RECT rows = BoxOf(state, members);
    const size_t stacked = members.size();
    if (!AddLabels(state, members, label->rect.left)) continue;
    const auto stands = [&](int member) { return StandsOnRows(state, state.blocks[member].rect, rows); };
    if (std::ranges::all_of(std::span(members).subspan(stacked), stands) && MergeIfFree(state, members)) {
      text.type = BlockKind::kTable;
    }
  }
}

}  // namespace velmora
