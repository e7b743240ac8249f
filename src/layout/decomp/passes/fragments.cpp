// The first joins of the raw blocks: small objects, the bullets of a list, and the fragments of a line.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

bool AbsorbLowNeighbour(DECOMPSTATE& state, int block, Side side) {
  const int index = Nearest(state, side, block);
  if (index < 0) return false;
  const DECOMPBLOCK& neighbour = state.blocks[index];
  if (Gap(side, state.blocks[block].rect, neighbour.rect) >= state.unitDiv6 || Height(neighbour) >= state.unit) {
    return false;
  }
  if (neighbour.type != BlockKind::kSmall && !IsPlain(neighbour)) return false;
  DecompAbsorbBlock(state, block, index);
  return true;
}

// Links every bullet-sized block to the one below it; `ruledTable` marks those that have one above.
void LinkBullets(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    block.scratch = kChainEnd;
    block.ruledTable = 0;
  }
  for (auto [i, bullet] : PresentOpen(state)) {
    if (Height(bullet) >= state.unitDiv6 || Width(bullet) >= state.unitDiv6) continue;
    if (bullet.rect.left <= state.unitDiv4 || bullet.rect.right >= state.pageWidth - state.unit2x) continue;
    const OpenNeighbour next = NearestOpen(state, Direction::kDown, i);
    if (next.gap > state.unit || Height(*next) > state.unitDiv3) continue;
    if (!SidesWithin(bullet.rect, next->rect, state.unitDiv10)) continue;
    bullet.scratch = next.index;
    next->ruledTable = 1;
  }
}

void ExtendTextOverBullets(DECOMPSTATE& state, RECT& text, int left) {
  const RECT strip{left, text.top, text.left, text.bottom};
  const RECT reach = Inflate(strip, state.unitDiv6, state.unitDiv6);
  for (auto [i, block] : PresentOpen(state)) {
    const RECT& rect = block.rect;
    if (!DecompRectsOverlap(strip, rect)) continue;
    if (block.IsLocked()) return;
    const bool sticks_out = rect.left < reach.left || rect.top < reach.top || rect.bottom > reach.bottom;
    if (sticks_out && !DecompRectsOverlap(text, rect)) return;
  }
  text.left = left;
}

// The bullets that share their right neighbour become one block, and that neighbour reaches over them.
void JoinBulletsToText(DECOMPSTATE& state, std::span<const int> bullets) {
  while (!bullets.empty()) {
    const int first = bullets.front();
    const OpenNeighbour text = NearestOpen(state, Side::kRight, first);
    size_t count = 1;
    if (text) {
      if (!IsLive(*text)) return;
      while (count < bullets.size() && DecompNearestRight(state, bullets[count]) == text.index) ++count;
      DecompLinkChain(state, bullets.first(count));
      DecompMergeChain(state, first);
      state.blocks[first].type = BlockKind::kTable;
      ExtendTextOverBullets(state, text->rect, state.blocks[first].rect.left);
    }
    bullets = bullets.subspan(count);
  }
}

// How the same edge of two words agrees. An ascender or descender in only one puts its edge at the other's middle.
enum class EdgeMatch { kNone, kLevel, kHalfway };

EdgeMatch MatchEdge(const RECT& a, const RECT& b, decltype(&RECT::top) edge, int tolerance) {
  if (Near(a.*edge, b.*edge, tolerance)) return EdgeMatch::kLevel;
  const bool halfway = Near(Center(a).y, b.*edge, tolerance) || Near(a.*edge, Center(b).y, tolerance);
  return halfway ? EdgeMatch::kHalfway : EdgeMatch::kNone;
}

bool OnOneLine(EdgeMatch top, EdgeMatch bottom) {
  return (top == EdgeMatch::kLevel && bottom != EdgeMatch::kNone) ||
         (bottom == EdgeMatch::kLevel && top != EdgeMatch::kNone);
}

}  // namespace

int DecompNearestBlock(const DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  int nearest = -1, least = INT32_MAX;
  for (auto [j, other] : LiveBlocks(state)) {
    const int distance = DecompAbsDiff(rect.right, other.rect.left) + DecompAbsDiff(rect.top, other.rect.top);
    if (j == block || distance >= least) continue;
    nearest = j;
    least = distance;
  }
  return nearest;
}

// The closer the two are, the less exactly they have to line up.
bool DecompEdgesMatch(const DECOMPSTATE& state, const RECT& left, const RECT& right) {
  const int distance = DecompAbsDiff(left.right, right.left);
  if (distance > state.unitDiv5) return false;
  if (Near(left.top, right.top, state.unitDiv50) && Near(left.bottom, right.bottom, state.unitDiv50)) return true;

  if (distance > state.unitDiv10) return false;
  EdgeMatch top = MatchEdge(left, right, &RECT::top, state.unitDiv15);
  EdgeMatch bottom = MatchEdge(left, right, &RECT::bottom, state.unitDiv15);
  if (OnOneLine(top, bottom)) return true;

  if (distance > state.unitDiv20) return false;
  if (top == EdgeMatch::kNone) top = MatchEdge(left, right, &RECT::top, state.unitDiv10);
  if (bottom == EdgeMatch::kNone) bottom = MatchEdge(left, right, &RECT::bottom, state.unitDiv10);
  return OnOneLine(top, bottom);
}

void DecompAbsorbNNeighbours(DECOMPSTATE& state) {
  for (bool changed = true; std::exchange(changed, false);) {
    for (auto [i, block] : PresentBlocks(state)) {
      if (block.type != BlockKind::kSmall) continue;
      changed |= AbsorbLowNeighbour(state, i, Side::kLeft);
      changed |= AbsorbLowNeighbour(state, i, Side::kRight);
    }
  }
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.type == BlockKind::kSmall) block.type = BlockKind::kPlain;
  }
}

void DecompJoinSmallStacks(DECOMPSTATE& state) {
  constexpr size_t kMinBullets = 4;
  LinkBullets(state);
  for (auto [i, head] : PresentOpen(state)) {
    if (head.scratch == kChainEnd || head.ruledTable != 0) continue;
    const std::vector<int> bullets = ChainMembers(state, i);
    if (bullets.size() >= kMinBullets) JoinBulletsToText(state, bullets);
  }
}

void DecompChainLineFragments(DECOMPSTATE& state) {
  // `scratch` is a fragment's successor, `ruledTable` its predecessor.
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.scratch = block.ruledTable = kChainEnd;
  for (auto [i, fragment] : LiveOpen(state)) {
    if (Height(fragment) >= state.unitDiv2) continue;
    const int j = DecompNearestBlock(state, i);
    DECOMPBLOCK* next = OpenBlock(state, j);
    if (!next || next->ruledTable != kChainEnd || !DecompEdgesMatch(state, fragment.rect, next->rect)) continue;
    // Those would be the last lines of two columns.
    if (DecompHasAlignedStackAbove(state, i) && DecompHasAlignedStackAbove(state, j)) continue;
    fragment.scratch = j;
    next->ruledTable = i;
  }
  for (auto [i, head] : LiveOpen(state)) {
    if (head.ruledTable == kChainEnd) DecompMergeChain(state, i);
  }
}

}  // namespace velmora
