// Takes off the margin that the dilation added around every block.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The bits of an open block's `subKind`: a rule stopped the dilation on that side, so there is no margin.
enum RuleBeside : uint8_t { kRuleBelow = 1, kRuleAbove = 2, kRuleRight = 4, kRuleLeft = 8 };

// For a vertical barrier both rectangles are transposed, so one set of comparisons on top and
// bottom serves both directions and the reach is then counted in cell widths. With cells 8 high,
// an unlocked rule on rows 100 to 104 reaches rows 68 to 136, so a block that starts at 130 gets
// `kRuleAbove`.
void MarkBlocksBeside(DECOMPSTATE& state, const DECOMPBLOCK& barrier, bool vertical) {
  constexpr int kReachCells = 4;
  const int padding = barrier.IsLocked() ? state.unitDiv50 : 0;
  const RECT line = TransposedIf(vertical, barrier.rect);
  const RECT band = Inflate(line, padding, kReachCells * (vertical ? state.cellW : state.cellH) + padding);
  for (auto [j, block] : PresentOpen(state)) {
    const RECT rect = TransposedIf(vertical, block.rect);
    if (!DecompRectsOverlap(band, rect)) continue;
    // A block that overlaps the barrier itself passes neither test and keeps its margin on both
    // sides.
    if (rect.top >= line.bottom) block.subKind |= vertical ? kRuleLeft : kRuleAbove;
    if (rect.bottom <= line.top) block.subKind |= vertical ? kRuleRight : kRuleBelow;
  }
}

void MarkRuledSides(DECOMPSTATE& state) {
  // The bits are only ever added below, so what `subKind` held before must go first.
  for (DECOMPBLOCK& block : state.OpenBlocks()) block.subKind = kSubNone;
  for (auto [i, barrier] : PresentBlocks(state)) {
    const bool locked = barrier.IsLocked();
    if (!locked && !barrier.IsRuleOrFrame()) continue;
    const int side = barrier.subKind;
    // A locked block counts as a barrier on all four sides, a rule or frame side only across its
    // own direction.
    if (locked || side == kSubHorizontal || side == kSubTop || side == kSubBottom) {
      MarkBlocksBeside(state, barrier, false);
    }
    if (locked || side == kSubVertical || side == kSubLeft || side == kSubRight) MarkBlocksBeside(state, barrier, true);
  }
}

// Member pointers let `Trim` treat width and height alike.
struct TrimAxis {
  decltype(&RECT::left) start, end;
  RuleBeside rule_at_start, rule_at_end;
  int cell, margin;
  int content_start, page_end;
};

// At the page's edge the margin is not known, so the block goes out to the edge, unless a frame is in between.
void Trim(DECOMPSTATE& state, int index, const TrimAxis& axis) {
  DECOMPBLOCK& block = state.blocks[index];
  int& start = block.rect.*axis.start;
  int& end = block.rect.*axis.end;
  // At least one cell must remain after both margins: with a cell of 8 and a margin of 16, an
  // extent of 39 is left alone and one of 40 shrinks to 8.
  if (end - start < axis.cell + 2 * axis.margin) return;
  if (start <= state.unitDiv10) {
    if (!DecompInBoxRegion(state, index)) start = axis.content_start;
  } else if (!(block.subKind & axis.rule_at_start)) {
    start += axis.margin;
  }
  if (end >= axis.page_end - state.unitDiv10) {
    if (!DecompInBoxRegion(state, index)) end = axis.page_end;
  } else if (!(block.subKind & axis.rule_at_end)) {
    end -= axis.margin;
  }
}

}  // namespace

void DecompTrimBlockMargins(DECOMPSTATE& state) {
  // Must precede the trimming, which reads these bits and moves the edges they are measured from.
  MarkRuledSides(state);
  const TrimAxis across{&RECT::left,   &RECT::right,         kRuleLeft,      kRuleRight, state.cellW,
                        state.dilateW, state.leftmostObject, state.pageWidth};
  const TrimAxis down{&RECT::top,  &RECT::bottom, kRuleAbove, kRuleBelow,
                      state.cellH, state.dilateH, 0,          state.pageHeight};
  for (auto [i, block] : LiveOpen(state)) {
    Trim(state, i, across);
    Trim(state, i, down);
  }
  const RECT& area = state.area;
  for (auto [i, block] : LiveBlocks(state)) {
    RECT& rect = block.rect;
    rect = ClippedTo(rect, area);
    // Only a negative size drops the block; one clipped to zero stays.
    if (Width(rect) < 0 || Height(rect) < 0) DecompDropBlock(state, i);
  }
}

}  // namespace velmora
