// Cuts blocks at what runs through them: rules, frames, ruled tables, photographs and other blocks.
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

void SplitAtLine(DECOMPSTATE& state, DECOMPBLOCK& rule) {
  constexpr int kClearance = 2;
  // Vertical rules are handled as horizontal ones by transposing both rectangles, and the results
  // are transposed back before they are stored.
  const bool vertical = rule.subKind != kSubHorizontal;
  const RECT line = TransposedIf(vertical, rule.rect);
  for (auto [i, block] : LiveOpen(state)) {
    if (!DecompRectsOverlap(rule.rect, block.rect)) continue;
    const RECT rect = TransposedIf(vertical, block.rect);
    if (rect.left <= line.left && line.right <= rect.right) {
      rule.level = kLevelDead;
      return;
    }
    if (line.top < rect.top + state.unitDiv15 || line.bottom > rect.bottom - state.unitDiv15) continue;
    if (OverlapWidth(line, rect) < Width(rect) * 3 / 4) continue;
    // The copy is taken while the block is still whole, so a failed append leaves it uncut.
    DECOMPBLOCK* beyond = DecompAppendBlock(state, block);
    if (!beyond) return;
    // The clearance keeps the rule's own ink out of both parts: a rule from 500 to 504 ends the
    // first at 498 and starts the second at 506.
    block.rect = TransposedIf(vertical, {rect.left, rect.top, rect.right, line.top - kClearance});
    beyond->rect = TransposedIf(vertical, {rect.left, line.bottom + kClearance, rect.right, rect.bottom});
  }
}

void CutAtFrame(DECOMPSTATE& state, const RECT& inside) {
  for (auto [i, block] : LiveOpen(state)) {
    const RECT& rect = block.rect;
    if (!DecompRectsOverlap(inside, rect)) continue;
    if (SidesNear(rect, inside, state.unitDiv6) && SidesNear(Transposed(rect), Transposed(inside), state.unitDiv6)) {
      // A block that matches the inside on all four sides is the frame's own content. It ends the
      // whole cut, not just its own turn, so the blocks after it stay as they are.
      return;
    }
    if (Contains(inside, rect)) continue;
    // A block that reaches across a frame's edge joined print on both sides of it; the part inside the frame is
    // print of its own and stays a block, or the frame's lines would be lost with the cut.
    RECT within;
    const bool keeps_inside = DecompIntersectRect(within, rect, inside) && DecompScaledRectHasBlack(state, within);
    // Taken before the cut, since DecompCutAround changes the block's rectangle and may mark it
    // dead, and the piece inside needs the fields as they were.
    const DECOMPBLOCK whole = block;
    DecompCutAround(state, i, inside);
    if (!keeps_inside) continue;
    DECOMPBLOCK* piece = DecompAppendBlock(state, whole);
    if (!piece) return;
    piece->rect = within;
  }
}

void DecompFilterPieces(DECOMPSTATE& state, RectPieces& pieces) {
  pieces.EraseIf([&](const RECT& piece) {
    const int width = Width(piece), height = Height(piece);
    const bool small =
        height <= state.unitDiv10 || width <= state.unitDiv10 || (height <= state.unitDiv6 && width <= state.unitDiv3);
    // Size is tested first, so the bitmap is read only for small pieces. A larger piece stays even
    // when it is blank.
    return small && !DecompScaledRectHasBlack(state, piece);
  });
}

void DecompSplitAroundBand(DECOMPSTATE& state, DECOMPBLOCK& block, const RECT& band) {
  RECT& rect = block.rect;
  // A strip of up to unitDiv15 is not worth a block and stays with the rows beside the band; the
  // same holds below.
  if (rect.top < band.top - state.unitDiv15) {
    DECOMPBLOCK* above = DecompAppendBlock(state, block);
    if (!above) return;
    above->rect.bottom = rect.top = band.top;
  }
  if (rect.bottom > band.bottom + state.unitDiv15) {
    DECOMPBLOCK* below = DecompAppendBlock(state, block);
    if (!below) return;
    below->rect.top = rect.bottom = band.bottom;
  }
  if (rect.left < band.left) {
    rect.right = band.left;
  } else if (rect.right <= band.right) {
    // The parts above and below are blocks of their own by now, so a band across the full width
    // leaves nothing for this one.
    block.level = kLevelDead;
  } else {
    rect.left = band.right;
  }
}

}  // namespace

void DecompSplitAtLines(DECOMPSTATE& state) {
  for (auto [i, rule] : LiveFixed(state)) {
    if (IsRule(rule)) SplitAtLine(state, rule);
  }
}

void DecompCutAtFrames(DECOMPSTATE& state) {
  for (auto [i, block] : PresentBlocks(state)) {
    if (block.IsLocked() && IsTable(block)) CutAtFrame(state, block.rect);
    if (IsLive(block) && IsFrame(block)) CutAtFrame(state, block.rect2);
  }
}

void DecompCutAround(DECOMPSTATE& state, int block, const RECT& cutter) {
  DECOMPBLOCK& cut = state.blocks[block];
  RectPieces pieces = DecompSubtractRect(cut.rect, cutter);
  DecompFilterPieces(state, pieces);
  if (pieces.empty()) {
    cut.mark = 0;
    cut.level = kLevelDead;
    return;
  }
  for (int i = 1; i < pieces.size(); ++i) {
    // Each piece is a copy of the cut block and inherits its type and level; only the rectangle
    // differs.
    DECOMPBLOCK* piece = DecompAppendBlock(state, cut);
    // The block stays whole then, so that the fallback still covers it.
    if (!piece) return;
    piece->rect = pieces[i];
  }
  cut.rect = pieces[0];
}

void DecompSplitOverlappers(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  for (auto [j, other] : PresentOpen(state)) {
    RECT common;
    if (j == block || !DecompIntersectRect(common, rect, other.rect)) continue;
    if (Contains(other.rect, rect)) return DecompDropBlock(state, block);
    // The given block keeps its area and the others give way. Only the common part is passed, so
    // the band never reaches outside the block being split.
    DecompSplitAroundBand(state, other, common);
  }
}

void DecompCutAtPhotos(DECOMPSTATE& state) {
  for (auto [p, photo] : PresentBlocks(state)) {
    if (photo.type != BlockKind::kPhoto) continue;
    for (auto [i, block] : PresentOpen(state)) {
      if (i == p || !DecompRectsOverlap(photo.rect, block.rect)) continue;
      const RectPieces pieces = DecompSubtractRectMin(block.rect, photo.rect, state.unitDiv10, state.unitDiv30);
      if (pieces.empty()) DecompDropBlock(state, i);
      // Two or more pieces leave the block as it was, still overlapping the photograph.
      if (pieces.size() == 1) block.rect = pieces[0];
    }
  }
}

}  // namespace velmora
