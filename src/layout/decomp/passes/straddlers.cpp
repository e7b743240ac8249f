// Headings and pictures that are set over the gap between two columns, with the text flowing around them.
#include <optional>

#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The two columns that a block reaches into, over the block's height.
struct StraddledColumns {
  RECT left, right;

  int GapMiddle() const { return (left.right + right.left) / 2; }
};

std::optional<StraddledColumns> ColumnsUnder(DECOMPSTATE& state, const RECT& rect) {
  const DECOMPCOLGROUP* group = DecompFindGroupOf(state, rect);
  if (!group) return std::nullopt;
  const auto columns = ColumnsOf(state, *group);
  const auto holds = [&](size_t k, int x) {
    return k < columns.size() && StrictlyBetween(columns[k].rect.left, x, columns[k].rect.right);
  };
  size_t first = 0;
  while (first < columns.size() && !holds(first, rect.left)) ++first;
  const size_t last = holds(first + 1, rect.right) ? first + 1 : first + 2;
  if (!holds(last, rect.right)) return std::nullopt;
  const auto part = [&](size_t k) { return RECT{columns[k].rect.left, rect.top, columns[k].rect.right, rect.bottom}; };
  return StraddledColumns{part(first), part(last)};
}

// Whether text begins at the column's outer edge and is narrowed by the straddler, at most up to `inner_limit`.
// The arguments are seen so that the straddler is on the right.
bool FlowsBeside(const DECOMPSTATE& state, const RECT& text, const RECT& column, const RECT& straddler,
                 int inner_limit) {
  return Near(text.left, column.left, state.unitDiv6) &&
         StrictlyBetween(straddler.left - state.unitDiv6, text.right, inner_limit + state.unitDiv6);
}

// Marks the text that flows beside the block, and tells whether there is any column text there.
bool HasColumnTextBeside(DECOMPSTATE& state, int straddler, const StraddledColumns& columns) {
  bool found = false;
  for (auto [j, text] : LiveOpen(state)) {
    if (j == straddler) continue;
    for (const Side side : {Side::kRight, Side::kLeft}) {
      const RECT column = Looking(side, side == Side::kRight ? columns.left : columns.right);
      const RECT rect = Looking(side, text.rect);
      if (!DecompRectsOverlap(column, rect)) continue;
      if (IsPlain(text) &&
          FlowsBeside(state, rect, column, Looking(side, state.blocks[straddler].rect), column.right)) {
        text.type = BlockKind::kColumnText;
      }
      found |= IsColumnText(text);
    }
  }
  return found;
}

std::optional<StraddledColumns> DecompFindStraddler(DECOMPSTATE& state, int index) {
  const DECOMPBLOCK& block = state.blocks[index];
  const RECT& rect = block.rect;
  if (!block.IsGraphic() && !IsTable(block) && !IsPlain(block)) return std::nullopt;
  if (Width(rect) < state.unitDiv2 || Height(rect) < state.unitDiv6) return std::nullopt;
  const std::optional<StraddledColumns> columns = ColumnsUnder(state, rect);
  if (!columns || rect.left - columns->left.left < state.unitDiv3 ||
      columns->right.right - rect.right < state.unitDiv5 ||
      !Within(Center(rect).x, columns->GapMiddle(), state.unitDiv6) || !HasColumnTextBeside(state, index, *columns)) {
    return std::nullopt;
  }
  return columns;
}

// A picture is continued by graphics, anything else by plain text.
bool MayContinue(const DECOMPSTATE& state, int straddler, const DECOMPBLOCK& piece) {
  return straddler < state.fixedCount ? piece.IsGraphic() : IsPlain(piece);
}

// The pieces right under a straddler come from the same part of the table: graphics of a picture, text of a heading.
void DecompAbsorbBelowStraddler(DECOMPSTATE& state, int straddler) {
  const RECT& rect = state.blocks[straddler].rect;
  const bool fixed = straddler < state.fixedCount;
  for (bool grew = true; std::exchange(grew, false);) {
    for (auto [j, piece] : LiveBlocks(state)) {
      if (j == straddler || (j < state.fixedCount) != fixed || !MayContinue(state, straddler, piece)) continue;
      if (!StrictlyBetween(0, piece.rect.top - rect.bottom, state.unitDiv5)) continue;
      if (piece.rect.left <= rect.left - state.unitDiv20 || piece.rect.right >= rect.right + state.unitDiv20) continue;
      piece.mark = 0;
      DecompAbsorbBlock(state, straddler, j);
      grew = true;
      break;
    }
  }
}

void DecompExtendStraddler(DECOMPSTATE& state, int straddler) {
  DECOMPBLOCK& block = state.blocks[straddler];
  const RECT& rect = block.rect;
  block.mark = 0;
  block.level = kLevelDead;
  for (const Direction direction : {Direction::kDown, Direction::kUp}) {
    for (int next; (next = NearestBeyond(state, direction, rect)) >= 0;) {
      DECOMPBLOCK& piece = state.blocks[next];
      if (!MayContinue(state, straddler, piece) || Gap(direction, rect, piece.rect) >= state.unitDiv8) break;
      if (piece.rect.left <= rect.left - state.unitDiv6 || piece.rect.right >= rect.right + state.unitDiv6) break;
      piece.mark = 0;
      DecompAbsorbBlock(state, straddler, next);
    }
  }
  block.level = kLevelStraddler;
}

void DecompMarkStraddlerColumns(DECOMPSTATE& state, const RECT& straddler, const StraddledColumns& columns) {
  const auto mirrored = [](const RECT& rect) { return Looking(Side::kLeft, rect); };
  for (auto [j, text] : LiveOpen(state)) {
    if (!IsPlain(text) || !ShareRows(text.rect, straddler)) continue;
    if (FlowsBeside(state, text.rect, columns.left, straddler, columns.GapMiddle()) ||
        FlowsBeside(state, mirrored(text.rect), mirrored(columns.right), mirrored(straddler), -columns.GapMiddle())) {
      text.type = BlockKind::kColumnText;
    }
  }
}

}  // namespace

void DecompResolveStraddlers(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutColumns) return;
  for (auto [i, block] : PresentBlocks(state)) {
    const std::optional<StraddledColumns> columns = block.mark != 0 ? DecompFindStraddler(state, i) : std::nullopt;
    if (!columns) continue;
    DecompAbsorbBelowStraddler(state, i);
    DecompExtendStraddler(state, i);
    DecompMarkStraddlerColumns(state, block.rect, *columns);
  }
}

}  // namespace velmora
