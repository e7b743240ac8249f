// The captions of graphics and tables.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

bool MayHaveCaption(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return block.IsGraphic() && DecompBlockArea(block) > 2 * state.unitSq;
}

// Hides the blocks that overlap this one: their levels wait in `mark`, and they are chained to it through `group`.
void DecompHideBlocksInBand(DECOMPSTATE& state, int block, int margin) {
  // Shrunk by the margin at top and bottom, so that a block which merely reaches a little over
  // either edge stays visible and may still become the caption.
  const RECT band = Inflate(state.blocks[block].rect, 0, -margin);
  std::vector<int> chain{block};
  for (auto [j, other] : PresentBlocks(state)) {
    if (j == block || !DecompRectsOverlap(band, other.rect)) continue;
    other.mark = std::exchange(other.level, kLevelDead);
    chain.push_back(j);
  }
  DecompLinkChain(state, chain, &DECOMPBLOCK::group);
}

void DecompRestoreHiddenBlocks(DECOMPSTATE& state, int block) {
  // The walk starts at the link after the block itself, whose `mark` holds no saved level.
  for (const int hidden : BlockChain(state, state.blocks[block].group, &DECOMPBLOCK::group)) {
    state.blocks[hidden].level = static_cast<uint8_t>(state.blocks[hidden].mark);
  }
}

// The band just inside one edge of a rectangle.
RECT EdgeBand(const RECT& area, Direction direction, int thickness) {
  // Turned so that the wanted edge is the bottom one, cut, and turned back: of a rectangle from
  // 100 to 300, a thickness of 10 gives 290 to 300 looking down and 100 to 110 looking up.
  RECT band = Looking(direction, area);
  band.top = band.bottom - thickness;
  return Looking(direction, band);
}

// What lies over the graphic is hidden during the search, or it could be found in place of the
// text outside. Below is tried first, and above only when that gives nothing.
int FindCaptionOf(DECOMPSTATE& state, int graphic) {
  DecompHideBlocksInBand(state, graphic, state.unitDiv10);
  int caption = -1;
  for (const Direction direction : {Direction::kDown, Direction::kUp}) {
    const RECT band = EdgeBand(state.blocks[graphic].rect, direction, state.unitDiv10);
    if (caption < 0) caption = DecompGrowCaption(state, direction, band, state.unit, false);
  }
  DecompRestoreHiddenBlocks(state, graphic);
  return caption;
}

void MakeCaption(DECOMPSTATE& state, int block, const RECT& widened) {
  DECOMPBLOCK& caption = state.blocks[block];
  // `rect2` keeps the extent of the text itself, while `rect` may be wider.
  caption.rect2 = std::exchange(caption.rect, widened);
  caption.type = BlockKind::kCaption;
  DecompMakeFixed(state, block);
}

bool FitsAsCaption(const DECOMPSTATE& state, const RECT& graphic, const RECT& text) {
  return text.left >= graphic.left - state.unitDiv8 && text.right <= graphic.right + state.unitDiv8 &&
         Height(text) <= state.unitDiv2 &&
         (DecompLeftsAligned(state, graphic, text) || DecompCentresAligned(state, graphic, text));
}

// The nearer of the low blocks that line up below and above the graphic; -1 also when it has a caption already.
int FindLateCaption(const DECOMPSTATE& state, const RECT& graphic) {
  // Both the limit for a first find and the gap to beat; at equal gaps the block below stays.
  int caption = -1, least_gap = state.unitDiv6;
  for (const Direction direction : {Direction::kDown, Direction::kUp}) {
    const int found = NearestBeyond(state, direction, Inflate(graphic, -state.unitDiv5, 0));
    if (found < 0) continue;
    const DECOMPBLOCK& text = state.blocks[found];
    // Ends the search even if a candidate was already found on the other side.
    if (IsCaption(text)) return -1;
    const int gap = Gap(direction, graphic, text.rect);
    if (found < state.fixedCount || gap >= least_gap || !FitsAsCaption(state, graphic, text.rect)) continue;
    caption = found;
    least_gap = gap;
  }
  return caption;
}

}  // namespace

int DecompGrowCaption(DECOMPSTATE& state, Direction direction, const RECT& band, int max_height, bool absorb) {
  constexpr int kClearance = 2;
  const int caption =
      direction == Direction::kDown ? DecompRectNearestBelow(state, band) : DecompRectNearestAbove(state, band);
  if (!OpenBlock(state, caption) || IsColumnText(state.blocks[caption])) return -1;

  // From here on the caption is seen below the band.
  const RECT edge = Looking(direction, band), first = Looking(direction, state.blocks[caption].rect);
  // The top may lie inside the band or a little past it: with a band from 290 to 300 and
  // `unitDiv6` at 50, a block starting at 320 passes and one at 360 does not.
  const auto fits = [&](const RECT& rect) {
    return rect.left >= edge.left - state.unitDiv6 && rect.right <= edge.right + state.unitDiv6 &&
           Between(edge.top, rect.top, edge.bottom + state.unitDiv6) && Height(rect) <= max_height;
  };
  // Covers the full width of the band and the gap under it, so the height limit counts the gap
  // too: a band ending at 300 and a block from 310 to 340 give 302 to 340. The clearance keeps the
  // block that the band was cut from out of the area.
  RECT area{std::min(edge.left, first.left), edge.bottom + kClearance, std::max(edge.right, first.right), first.bottom};
  if (!fits(first) || !fits(area) || Height(area) < state.unitDiv30) return -1;

  // `ruledTable` is non-zero for the blocks that can still be taken.
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.ruledTable = block.level;
  state.blocks[caption].ruledTable = 0;
  std::vector<int> members{caption};
  for (bool grew = true; std::exchange(grew, false);) {
    for (auto [j, block] : PresentBlocks(state)) {
      const RECT rect = Looking(direction, block.rect);
      if (block.ruledTable == 0 || !DecompRectsOverlap(area, rect)) continue;
      // Nothing has been merged yet, so giving up here or below leaves the blocks' rectangles as
      // they were.
      if (IsColumnText(block)) return -1;
      block.ruledTable = 0;
      members.push_back(j);
      if (Contains(area, rect)) continue;
      area = BoundingBox(area, rect);
      if (!fits(area)) return -1;
      grew = true;
      // A larger area may meet blocks already passed over, so the scan starts again. It ends
      // because a taken block is not taken twice.
      break;
    }
  }
  DecompLinkChain(state, members);
  DecompMergeChain(state, caption);
  // Turned back to page directions, this stretches the block over the gap, almost to the band.
  if (absorb) state.blocks[caption].rect = Looking(direction, area);
  return caption;
}

// With a band one pixel thick, text that starts further inside the edge is refused, unlike in the
// search for a graphic's caption.
int DecompGrowCaptionAtEdge(DECOMPSTATE& state, Direction direction, const RECT& area) {
  return DecompGrowCaption(state, direction, EdgeBand(area, direction, 1), state.unit, true);
}

void DecompFindGraphicCaptions(DECOMPSTATE& state) {
  for (auto [i, graphic] : LiveFixed(state)) {
    if (!MayHaveCaption(state, graphic)) continue;
    graphic.rect2.left = graphic.rect2.right = 0;
    const int caption = FindCaptionOf(state, i);
    // The pieces are merged by now and stay so even if the result is refused as too narrow: beside
    // a graphic 400 wide, 100 is refused and 101 passes.
    if (caption < 0 || Width(state.blocks[caption]) <= Width(graphic) / 4) continue;
    RECT widened = state.blocks[caption].rect;
    // Widens towards the graphic's sides, no further than the limits, and never narrows: a caption
    // from 150 to 300 under a graphic from 100 to 400, with limits 120 and 500, becomes 120 to
    // 400.
    widened.left = std::min(widened.left, std::max(DecompLeftLimit(state, caption), graphic.rect.left));
    widened.right = std::max(widened.right, std::min(DecompRightLimit(state, caption), graphic.rect.right));
    MakeCaption(state, caption, widened);
  }
}

// Takes single blocks as they stand, without growing or widening them, for graphics that have no
// caption next to them yet.
void DecompAttachGraphicCaptions(DECOMPSTATE& state) {
  bool attached = false;
  for (auto [i, graphic] : LiveFixed(state)) {
    const int caption = MayHaveCaption(state, graphic) ? FindLateCaption(state, graphic.rect) : -1;
    if (caption < 0 || Width(state.blocks[caption]) <= Width(graphic) / 4) continue;
    MakeCaption(state, caption, RECT(state.blocks[caption].rect));
    attached = true;
  }
  if (attached) DecompSetNeighbourEdges(state);
}

}  // namespace velmora
