// Lined areas and boxes whose contents make a table.
#include <optional>

#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// `rules` holds indices into `state.blocks` in the order found: the starting rule, those below it,
// then those above it. `area` is the starting rule's box grown by the spans of the others.
struct RuleStack {
  std::vector<int> rules;
  RECT area;
};

// Four or more horizontal rules with the same ends, this one among them.
std::optional<RuleStack> DecompFindRuleStack(const DECOMPSTATE& state, int rule) {
  constexpr size_t kMinRules = 4;
  const RECT& model = state.blocks[rule].rect;
  RuleStack stack{{rule}, model};
  for (const Direction direction : {Direction::kUp, Direction::kDown}) {
    // Each step starts from the rule just found, and the search takes only a strictly positive
    // distance, so the walk cannot stand still or turn back.
    for (int current = rule, next; (next = DecompNearestRule(state, direction, current)) >= 0; current = next) {
      const RECT span = DecompRuleSpan(state, current, next);
      if (!Within(span.top, state.blocks[current].rect.top, state.unit2x)) break;
      // The sides are compared with the starting rule, not the previous one, so small shifts
      // cannot add up along the stack.
      if (!SidesWithin(span, model, state.unitDiv6)) break;
      stack.rules.push_back(next);
      stack.area = BoundingBox(stack.area, span);
    }
  }
  return stack.rules.size() >= kMinRules ? std::optional(stack) : std::nullopt;
}

void MergeRuledStack(DECOMPSTATE& state, const RuleStack& stack) {
  std::vector<int> contents;
  for (auto [i, block] : LiveOpen(state)) {
    if (DecompRectsOverlap(stack.area, block.rect)) contents.push_back(i);
  }
  // Without open blocks between them the rules stay as they are; past this point
  // `contents.front()` exists.
  if (contents.empty()) return;
  DECOMPBLOCK& table = state.blocks[contents.front()];
  table.type = BlockKind::kTable;
  DecompLinkChain(state, contents);
  DecompMergeChain(state, contents.front());
  DropBlocks(state, stack.rules);

  // The first and the last row may have no rule on their outer side.
  RECT area = Union(stack.area, table.rect);
  // `area` grows between the two searches, so the one upwards already starts from a box that
  // includes a row found below.
  for (const Direction direction : {Direction::kDown, Direction::kUp}) {
    const int row = DecompGrowCaptionAtEdge(state, direction, area);
    if (row < 0) continue;
    DecompGrowRect(area, state.blocks[row].rect);
    DecompDropBlock(state, row);
  }
  table.rect = area;
}

// The sides of a frame carry the same `rect2` as the frame, which is how they are matched. Gives
// -1 when there is none.
int FindFrameSide(const DECOMPSTATE& state, const RECT& inside, BlockSubKind side) {
  int found = -1;
  for (auto [i, block] : LiveFixed(state)) {
    if (IsFrameSide(block, side) && block.rect2 == inside) found = i;
  }
  return found;
}

// Whether the pieces that share their rows with others are on average narrower than a unit.
bool HasNarrowPieces(const DECOMPSTATE& state, const RECT& inside, std::span<const int> contents) {
  const int left_side = FindFrameSide(state, inside, kSubLeft), right_side = FindFrameSide(state, inside, kSubRight);
  int64_t height = 0, area = 0;
  for (const int piece : contents) {
    // A piece with the two frame sides as its nearest neighbours has its row to itself and says
    // nothing about columns.
    if (DecompNearestRight(state, piece) == right_side && DecompNearestLeft(state, piece) == left_side) continue;
    height += Height(state.blocks[piece]);
    area += DecompBlockArea(state.blocks[piece]);
  }
  // This is the mean width weighted by height: pieces of 300 by 20 and 60 by 40 give 8400 / 60 =
  // 140. The test of `height` prevents division by zero and also turns down empty contents, on
  // which `MergeBox` relies.
  return height > 0 && area / height < state.unit;
}

void MergeBox(DECOMPSTATE& state, const RECT& inside) {
  constexpr int kClearance = 2;
  std::vector<int> contents;
  for (auto [i, block] : LiveOpen(state)) {
    if (!Contains(inside, block.rect)) continue;
    // A single block of column text leaves the whole box untouched, as nothing has been changed
    // yet.
    if (IsColumnText(block)) return;
    contents.push_back(i);
  }
  // A box around a picture, or around a whole page with its ornaments, is no form to be read as one table.
  const RECT clear_inside = Inflate(inside, -kClearance, -kClearance);
  for (auto [i, block] : LiveFixed(state)) {
    if (block.IsGraphic() && Contains(clear_inside, block.rect)) return;
  }
  if (!HasNarrowPieces(state, inside, contents)) return;
  DECOMPBLOCK& table = state.blocks[contents.front()];
  // The table takes the box's interior, not the union of its pieces, so the other pieces can be
  // dropped without being merged.
  table.rect = Inflate(inside, 0, -kClearance);
  table.type = BlockKind::kTable;
  DropBlocks(state, std::span(contents).subspan(1));
  for (auto [i, block] : LiveFixed(state)) {
    if (Contains(clear_inside, block.rect)) DecompDropBlock(state, i);
  }
}

}  // namespace

int DecompNearestRule(const DECOMPSTATE& state, Direction direction, int block) {
  const RECT& from = state.blocks[block].rect;
  const bool down = direction == Direction::kDown;
  int nearest = -1, least = down ? INT32_MAX : from.top;
  for (auto [r, rule] : LiveFixed(state)) {
    const int distance = down ? rule.rect.top - from.top : from.top - rule.rect.top;
    // The strict lower bound keeps a rule from finding itself or one at the same height.
    if (!IsHorizontalRule(rule) || !ShareColumns(rule.rect, from) || !StrictlyBetween(0, distance, least)) continue;
    nearest = r;
    least = distance;
  }
  return nearest;
}

RECT DecompRuleSpan(const DECOMPSTATE& state, int block, int rule) {
  RECT span = state.blocks[rule].rect;
  const RECT& columns = state.blocks[block].rect;
  // A rule may be broken or slightly slanted, so pieces a little above or below it count too. Only
  // the sides of the span grow; its top and bottom remain those of `rule`.
  const RECT band{columns.left, span.top - state.unitDiv8, columns.right, span.bottom + state.unitDiv8};
  for (auto [r, other] : LiveFixed(state)) {
    if (!IsHorizontalRule(other) || !DecompRectsOverlap(band, other.rect)) continue;
    span.left = std::min(span.left, other.rect.left);
    span.right = std::max(span.right, other.rect.right);
  }
  return span;
}

void DecompMergeRuledStacks(DECOMPSTATE& state) {
  for (auto [i, rule] : LiveFixed(state)) {
    if (!IsHorizontalRule(rule)) continue;
    if (const std::optional<RuleStack> stack = DecompFindRuleStack(state, i)) MergeRuledStack(state, *stack);
  }
}

void DecompMergeBoxContents(DECOMPSTATE& state) {
  for (auto [i, frame] : LiveFixed(state)) {
    if (IsFrame(frame)) MergeBox(state, frame.rect2);
  }
}

void DecompJoinFramedText(DECOMPSTATE& state) {
  constexpr int kBorderParts = 2;  // a frame over more than half of the page is a border round its text
  for (auto [f, frame] : LiveFixed(state)) {
    // The 64-bit product avoids overflow on large pages. A frame of exactly half the page is still
    // handled.
    if (!IsFrame(frame) || kBorderParts * Area(frame.rect2) > int64_t{state.pageWidth} * state.pageHeight) continue;
    const RECT& box = frame.rect2;
    // A picture in the frame is read with its caption, a table or columns in it as such.
    const auto is_inside = [&](const DECOMPBLOCK& block) { return IsOverlapRects(box, block.rect); };
    bool holds_picture = false;
    for (auto [g, graphic] : LiveFixed(state)) holds_picture |= graphic.IsGraphic() && is_inside(graphic);
    if (holds_picture) continue;
    std::vector<int> contents;
    bool text_only = true;
    for (auto [i, block] : LiveOpen(state)) {
      if (!is_inside(block)) continue;
      // `is_inside` accepts mere overlap, so a block that crosses the border gets here and rules
      // out the join.
      text_only &= Contains(box, block.rect) && (IsPlain(block) || IsColumnText(block));
      contents.push_back(i);
    }
    if (!text_only || contents.size() < 2) continue;
    SortByEdge(state, contents, &RECT::top);
    const auto side_by_side = [&](int upper, int lower) {
      return state.blocks[lower].rect.top < state.blocks[upper].rect.bottom;
    };
    // Comparing neighbours is enough only because the blocks are sorted by top. A block from 10 to
    // 60 followed by one starting at 50 stops the join; one starting at 60 does not.
    if (std::ranges::adjacent_find(contents, side_by_side) != contents.end()) continue;
    MergeIfFree(state, contents);
  }
}

}  // namespace velmora
