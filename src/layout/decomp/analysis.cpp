#include "layout/decomp/analysis.h"

#include <algorithm>

#include "image/image.h"
#include "imaging/lines/streaks.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/refine/refine.h"
#include "layout/decomp/scan/reduced_bitmap.h"
#include "layout/decomp/scan/scan.h"

namespace velmora {
namespace {

// A streak down the page joins the letters that it crosses into one object as tall as the page, which the scan would
// take for a table or a picture. Its cells go, as a rule's do, along its own course and every cell that it touches: a
// streak wavers off the line fitted to it, and what is left of it where no print stands beside it would be taken for
// a rule between two columns.
void ClearStreaks(DECOMPSTATE& state, const CImage& image) {
  for (const RECLINE& streak : state.streaks) {
    for (const RECT& strip : StreakCourse(image, streak))
      ClearCells(state, state.redImage, CellsCovering(state, strip));
  }
}

// Hides the tables that are known already from the object scans.
void DecompMarkFixedTables(DECOMPSTATE& state) {
  const int width = state.cellW, height = state.cellH;
  for (const DECOMPBLOCK& block : state.FixedBlocks()) {
    if (block.IsDead() || block.type != BlockKind::kTable) continue;
    const RECT& rect = block.rect;
    const RECT covered{rect.left / width, rect.top / height, (rect.right + width - 1) / width,
                       (rect.bottom + height - 1) / height};
    const RECT cells = Intersection(Inflate(covered, state.CellsX() / 30, state.CellsY() / 30),
                                    {0, 0, state.redWidth, state.redHeight});
    if (!IsEmpty(cells)) DecompClearArea(state, state.redImage, cells.left, cells.top, Width(cells), Height(cells));
  }
}

// Gives the text blocks of the first scan the margin that the dilation has given those of the coarse one.
void GrowFixedTextBlocks(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.FixedBlocks()) {
    const BlockKind kind = block.type;
    if (block.IsLocked() || (kind != BlockKind::kPlain && kind != BlockKind::kTable && kind != BlockKind::kSmall)) {
      continue;
    }
    block.rect = Intersection(Inflate(block.rect, state.cellW * state.dilate, state.cellH * state.dilate),
                              {0, 0, state.pageWidth, state.pageHeight});
  }
}

void FreeBitmap(uint8_t*& first_row, std::vector<uint8_t>& buffer) {
  first_row = nullptr;
  buffer = std::vector<uint8_t>();
}

bool IsPageSizedTable(const DECOMPBLOCK& block, const CImage& image) {
  return !block.IsDead() && block.type == BlockKind::kTable && block.scratch != kSureTable &&
         Width(block.rect) > image.Width() / 2 && Height(block.rect) > image.Height() / 2;
}

// Whether the rectangle holds nothing but graphics, and is at least half covered by them.
bool IsFilledByGraphics(const DECOMPSTATE& state, const RECT& rect) {
  int64_t covered = 0;
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.IsDead() || !IsOverlapRects(block.rect, rect)) continue;
    if (!block.IsGraphic()) return false;
    covered += Area(Intersection(block.rect, rect));
  }
  return covered >= Area(rect) / 2;
}

// Cuts off the part of `inner` that reaches into a side of `outer`.
bool TrimAgainst(RECT& inner, const RECT& outer, const RuleAxis& axis) {
  if (inner.*axis.low < outer.*axis.low || inner.*axis.high > outer.*axis.high) return false;
  if (inner.*axis.start >= outer.*axis.start) {
    inner.*axis.start = outer.*axis.end;
  } else {
    inner.*axis.end = outer.*axis.start;
  }
  return true;
}

// True when a rectangle has changed, so that other pairs must be looked at again.
bool ResolveOverlap(const DECOMPSTATE& state, DECOMPBLOCK& first, DECOMPBLOCK& second) {
  if (Inside(first.rect, second.rect) || Inside(second.rect, first.rect)) {
    (Inside(first.rect, second.rect) ? second : first).level = kLevelDead;
    return false;
  }
  if (const RECT both = Union(first.rect, second.rect); IsFilledByGraphics(state, both)) {
    first.rect = both;
    second.level = kLevelDead;
    return true;
  }
  return std::ranges::any_of(kRuleAxes, [&](const RuleAxis& axis) {
    return TrimAgainst(first.rect, second.rect, axis) || TrimAgainst(second.rect, first.rect, axis);
  });
}

}  // namespace

Analysis DecompAnalyse(DECOMPSTATE& state, CImage& image) {
  constexpr int kCoarseBlocksAllowed = 100;
  if (state.redArea == 0) return Analysis::kDone;
  if (!DecompBuildReducedImage(state, image)) return Analysis::kFailed;
  state.blockLimitHint = kCoarseBlocksAllowed;
  state.coarseArea = 0;
  DecompAllocWorkImages(state);
  DecompReportProgress(state);

  DecompMarkFixedTables(state);
  DecompClearOutsideArea(state);
  ClearStreaks(state, image);
  DecompScanObjects(state, image);
  if (state.rulesApart) DecompAddSeparatingRules(state);
  DecompReportProgress(state);
  if (DecompCoarseScan(state, image)) DecompCoarseScanRepeat(state, image);
  DecompTrimColumnsAtGutters(state);
  DecompReportProgress(state);
  GrowFixedTextBlocks(state);
  FreeBitmap(state.markImage, state.markImageBase);
  FreeBitmap(state.redImage, state.redImageBase);
  state.segList.clear();

  const Analysis result = DecompRunPipeline(state, image, state.dilate);
  FreeBitmap(state.copyImage, state.copyImageBase);
  DecompReportProgress(state);
  return result;
}

bool DecompAnalyseWithTables(DECOMPSTATE& state, CImage& image) {
  DecompFindGriddedTableBlocks(state, image);
  if (state.fixedCount != 1 || !IsPageSizedTable(state.blocks[0], image)) return true;

  const DECOMPBLOCK table = state.blocks[0];
  const RECT area = std::exchange(state.area, table.rect);
  state.dilate = state.graphicCount = state.blockCount = state.fixedCount = 0;
  state.layoutMode = kLayoutNone;
  const Analysis inside = DecompAnalyse(state, image);
  state.area = area;
  if (inside == Analysis::kFailed) return false;

  state.blocks[0] = table;
  state.dilate = state.graphicCount = 0;
  state.blockCount = state.fixedCount = state.layoutMode == kLayoutColumns ? 0 : 1;
  return true;
}

void DecompResolveGraphicOverlaps(DECOMPSTATE& state) {
  const std::span<DECOMPBLOCK> blocks = state.UsedBlocks();
  const auto is_graphic = [](const DECOMPBLOCK& block) { return !block.IsDead() && block.IsGraphic(); };
  for (bool changed = true; std::exchange(changed, false);) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      for (size_t k = i + 1; k < blocks.size() && is_graphic(blocks[i]); ++k) {
        if (!is_graphic(blocks[k]) || !IsOverlapRects(blocks[i].rect, blocks[k].rect)) continue;
        changed |= ResolveOverlap(state, blocks[i], blocks[k]);
      }
    }
  }
  // From the last, so that the words and lines can follow their blocks.
  for (int i = state.blockCount - 1; i >= 0; --i) {
    if (blocks[i].IsDead()) DecompDeleteBlock(state, i);
  }
}

}  // namespace velmora
