// From detected lines to the rules that the block engine and the table stages work with.
#include <algorithm>
#include <tuple>

#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/lines/rules.h"

namespace velmora {
namespace {

// The box keeps the detected edges, while the middle line is derived from them: a horizontal rule
// with top 100 and bottom 104 lies at 102. Later snapping moves only the middle line and its
// length, never the box.
DECOMPRULE RuleOf(const RECLINE& line, const RuleAxis& axis) {
  DECOMPRULE rule{{line.x1, line.y1, line.x2, line.y2}};
  rule.*axis.from = rule.*axis.start;
  rule.*axis.position = (rule.*axis.low + rule.*axis.high) / 2;
  rule.length = axis.Length(rule);
  rule.width = line.width;
  return rule;
}

// The crossing rule that passes nearest to an end of `rule`, if it is near enough to have been meant to meet it.
const DECOMPRULE* RuleAtEnd(const DECOMPSTATE& state, const RuleAxis& axis, const DECOMPRULE& rule, int end) {
  const int inch_across = axis.Across(InchOf(state));
  const int level = rule.*axis.low;
  const DECOMPRULE* nearest = nullptr;
  // The limit is strict: at 300 pixels an inch, a crossing 14 pixels from the end is taken and one
  // 15 away is not.
  int64_t least = axis.Along(InchOf(state)) / 20;
  for (const DECOMPRULE& other : axis.Crossing().Rules(state)) {
    const int extent = axis.Breadth(other);
    // A zero extent must be skipped, as it divides below.
    if (other.length < inch_across || extent == 0) continue;
    if (level < other.*axis.low - inch_across / 10 || level > other.*axis.high + inch_across / 10) continue;
    // A leaning rule is followed along its diagonal: one running from 100 to 110 over an extent of
    // 1000 is met at 105 halfway down. The product is taken in 64 bits so that it can't overflow.
    const int64_t meeting = int64_t{level - other.*axis.low} * axis.Length(other) / extent + other.*axis.start;
    if (std::abs(meeting - end) < least) {
      least = std::abs(meeting - end);
      nearest = &other;
    }
  }
  return nearest;
}

void SnapEnds(DECOMPSTATE& state, const RuleAxis& axis) {
  for (DECOMPRULE& rule : axis.Rules(state)) {
    if (const DECOMPRULE* other = RuleAtEnd(state, axis, rule, rule.*axis.start)) {
      // The length is taken before the start moves, so the far end stays: from 100 with length
      // 500, snapped to 96, gives length 504 and still ends at 600.
      rule.length = axis.To(rule) - other->*axis.from;
      rule.*axis.from = other->*axis.from;
    }
    if (const DECOMPRULE* other = RuleAtEnd(state, axis, rule, rule.*axis.end)) {
      rule.length = other->*axis.from - rule.*axis.from;
    }
  }
}

// Expects the rules sorted across the page, since the search for a twin stops at the first one too
// far away. A pair becomes one rule midway, 200 and 208 giving 204, with the first one's box and
// length.
bool JoinDoubleRules(DECOMPSTATE& state, const RuleAxis& axis) {
  std::vector<DECOMPRULE>& rules = axis.Rules(state);
  const int max_distance = axis.Across(InchOf(state)) / 25;
  const int start_tolerance = axis.Along(InchOf(state)) / 15;
  const int end_tolerance = state.inchX / 15;
  bool joined = false;
  for (auto rule = rules.begin(); rule != rules.end(); ++rule) {
    int& position = (*rule).*axis.position;
    for (auto twin = rule + 1; twin != rules.end() && (*twin).*axis.position <= position + max_distance; ++twin) {
      if (std::abs((*twin).*axis.from - (*rule).*axis.from) > start_tolerance) continue;
      if (std::abs(axis.To(*twin) - axis.To(*rule)) > end_tolerance) continue;
      rule->style = DECOMPRULE::kDouble;
      position = (position + (*twin).*axis.position) / 2;
      rules.erase(twin);
      joined = true;
      // Erasing invalidates `twin`, so the search ends here; `rule` stands before it and stays
      // valid.
      break;
    }
  }
  return joined;
}

void JoinDoublePieces(DECOMPSTATE& state, const RuleAxis& axis) {
  std::vector<DECOMPRULE>& rules = axis.Rules(state);
  const auto continues = [&](const DECOMPRULE& first, const DECOMPRULE& second) {
    return std::abs(first.*axis.end - second.*axis.start) < state.inchX / 50;
  };
  // `i` stays put after a join, so the longer rule is tried against its new neighbour. Adding to
  // `i` rather than subtracting from the size keeps an empty list from wrapping around.
  for (size_t i = 0; i + 1 < rules.size();) {
    DECOMPRULE& rule = rules[i];
    DECOMPRULE& next = rules[i + 1];
    const bool in_line = rule.style == DECOMPRULE::kDouble && next.style == DECOMPRULE::kDouble &&
                         std::abs(rule.*axis.position - next.*axis.position) < state.inchY / 50;
    if (!in_line || !(continues(rule, next) || continues(next, rule))) {
      ++i;
      continue;
    }
    // Sorting goes by the across edge first, so of two slightly uneven pieces the later one may
    // stand first.
    if (next.*axis.start < rule.*axis.start) std::swap(rule, next);
    rule.right = next.right;
    rule.bottom = next.bottom;
    rule.length = axis.Length(rule);
    rules.erase(rules.begin() + static_cast<ptrdiff_t>(i) + 1);
  }
}

}  // namespace

void DecompInitLines(DECOMPSTATE& state, const RawLines& lines) {
  for (const RuleAxis& axis : kRuleAxes) {
    std::vector<DECOMPRULE>& rules = axis.Rules(state);
    rules.clear();
    for (const RECLINE& line : axis.vertical ? lines.vertical : lines.horizontal) rules.push_back(RuleOf(line, axis));
  }
  // Snapping looks up rules of the other direction, so both lists must be filled by now.
  for (const RuleAxis& axis : kRuleAxes) SnapEnds(state, axis);
  for (const RuleAxis& axis : kRuleAxes) {
    std::ranges::stable_sort(axis.Rules(state), {},
                             [&](const DECOMPRULE& rule) { return std::pair(rule.*axis.low, rule.*axis.start); });
  }
  DecompMergeLines(state);
}

void DecompMergeLines(DECOMPSTATE& state) {
  // Two separate calls, because `||` between them would skip the vertical rules once a horizontal
  // pair was joined.
  const bool horizontal = JoinDoubleRules(state, kHorizontalRules);
  const bool vertical = JoinDoubleRules(state, kVerticalRules);
  if (!horizontal && !vertical) return;
  for (const RuleAxis& axis : kRuleAxes) JoinDoublePieces(state, axis);
}

void DecompFreeLines(DECOMPSTATE& state, DECOMPRESULT* record) {
  // The record takes the rules even when they are borrowed; borrowing only spares what is still in
  // the state.
  if (record) {
    record->hLines = std::exchange(state.hLines, {});
    record->vLines = std::exchange(state.vLines, {});
  }
  if (state.linesBorrowed) return;
  state.hLines.clear();
  state.vLines.clear();
  state.streaks.clear();
  state.frames.clear();
}

void DecompSnapTableRect(const DECOMPSTATE& state, RECT& rect) {
  constexpr int kSearchMargin = 2;
  const RECT box = Inflate(rect, kSearchMargin, kSearchMargin);
  for (const RuleAxis& axis : kRuleAxes) {
    int first = INT32_MAX, last = INT32_MIN;
    for (const DECOMPRULE& rule : axis.Rules(state)) {
      if (!Inside(box, rule)) continue;
      first = std::min(first, rule.*axis.low);
      last = std::max(last, rule.*axis.high);
    }
    if (first == INT32_MAX) continue;
    // An edge moves inward by less than a fifth of the breadth, outward freely. With edges 100 and
    // 600 and a first rule at 180, the low edge becomes 180, and the high edge is then judged by
    // the new breadth of 420.
    if (first - rect.*axis.low < axis.Breadth(rect) / 5.0) rect.*axis.low = first;
    if (rect.*axis.high - last < axis.Breadth(rect) / 5.0) rect.*axis.high = last;
  }
}

}  // namespace velmora
