// Blocks that rule lines make, or enlarge.
#include <algorithm>
#include <optional>

#include "layout/decomp/block_tests.h"
#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/scan/scan.h"
#include "support/error.h"

namespace velmora {
namespace {

bool TakesPart(const DECOMPBLOCK& block) {
  return !block.IsDead() && block.type != BlockKind::kNone && block.type != BlockKind::kPhoto &&
         block.type != BlockKind::kSide && block.type != BlockKind::kRule;
}

// Rules of one length that run through or along a block and reach beyond it.
struct Bracket {
  int left, right;
  bool only_around;  // none runs through the block
};

std::optional<Bracket> FindBracket(const DECOMPSTATE& state, const RECT& rect) {
  const int tolerance = state.inchX / 10;
  int count = 0, around = 0;
  RECT outermost = kInvertedRect, innermost{INT32_MIN, 0, INT32_MAX, 0};
  for (const DECOMPRULE& rule : state.hLines) {
    if (rule.y < rect.top - state.inchY / 10 || rule.y > rect.bottom + state.inchY / 10) continue;
    if (rule.left > rect.left + Width(rect) / 10 || rule.right < rect.right - Width(rect) / 10) continue;
    ++count;
    around += (rule.y < rect.top + state.inchY / 30) + (rule.y > rect.bottom - state.inchY / 30);
    outermost = BoundingBox(outermost, rule);
    innermost.left = std::max(innermost.left, rule.left);
    innermost.right = std::min(innermost.right, rule.right);
  }
  if (count < 2 || innermost.left - outermost.left > tolerance || outermost.right - innermost.right > tolerance) {
    return std::nullopt;
  }
  if (outermost.left > rect.left - tolerance && outermost.right < rect.right + tolerance) return std::nullopt;
  return Bracket{outermost.left, outermost.right, around == count};
}

// Enlarges the rectangle over the blocks that it touches; false when one of them must stay as it is.
bool GrowOverBlocks(const DECOMPSTATE& state, RECT& rect) {
  for (bool grew = true; std::exchange(grew, false);) {
    for (const DECOMPBLOCK& block : state.UsedBlocks()) {
      if (!TakesPart(block) || !IsOverlapRects(block.rect, rect)) continue;
      if (block.level != kLevelLive || block.type == BlockKind::kColumnText) return false;
      grew |= !Inside(rect, block.rect);
      rect = BoundingBox(rect, block.rect);
    }
  }
  return true;
}

void GrowToBracket(DECOMPSTATE& state, DECOMPBLOCK& block, const Bracket& bracket) {
  const int slack = state.inchY / 5;
  RECT grown{bracket.left, block.rect.top, bracket.right, block.rect.bottom};
  if (!GrowOverBlocks(state, grown) || grown.left < bracket.left - slack || grown.right > bracket.right + slack) return;

  RECT content = block.rect;
  for (DECOMPBLOCK& other : state.UsedBlocks()) {
    other.scratch = TakesPart(other) && IsOverlapRects(other.rect, grown);
    if (other.scratch) content = BoundingBox(content, other.rect);
  }
  if (Width(content) < (bracket.right - bracket.left) / 4) return;
  if (bracket.only_around && (grown.top < block.rect.top - slack || grown.bottom > block.rect.bottom + slack)) return;

  for (DECOMPBLOCK& other : state.UsedBlocks()) {
    if (other.scratch && &other != &block) other.level = kLevelDead;
  }
  block.rect = grown;
}

}  // namespace

void DecompMergeRuledTextBlocks(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    // A frame side lies along the ends of the rules of a mesh or a border: grown to them it would swallow the text
    // between them, and frame sides give no zone, so that text would be lost.
    if (block.level != kLevelLive || !TakesPart(block) || block.type == BlockKind::kFrameSide) continue;
    if (const std::optional<Bracket> bracket = FindBracket(state, block.rect)) GrowToBracket(state, block, *bracket);
  }
  DecompCompactBlocks(state);
}

bool DecompAddLineBlock(DECOMPSTATE& state, bool vertical, int from, int to, int position) {
  const int middle = std::max(1, std::min(position, (vertical ? state.pageWidth : state.pageHeight) - 1));
  const RECT level{from, middle - 1, to, middle + 1};
  if (!DecompInsertFixedBlock(state, vertical ? Transposed(level) : level)) return false;
  DecompMakeLineBlock(state, state.fixedCount - 1, vertical ? kSubVertical : kSubHorizontal);
  return true;
}

RECERR DecompAddRuleLineBlocks(DECOMPSTATE& state) {
  for (const RuleAxis& axis : {kVerticalRules, kHorizontalRules}) {
    for (const DECOMPRULE& rule : axis.Rules(state)) {
      if (rule.length < axis.Along(InchOf(state)) || rule.width > axis.Across(InchOf(state)) / 10) continue;
      if (!DecompAddLineBlock(state, axis.vertical, rule.*axis.from, axis.To(rule), rule.*axis.position)) {
        return SetError(IMG_INTERNAL_ERR);
      }
    }
  }
  return REC_OK;
}

}  // namespace velmora
