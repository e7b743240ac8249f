/*
 * Takes a page image through analysis, block clean-up and ordering to finished zones, by three
 * routes. The full route adds segmentation, refinement and table grids; the fast one goes from
 * analysis straight to ordering; the table route keeps table blocks alone and orders nothing. They
 * work on one shared state, whose block table is compacted between stages. Ordering comes before
 * the last compaction, because rules and frame edges take part in it but do not become zones.
 */
#include "layout/decomp/builders.h"

#include <algorithm>

#include "image/image.h"
#include "layout/decomp/analysis.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/refine/refine.h"
#include "layout/decomp/rend/rend.h"
#include "support/error.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

void StartBuild(DECOMPSTATE& state, const CImage& image, bool single_column, const RECT& area) {
  state.singleColumn = single_column;
  state.area = area;
  state.layoutMode = kLayoutNone;
  DecompSetGeometry(state, image.GetSize(), image.GetResolution());
}

template <class Predicate>
void KeepBlocks(DECOMPSTATE& state, Predicate is_kept) {
  // Kept blocks slide down in order, so the fixed ones stay in front and their new count is all
  // that is needed. Of 5 blocks with 2 fixed, losing indexes 1 and 3 leaves 3 with 1 fixed.
  // Indexes taken before the call no longer match.
  int kept = 0, kept_fixed = 0;
  for (int i = 0; i < state.blockCount; ++i) {
    if (!is_kept(state.blocks[i])) continue;
    state.blocks[kept++] = state.blocks[i];
    kept_fixed += i < state.fixedCount;
  }
  state.blockCount = kept;
  state.fixedCount = kept_fixed;
}

void NumberGroups(DECOMPSTATE& state) {
  // Groups follow the index, so numbering must come after compaction; it starts at 1, leaving 0
  // unused.
  for (int i = 0; i < state.blockCount; ++i) state.blocks[i].group = i + 1;
}

// Rules, and the tops and bottoms of frames, stay to steer the reading order.
void KeepBlocksToOrder(DECOMPSTATE& state) {
  KeepBlocks(state, [](const DECOMPBLOCK& block) {
    if (block.IsDead() || block.type == BlockKind::kSide) return false;
    return block.type != BlockKind::kFrameSide || block.subKind == kSubTop || block.subKind == kSubBottom;
  });
  NumberGroups(state);
}

RECERR OutputZones(DECOMPSTATE& state) {
  KeepBlocks(state, [](const DECOMPBLOCK& block) {
    return !block.IsDead() && block.type != BlockKind::kSide && !block.IsRuleOrFrame();
  });
  return DecompBlocksToZones(state);
}

bool HasText(const DECOMPSTATE& state) {
  // Tables count as text here too; only photos, rules and frames do not.
  return std::ranges::any_of(state.UsedBlocks(), [](const DECOMPBLOCK& block) {
    return !block.IsDead() && block.type != BlockKind::kPhoto && !block.IsRuleOrFrame();
  });
}

void DecompMarkLockedTables(DECOMPSTATE& state) {
  // DecompCollectOverlapping leaves levels in this same word, so it is rewritten as a plain yes or
  // no before the blocks are ordered.
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.ruledTable = block.table && block.IsLocked();
}

RECERR OrderAndOutput(DECOMPSTATE& state, const CImage& image, bool order) {
  DecompMarkLockedTables(state);
  if (order && state.blockCount > 0) {
    const RendOptions options{state.unitDiv5, state.unitDiv4, image.Width(), image.Height()};
    const int count = RendBlocks(options, state.blocks, state.blockCount);
    if (count < 0) return SetError(MEM_NOMEMORY_ERR);
    state.blockCount = count;
  }
  DecompFinishBlocks(state);
  if (state.fullAnalysis) DecompReportProgress(state);
  // This has to precede OutputZones, which removes rules and frames from the table.
  DecompKeepResults(state);
  return OutputZones(state);
}

RECERR RefineAndFindGrids(DECOMPSTATE& state) {
  DecompRefineBlocks(state);
  DecompReportProgress(state);
  // The pieces of a paragraph set on a character grid are each too narrow to show the grid, and the table grids
  // would take each for a table of a few columns; the paragraph is judged whole.
  DecompJoinCharacterGrids(state);
  state.inGridStage = true;
  const RECERR result = state.doGrids ? DecompBuildTableGrids(state, GridScope::kPage, false) : REC_OK;
  // A failure is carried along rather than returned at once, so the later steps are skipped but
  // `inGridStage` is still cleared below.
  RECERR rejoined = result == REC_OK ? DecompRejoinSplitBlocks(state) : result;
  if (rejoined == REC_OK) rejoined = DecompReturnColumnTails(state);
  if (rejoined == REC_OK) DecompJoinCharacterGrids(state);
  state.inGridStage = false;
  DecompReportProgress(state);
  return rejoined;
}

}  // namespace

RECERR DecompBuildZones(DECOMPSTATE& state, CImage& image, bool single_column, const RECT& area, DECOMPRESULT* record) {
  StartBuild(state, image, single_column, area);
  const Analysis analysis = DecompAnalyseWithTables(state, image) ? DecompAnalyse(state, image) : Analysis::kFailed;
  if (analysis == Analysis::kFailed) return SetError(MEM_NOMEMORY_ERR);
  DecompMergeRuledTextBlocks(state);
  // A whole-page result skips ordering and leaves before the word arrays are set up, so there is
  // nothing to free.
  if (analysis == Analysis::kWholePage) return OutputZones(state);

  KeepBlocksToOrder(state);
  DecompInitWordArrays(state, image, record);
  // From here on, any return frees the word arrays, and does so only after the returned call has
  // run, so OutputZones still finds them in place.
  const ScopeExit hand_over([&] { DecompFreeWordArrays(state); });
  RETURN_IF_FAILED(DecompSegmentBlocks(state, false));
  if (const RECERR failure = RefineAndFindGrids(state)) {
    OutputZones(state);  // what has been found is worth having all the same
    return failure;
  }
  // With only pictures and lines left, column gaps, graphic overlaps and reading order are
  // skipped.
  if (!HasText(state)) return OutputZones(state);

  DecompFindColumnGaps(state);
  DecompWidenGraphicBlocks(state);
  DecompResolveGraphicOverlaps(state);
  return OrderAndOutput(state, image, true);
}

RECERR DecompBuildZonesFast(DECOMPSTATE& state, CImage& image, bool single_column, const RECT& area) {
  StartBuild(state, image, single_column, area);
  if (DecompAnalyse(state, image) == Analysis::kFailed) return SetError(MEM_NOMEMORY_ERR);
  KeepBlocksToOrder(state);
  DecompInitWordArrays(state, image, nullptr);
  // `runRend` decides only whether the blocks are reordered; finishing, keeping the results and
  // output happen either way.
  return OrderAndOutput(state, image, state.runRend);
}

RECERR DecompBuildTableZones(DECOMPSTATE& state, CImage& image, const RECT& area) {
  StartBuild(state, image, false, area);
  if (!DecompAnalyseWithTables(state, image)) return SetError(MEM_NOMEMORY_ERR);
  // Rules and frames go as well, so this table can be turned into zones directly, without
  // OutputZones.
  KeepBlocks(state, [](const DECOMPBLOCK& block) { return block.type == BlockKind::kTable; });
  NumberGroups(state);
  return DecompBlocksToZones(state);
}

}  // namespace velmora
