#include "layout/decomp/rend/rend_state.h"

#include <algorithm>

namespace velmora {
namespace {

std::vector<DECOMPBLOCK>& ListFor(RENDSTATE& rend, const DECOMPBLOCK& block) {
  if (block.IsGraphic()) return rend.graphics;
  if (block.type == BlockKind::kCaption) return rend.captions;
  return block.type == BlockKind::kCrossColumn ? rend.crossBlocks : rend.blocks;
}

// A block lower than a twenty-fifth of the unit, twelve pixels at 300 dpi, is no text to be read. Counted in pixels
// at every resolution, it took the line of a dinkus of small asterisks away from a page at 200 dpi, eight pixels high.
constexpr int kLowestBlockParts = 25;

void SetAside(RENDSTATE& rend) {
  const int lowest_block = rend.Unit() / kLowestBlockParts;
  rend.minLeft = rend.pageWidth;
  for (DECOMPBLOCK& block : std::exchange(rend.blocks, {})) {
    if (block.type == BlockKind::kRule && block.subKind == kSubVertical) {
      rend.vRules.push_back(block);
    } else if (block.IsRuleOrFrame() || Height(block.rect) >= lowest_block) {
      block.rect2 = block.rect;
      block.mark = block.level = kRendLive;
      rend.minLeft = std::min(rend.minLeft, block.rect.left);
      rend.maxRight = std::max(rend.maxRight, block.rect.right);
      ListFor(rend, block).push_back(block);
    }
  }
}

// Text that flows around something set across the columns gets its column's edges back.
void RendAlignEdges(const RENDSTATE& rend, RECT& upper, RECT& lower) {
  if (lower.top != upper.bottom) return;
  const auto flows_around = [&](const RECT& strip) {
    return MeetsAny(strip, rend.crossBlocks) || std::ranges::any_of(rend.graphics, [&](const DECOMPBLOCK& graphic) {
             return graphic.subKind == kSubHorizontal && Meets(strip, graphic.rect);
           });
  };
  if (rend.Near(upper.left, lower.left)) {
    // The narrower block takes the wider one's right edge, which may pull it in where its left edge lies further
    // left.
    const bool upper_narrower = Width(upper) != Width(lower) ? Width(upper) < Width(lower) : upper.right < lower.right;
    RECT &narrow = upper_narrower ? upper : lower, &wide = upper_narrower ? lower : upper;
    const RECT strip = {std::min(narrow.right, wide.right), narrow.top, std::max(narrow.right, wide.right),
                        narrow.bottom};
    if (flows_around(strip)) narrow.right = wide.right;
  } else if (rend.Near(upper.right, lower.right)) {
    RECT& narrow = upper.left > lower.left ? upper : lower;
    const int left = std::min(upper.left, lower.left);
    if (flows_around({left, narrow.top, narrow.left, narrow.bottom})) narrow.left = left;
  }
}

void AlignRows(const RENDSTATE& rend, RECT& a, RECT& b) {
  if (!rend.Near(a.top, b.top)) return;
  const int top = std::min(a.top, b.top), bottom = std::max(a.bottom, b.bottom);
  if (rend.HitsAny(
          {std::min(a.right, b.right), std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom)}))
    return;
  RECT& later = a.top > b.top ? a : b;
  if (rend.HitsAny({later.left, top, later.right, later.top})) return;
  later.top = top;
  // Only the shorter block reaches down, and only where it may: a taller one is never pulled up to a neighbour held
  // by what lies below it, which would put columns that start on one row out of order.
  RECT& shorter = a.bottom < b.bottom ? a : b;
  if (!rend.HitsAny({shorter.left, shorter.bottom, shorter.right, bottom})) shorter.bottom = bottom;
}

void AlignColumns(const RENDSTATE& rend, DECOMPBLOCK& block, const RECT& other) {
  RECT& rect = block.rect;
  if (IsOverlapRects(rect, other)) return;
  const auto may_move = [&](int from, int to, int page_edge) {
    return to == page_edge || !IsTopOrBottomSide(block) || std::abs(from - to) <= 3 * rend.tol;
  };
  if (rect.left > other.left && rect.left < other.right && may_move(rect.left, other.left, rend.minLeft) &&
      !rend.HitsAny({other.left, rect.top, rect.left, rect.bottom})) {
    rect.left = other.left;
  }
  if (rect.right > other.left && rect.right < other.right + 2 && may_move(rect.right, other.right, rend.maxRight) &&
      !rend.HitsAny({rect.right, rect.top, other.right, rect.bottom})) {
    rect.right = other.right;
  }
}

// A rule that carries a heading on to the right makes it as wide as it looks.
void AbsorbTrailingRule(RENDSTATE& rend, DECOMPBLOCK& block) {
  const bool is_text = block.type == BlockKind::kPlain || block.type == BlockKind::kJoined ||
                       block.type == BlockKind::kArticleHead || block.type == BlockKind::kColumnText;
  if (!is_text || Width(block.rect) < Height(block.rect)) return;
  for (DECOMPBLOCK& rule : rend.blocks) {
    const int gap = rule.rect.left - block.rect.right;
    if (rule.type != BlockKind::kRule || rule.subKind != kSubHorizontal || gap < 0 || gap > rend.tol) continue;
    if (!HorizontalMatch(rule.rect, block.rect) || rend.HitsText(BoundingBox(block.rect, rule.rect), &block)) continue;
    block.rect.right = rule.rect.right;
    rule.mark = rule.level = kRendGone;
    return;
  }
}

}  // namespace

void RendPrepass(RENDSTATE& rend) {
  SetAside(rend);
  if (!rend.runPrepass) return;
  const auto for_each_pair = [&](auto visit) {
    for (DECOMPBLOCK& a : rend.blocks) {
      for (DECOMPBLOCK& b : rend.blocks) {
        if (&a != &b) visit(a, b);
      }
    }
  };
  for_each_pair([&](DECOMPBLOCK& a, DECOMPBLOCK& b) { RendAlignEdges(rend, a.rect, b.rect); });
  for_each_pair([&](DECOMPBLOCK& a, DECOMPBLOCK& b) { AlignRows(rend, a.rect, b.rect); });
  for_each_pair([&](DECOMPBLOCK& a, DECOMPBLOCK& b) { AlignColumns(rend, a, b.rect); });
  for (DECOMPBLOCK& block : rend.blocks) AbsorbTrailingRule(rend, block);
}

void RendWidenFullWidth(RENDSTATE& rend) {
  for (DECOMPBLOCK& block : rend.blocks) {
    RECT& rect = block.rect;
    if (rend.Near(rend.minLeft + rend.maxRight, rect.left + rect.right, 5)) {
      if (IsTopOrBottomSide(block) || !rend.SidesAreFree(rect)) continue;
      rect.left = rend.minLeft;
      rect.right = rend.maxRight;
    } else if (rect.right == rend.maxRight && !rend.HitsBlock({0, rect.top, rect.left, rect.bottom})) {
      rect.left = rend.minLeft;
    }
  }
}

}  // namespace velmora
