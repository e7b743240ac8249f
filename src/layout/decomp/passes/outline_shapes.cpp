// Rules and boxes from the straight runs of an object's outline.
#include "layout/decomp/passes/object_shapes.h"
#include "layout/decomp/passes/vocabulary.h"

namespace velmora {
namespace {

// The outline is traced clockwise, and each quarter turn adds one to a run's tag.
enum OutlineSide : int { kLeftSide, kTopSide, kRightSide, kBottomSide };
constexpr int kFullTurn = 4;

struct OutlineRun {
  POINT start, end;
  int tag;

  bool IsHorizontal() const { return tag % 2 != 0; }
  int Along(POINT point) const { return IsHorizontal() ? point.x : point.y; }
  int Across(POINT point) const { return IsHorizontal() ? point.y : point.x; }
  int Middle() const { return (Across(start) + Across(end)) / 2; }
};

using Outline = std::vector<OutlineRun>;

// The quarter turns from one run on to another; an earlier one is met again after a full turn.
int TurnsBetween(const Outline& runs, size_t from, size_t to) {
  return runs[to].tag + (to <= from ? kFullTurn : 0) - runs[from].tag;
}

bool DecompSpanNear(const DECOMPSTATE& state, int a, int b, int x, int from, int to) {
  return Within(a, b, state.unitDiv15) && Between(std::min(from, to), x, std::max(from, to));
}

// The second lap of the tracing finds the first side again, and this time whole.
void DropRepeatedRun(const DECOMPSTATE& state, Outline& runs) {
  const OutlineRun &first = runs.front(), &last = runs.back();
  if (last.tag == first.tag + kFullTurn &&
      DecompSpanNear(state, first.Across(first.start), last.Across(last.end), first.Along(first.start),
                     last.Along(last.start), last.Along(last.end))) {
    runs.erase(runs.begin());
  }
}

void DecompJoinOutlineSegments(const DECOMPSTATE& state, Outline& runs) {
  DropRepeatedRun(state, runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    size_t nearest = i;
    int least = state.unitDiv10;
    for (size_t j = 0; j < runs.size(); ++j) {
      const POINT step = runs[j].start - runs[i].end;
      const int distance = std::abs(step.x) + std::abs(step.y);
      if (TurnsBetween(runs, i, j) != 0 || distance >= least) continue;
      nearest = j;
      least = distance;
    }
    if (nearest == i) continue;
    runs[i].end = runs[nearest].end;
    runs.erase(runs.begin() + static_cast<ptrdiff_t>(nearest));
    if (nearest < i) --i;
  }
}

// Two opposite runs close together are the edges of a line.
void AddRuleBetween(DECOMPSTATE& state, const OutlineRun& out, const OutlineRun& back) {
  const int from = std::max(out.Along(out.start), back.Along(back.end));
  const int to = std::min(out.Along(out.end), back.Along(back.start));
  if (!Near(out.Across(out.start), back.Across(back.end), state.unitDiv10) || to - from < state.unit) return;
  const bool vertical = !out.IsHorizontal();
  const int last = (vertical ? state.pageWidth : state.pageHeight) - 1;
  const int middle = std::max(std::min(out.Across(out.start + out.end + back.start + back.end) / 4, last), 1);
  DECOMPBLOCK* rule = DecompInsertFixedBlock(state, TransposedIf(vertical, {from, middle - 1, to, middle + 1}));
  if (!rule) return;
  rule->type = BlockKind::kRule;
  rule->subKind = vertical ? kSubVertical : kSubHorizontal;
  rule->rect2 = rule->rect;
}

void DecompRulesFromOutlines(DECOMPSTATE& state, const Outline& runs) {
  for (size_t i = 0; i < runs.size(); ++i) {
    for (size_t j = 0; j < runs.size(); ++j) {
      if (TurnsBetween(runs, i, j) == kFullTurn / 2) AddRuleBetween(state, runs[i], runs[j]);
    }
  }
}

// Whether `next` starts along `side` or just past its end, and leads away from it.
bool TurnsCorner(const DECOMPSTATE& state, const OutlineRun& side, const OutlineRun& next) {
  const int tolerance = state.unitDiv5, kind = side.tag % kFullTurn;
  const int forward = kind == kTopSide || kind == kRightSide ? 1 : -1;
  const int inward = kind == kLeftSide || kind == kTopSide ? 1 : -1;
  const auto along = [&](POINT point) { return forward * side.Along(point); };
  const auto depth = [&](POINT point) { return inward * (side.Across(point) - side.Middle()); };
  return Between(along(side.start), along(next.start), along(side.end) + tolerance) &&
         Between(depth(next.start), tolerance, depth(next.end));
}

// The rectangle that the outline closes from this left side on; empty when it closes none.
RECT BoxFrom(const DECOMPSTATE& state, const Outline& runs, size_t left_side) {
  std::array<int, kFullTurn> edges{};
  size_t side = left_side;
  for (int& edge : edges) {
    edge = runs[side].Middle();
    size_t next = 0;
    while (next < runs.size() && !(TurnsBetween(runs, side, next) == 1 && TurnsCorner(state, runs[side], runs[next]))) {
      ++next;
    }
    if (next == runs.size()) return {};
    side = next;
  }
  return side == left_side ? RECT{edges[kLeftSide], edges[kTopSide], edges[kRightSide], edges[kBottomSide]} : RECT{};
}

bool DecompBoxesFromOutlines(DECOMPSTATE& state, const Outline& runs) {
  bool made = false;
  for (size_t k = 0; k < runs.size(); ++k) {
    const RECT box = runs[k].tag % kFullTurn == kLeftSide ? BoxFrom(state, runs, k) : RECT{};
    if (Width(box) < state.unit || Height(box) < state.unit) continue;
    if (DECOMPBLOCK* graphic = DecompInsertFixedBlock(state, box)) {
      graphic->type = BlockKind::kGraphic;
      made = true;
    }
  }
  return made;
}

}  // namespace

bool DecompOutlineShapes(DECOMPSTATE& state, bool make_boxes) {
  if (state.segList.empty()) return false;
  Outline runs;
  for (const auto& [rect, tag] : state.segList) runs.push_back({{rect.left, rect.top}, {rect.right, rect.bottom}, tag});
  DecompJoinOutlineSegments(state, runs);
  DecompRulesFromOutlines(state, runs);
  return make_boxes && DecompBoxesFromOutlines(state, runs);
}

}  // namespace velmora
