// The order of the passes over the block table.
#include "layout/decomp/analysis.h"
#include "layout/decomp/passes/passes.h"
#include "layout/decomp/scan/scan.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

void TidyFixedBlocks(DECOMPSTATE& state, const CImage& image) {
  DecompGroupFixedBlocks(state);
  DecompMergeGraphics(state);
  DecompJoinLineSegments(state);
  DecompDropShortLines(state);
  DecompFillSmallFrames(state);
  DecompTakeFramedFigurePieces(state, image);
  DecompTakeEmptyFramesOfGrayPlates(state);
}

void TidyOpenBlocks(DECOMPSTATE& state, const CImage& image, bool second_run) {
  DecompDropMarginBlocks(state);
  DecompDropPunchHoles(state, image, !second_run);
  if (state.doColumns) DecompJoinSmallStacks(state, image);
  // The first run's boxes keep the dilation until they are trimmed; the second run's were trimmed in the first.
  DecompDropSmallBlocks(state, second_run ? 0 : state.dilateW);
  DecompAbsorbContained(state);
  DecompChainLineFragments(state);
  DecompJoinJustifiedLines(state);
  if (!second_run) DecompTrimBlockMargins(state);
  // On boxes that hold their ink and no more.
  DecompSplitAtFlushGutters(state, image);
  DecompJoinRiverSides(state, image);
  DecompSplitMarginNotes(state);
  DecompDropPunchHoles(state, image, false);
  DecompDropOpenLines(state);
  const bool too_small_for_columns = state.pageHeight < state.unit || state.pageWidth < state.unit2x;
  if (state.singleColumn || too_small_for_columns || second_run) DecompMergeRows(state);
  DecompJoinFlushBelow(state);
  DecompJoinThinBelow(state);
}

void FindStructures(DECOMPSTATE& state, CImage& image) {
  // A light screen that stands whole as a block of its own is a picture before the joins can take the caption beside
  // it into the block of its dots; one that the scan left in pieces, or the light rows of a plate, once they are
  // joined.
  DecompTakeLoneLightScreens(state, image);
  DecompFindGraphicCaptions(state);
  if (state.fullAnalysis) DecompMergeRuledStacks(state);
  // A speck of a dusty gutter that a piece of a column took in reaches into the column on the other side, and the
  // two would be resolved into bands that lie across the gutter, read row by row across it.
  DecompTrimColumnsAtGutters(state, GutterTrim::kAllBlocks);
  // A block that the scan took from a column down into a box below, as wide as the box, stands over the sidebar
  // beside the column, and the two would be resolved into one.
  DecompPartColumnsAboveSpans(state);
  DecompResolveOverlaps(state, image);
  if (state.fullAnalysis) {
    DecompMergeBoxContents(state);
    DecompFindCellTables(state);
  }
  DecompJoinTemplateRows(state);
  if (state.doColumns) DecompLinkColumnChains(state);
  DecompMarkColumnBlocks(state);
  DecompJoinStackedBlocks(state);
  DecompJoinFlatNeighbours(state);
  DecompJoinRowsBesideFlatBlocks(state);
  DecompJoinCornerBlocks(state);
  DecompLabelledTables(state);
  DecompJoinThinLines(state);
  // Apart, the heading of a framed box was read with the column above the frame.
  DecompJoinFramedText(state);
}

// What has been marked as lying across columns is settled, and the joins leave it alone from here on.
void SettleMarks(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    DECOMPBLOCK& block = state.blocks[i];
    const bool fixed = i < state.fixedCount;
    const bool crosses_columns = block.level == kLevelStraddler || block.level == kLevelCrossing;
    if (crosses_columns || (block.level == kLevelLive && block.type == BlockKind::kCaption)) block.done = 1;
    if (fixed && block.IsGraphic()) block.subKind = kSubNone;
    if (!crosses_columns) continue;
    if (fixed) {
      block.subKind = kSubHorizontal;
    } else {
      block.type = BlockKind::kCrossColumn;
    }
    if (fixed || block.level == kLevelStraddler) block.level = kLevelLive;
  }
}

void JoinWithinColumns(DECOMPSTATE& state, CImage& image) {
  DecompJoinRowEnds(state, image);
  DecompJoinStackedBlocks(state);
  DecompJoinTouchingVertical(state);
  DecompVerifyMarginBlocks(state, image);
  DecompAttachSmallBlocks(state);
  DecompDropSpecksOnGraphics(state);
  if (state.doColumns) {
    DecompSingleColumnRows(state, image);
    const int mode = state.layoutMode;
    if (mode == kLayoutSingleColumn || mode == kLayoutSingleColumnRows) DecompJoinNearBelow(state);
  }
  DecompMarkColumnBlocks(state);
  DecompJoinRuleUnder(state);
  DecompJoinAlignedBelow(state);
  DecompDropTextFilledGraphics(state);
  DecompCutAtPhotos(state);
}

void JoinAlongColumnRuns(DECOMPSTATE& state) {
  DecompSetNeighbourEdges(state);
  DecompJoinNeighbours(state);
  if (state.doEdgeColumns) DecompDropEdgeColumns(state);
  DecompFindTextAreaEdges(state);
  if (state.fullAnalysis) DecompJoinColumnRuns(state);
  DecompJoinBesideParagraph(state);
  DecompJoinEvenLines(state);
}

void VerifyAndOrder(DECOMPSTATE& state, CImage& image) {
  // Single lines are stacked into the blocks of their columns only now.
  DecompJoinRowEnds(state, image);
  DecompVerifyIsolatedBlocks(state, image);
  DecompVerifyThinBlocks(state, image);
  DecompTakeMotifBands(state, image);
  DecompJoinScreenRows(state, image);
  DecompAbsorbDenseClusters(state);
  DecompAttachGraphicCaptions(state);
  DecompOrderBySeparators(state);
  DecompJoinRowRuns(state);
  DecompJoinAboveRule(state);
}

Analysis DecompPipelinePasses(DECOMPSTATE& state, CImage& image, bool second_run) {
  constexpr int kTooManyOpenBlocks = 100;
  for (DECOMPBLOCK& block : state.blocks) block.done = 0;
  TidyFixedBlocks(state, image);
  TidyOpenBlocks(state, image, second_run);
  FindStructures(state, image);
  SettleMarks(state);
  JoinWithinColumns(state, image);
  JoinAlongColumnRuns(state);
  VerifyAndOrder(state, image);
  if (!state.stop && state.blockCount - state.fixedCount < kTooManyOpenBlocks) return Analysis::kDone;
  DecompWholePageBlock(state);
  return Analysis::kWholePage;
}

void ForgetLayout(DECOMPSTATE& state) {
  state.blockLimit = kMaxBlocks;
  state.headerCount = 0;
  state.layoutMode = kLayoutNone;
}

}  // namespace

Analysis DecompRunPipeline(DECOMPSTATE& state, CImage& image, int dilate) {
  state.dilate = dilate;
  state.dilateW = state.cellW * dilate;
  state.dilateH = state.cellH * dilate;
  state.stop = false;
  state.passImage = &image;
  const ScopeExit forget_image([&] { state.passImage = nullptr; });
  ForgetLayout(state);
  DecompAbsorbNNeighbours(state);

  Analysis result = DecompPipelinePasses(state, image, false);
  if (!state.stop) {
    if (DecompTooManyGraphics(state)) {
      ForgetLayout(state);
      result = DecompPipelinePasses(state, image, true);
    }
    DecompCompactBlocks(state);
  }
  // The upper region has served its purpose, so the later stages have the whole table.
  state.blockLimit = kMaxBlocks;
  return result;
}

}  // namespace velmora
