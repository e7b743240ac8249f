// Joins the pieces of text lines sideways.
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

// The column of the group that holds the block's middle, as an index in the column table, or -1.
int DecompTemplateSubColumn(const DECOMPSTATE& state, const DECOMPCOLGROUP& group, const RECT& rect) {
  if (rect.left < state.columns[group.firstColumn].rect.left - state.unitDiv20 ||
      rect.right > state.columns[group.endColumn - 1].rect.right + state.unitDiv20) {
    return -1;
  }
  for (int k = group.firstColumn; k < group.endColumn; ++k) {
    if (state.columns[k].rect.right > Center(rect).x) return k;
  }
  return -1;
}

int FirstOfRow(DECOMPSTATE& state, const DECOMPCOLGROUP& group, int column, int block) {
  for (OpenNeighbour left; (left = NearestOpen(state, Side::kLeft, block)); block = left.index) {
    if (DecompTemplateSubColumn(state, group, left->rect) != column) break;
  }
  return block;
}

// The plain blocks from `first` on to the right, up to the end of a column.
std::vector<int> TemplateRowFrom(DECOMPSTATE& state, const DECOMPCOLGROUP& group, int first) {
  std::vector<int> row{first};
  while (true) {
    const RECT& rect = state.blocks[row.back()].rect;
    const int k = DecompTemplateSubColumn(state, group, rect);
    if (k < 0 || Near(rect.right, state.columns[k].rect.right, state.unitDiv10)) return row;
    const OpenNeighbour next = NearestOpen(state, Side::kRight, row.back());
    if (next.gap > state.unit || !IsPlain(*next) || !IsLive(*next)) return row;
    const bool starts_next_column = k + 1 < group.endColumn && rect.right < state.columns[k].rect.right &&
                                    next->rect.left > state.columns[k + 1].rect.left - state.unitDiv10;
    // A block that begins beyond the group's last column stands across a gutter, in a column of its own.
    const bool beyond_group = next->rect.left > state.columns[group.endColumn - 1].rect.right;
    if (starts_next_column || beyond_group) return row;
    row.push_back(next.index);
  }
}

void DecompJoinTemplateRow(DECOMPSTATE& state, const DECOMPCOLGROUP& group, int k) {
  const RECT& column = state.columns[k].rect;
  for (int y = group.rect.top, i; (i = DecompNearestBelowInBand(state, column.left, column.right, y)) >= 0;) {
    const DECOMPBLOCK& block = state.blocks[i];
    y = std::max(block.rect.bottom, block.rect.top + 1);
    if (i < state.fixedCount || !IsPlain(block) || !IsLive(block)) continue;
    if (block.rect.left < column.left - state.unitDiv20) continue;
    if (block.rect.bottom > group.rect.bottom) return;
    if (DecompTemplateSubColumn(state, group, block.rect) < k) continue;
    const int first = FirstOfRow(state, group, k, i);
    if (!IsLive(state.blocks[first])) continue;
    const std::vector<int> row = TemplateRowFrom(state, group, first);
    if (row.size() < 2) continue;
    MergeIfFree(state, row);
    y = std::max(y, state.blocks[first].rect.bottom);
  }
}

// How far a block's sides are from those of the column that it starts in, in units of that column's own deviations.
int MisfitInColumn(DECOMPSTATE& state, const DECOMPCOLGROUP& group, const RECT& rect) {
  for (const DECOMPCOLUMN& column : ColumnsOf(state, group)) {
    if (!StrictlyBetween(column.rect.left, rect.left + state.unitDiv6, column.rect.right)) continue;
    return DecompAbsDiff(column.rect.left, rect.left) * 100 / column.leftDeviation +
           DecompAbsDiff(column.rect.right, rect.right) * 100 / column.rightDeviation;
  }
  return kFarAway;
}

// The widest gap between two pieces of one line. It grows with the height of the line, and the lower of the two
// pieces tells that height: a flat block can be a paragraph of a few lines, and a box of lines beside it within its
// height, across a gutter as wide as the paragraph's lines are high, is a column of its own, not the rest of a line.
int WidestGapInLine(const DECOMPSTATE& state, int flat_height, const RECT& piece) {
  return std::max(state.unitDiv6, 3 * std::min(flat_height, Height(piece)) / 5);
}

// Whether each of the lines stands level with one of the others, the middle of each within the rows of the other, as
// the lines of a paragraph stand on both sides of a river of its word spaces.
bool AllLevel(std::span<const CellRowRun> lines, std::span<const CellRowRun> others) {
  const auto middle = [](const CellRowRun& line) { return (line.first + line.end) / 2; };
  const auto within = [](int row, const CellRowRun& line) { return line.first <= row && row < line.end; };
  return std::ranges::all_of(lines, [&](const CellRowRun& line) {
    return std::ranges::any_of(
        others, [&](const CellRowRun& other) { return within(middle(line), other) && within(middle(other), line); });
  });
}

// Whether two blocks side by side are paragraphs of their own, as a sidebar or a pull quote beside the prose: each of
// two lines or more, whose lines do not stand level with the other's, or one of them framed on its own. The two halves
// of a paragraph that a river of its word spaces parts stand on the same lines; the pieces of one line are one line
// each.
bool AreParagraphsApart(const DECOMPSTATE& state, const RECT& one, const RECT& other) {
  constexpr size_t kLeastLines = 2;
  const std::vector<CellRowRun> lines = DecompTextLinesIn(state, one), others = DecompTextLinesIn(state, other);
  if (lines.size() < kLeastLines || others.size() < kLeastLines) return false;
  if (DecompIsFramed(state, one) || DecompIsFramed(state, other)) return true;
  return !AllLevel(lines, others) && !AllLevel(others, lines);
}

bool JoinNeighbourOnLine(DECOMPSTATE& state, int flat, int flat_height) {
  const RECT& line = state.blocks[flat].rect;
  for (auto [j, other] : LiveOpen(state)) {
    const RECT& rect = other.rect;
    if (j == flat || rect.top <= line.top - state.unitDiv10 || rect.bottom >= line.bottom + state.unitDiv10) continue;
    if (Within(Width(line), Width(rect), state.unitDiv10)) continue;
    const int gap = std::max(Gap(Side::kLeft, line, rect), Gap(Side::kRight, line, rect));
    if (gap < 0 || gap >= WidestGapInLine(state, flat_height, rect) || DecompSameTemplateColumn(state, flat, j))
      continue;
    // Two blocks close across a narrow gutter, each lower than a unit, may be the ends of paragraphs of two columns
    // that stand level: they are no one line when each stands in a stack of lines aligned with its column's edge.
    const bool flat_left = line.left < rect.left;
    if (DecompAreSideBySideColumns(state, flat_left ? flat : j, flat_left ? j : flat)) continue;
    if (DecompIsMarginNote(state, flat, j)) continue;
    if (AreParagraphsApart(state, line, rect)) continue;
    if (DecompMergePair(state, flat, j)) return true;
  }
  return false;
}

// The pieces of the line next to a flat block, from left to right.
std::vector<int> DecompCollectAdjacentRow(DECOMPSTATE& state, int flat, Direction direction) {
  const RECT own = Looking(direction, state.blocks[flat].rect);
  const OpenNeighbour nearest = NearestOpen(state, direction, flat);
  if (!nearest || Height(*nearest) > std::min(state.unit, 2 * Height(own))) return {};
  if (state.blocks[flat].rect.top > state.pageHeight * 3 / 4) return {};

  std::vector<int> pieces;
  for (auto [k, block] : LiveOpen(state)) {
    const RECT rect = Looking(direction, block.rect);
    if (!ShareColumns(own, rect) || rect.top <= own.top || rect.bottom <= own.bottom) continue;
    if (!SidesNear(Transposed(block.rect), Transposed(nearest->rect), state.unitDiv8)) continue;
    const RECT between{std::max(own.left, rect.left), own.bottom, std::min(own.right, rect.right), rect.top};
    if (!DecompRectHitsLiveBlock(state, Looking(direction, between))) pieces.push_back(k);
  }
  std::ranges::reverse(pieces);
  SortByEdge(state, pieces, &RECT::left);
  return pieces;
}

// Whether the pieces are the words of a further line of the heading: equally high, and aligned or centred with it.
bool ContinuesHeading(const DECOMPSTATE& state, const RECT& heading, std::span<const int> pieces) {
  const RECT& first = state.blocks[pieces.front()].rect;
  const RECT line{first.left, first.top, state.blocks[pieces.back()].rect.right, first.bottom};
  const auto as_high = [&](int piece) { return Within(Height(state.blocks[piece]), Height(first), state.unitDiv8); };
  return std::ranges::all_of(pieces, as_high) &&
         (Near(heading.left, line.left, state.unitDiv10) || DecompCentresAligned(state, heading, line));
}

void DecompJoinRowIfTight(DECOMPSTATE& state, std::span<const int> pieces) {
  const int max_gap = std::min(2 * Height(state.blocks[pieces.front()]) / 3, state.unitDiv3);
  const auto apart = [&](int left, int right) {
    return Gap(Side::kRight, state.blocks[left].rect, state.blocks[right].rect) > max_gap ||
           DecompSameTemplateColumn(state, left, right);
  };
  if (std::ranges::adjacent_find(pieces, apart) == pieces.end()) MergeIfFree(state, pieces);
}

// Joins a low block with the two that lie beyond its ends, and what is between them, if that makes a small piece.
void JoinAtCorners(DECOMPSTATE& state, int index, Direction direction) {
  constexpr int kManyBlocks = 4;
  RECT& rect = state.blocks[index].rect;
  const auto beyond = [&](int x) -> const DECOMPBLOCK* {
    const DECOMPBLOCK* found = OpenBlock(state, NearestBeyond(state, direction, {x, rect.top, x + 1, rect.bottom}));
    return found && Gap(direction, rect, found->rect) <= state.unit ? found : nullptr;
  };
  const DECOMPBLOCK* left = beyond(rect.left);
  const DECOMPBLOCK* right = left ? beyond(rect.right - 1) : nullptr;
  if (!right || left == right || OverlapHeight(left->rect, right->rect) < 0) return;
  // Blocks that stand side by side across a gutter wider than a gap within a line are columns: a line that spans
  // them, such as a heading above two columns or a paragraph below them, does not make them one piece.
  const int widest_gap_in_a_line = std::max(state.unitDiv6, 3 * Height(rect) / 5);
  if (Gap(Side::kRight, left->rect, right->rect) > widest_gap_in_a_line) return;

  RECT area = United(United(rect, left->rect), right->rect);
  const int count = DecompCollectOverlapping(state, index, area, false);
  if (count == 0 || IsEmpty(area) || Height(area) > (count < kManyBlocks ? state.unitDiv2 : state.unit2x)) return;
  for (const int member : BlockChain(state, index)) {
    if (Height(state.blocks[member]) > state.unit && Width(state.blocks[member]) > state.unit) return;
  }
  DecompMergeChain(state, index);
  rect = area;
}

// The side with the smallest gap; ties go to the right, the left, below and above, in that order.
void AttachToNearest(DECOMPSTATE& state, int index) {
  const RECT& rect = state.blocks[index].rect;
  int target = -1, least_gap = kFarAway;
  const auto nearest = [&](auto way) {
    const int found = Nearest(state, way, index);
    if (found >= 0 && Gap(way, rect, state.blocks[found].rect) < least_gap) {
      target = found;
      least_gap = Gap(way, rect, state.blocks[found].rect);
    }
    return found;
  };
  nearest(Side::kRight);
  nearest(Side::kLeft);
  const int beside = target;
  const int below = nearest(Direction::kDown), above = nearest(Direction::kUp);
  // A page number stays on its own.
  const bool at_foot = below < 0 && rect.top > state.pageHeight - state.unit;
  const bool at_head = above < 0 && rect.bottom < state.unit;
  if (target != beside && (at_foot || at_head)) return;
  const int max_gap = Width(rect) < state.unitDiv2 ? state.unitDiv8 : state.unitDiv15;
  if (OpenBlock(state, target) && least_gap < max_gap && !DecompIsMarginNote(state, target, index)) {
    DecompMergePair(state, target, index);
  }
}

// The plain blocks that follow `first` both in the table and on its line.
std::vector<int> RowRunFrom(DECOMPSTATE& state, int first) {
  const bool one_line = Height(state.blocks[first]) < state.unitDiv2;
  const int max_gap = one_line ? state.unit : state.unitDiv50;
  const int max_height = one_line ? state.unitDiv2 : state.unit2x;
  std::vector<int> row{first};
  while (true) {
    const OpenNeighbour next = NearestOpen(state, Side::kRight, row.back());
    if (next.index != row.back() + 1 || !IsPlain(*next) || next.gap >= max_gap || Height(*next) >= max_height) break;
    // A note in the margin beside a paragraph of a few lines is no piece of its row.
    if (DecompIsMarginNote(state, row.back(), next.index) || DecompIsMarginNote(state, next.index, row.back())) break;
    row.push_back(next.index);
  }
  return row;
}

// The white run between a piece of a line and the ink of `block` in the piece's rows, on the side of the block that
// the piece stands. The reduced page is measured, not the boxes: a paragraph's box reaches as far as its longest line.
RECT WhiteBetween(const DECOMPSTATE& state, const RECT& block, const RECT& piece, Side side) {
  const int step = side == Side::kRight ? -state.cellW : state.cellW;
  const int limit = side == Side::kRight ? block.left : block.right;
  int x = side == Side::kRight ? piece.left : piece.right;
  const auto column = [&](int at) {
    return side == Side::kRight ? RECT{at - state.cellW, piece.top, at, piece.bottom}
                                : RECT{at, piece.top, at + state.cellW, piece.bottom};
  };
  while ((side == Side::kRight ? x + step > limit : x + step < limit) && !DecompScaledRectHasBlack(state, column(x))) {
    x += step;
  }
  return side == Side::kRight ? RECT{x, piece.top, piece.left, piece.bottom}
                              : RECT{piece.right, piece.top, x, piece.bottom};
}

// Whether a piece of a line stands beside a paragraph on that side, within its height and about as near as its box.
bool StandsBeside(const DECOMPSTATE& state, const RECT& block, const RECT& piece, Side side) {
  if (piece.top < block.top - state.unitDiv50 || piece.bottom > block.bottom + state.unitDiv50) return false;
  if (side == Side::kRight) {
    return piece.left > Center(block).x && piece.left >= block.right - state.unitDiv50 &&
           piece.left <= block.right + state.unitDiv4;
  }
  return piece.right < Center(block).x && piece.right <= block.left + state.unitDiv50 &&
         piece.right >= block.left - state.unitDiv4;
}

// The height of the tallest line of a piece. The pieces that the scan cut off a paragraph at word spaces that stand
// under each other may be the ends of two or three lines; a box of lines beside the paragraph, as a sidebar or a pull
// quote, is as low as that, and measured whole it made the gutter beside it look as narrow as a word space.
int LineHeight(const DECOMPSTATE& state, const RECT& piece) {
  const std::vector<CellRowRun> lines = DecompInkLines(state, ToCells(state, piece));
  if (lines.empty()) return Height(piece);
  const auto height = [](const CellRowRun& line) { return line.end - line.first; };
  return std::min(Height(piece), height(std::ranges::max(lines, {}, height)) * state.cellH);
}

// A word space is not much wider than its line is high, and in a paragraph whose word spaces stand under each other
// the lines around cross it, within the block or on the lines just above or below it, so that their ink reaches
// into it up to the piece. A gutter between columns, or between the columns of a table, is white all down the block
// beside it and beyond, but for the ends of the block's longer lines on its own side: a ragged edge beside a sidebar
// or a pull quote reaches into the gutter no further than the block's box.
bool IsWordSpaceBeside(const DECOMPSTATE& state, const RECT& block, const RECT& piece, Side side) {
  constexpr int kWidestSpaceNumerator = 5, kWidestSpaceDenominator = 4;
  const RECT space = WhiteBetween(state, block, piece, side);
  const int line = LineHeight(state, piece);
  // The cells at the two sides of the space hold the edges of the lines around it, which stand a cell further in or
  // out from line to line; only ink within them reaches into the space.
  const int edge = Width(space) > 2 * state.cellW ? state.cellW : 0;
  const int block_edge = side == Side::kRight ? block.right : block.left;
  const RECT reach =
      side == Side::kRight
          ? RECT{std::max(space.left, block_edge) + edge, block.top - line, space.right - edge, block.bottom + line}
          : RECT{space.left + edge, block.top - line, std::min(space.right, block_edge) - edge, block.bottom + line};
  return kWidestSpaceDenominator * Width(space) <= kWidestSpaceNumerator * line && !IsEmpty(reach) &&
         DecompScaledRectHasBlack(state, reach);
}

}  // namespace

bool DecompSameTemplateColumn(DECOMPSTATE& state, int a, int b) {
  constexpr int kMaxMisfit = 16;
  if (state.layoutMode != kLayoutColumns) return false;
  const DECOMPBLOCK& first = state.blocks[a];
  const DECOMPBLOCK& second = state.blocks[b];
  if (IsColumnText(first) || IsColumnText(second)) return true;
  const DECOMPCOLGROUP* group = DecompFindGroupOf(state, first.rect);
  return group && group == DecompFindGroupOf(state, second.rect) &&
         MisfitInColumn(state, *group, first.rect) + MisfitInColumn(state, *group, second.rect) < kMaxMisfit;
}

void DecompJoinTemplateRows(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutColumns) return;
  for (const DECOMPCOLGROUP& group : ColumnGroups(state)) {
    for (int k = group.firstColumn; k < group.endColumn; ++k) DecompJoinTemplateRow(state, group, k);
  }
}

void DecompJoinFlatNeighbours(DECOMPSTATE& state) {
  for (auto [i, flat] : LiveOpen(state)) {
    if (Height(flat) >= state.unit || Width(flat) <= state.unit2x || Width(flat) <= 2 * Height(flat)) continue;
    const int height = Height(flat);
    while (JoinNeighbourOnLine(state, i, height)) continue;
  }
}

void DecompJoinRowsBesideFlatBlocks(DECOMPSTATE& state) {
  for (auto [i, flat] : LiveOpen(state)) {
    if (Height(flat) >= state.unit || Width(flat) <= state.unit2x) continue;
    for (const Direction direction : {Direction::kDown, Direction::kUp}) {
      const std::vector<int> pieces = DecompCollectAdjacentRow(state, i, direction);
      if (pieces.size() >= 2 && ContinuesHeading(state, flat.rect, pieces)) DecompJoinRowIfTight(state, pieces);
    }
  }
}

void DecompJoinCornerBlocks(DECOMPSTATE& state) {
  for (const Direction direction : {Direction::kDown, Direction::kUp}) {
    for (auto [i, block] : LiveOpen(state)) {
      if (Height(block) < state.unit && !IsCrossColumn(block)) JoinAtCorners(state, i, direction);
    }
  }
}

void DecompAttachSmallBlocks(DECOMPSTATE& state) {
  for (auto [i, block] : LiveOpen(state)) {
    if (IsPlain(block) && Width(block) < state.unit && Height(block) < state.unit) AttachToNearest(state, i);
  }
}

void DecompJoinRowRuns(DECOMPSTATE& state) {
  if (state.layoutMode == kLayoutSingleColumnRows) return;
  bool merged = false;
  for (auto [i, block] : PresentOpen(state)) {
    if (!IsPlain(block) || Height(block) >= state.unit2x) continue;
    const std::vector<int> row = RowRunFrom(state, i);
    merged |= row.size() > 1 && MergeIfFree(state, row);
  }
  if (!merged) return;
  if (state.layoutMode == kLayoutSingleColumn) {
    DecompJoinNearBelow(state);
  } else {
    DecompJoinAlignedBelow(state);
  }
}

void DecompJoinBesideParagraph(DECOMPSTATE& state) {
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsPlain(block) || Height(block) < state.unitDiv2) continue;
    const auto beside = [&](const RECT& piece) {
      return std::ranges::any_of(std::array{Side::kLeft, Side::kRight}, [&](Side side) {
        return StandsBeside(state, block.rect, piece, side) && IsWordSpaceBeside(state, block.rect, piece, side);
      });
    };
    RECT area = block.rect;
    for (auto [k, piece] : LiveOpen(state)) {
      if (k != i && IsPlain(piece) && Height(piece) < state.unitDiv2 && beside(piece.rect))
        area = United(area, piece.rect);
    }
    if (area == block.rect) continue;
    // What else the joined lines reach into, such as a sliver that an overlap was trimmed to, goes in too.
    if (DecompCollectOverlapping(state, i, area, false) < 2) continue;
    DecompMergeChain(state, i);
    state.blocks[i].rect = area;
  }
}

}  // namespace velmora
