// Joins lines into paragraphs, and gives text the strips and rules that belong to it.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

bool IsParagraph(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return Width(block) > state.unit && Height(block) > state.unitDiv2;
}

// One line or two of the same type.
bool LineHeightsMatch(const DECOMPSTATE& state, int upper, int lower) {
  constexpr int kDoubleHeightTolerance = 14;  // pixels
  return Near(upper, lower, state.unitDiv15) || Near(2 * upper, lower, state.unitDiv15) ||
         Within(upper, 2 * lower, kDoubleHeightTolerance);
}

bool JoinNextThinLine(DECOMPSTATE& state, int block, int line_height) {
  const RECT& upper = state.blocks[block].rect;
  for (auto [j, other] : LiveOpen(state)) {
    const RECT& lower = other.rect;
    if (Height(lower) >= state.unitDiv2 || !StrictlyBetween(upper.top, lower.top, upper.bottom + state.unitDiv10))
      continue;
    // Lines that start together, end together (right-to-left script ends its lines ragged on the left) or are centred.
    const bool aligned = Near(upper.left, lower.left, state.unitDiv15) ||
                         Near(upper.right, lower.right, state.unitDiv15) ||
                         DecompSpanGap(upper.left, upper.right, lower.left, lower.right) < state.unitDiv8;
    if (aligned && LineHeightsMatch(state, line_height, Height(lower)) && DecompMergePair(state, block, j)) return true;
  }
  return false;
}

// An underline or a row of accents that touches the block, or -1.
int TouchingStrip(DECOMPSTATE& state, int block) {
  const RECT reach = Inflate(state.blocks[block].rect, state.unitDiv15, 0);
  for (const Direction direction : {Direction::kDown, Direction::kUp}) {
    const OpenNeighbour strip = NearestOpen(state, direction, block);
    if (strip.gap < state.unitDiv50 && Height(*strip) < state.unitDiv15 && strip->rect.left >= reach.left &&
        strip->rect.right <= reach.right) {
      return strip.index;
    }
  }
  return -1;
}

// The lower the blocks, the more their right edges may differ.
bool RightEdgesAgree(const DECOMPSTATE& state, const RECT& upper, const RECT& lower) {
  const int difference = DecompAbsDiff(upper.right, lower.right);
  return difference < state.unitDiv6 ||
         (difference < state.unitDiv2 && std::min(Height(upper), Height(lower)) < state.unitDiv3) ||
         (difference < state.unit && Height(lower) < state.unitDiv5);
}

BlockKind JoinedKind(BlockKind a, BlockKind b) {
  for (const BlockKind kind : {BlockKind::kJoined, BlockKind::kColumnText}) {
    if (a == kind || b == kind) return kind;
  }
  return BlockKind::kPlain;
}

// A rule that underlines part of the block, or -1. One that runs under the whole of it separates it from what follows.
int DecompFindRuleUnder(const DECOMPSTATE& state, const RECT& text) {
  const int slack = state.unitDiv10;
  const RECT reach{text.left - slack, text.top, text.right + slack, text.bottom + state.unitDiv20};
  const auto underlines_part = [&](const RECT& rule) {
    return rule.left >= text.left + slack || rule.right <= text.right - slack;
  };
  for (auto [r, rule] : PresentFixed(state)) {
    if (IsHorizontalRule(rule) && Contains(reach, rule.rect) && underlines_part(rule.rect)) return r;
  }
  return -1;
}

// Makes room for the descenders that cross an underline.
void ExtendBelowRule(DECOMPSTATE& state, RECT& text, int rule) {
  const DECOMPBLOCK* next = OpenBlock(state, DecompNearestBelow(state, rule));
  if (!next || next->rect.top - text.bottom <= state.unitDiv15) return;
  const int bottom = std::min(text.bottom + state.unitDiv15, next->rect.top - state.unitDiv15);
  if (!DecompRectHitsLiveBlock(state, {text.left, text.bottom, text.right, bottom})) text.bottom = bottom;
}

// The leading members that are evenly spaced lines.
struct EvenLines {
  size_t count = 0;
  int gap = 0;  // the one measured last
};

// The edges on which the lines of a paragraph start or end together: the left one where they end ragged on the right,
// the right one in a right-to-left script, whose lines end ragged on the left.
struct SharedEdges {
  RECT first;
  bool left = true, right = true;

  // Whether the line still shares an edge with the paragraph's first line and with all the lines between.
  bool Keep(const RECT& line, int tolerance) {
    left = left && Within(line.left, first.left, tolerance);
    right = right && Within(line.right, first.right, tolerance);
    return left || right;
  }
};

EvenLines EvenLinesAtStart(const DECOMPSTATE& state, std::span<const int> members) {
  const int max_height = state.layoutMode == kLayoutSingleColumnRows ? state.unit4x : state.unitDiv2;
  SharedEdges edges{state.blocks[members.front()].rect};
  EvenLines lines;
  for (; lines.count < members.size(); ++lines.count) {
    const DECOMPBLOCK& line = state.blocks[members[lines.count]];
    const bool text = IsPlain(line) || line.type == BlockKind::kJoined || IsColumnText(line);
    if (!text || Height(line) > max_height || !edges.Keep(line.rect, state.unitDiv5)) break;
    if (lines.count == 0) continue;
    const int gap_before = std::exchange(lines.gap, line.rect.top - state.blocks[members[lines.count - 1]].rect.bottom);
    if (lines.gap > state.unitDiv5 || (lines.count > 1 && !Within(lines.gap, gap_before, state.unitDiv20))) break;
  }
  return lines;
}

// Joins whatever stands the page's usual line gap apart.
bool JoinAtLineGap(DECOMPSTATE& state, int line_gap) {
  const auto is_text = [](const DECOMPBLOCK& block) { return IsPlain(block) || block.type == BlockKind::kJoined; };
  bool joined = false;
  for (auto [i, block] : PresentOpen(state)) {
    while (is_text(block)) {
      const OpenNeighbour below = NearestOpen(state, Direction::kDown, i);
      if (!below || !is_text(*below) || !OneSideWithin(block.rect, below->rect, state.unit)) break;
      if (!Within(below.gap, line_gap, state.unitDiv15) || std::min(Height(block), Height(*below)) > state.unit) break;
      if (!DecompMergePair(state, i, below.index)) break;
      joined = true;
    }
  }
  return joined;
}

}  // namespace

void DecompJoinFlushBelow(DECOMPSTATE& state) {
  // `ruledTable` stays set in the blocks that nothing links to.
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    block.scratch = kChainEnd;
    block.ruledTable = 1;
  }
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsPlain(block)) continue;
    const OpenNeighbour below = NearestOpen(state, Direction::kDown, i);
    if (below.gap >= state.unitDiv15 || !IsLive(*below) || !SidesNear(block.rect, below->rect, state.unitDiv6))
      continue;
    block.scratch = below.index;
    below->ruledTable = 0;
  }
  for (auto [i, head] : LiveOpen(state)) {
    if (head.ruledTable != 0) DecompMergeChain(state, i);
  }
}

// The short last line of a paragraph, unless it is as close to the next one.
void DecompJoinThinBelow(DECOMPSTATE& state) {
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsParagraph(state, block)) continue;
    const OpenNeighbour line = NearestOpen(state, Direction::kDown, i);
    if (line.gap >= state.unitDiv15 || Height(*line) >= state.unitDiv4) continue;
    if (!Near(line->rect.left, block.rect.left, state.unitDiv15) || line->rect.right >= block.rect.right) continue;
    if (line.gap < NearestOpen(state, Direction::kDown, line.index).gap) DecompMergePair(state, i, line.index);
  }
}

void DecompJoinThinLines(DECOMPSTATE& state) {
  for (auto [i, block] : LiveOpen(state)) {
    const int line_height = Height(block);
    while (line_height < state.unitDiv2 && JoinNextThinLine(state, i, line_height)) continue;
  }
}

void DecompJoinTouchingVertical(DECOMPSTATE& state) {
  for (bool joined = true; std::exchange(joined, false);) {
    for (auto [i, block] : LiveOpen(state)) {
      const int strip = IsParagraph(state, block) ? TouchingStrip(state, i) : -1;
      joined |= strip >= 0 && DecompMergePair(state, i, strip);
    }
  }
}

void DecompJoinNearBelow(DECOMPSTATE& state) {
  for (auto [i, block] : LiveOpen(state)) {
    const OpenNeighbour below = NearestOpen(state, Direction::kDown, i);
    if (below.gap < state.unitDiv20 && DecompMergePair(state, i, below.index) && IsTable(*below)) {
      block.type = BlockKind::kTable;
    }
  }
}

void DecompJoinAlignedBelow(DECOMPSTATE& state) {
  const auto stays_apart = [](const DECOMPBLOCK& block) { return IsTable(block) || IsCaption(block); };
  for (bool joined = true; std::exchange(joined, false);) {
    for (auto [i, block] : LiveOpen(state)) {
      const OpenNeighbour below = NearestOpen(state, Direction::kDown, i);
      if (below.gap >= state.unitDiv10 || stays_apart(block) || stays_apart(*below)) continue;
      if (!Near(block.rect.left, below->rect.left, state.unitDiv10)) continue;
      if (!RightEdgesAgree(state, block.rect, below->rect) || !DecompMergePair(state, i, below.index)) continue;
      block.type = JoinedKind(block.type, below->type);
      joined = true;
    }
  }
}

void DecompJoinRuleUnder(DECOMPSTATE& state) {
  for (auto [i, block] : PresentOpen(state)) {
    const int rule = DecompFindRuleUnder(state, block.rect);
    if (rule >= 0 && DecompMergePair(state, i, rule)) ExtendBelowRule(state, block.rect, rule);
  }
}

void DecompJoinAboveRule(DECOMPSTATE& state) {
  for (auto [i, block] : PresentOpen(state)) {
    const int r = Height(block) < state.unitDiv3 ? DecompNearestBelow(state, i) : -1;
    if (r < 0 || !IsHorizontalRule(state.blocks[r])) continue;
    RECT& rule = state.blocks[r].rect;
    const int gap = Gap(Direction::kDown, block.rect, rule);
    const bool touches = gap < state.unitDiv50;
    const int overhang = std::max(block.rect.left - rule.left, rule.right - block.rect.right);
    if (gap >= state.unitDiv10 || overhang >= (touches ? state.unitDiv2 : state.unitDiv10)) continue;

    // An underline is taken with the whole object that it was found in, which holds the descenders.
    const int bottom = rule.bottom;
    if (touches) rule.bottom = state.blocks[r].rect2.bottom;
    if (const int next = DecompNearestBelow(state, r); next >= 0) {
      rule.bottom = std::min(rule.bottom, state.blocks[next].rect.top);
    }
    if (!IsEmpty(rule)) DecompMergePair(state, i, r);
    rule.bottom = bottom;
  }
}

void DecompJoinEvenLines(DECOMPSTATE& state) {
  constexpr size_t kMinParagraphLines = 4, kMinLinesForGap = 7;
  for (DECOMPBLOCK& block : state.OpenBlocks()) block.scratch = block.ruledTable = 0;
  size_t line_count = 0;
  int paragraph_count = 0, gap_sum = 0;
  for (auto [r, run] : LiveRuns(state)) {
    const std::vector<int> members = ChainMembers(state, run.group, &DECOMPBLOCK::group);
    for (std::span rest(members); !rest.empty();) {
      const EvenLines lines = EvenLinesAtStart(state, rest);
      if (lines.count < kMinParagraphLines) {
        rest = rest.subspan(1);
        continue;
      }
      DecompLinkChain(state, rest.first(lines.count));
      state.blocks[rest.front()].ruledTable = 1;
      ++paragraph_count;
      line_count += lines.count;
      gap_sum += lines.gap;
      rest = rest.subspan(lines.count);
    }
  }
  bool joined = false;
  for (auto [i, head] : LiveOpen(state)) joined |= head.ruledTable != 0 && DecompMergeChainIfFree(state, i);
  if (line_count >= kMinLinesForGap && state.layoutMode == kLayoutSingleColumnRows) {
    joined |= JoinAtLineGap(state, gap_sum / paragraph_count);
  }
  if (joined) DecompSetNeighbourEdges(state);
}

}  // namespace velmora
