// Decides which blocks are the text of a column.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The nearest column text of the block's column in that direction, if that is high and near enough to go by.
const RECT* ReliableColumnText(const DECOMPSTATE& state, Direction direction, const RECT& rect) {
  const RECT* nearest = nullptr;
  // One past the limit because the test in the loop is strict: a gap of exactly unit2x still
  // counts. Of two equally near blocks, the first one met wins.
  int least_gap = state.unit2x + 1;
  for (auto [k, other] : LiveOpen(state)) {
    const int gap = Gap(direction, rect, other.rect);
    if (!IsColumnText(other) || gap < 0 || gap >= least_gap || !SidesNear(other.rect, rect, state.unitDiv5)) continue;
    nearest = &other.rect;
    least_gap = gap;
  }
  // Height is judged only after the search, so a low block that is nearest gives null even when a
  // taller one stands just beyond it.
  return nearest && Height(*nearest) >= state.unit ? nearest : nullptr;
}

bool BetweenWithSlack(int value, int a, int b, int slack) {
  return Between(std::min(a, b) - slack, value, std::max(a, b) + slack);
}

bool CheckBetweenNeighbours(const DECOMPSTATE& state, DECOMPBLOCK& block, const RECT& above, const RECT& below) {
  // The more the neighbours disagree, the more room the block gets. With left edges at 100 and
  // 130, unitDiv30 at 10 and cellW at 4, the slack is 34 and the range runs from 66 to 164.
  const int left_slack = std::max(DecompAbsDiff(above.left, below.left), state.unitDiv30) + state.cellW;
  if (!BetweenWithSlack(block.rect.left, above.left, below.left, left_slack)) block.type = BlockKind::kPlain;
  const int right_slack = DecompAbsDiff(above.right, below.right) + state.unitDiv30;
  return BetweenWithSlack(block.rect.right, above.right, below.right, right_slack);
}

// Allows for the shift that a skew of one in a hundred makes between the two blocks.
bool LinesUpWith(const DECOMPSTATE& state, const RECT& rect, const RECT& neighbour, Direction direction) {
  const int cells = 2 * state.cellW;
  const auto allowance = [&](int a, int b) { return std::max(DecompAbsDiff(a, b) / 100 + state.cellW, cells); };
  const RECT own = Looking(direction, rect), other = Looking(direction, neighbour);
  const int near = allowance(other.top, own.top), far = allowance(other.bottom, own.bottom);
  const int left_shift = other.left - own.left, right_shift = other.right - own.right;
  // Skew moves both edges the same way, so the right edge has to go along with the left. With
  // cells 8, near 11 and far 13, a left shift of 9 accepts a right shift of 12 but not one of -9.
  return left_shift >= 0 ? left_shift <= near && Between(-cells, right_shift, far)
                         : left_shift >= -far && Between(-near, right_shift, cells);
}

bool FitsColumnOf(DECOMPSTATE& state, const DECOMPCOLGROUP& group, int block) {
  const auto fits = [&](const DECOMPCOLUMN& column) {
    return SidesNear(column.rect, state.blocks[block].rect, state.unitDiv5);
  };
  // The sides are compared first because DecompCheckHeaderBlock can set the block's type; this way
  // it runs only for a block that matches a column.
  return std::ranges::any_of(ColumnsOf(state, group), fits) && DecompCheckHeaderBlock(state, block);
}

// The deviations are the mean distances of the text from the column's edges, in hundredths of a pixel.
void MeasureColumn(const DECOMPSTATE& state, const RECT& group, DECOMPCOLUMN& column) {
  constexpr int kMinDeviation = 100, kUnknownDeviation = 1000;
  int64_t height = 0, left_sum = 0, right_sum = 0;
  RECT& rect = column.rect;
  // Only top and bottom start afresh: left and right are what the blocks are matched against. If
  // no block matches, these starting values remain.
  rect.top = kFarAway;
  rect.bottom = 0;
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsColumnText(block) || !DecompRectsOverlap(group, block.rect)) continue;
    if (!SidesNear(block.rect, rect, state.unitDiv6)) continue;
    // Tall blocks weigh more: 2 pixels off over 300 rows and 10 off over 100 rows give 1600 / 400
    // = 4 pixels, stored as 400.
    height += Height(block);
    left_sum += DecompAbsDiff(block.rect.left, rect.left) * Height(block);
    right_sum += DecompAbsDiff(block.rect.right, rect.right) * Height(block);
    rect.top = std::min(rect.top, block.rect.top);
    rect.bottom = std::max(rect.bottom, block.rect.bottom);
  }
  const auto deviation = [&](int64_t sum) {
    return height > 0 ? std::max(static_cast<int>(100 * sum / height), kMinDeviation) : kUnknownDeviation;
  };
  column.leftDeviation = deviation(left_sum);
  column.rightDeviation = deviation(right_sum);
}

}  // namespace

bool DecompCheckHeaderBlock(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  if (Height(rect) >= state.unit) return true;
  const RECT* below = ReliableColumnText(state, Direction::kDown, rect);
  const RECT* above = ReliableColumnText(state, Direction::kUp, rect);
  if (above && below) return CheckBetweenNeighbours(state, state.blocks[block], *above, *below);
  if (below) return LinesUpWith(state, rect, *below, Direction::kDown);
  return !above || LinesUpWith(state, rect, *above, Direction::kUp);
}

void DecompRecheckHeaderBlocks(DECOMPSTATE& state) {
  for (auto [i, block] : LiveOpen(state)) {
    if (IsColumnText(block) && !DecompCheckHeaderBlock(state, i)) block.type = BlockKind::kPlain;
  }
}

void DecompGrowGroupsByHeaders(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutColumns) return;
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsColumnText(block)) continue;
    for (DECOMPCOLGROUP& group : ColumnGroups(state)) {
      if (DecompRectsOverlap(block.rect, group.rect)) DecompGrowRect(group.rect, block.rect);
    }
  }
}

void DecompMarkColumnBlocks(DECOMPSTATE& state) {
  const bool only_group = state.headerCount == 1;
  for (DECOMPCOLGROUP& group : ColumnGroups(state)) {
    RECT before;
    // A block taken in can widen the group so that it reaches blocks passed over earlier, hence
    // the repeat. It ends because each growth uses up a plain block and nothing in the loop turns
    // column text back.
    do {
      before = group.rect;
      for (auto [i, block] : LiveOpen(state)) {
        if (!IsPlain(block) || !(only_group || DecompRectsOverlap(group.rect, block.rect))) continue;
        if (!FitsColumnOf(state, group, i)) continue;
        block.type = BlockKind::kColumnText;
        group.rect = Union(group.rect, block.rect);
      }
    } while (group.rect != before);
  }
}

void DecompMeasureColumns(DECOMPSTATE& state) {
  for (DECOMPCOLGROUP& group : ColumnGroups(state)) {
    // Gathered apart from group.rect, which MeasureColumn still needs unchanged to pick the blocks
    // of the group's remaining columns.
    RECT area{};
    for (DECOMPCOLUMN& column : ColumnsOf(state, group)) {
      MeasureColumn(state, group.rect, column);
      area = Union(area, column.rect);
    }
    group.rect = area;
  }
}

void DecompReturnColumnCaptions(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutColumns) return;
  for (auto [i, caption] : LiveFixed(state)) {
    if (!IsCaption(caption)) continue;
    // FitsColumnOf reads the rectangle from the block itself, so rect2 must be in place before the
    // test; a caption that fits nowhere gets its wide one back.
    const RECT widened = std::exchange(caption.rect, caption.rect2);
    const auto fits = [&](const DECOMPCOLGROUP& group) { return FitsColumnOf(state, group, i); };
    if (std::ranges::none_of(ColumnGroups(state), fits)) {
      caption.rect = widened;
      continue;
    }
    caption.type = BlockKind::kColumnText;
    // Appending comes before dropping, so that a failed append leaves the caption in its fixed
    // slot instead of losing its text.
    if (!DecompAppendBlock(state, caption)) return;
    DecompDropBlock(state, i);
  }
}

}  // namespace velmora
