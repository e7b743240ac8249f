/*
 * Cuts a gray image into square cells, gathers gray and run statistics for each, and settles
 * thresholds on the resulting map. GBina checks the tunables, the depth and the lock, then
 * AnalyseCells shares the cells out among a team whose members each own a CellAnalyser. Simple
 * mode judges a cell by lobes, full mode by plateau. The steps over the whole map compare
 * neighbouring cells, so they start once the analysis is complete.
 */
#include "imaging/binarize/gradient/threshold_map.h"

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/row_arithmetic.h"
#include "image/worker_pool.h"
#include "imaging/binarize/gradient/edge_profile.h"
#include "imaging/binarize/gradient/light_strokes.h"
#include "imaging/binarize/gradient/map_decisions.h"
#include "imaging/binarize/gradient/plateau.h"
#include "imaging/binarize/gradient/run_histogram.h"
#include "imaging/binarize/histograms.h"

namespace velmora {
namespace {

enum Builder { kSerialBuilder = 0, kParallelBuilder = 1 };
constexpr int kFullAnalysisLevel = 4;

INT_THRESHOLD img_gbintest("img_gbintest", kParallelBuilder);
INT_THRESHOLD img_gradcamera("img_gradcamera", kFullAnalysisLevel);
INT_THRESHOLD img_gradview("img_gradview", 0);  // there is no display to show the cells on

constexpr int kRunSmoothingRadius = 5;
constexpr int kActivityRadius = 9;
constexpr int kLeastSeparation = 51;  // Otsu's variance
// In full mode a variance of 100 lets a cell look for its range but leaves it undecided; from 223
// on, a cell with a range is decided.
constexpr int kClearSeparation = 223;
constexpr int kFewestDarkRuns = 20;
constexpr int kSmallestJudgedSide = 32;

class CellAnalyser {
 public:
  CellAnalyser(const CImage& image, AnalysisMode mode, GrayWeights weights)
      : image_(image), mode_(mode), weights_(weights) {}

  void GBinAnalyseCell(const RECT& rect, cinf3& cell) {
    GrayHistogram grays;
    ImageHistogramNoLock(&image_, &rect, grays.data(), weights_);
    std::ranges::copy(grays, cell.grayHist.begin());
    // A uniform cell has no two classes to part, so it leaves before Otsu with nothing but its
    // histogram and a light background.
    if (GBinHistIsUniform(cell.grayHist)) {
      cell.bgLight = true;
      return;
    }
    const OtsuSplit split = GBinOtsu(cell.grayHist, cell.otsuVar);
    cell.meanLow = split.low_mean;
    cell.meanHigh = split.high_mean;

    pixels_ = {image_.Row(rect.top) + rect.left, image_.Stride()};
    size_ = SizeOf(rect);
    LevelHistogram turns{};
    RunHist(pixels_, size_.cy, size_.cx, turns);
    cell.runHist = GBinHistSmoothA(turns, kRunSmoothingRadius);
    // Activity is taken from the run histogram smoothed once, so this must come before the second
    // smoothing below.
    if (mode_ == AnalysisMode::kFull) cell.activity = GBinHistSmoothAbs(cell.runHist, kActivityRadius);
    GBinHistSmooth(cell.runHist, kRunSmoothingRadius);
    if (mode_ == AnalysisMode::kFull) {
      JudgeByPlateau(cell, split, GBinHistSumTo(turns, split.threshold));
    } else {
      JudgeByLobes(cell, split);
    }
  }

 private:
  void JudgeByLobes(cinf3& cell, const OtsuSplit& split) {
    // A cell is decided here only if its variance suffices, its run histogram yields a range, and
    // `gradThr` lies in that range.
    if (split.variance >= kLeastSeparation) {
      cell.mode = split.threshold;
      if (const std::optional<LevelRange> range = DRunBin2(cell.runHist, DRunBinSum(cell.runHist))) {
        cell.run = *range;
        GBinEdgeProfile(pixels_, size_, mode_, cell, edges_);
        if (cell.run.Holds(cell.gradThr)) {
          cell.flags = cinf3::kDecided;
          cell.chosenThr = cell.gradThr;
        }
      }
    }
    // From here on `grayHist` no longer counts pixels, so steps that sum it as pixels belong to
    // full mode alone.
    cell.grayHist = cell.otsuVar;
    cell.runHist = Magnitudes(cell.runHist);
    cell.otsuMax = split.variance;
  }

  void JudgeByPlateau(cinf3& cell, const OtsuSplit& split, int dark_runs) {
    const int pixels = size_.cx * size_.cy;
    const int dark_pixels = GBinHistSumTo(cell.grayHist, split.threshold);
    cell.flat = CheckDiscreteColor(pixels_, size_.cy, size_.cx);
    cell.bgLight = true;
    if (split.variance < kLeastSeparation) {
      // Too little contrast for two classes: both means become the pixel-weighted mean. With 250
      // of 1000 pixels dark, means of 100 and 120 merge into 115.
      cell.meanLow = cell.meanHigh = ((pixels - dark_pixels) * cell.meanHigh + dark_pixels * cell.meanLow) / pixels;
    }
    // A cell that is not judged still tells its neighbours its background and its most frequent gray.
    const bool judged = split.variance >= kLeastSeparation && dark_runs >= kFewestDarkRuns &&
                        std::min(size_.cx, size_.cy) >= kSmallestJudgedSide;
    if (dark_pixels > pixels / 2) {
      cell.bgLight = false;
      // After the swap `meanHigh` is still the background's mean, though here it is the darker of
      // the two.
      std::swap(cell.meanLow, cell.meanHigh);
    }
    cell.mode = GBinHistArgMax(cell.grayHist);
    if (!judged) return;
    // Paper that is clipped to white has no noise to be wary of.
    const auto range = GBinHistPlato(cell, cell.mode == kTopLevel ? kNoLevel : GBinHistArgMaxCum(cell.runHist));
    if (!range) return;
    cell.run = *range;
    // The range is kept even without a decision, because spreading tests a neighbour's threshold
    // against it.
    if (split.variance < kClearSeparation) return;
    cell.flags = cinf3::kDecided;
    GBinEdgeProfile(pixels_, size_, mode_, cell, edges_);
  }

  const CImage& image_;
  AnalysisMode mode_;
  GrayWeights weights_;
  ConstPixelRows pixels_;
  SIZE size_ = {};
  std::vector<EdgeRecord> edges_;
};

CellMap AnalyseCells(const CImage& image, AnalysisMode mode, GrayWeights weights, int threads) {
  CellMap map(image.Width(), image.Height());
  WorkerTeam team(threads);
  // One analyser per member, as each keeps the current cell's rows, size and edge records between
  // calls.
  std::vector<CellAnalyser> analysers(team.Size(), CellAnalyser(image, mode, weights));
  team.ForEach(static_cast<int>(map.cells.size()), [&](int index, int member) {
    // Cells are numbered row by row: with 5 columns, index 7 is column 2 of row 1. The
    // intersection trims cells at the right and bottom borders.
    const POINT corner{index % map.columns * kMapCellSize, index / map.columns * kMapCellSize};
    const RECT rect = Intersection(RectOfSize({kMapCellSize, kMapCellSize}, corner), image.Bounds());
    analysers[member].GBinAnalyseCell(rect, map.cells[index]);
  });
  return map;
}

}  // namespace

RECERR GBina(const CImage* image, AnalysisMode mode, GrayWeights weights, CellMap& map) {
  map = {};
  const bool serial = img_gbintest == kSerialBuilder;
  if (!serial && img_gbintest != kParallelBuilder) return REC_OK;
  if (image->GetBitsPerPixel() != 8) return SetImgErrorCode(serial ? IMG_NOMORE_WARN : API_PARAMETER_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return serial ? SetImgErrorCode(IMG_NOMORE_WARN) : GetImgErrorCode();

  // The tunable can only lower the mode, and must do so before the analysis, which fills the cells
  // differently for each mode.
  if (img_gradcamera < kFullAnalysisLevel) mode = AnalysisMode::kSimple;
  map = AnalyseCells(*image, mode, weights, serial ? 1 : kAllThreads);
  if (mode == AnalysisMode::kSimple) {
    GBinSetThrNO(map);
  } else {
    GBinCheckThrOK(map);
    FindLightStrokes(map, *image);
    RaiseCutsOverLighterInk(map);
    GBinCheckThrNO(map);
  }
  // During spreading `thr` holds the mode of the cell a threshold came from, so it can be
  // overwritten only now.
  for (cinf3& cell : map.cells) cell.thr = cell.chosenThr;
  return REC_OK;
}

// A cell of 32 by 32 pixels passes with 127 changes and fails with 128. Below 8 pixels the limit
// is 0, so even a flat area fails.
bool CheckDiscreteColor(ConstPixelRows pixels, int rows, int columns) {
  int changes = 0;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = pixels[y];
    for (int x = 1; x < columns; ++x) changes += row[x] != row[x - 1];
  }
  return changes < rows * columns / 8;
}

}  // namespace velmora
