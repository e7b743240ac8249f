/*
 * Sets up the working state that the decomposition stages share and keeps its table of blocks in
 * order. The units need the cell size, so the geometry is set first and then sets the units
 * itself. Fixed blocks lie below `fixedCount` and open ones from there to `blockCount`; insertion
 * and compaction update both counts together to keep that split.
 */
#include "layout/decomp/state.h"

#include <algorithm>

#include "core/progress.h"
#include "image/image.h"
#include "page/page.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

template <class Record>
std::vector<RECT> RectsOf(const std::vector<Record>& records) {
  std::vector<RECT> rects(records.size());
  std::ranges::transform(records, rects.begin(), &Record::rect);
  return rects;
}

void ReportToHost(int percent) {
  PROGRESSMONITOR report{};
  report.ProcessId = PID_DECOMPOSITION;
  report.Percent = percent;
  CallProgressCallback(&report);
}

}  // namespace

DECOMPSTATE::DECOMPSTATE(CPage& page) : page(&page) {
  if (const CImage* image = page.CreateImage(II_BW)) {
    dpiX = image->GetResolution().cx;
    dpiY = image->GetResolution().cy;
  }
  const SessionRecord* session = SessionData(RmGetSID());
  if (session && session->progress_callback) progressCallback = ReportToHost;
}

void DecompSetUnits(DECOMPSTATE& state, SIZE resolution) {
  constexpr int kMinCredibleDpi = 51, kMaxCredibleDpi = 2400, kMinUnit = 200, kMaxUnit = 600;
  const bool credible = resolution.cx >= kMinCredibleDpi && resolution.cx <= kMaxCredibleDpi;
  const int dpi = credible ? resolution.cx : kDefaultResolution.cx;
  // At a scale of 100, 300 dpi gives a unit of 300, while 100 dpi is raised to 200 and 1200 dpi
  // cut to 600.
  const int unit = std::clamp(dpi * state.scalePct / 100, kMinUnit, kMaxUnit);
  state.unit = unit;
  state.unit2x = 2 * unit;
  state.unit4x = 4 * unit;
  state.unit5x = 5 * unit;
  state.unitDiv2 = unit / 2;
  state.unitDiv3 = unit / 3;
  state.unitDiv4 = unit / 4;
  state.unitDiv5 = unit / 5;
  state.unitDiv6 = unit / 6;
  state.unitDiv8 = unit / 8;
  state.unitDiv10 = unit / 10;
  state.unitDiv15 = unit / 15;
  state.unitDiv20 = unit / 20;
  state.unitDiv25 = unit / 25;
  state.unitDiv30 = unit / 30;
  state.unitDiv50 = unit / 50;
  state.unitSq = unit * unit;
  // Relies on the cell size: a unit of 300 with cells of 4 by 4 gives 15 * 15 = 225.
  state.unitCell5Sq = state.CellsY(5) * state.CellsX(5);
  state.inchX = resolution.cx;
  state.inchY = resolution.cy;
}

void DecompSetUnits(DECOMPSTATE& state, const CImage& image) { DecompSetUnits(state, image.GetResolution()); }

void DecompSetGeometry(DECOMPSTATE& state, SIZE size, SIZE resolution) {
  constexpr int kCell = 4, kGuardBytes = 4;
  // A resolution of 204 by 98 counts as fax and gets cells 2 pixels high, which keeps them nearly
  // square on paper.
  const bool is_fax = resolution.cx >= int64_t{2} * resolution.cy;
  state.cellW = kCell;
  state.cellH = state.reduceY = is_fax ? kCell / 2 : kCell;
  state.redWidth = size.cx / state.cellW;
  state.redHeight = size.cy / state.cellH;
  state.redArea = state.redWidth * state.redHeight;
  // A width of 255 cells takes 32 bytes a row, but 256 takes 34, so that a spare bit remains.
  state.redRowBytes = (state.redWidth + 16) / 16 * 2;
  state.redGuard = state.redRowBytes + kGuardBytes;
  state.redBytes = state.redHeight * state.redRowBytes + 2 * state.redGuard;
  state.pageWidth = state.redWidth * state.cellW;
  state.pageHeight = state.redHeight * state.cellH;
  DecompSetUnits(state, resolution);

  state.dilate = state.graphicCount = 0;
  state.blockCount = state.fixedCount = 0;
  state.blockLimit = kMaxBlocks;
  std::ranges::fill(state.blocks, DECOMPBLOCK{});
}

void DecompReportProgress(DECOMPSTATE& state, int percent) {
  constexpr int kStep = 8, kDone = 100;
  if (!state.progressCallback || state.progress > kDone) return;
  if (percent >= 0) state.progress = percent;
  state.progressCallback(state.progress);
  // From 0, calls without a percentage report 0, 8 and so on to 96, then 100. The counter then
  // goes to 108, which silences every later call, even one with a percentage.
  state.progress = state.progress < kDone ? std::min(state.progress + kStep, kDone) : kDone + kStep;
}

void DecompKeepResults(DECOMPSTATE& state) {
  if (!state.keepResults) return;
  state.copies = {RectsOf(state.words), RectsOf(state.textLines), RectsOf(state.frames), state.hLines, state.vLines};
}

DECOMPBLOCK* DecompInsertFixedBlock(DECOMPSTATE& state, const RECT& rect) {
  state.curRect = rect;
  if (!state.HasRoom()) return nullptr;
  DECOMPBLOCK& block = state.blocks[state.fixedCount];
  // The first open block is copied away before its record is reused: with 3 fixed blocks among 5,
  // record 3 moves to 5.
  if (state.blockCount > state.fixedCount) state.blocks[state.blockCount] = block;
  ++state.blockCount;
  ++state.fixedCount;
  block.rect = rect;
  block.level = kLevelLive;
  block.table.reset();
  return &block;
}

void DecompCompactBlocks(DECOMPSTATE& state) {
  int kept = 0, kept_fixed = 0;
  for (int i = 0; i < state.blockCount; ++i) {
    const DECOMPBLOCK& block = state.blocks[i];
    const bool fixed = i < state.fixedCount;
    if (block.IsDead() || block.level >= kLevelDropped || (!fixed && IsEmpty(block.rect))) continue;
    // `kept` never passes `i`, so a copy lands only on records already examined. `fixed` is tested
    // against the old count, so both counts change after the loop.
    state.blocks[kept++] = block;
    kept_fixed += fixed;
  }
  state.blockCount = kept;
  state.fixedCount = kept_fixed;
}

}  // namespace velmora
