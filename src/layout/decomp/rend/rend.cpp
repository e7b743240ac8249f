/*
 * Puts a table of page blocks into reading order, working on a copy held in a RENDSTATE. Blocks
 * may first be aligned and widened, because columns are then formed from their left edges; the
 * column passes follow in a fixed sequence, and the finished list overwrites the caller's table.
 * The columns hold pointers into `blocks`, so that vector must not grow or be reordered once they
 * exist. The rectangle probes let a pass check what a stretched block would run into.
 */
#include "layout/decomp/rend/rend.h"

#include <algorithm>
#include "layout/decomp/rend/rend_state.h"

namespace velmora {
namespace {

// Blocks with much the same left edge make a column.
void GroupIntoColumns(RENDSTATE& rend) {
  for (DECOMPBLOCK& seed : rend.blocks) {
    // The prepass leaves live blocks with mark 0 and absorbed rules with mark 1, so a rule
    // swallowed by a heading neither starts a column nor joins one.
    if (std::exchange(seed.mark, 1)) continue;
    RendColumn& column = rend.columns.emplace_back(1, &seed);
    for (DECOMPBLOCK& block : rend.blocks) {
      // Distance is measured from the seed, not from the last block taken: with a tolerance of 60
      // and left edges at 100, 150 and 200, the first two share a column and the third starts
      // another. The edge test must come before the exchange, or blocks that do not fit would be
      // marked and lost.
      if (std::abs(block.rect.left - seed.rect.left) <= rend.tol && !std::exchange(block.mark, 1))
        column.push_back(&block);
    }
    std::ranges::stable_sort(column, {}, [](const DECOMPBLOCK* block) { return block->rect.top; });
  }
  std::ranges::stable_sort(rend.columns, {}, [](const RendColumn& column) { return column[0]->rect.left; });
}

void OrderColumns(RENDSTATE& rend) {
  RendRepairColumns(rend);
  rend.minLeft = rend.columns[0][0]->rect.left;
  rend.maxRight = 0;
  for (const DECOMPBLOCK& block : rend.blocks) {
    if (block.level != kRendGone) rend.maxRight = std::max(rend.maxRight, block.rect.right);
  }
  RendJoinArticles(rend);
  RendMarkHeaderFooter(rend);
  RendPullHangingBlocks(rend);
  RendMarkLastFooter(rend);
}

// The text in reading order, then each graphic followed by its caption.
std::vector<DECOMPBLOCK> RendFinish(RENDSTATE& rend) {
  constexpr int kFirstGraphic = 100;
  std::vector<DECOMPBLOCK> result;
  int number = 0;
  const auto add = [&](const DECOMPBLOCK& block) {
    DECOMPBLOCK& added = result.emplace_back(block);
    added.rect = added.rect2;
    added.group = ++number;
  };
  for (const RendColumn& column : rend.columns) {
    for (const DECOMPBLOCK* block : column) {
      if (block->level != kRendGone && !block->IsRuleOrFrame()) add(*block);
    }
  }
  std::ranges::for_each(rend.crossBlocks, add);

  // Pictures are numbered from 100 on, but after the text however long it is, so that no two blocks share a number.
  number = std::max(number, kFirstGraphic - 1);
  for (const DECOMPBLOCK& graphic : rend.graphics) {
    add(graphic);
    const auto caption = std::ranges::find_if(rend.captions, [&](const DECOMPBLOCK& candidate) {
      return VerticalMatch(candidate.rect, graphic.rect) &&
             (rend.Near(candidate.rect.top, graphic.rect.bottom) || rend.Near(candidate.rect.bottom, graphic.rect.top));
    });
    if (caption == rend.captions.end()) continue;
    add(*caption);
    // Removed so that no later graphic claims it again and the loop below adds only captions left
    // without a graphic.
    rend.captions.erase(caption);
  }
  std::ranges::for_each(rend.captions, add);
  return result;
}

}  // namespace

bool MeetsAny(const RECT& rect, const std::vector<DECOMPBLOCK>& blocks) {
  return std::ranges::any_of(blocks, [&](const DECOMPBLOCK& block) { return Meets(rect, block.rect); });
}

// `hidden` is matched by address, so its pointers must lead into `blocks`; a copy of a block would
// still be hit.
bool RENDSTATE::HitsBlock(const RECT& rect, std::initializer_list<const DECOMPBLOCK*> hidden) const {
  return std::ranges::any_of(blocks, [&](const DECOMPBLOCK& block) {
    return block.level != kRendGone && Meets(rect, block.rect) && !std::ranges::count(hidden, &block);
  });
}

bool RENDSTATE::HitsAny(const RECT& rect, std::initializer_list<const DECOMPBLOCK*> hidden) const {
  return HitsBlock(rect, hidden) || MeetsAny(rect, graphics) || MeetsAny(rect, captions);
}

bool RENDSTATE::HitsText(const RECT& rect, const DECOMPBLOCK* hidden) const {
  return std::ranges::any_of(blocks, [&](const DECOMPBLOCK& block) {
    return block.level != kRendGone && &block != hidden && block.type != BlockKind::kRule &&
           !IsSide(block, kSubBottom) && Meets(rect, block.rect);
  });
}

// For a block that starts at 0 the left strip has no area, which Meets rejects, so that side
// counts as free.
bool RENDSTATE::SidesAreFree(const RECT& rect) const {
  return !HitsBlock({0, rect.top, rect.left, rect.bottom}) &&
         !HitsBlock({rect.right, rect.top, pageWidth, rect.bottom});
}

int RendBlocks(const RendOptions& options, std::vector<DECOMPBLOCK>& blocks, int count) {
  RENDSTATE rend;
  static_cast<RendOptions&>(rend) = options;
  rend.blocks.assign(blocks.begin(), blocks.begin() + count);
  RendPrepass(rend);
  if (options.runWiden) RendWidenFullWidth(rend);
  GroupIntoColumns(rend);
  // A page of graphics and captions alone has no columns, and OrderColumns reads columns[0][0].
  if (!rend.columns.empty()) OrderColumns(rend);

  std::vector<DECOMPBLOCK> ordered = RendFinish(rend);
  // The caller's table is first written here, after the work that allocates. Slots beyond the
  // ordered blocks are reset, and `ordered` keeps its size because only its elements are moved
  // from.
  std::fill(std::ranges::move(ordered, blocks.begin()).out, blocks.begin() + count, DECOMPBLOCK());
  return static_cast<int>(ordered.size());
}

}  // namespace velmora
