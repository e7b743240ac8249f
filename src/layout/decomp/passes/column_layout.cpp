// Finds text set in columns of equal width.
#include <optional>

#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The values of `ruledTable` during the search.
enum CandidateMark : int {
  kNoCandidate = 0,
  // Both this and the next mark are nonzero, so IsCandidate() accepts either; only the vote on the
  // dominant width tells them apart.
  kCandidate = 1,
  kPairedCandidate = 3,  // has a block of its own width beside it
};

bool IsCandidate(const DECOMPBLOCK& block) { return block.ruledTable != kNoCandidate; }

// Both limits are strict, and width is held to twice the fraction of the unit that height is, so a
// lone line of text does not pass for a paragraph.
bool IsParagraphSized(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return Height(block) > state.unitDiv2 && Width(block) > state.unit;
}

// An integer mean in which tall blocks count for more. The sum has 64 bits because it adds
// products. Add(100, 30) and Add(110, 10) give 4100 / 40 = 102, the fraction cut off.
class WeightedMean {
 public:
  void Add(int value, int weight) {
    sum_ += int64_t{value} * weight;
    weight_ += weight;
  }
  // Tells a mean of 0 from no samples at all, for which Value() is 0 too.
  int Weight() const { return weight_; }
  int Value() const { return weight_ > 0 ? static_cast<int>(sum_ / weight_) : 0; }

 private:
  int64_t sum_ = 0;
  int weight_ = 0;
};

// Sets `ruledTable` afresh for every open block and leaves in `candidateHeight` the yardstick that
// the later evidence tests are measured against.
void DecompMarkColumnCandidates(DECOMPSTATE& state) {
  int total_height = 0;
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    // Dead blocks get a mark as well, so later loops over OpenBlocks() can go by IsCandidate()
    // without asking whether a block is dead.
    block.ruledTable = !block.IsDead() && IsPlain(block) && Width(block) > state.unit ? kCandidate : kNoCandidate;
    if (IsCandidate(block)) total_height += Height(block);
  }
  // At least a quarter of the page, so that a nearly empty page does not find columns in a few
  // lines: at a page height of 3000 it is 750 or more, and the dominant width then needs evidence
  // above 150.
  state.candidateHeight = std::max(state.pageHeight / 4, std::min(total_height, kFarAway));

  for (auto [i, left] : LiveOpen(state)) {
    if (!IsParagraphSized(state, left)) continue;
    for (auto [j, right] : LiveOpen(state)) {
      // The right block may overlap the left one by a little less than unitDiv5 or stand off by a
      // little less than unitDiv2. A block does not pair with itself: its left edge minus its own
      // right edge is minus its width, far below that range.
      if (Height(right) > state.unitDiv2 && ShareRows(left.rect, right.rect) &&
          StrictlyBetween(-state.unitDiv5, right.rect.left - left.rect.right, state.unitDiv2) &&
          Near(Width(left), Width(right), state.unitDiv5)) {
        // Neither block was asked to be plain, so this can also mark one that was no candidate
        // before. Readers of the mark therefore test IsPlain() again.
        left.ruledTable = right.ruledTable = kPairedCandidate;
      }
    }
  }
}

// The width that most of the paired text has, or 0. Narrow columns, and few blocks, need more height to convince.
int DecompDominantColumnWidth(const DECOMPSTATE& state) {
  constexpr int kEnoughBlocks = 4;
  const auto votes = [](const DECOMPBLOCK& block) { return block.ruledTable == kPairedCandidate && IsPlain(block); };
  const auto blocks = state.OpenBlocks();
  int best_width = 0, best_score = 0, best_count = 0;
  // Each voter proposes its own width and collects the heights of the later voters near it, those
  // within unitDiv20 counting double. Looking only ahead is enough to compare every pair once.
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!votes(blocks[i])) continue;
    const int width = Width(blocks[i]);
    int score = Height(blocks[i]), count = 1;
    for (const DECOMPBLOCK& other : blocks.subspan(i + 1)) {
      if (!votes(other) || !Near(Width(other), width, state.unitDiv5)) continue;
      score += Height(other) * (Near(Width(other), width, state.unitDiv20) ? 2 : 1);
      ++count;
    }
    // On equal scores the earlier block's width stays.
    if (score <= best_score) continue;
    best_width = width;
    best_score = score;
    best_count = count;
  }
  if (best_width == 0) return 0;
  // The division comes first and all steps are in integers. With unit2x 200, width 150, score 900
  // and two blocks: 200 / 150 + 1 = 2, 900 / 2 = 450, 450 * 2 / 4 = 225. That passes for a
  // candidateHeight of 1000, whose fifth is 200. From four blocks on, the count no longer lowers
  // the result.
  const int evidence =
      best_score / (state.unit2x / best_width + 1) * std::min(best_count, kEnoughBlocks) / kEnoughBlocks;
  return evidence > state.candidateHeight / 5 ? best_width : 0;
}

// Gives the starting point for the column search, or kFarAway if no paragraph-sized candidate has
// about this width.
int DecompLeftmostColumnOfWidth(const DECOMPSTATE& state, int width) {
  int left = kFarAway;
  for (const DECOMPBLOCK& block : state.OpenBlocks()) {
    if (IsCandidate(block) && IsParagraphSized(state, block) && Near(Width(block), width, state.unitDiv5)) {
      left = std::min(left, block.rect.left);
    }
  }
  return left;
}

// The column that the candidates of that width form near `x`.
std::optional<RECT> DecompNextColumn(const DECOMPSTATE& state, int x, int width) {
  WeightedMean left, right;
  RECT box = kInvertedRect;
  for (const DECOMPBLOCK& block : state.OpenBlocks()) {
    // `x` is where the column is expected to begin. A left edge may lie slightly before it, by
    // less than unitDiv5, or after it by less than unitDiv2, which leaves room for the gap to the
    // previous column.
    if (!IsCandidate(block) || !StrictlyBetween(-state.unitDiv5, block.rect.left - x, state.unitDiv2) ||
        !Near(Width(block), width, state.unitDiv4)) {
      continue;
    }
    left.Add(block.rect.left, Height(block));
    right.Add(block.rect.right, Height(block));
    box = BoundingBox(box, block.rect);
  }
  if (left.Weight() <= 0) return std::nullopt;
  // The sides are means weighted by height, so a short indented block hardly moves them; top and
  // bottom are the full extent of the blocks.
  return RECT{left.Value(), box.top, right.Value(), box.bottom};
}

// Fills the column table from `endColumn` on. The candidates are not used up here, and the new
// entries count as used only once AddGroup() has stored the group.
void DecompBuildColumnRow(DECOMPSTATE& state, DECOMPCOLGROUP& group) {
  int x = DecompLeftmostColumnOfWidth(state, group.columnWidth);
  while (group.endColumn < kMaxColumns) {
    const std::optional<RECT> column = DecompNextColumn(state, x, group.columnWidth);
    if (!column) break;
    state.columns[group.endColumn++].rect = *column;
    // Going on from the right edge finds the neighbour. After a column from 100 to 400, with
    // unitDiv5 20 and unitDiv2 50, the next must begin between 380 and 450.
    x = column->right;
  }
}

int DecompMeanColumnGap(std::span<const DECOMPCOLUMN> columns) {
  WeightedMean mean;
  for (size_t k = 0; k + 1 < columns.size(); ++k) {
    const int gap = Gap(Side::kRight, columns[k].rect, columns[k + 1].rect);
    const int overlap = OverlapHeight(columns[k].rect, columns[k + 1].rect);
    // Gaps count by the height along which the two columns face each other: 20 over 600 and 40
    // over 200 give 20000 / 800 = 25. Without such a pair the mean is 0.
    if (gap > 0 && overlap > 0) mean.Add(gap, overlap);
  }
  return mean.Value();
}

// The candidates in the group's area are used up; those that fit a column become its text and enlarge the area.
void DecompGrowColumnGroup(DECOMPSTATE& state, DECOMPCOLGROUP& group) {
  // Repeats until a pass leaves the area as it was, since a block passed over early may be reached
  // after a later one has enlarged it. It ends because each block that enlarges the area has lost
  // its mark.
  for (RECT before{}; std::exchange(before, group.rect) != group.rect;) {
    for (DECOMPBLOCK& block : state.OpenBlocks()) {
      if (!IsCandidate(block) || !DecompRectsOverlap(group.rect, block.rect)) continue;
      // The mark goes even if the block fits no column. Otherwise it would be looked at again in
      // each pass and could vote for the next group's width.
      block.ruledTable = kNoCandidate;
      const auto fits = [&](const DECOMPCOLUMN& column) { return SidesNear(column.rect, block.rect, state.unitDiv5); };
      if (!IsPlain(block) || std::ranges::none_of(ColumnsOf(state, group), fits)) continue;
      block.type = BlockKind::kColumnText;
      group.rect = BoundingBox(group.rect, block.rect);
    }
  }
}

// Completes a group whose columns are in the table.
void AddGroup(DECOMPSTATE& state, DECOMPCOLGROUP group) {
  const auto columns = ColumnsOf(state, group);
  group.columnCount = static_cast<int>(columns.size());
  group.meanGap = DecompMeanColumnGap(columns);
  for (const DECOMPCOLUMN& column : columns) group.rect = Union(group.rect, column.rect);
  DecompGrowColumnGroup(state, group);
  // Stored last, when area and counts are complete. `headerCount` is the number of groups in the
  // table.
  state.colGroups[state.headerCount++] = group;
  state.layoutMode = kLayoutColumns;
}

// Takes the maximum over all groups, as sorting them by position leaves their column slots in
// another order.
int UsedColumns(DECOMPSTATE& state) {
  int used = 0;
  for (const DECOMPCOLGROUP& group : ColumnGroups(state)) used = std::max(used, group.endColumn);
  return used;
}

// Returns false, with nothing changed, when no width convinces or the column table is full. The
// new group's columns go behind those of all earlier groups.
bool AddDominantGroup(DECOMPSTATE& state) {
  const int slot = UsedColumns(state);
  DECOMPCOLGROUP group{.columnWidth = DecompDominantColumnWidth(state), .firstColumn = slot, .endColumn = slot};
  if (group.columnWidth == 0 || slot == kMaxColumns) return false;
  DecompBuildColumnRow(state, group);
  AddGroup(state, group);
  return true;
}

// Pushes a band on in its direction until no block crosses its far edge. Both bands lie on the first row of their
// group, so a block that reaches into the upper group from below counts, and one that only touches the lower group
// from above does not.
RECT DecompExtendRowEdge(const DECOMPSTATE& state, Direction direction, const RECT& start) {
  RECT band = Looking(direction, start);
  // A block crossing the moved edge may come earlier in the list, so passes repeat until one moves
  // nothing. Looking() turns the page so that the far edge is `bottom` for both directions.
  for (bool moved = true; std::exchange(moved, false);) {
    for (auto [i, block] : PresentBlocks(state)) {
      const RECT rect = Looking(direction, block.rect);
      if (rect.bottom <= band.bottom || !DecompRectsOverlap(band, rect)) continue;
      band.bottom = rect.bottom;
      moved = true;
    }
  }
  return Looking(direction, band);
}

// A rule that is not on the page, so that one group is read to its end before the next.
void DecompAddGroupSeparator(DECOMPSTATE& state, const RECT& upper, const RECT& lower) {
  constexpr int kClearance = 2, kRoom = 4;
  // The rule spans just the width both groups share; groups side by side, or nearly touching, get
  // none.
  const int left = std::max(upper.left, lower.left), right = std::min(upper.right, lower.right);
  if (left >= right || upper.bottom >= lower.top - kRoom) return;
  const int top = DecompExtendRowEdge(state, Direction::kDown, {left, upper.bottom, right, upper.bottom + 1}).bottom;
  const int bottom = DecompExtendRowEdge(state, Direction::kUp, {left, lower.top, right, lower.top + 1}).top;
  // The edges may have moved towards each other, so the room is checked again. With top 500 and
  // bottom 510 the rule takes 502 to 504.
  if (top >= bottom - kRoom) return;

  DECOMPBLOCK rule;
  rule.rect = rule.rect2 = {left, top + kClearance, right, top + kRoom};
  rule.type = BlockKind::kRule;
  rule.level = kLevelLive;
  rule.subKind = kSubHorizontal;
  // The new block is the last one only if appending succeeded, hence the condition.
  if (DecompAppendBlock(state, rule)) DecompMakeFixed(state, state.blockCount - 1);
}

void DecompSortGroups(DECOMPSTATE& state) {
  const auto groups = ColumnGroups(state);
  // Each group carries its own slot range, so the column table need not be reordered along with
  // the groups.
  std::ranges::stable_sort(groups, {}, [](const DECOMPCOLGROUP& group) { return group.rect.top; });
  for (size_t g = 0; g + 1 < groups.size(); ++g) DecompAddGroupSeparator(state, groups[g].rect, groups[g + 1].rect);
}

const DECOMPBLOCK* DecompTallestCandidateIn(const DECOMPSTATE& state, const RECT& area) {
  const DECOMPBLOCK* tallest = nullptr;
  for (const DECOMPBLOCK& block : state.OpenBlocks()) {
    // The first block has to be taller than a third of the page, each later one taller than the
    // best so far; on a tie the earlier one stays.
    const int to_beat = tallest ? Height(*tallest) : state.pageHeight / 3;
    if (IsCandidate(block) && Height(block) > to_beat && DecompRectsOverlap(area, block.rect)) tallest = &block;
  }
  return tallest;
}

// `group` must be the entry in the state's table, not a copy, because it is told from the others
// by address. On false nothing has changed.
bool DecompInsertColumn(DECOMPSTATE& state, DECOMPCOLGROUP& group, int slot, const RECT& column) {
  if (UsedColumns(state) == kMaxColumns) return false;
  // Drops the last entry, which is unused as long as UsedColumns() is below kMaxColumns.
  std::shift_right(state.columns.begin() + slot, state.columns.end(), 1);
  state.columns[slot].rect = column;
  for (DECOMPCOLGROUP& other : ColumnGroups(state)) {
    // Groups behind the slot move along with their columns; `group` itself keeps its first slot
    // and grows at the end, for a left column too. With groups 0-2 and 2-4, inserting at 2 for the
    // first gives 0-3 and 3-5.
    if (&other == &group || other.firstColumn < slot) continue;
    ++other.firstColumn;
    ++other.endColumn;
  }
  ++group.endColumn;
  return true;
}

bool AddSideColumn(DECOMPSTATE& state, DECOMPCOLGROUP& group, Side side) {
  RECT& rect = group.rect;
  const bool left = side == Side::kLeft;
  // The free strip between the group and the page edge, no higher than the group's rows.
  const RECT room{left ? 0 : rect.right, rect.top, left ? rect.left : state.pageWidth, rect.bottom};
  const DECOMPBLOCK* tallest = Width(room) > state.unit2x ? DecompTallestCandidateIn(state, room) : nullptr;
  if (!tallest) return false;
  // Searches with the tallest block's own position and width, not the group's `columnWidth`, so a
  // column of another width can be found.
  const std::optional<RECT> column = DecompNextColumn(state, tallest->rect.left, Width(*tallest));
  if (!column || !DecompInsertColumn(state, group, left ? group.firstColumn : group.endColumn, *column)) return false;
  if (left) {
    rect.left = column->left;
  } else {
    rect.right = column->right;
  }
  return true;
}

// A tall column of another width may stand beside a group.
void DecompExtendGroupsSideways(DECOMPSTATE& state) {
  for (DECOMPCOLGROUP& group : ColumnGroups(state)) {
    const bool at_left = AddSideColumn(state, group, Side::kLeft);
    // Both calls are made before the results are combined, so success on the left does not skip
    // the right.
    const bool at_right = AddSideColumn(state, group, Side::kRight);
    if (at_left || at_right) DecompGrowColumnGroup(state, group);
  }
}

void MarkHalvesOfFrame(DECOMPSTATE& state, const RECT& inside) {
  const int middle = Center(inside).x;
  int column_text = 0, other_text = 0, left_half = 0, right_half = 0;
  std::vector<int> halves;
  for (auto [i, block] : LiveOpen(state)) {
    const RECT& rect = block.rect;
    if (!Contains(inside, rect)) continue;
    (IsColumnText(block) ? column_text : other_text) += Height(rect);
    if (!IsPlain(block)) continue;
    const bool left = rect.left < inside.left + state.unitDiv4 && Near(rect.right, middle, state.unitDiv8);
    const bool right = rect.right > inside.right - state.unitDiv4 && Near(rect.left, middle, state.unitDiv8);
    if (!left && !right) continue;
    (left ? left_half : right_half) += Height(rect);
    halves.push_back(i);
  }
  // Heights are gathered for the whole frame before any type changes. Frames that already hold
  // much column text, or little other text, are left alone.
  if (column_text > other_text / 2 || other_text < state.unit2x) return;
  // Each half needs a quarter of the other text: of 800, halves of 500 and 150 fail because 150 is
  // below 200.
  if (std::min(left_half, right_half) < other_text / 4) return;
  for (const int half : halves) state.blocks[half].type = BlockKind::kColumnText;
}

// Changes block types but adds no group and leaves `layoutMode` alone, so the two-column search
// can still follow.
void DecompFramedTwoColumns(DECOMPSTATE& state) {
  for (auto [i, frame] : LiveFixed(state)) {
    if (IsFrame(frame) && Width(frame.rect2) > state.unit4x && Height(frame.rect2) > state.unit2x) {
      MarkHalvesOfFrame(state, frame.rect2);
    }
  }
}

// The widths of the left and the right blocks of the pairs that stand side by side, if there are enough of those.
std::optional<std::pair<int, int>> DecompFindPairedColumns(DECOMPSTATE& state) {
  // Replaces the earlier marks with a looser choice: any open block that is not dead.
  // `candidateHeight` is still used below, so DecompMarkColumnCandidates() must have run.
  for (DECOMPBLOCK& block : state.OpenBlocks()) block.ruledTable = block.IsDead() ? kNoCandidate : kCandidate;
  WeightedMean left_width, right_width;
  for (auto [i, left] : PresentOpen(state)) {
    if (!IsPlain(left) || !IsParagraphSized(state, left)) continue;
    const OpenNeighbour right = NearestOpen(state, Side::kRight, i);
    if (right.gap > state.unit || !IsPlain(*right) || !IsParagraphSized(state, *right)) continue;
    // A further open block to the right means more than two columns, and the pair does not count.
    // The widths may differ more here than in the dominant-width search.
    if (NearestOpen(state, Side::kRight, right.index) || !Within(Width(left), Width(*right), state.unitDiv2)) continue;
    left.ruledTable = right->ruledTable = kPairedCandidate;
    left_width.Add(Width(left), Height(left));
    right_width.Add(Width(*right), Height(*right));
  }
  // Both sides must reach a sixth of `candidateHeight`, 150 for 900. The floor of 1 rejects an
  // empty mean even when that sixth rounds to 0.
  if (std::min(left_width.Weight(), right_width.Weight()) < std::max(state.candidateHeight / 6, 1)) return std::nullopt;
  return std::pair(left_width.Value(), right_width.Value());
}

void DecompTwoColumnLayout(DECOMPSTATE& state) {
  const auto widths = DecompFindPairedColumns(state);
  if (!widths) return;
  const auto [left_width, right_width] = *widths;
  const std::optional<RECT> left = DecompNextColumn(state, DecompLeftmostColumnOfWidth(state, left_width), left_width);
  const std::optional<RECT> right = left ? DecompNextColumn(state, left->right, right_width) : std::nullopt;
  if (!right) return;
  // Slots 0 and 1 can be written directly because this runs only while `layoutMode` is
  // kLayoutNone, before any group has been added.
  state.columns[0].rect = *left;
  state.columns[1].rect = *right;
  AddGroup(state, {.columnWidth = left_width, .firstColumn = 0, .endColumn = 2});
}

}  // namespace

// With several overlapping groups the first in the table wins; null if there is none. The pointer
// refers to a table slot, which sorting may fill with another group.
DECOMPCOLGROUP* DecompFindGroupOf(DECOMPSTATE& state, const RECT& rect) {
  for (DECOMPCOLGROUP& group : ColumnGroups(state)) {
    if (DecompRectsOverlap(group.rect, rect)) return &group;
  }
  return nullptr;
}

void DecompFindColumnLayout(DECOMPSTATE& state) {
  DecompMarkColumnCandidates(state);
  // Must come before the first AddDominantGroup(), which reads the stored groups to find a free
  // column slot.
  state.headerCount = 0;
  // The second group is sought only after a first one was found, among the votes that one left
  // over. Sorting and separators need two groups.
  if (AddDominantGroup(state) && AddDominantGroup(state)) DecompSortGroups(state);
  DecompExtendGroupsSideways(state);
  DecompFramedTwoColumns(state);
  if (state.layoutMode == kLayoutNone) DecompTwoColumnLayout(state);
}

}  // namespace velmora
