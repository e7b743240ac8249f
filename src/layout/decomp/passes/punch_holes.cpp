// The holes punched at the side of a page for a binder.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// One round mark, about a quarter of an inch across: white inside a ring, or black all through.
bool IsHoleSized(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  constexpr int kRoundParts = 4;  // width and height within a quarter of each other
  const int width = Width(block), height = Height(block);
  const bool round = kRoundParts * DecompAbsDiff(width, height) <= std::max(width, height);
  return round && std::min(width, height) >= state.unitDiv8 && std::max(width, height) <= state.unitDiv2;
}

// Within an inch of the page's left or right edge, where holes are punched.
bool IsAtSide(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return block.rect.left < state.unit || block.rect.right > state.pageWidth - state.unit;
}

bool IsHoleAtSide(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return IsLive(block) && IsHoleSized(state, block) && IsAtSide(state, block);
}

}  // namespace

// Holes come two or more to a page, in a line down its side and inches apart, so a hole has another at its height in
// the page's column an inch or more above or below it. A bullet, a round letter or a box of a form stands in the text
// beside others of its row.
bool DecompIsPunchHole(const DECOMPSTATE& state, int index) {
  const DECOMPBLOCK& hole = state.blocks[index];
  if (index < state.fixedCount || !IsHoleAtSide(state, hole)) return false;
  const int middle = (hole.rect.left + hole.rect.right) / 2;
  for (int i = state.fixedCount; i < state.blockCount; ++i) {
    const DECOMPBLOCK& other = state.blocks[i];
    if (i == index || !IsHoleAtSide(state, other)) continue;
    const bool in_line = Within((other.rect.left + other.rect.right) / 2, middle, state.unitDiv10);
    const bool apart =
        other.rect.top - hole.rect.bottom >= state.unit || hole.rect.top - other.rect.bottom >= state.unit;
    if (in_line && apart) return true;
  }
  return false;
}

}  // namespace velmora
