/*
 * Finds a threshold for each cell of an evened-out page and cuts the cell with it. Global cuts of
 * the gray and the difference image give the starting levels, from which IterativeHistThreshold
 * settles between the two classes of a cell's histogram. CellJudge uses the difference image to
 * tell empty cells from print, refines cells with little ink, and makes cells without contrast
 * plain. It carries the spread of levels from one histogram to the next, so the order of its calls
 * matters. MarkEmptyCells has to run before the cut, which reads its marks.
 */
#include "imaging/binarize/camera_cells.h"

#include <numeric>
#include <vector>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/threshold.h"
#include "imaging/binarize/gradient/run_histogram.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/shading.h"
#include "imaging/binarize/threshold.h"

namespace velmora {
namespace {

enum DarkRefinement { kNoRefinement = 0, kCheckedByRuns = 1 };

INT_THRESHOLD img_bin_dark("img_bin_dark", kCheckedByRuns);
// Nonzero makes CellHistogram count only the darkest pixel of each 4 x 4 block.
INT_THRESHOLD img_s_bminfilt("img_s_bminfilt", 0);

constexpr int kLeastContrast = 21;
constexpr int kEvenRatio = 1000;

// With 10 columns of 32-pixel cells, index 23 is column 3 of row 2, so its corner is (96, 64).
POINT CornerOf(const CImage& image, int cell_size, size_t index) {
  const int columns = image.Width() / cell_size;
  return {static_cast<int>(index % columns) * cell_size, static_cast<int>(index / columns) * cell_size};
}

// A cell of 32 gives 64 counts instead of 1024. Lines and columns beyond the last whole block of 4
// are left out.
GrayHistogram BlockMinimumHistogram(const CImage& image, int size, POINT corner) {
  constexpr int kBlock = 4;
  GrayHistogram histogram{};
  std::vector<uint8_t> darkest;
  for (int top = 0; top + kBlock <= size; top += kBlock) {
    darkest.assign(size / kBlock, 255);
    for (int y = top; y < top + kBlock; ++y) {
      ReduceLineMin4(darkest.data(), image.Row(corner.y + y) + corner.x, size / kBlock * kBlock);
    }
    for (const uint8_t level : darkest) ++histogram[level];
  }
  return histogram;
}

bool HasContrast(const CAMCELL& cell) { return cell.highMean - cell.lowMean >= kLeastContrast; }

// The cell becomes all white or all black.
void MakePlain(CAMCELL& cell, CAMCELL::Flag flag) {
  // A threshold above the middle belongs to a light cell; 0 leaves no pixel darker than it, so the
  // cell turns white. The flag is added to those already set.
  cell.flags |= flag;
  cell.threshold = cell.threshold > kMiddleThreshold ? 0 : 255;
}

// Decides the cells of one image in order. Both images are locked.
class CellJudge {
 public:
  CellJudge(const CImage& gray, int gray_start, const CImage& difference, int difference_start, int cell_size)
      : gray_(gray),
        difference_(difference),
        gray_start_(gray_start),
        difference_start_(difference_start),
        size_(cell_size) {}

  void Decide(POINT corner, CAMCELL& cell) {
    constexpr int kLightestInk = 200, kMostInkForRefinement = 399;
    // The mark is read before IterativeHistThreshold, which clears the flags when a histogram is
    // empty. A marked cell skips IsUniform, and so leaves the spread as it was.
    const bool uniform = (cell.flags & CAMCELL::kUniform) || IsUniform(corner);
    const GrayHistogram grays = CellHistogram(gray_, size_, corner);
    // Needed for uniform cells too, since MakePlain chooses white or black by this threshold.
    const int64_t ink_ratio = IterativeHistThreshold(grays, gray_start_, cell);
    if (uniform) return MakePlain(cell, CAMCELL::kUniform);
    // Must follow IsUniform and precede Refine, which needs the spread of the grays and not that
    // of the differences.
    const int64_t density = Density(grays, 11, 252, 253);
    // The ratio is dark to light in thousandths: 250 dark pixels against 774 light ones give 322,
    // little enough ink to refine.
    if (img_bin_dark != kNoRefinement && ink_ratio <= kMostInkForRefinement && HasContrast(cell)) {
      Refine(corner, grays, density, cell);
    }
    // Tested after the refinement, which may have moved both means. Where even the darker class is
    // lighter than 200, there is no ink.
    if (cell.lowMean > kLightestInk || !HasContrast(cell)) MakePlain(cell, CAMCELL::kFlat);
  }

 private:
  // Also the density reported for a spread without width. As IsUniform asks for more than this,
  // such a cell still has to pass one of its other tests.
  static constexpr int kSingleTone = 3000;

  // Ten times the pixels per level between the outermost pairs of bins that hold `least`. Where there is no such pair,
  // the bound of the histogram before stays.
  int64_t Density(const GrayHistogram& histogram, uint32_t least, int last_low, int first_high) {
    const auto pair_at = [&](int level) { return histogram[level] >= least && histogram[level + 1] >= least; };
    int low = 0, high = first_high;
    while (low <= last_low && !pair_at(low)) ++low;
    while (high > 0 && !pair_at(high - 1)) --high;
    if (low <= last_low) spread_.low = low;
    if (high > 0) spread_.high = high;
    if (spread_.Width() <= 0) return kSingleTone;
    // The sum includes the counts that CellHistogram copies into empty bins. A sum of 1024 over a
    // width of 5 gives 2048.
    return std::accumulate(histogram.begin(), histogram.end(), int64_t{0}) * 10 / spread_.Width();
  }

  // A cell is uniform if its differences are crowded into very few levels, if they are fairly
  // crowded and under 50 thousandths lie above the split, or if the two classes are too close. The
  // split goes into a scratch cell, so the cell being decided is untouched.
  bool IsUniform(POINT corner) {
    constexpr int kDense = 1500, kFewOutliers = 50;
    const GrayHistogram differences = CellHistogram(difference_, size_, corner);
    const int64_t density = Density(differences, 3, 253, 255);
    CAMCELL split;
    const int64_t outliers = IterativeHistThreshold(differences, difference_start_, split, 50, ClassRatio::kHighToLow);
    return density > kSingleTone || (density > kDense && outliers < kFewOutliers) || !HasContrast(split);
  }

  // Whether a threshold would break strokes apart, join them, or pick up noise, by the dark runs that it cuts.
  bool ChangesRuns(POINT corner, int old_threshold, int new_threshold) const {
    LevelHistogram turns{};
    RunHist({gray_.Row(corner.y) + corner.x, gray_.Stride()}, size_, size_, turns);
    const int before = GBinHistSumTo(turns, old_threshold), after = GBinHistSumTo(turns, new_threshold);
    // From 20 runs, 41 are too many and 16 too few. The last test covers small numbers, which the
    // first leaves out: from 3 runs, 40 are too many, as 40 / 10 is above 3.
    return (before > 10 && after > 2 * before) || after + 3 < before || after / 10 > before;
  }

  // Very dark print pulls the threshold below the faint print beside it, so it is sought again without that.
  void Refine(POINT corner, GrayHistogram grays, int64_t density, CAMCELL& cell) const {
    constexpr int kDense = 1400;
    // Kept whole, so that threshold and means can be put back together.
    const CAMCELL first = cell;
    // The bins below this level are emptied in the by-value copy of the histogram, and the search
    // restarts a third above it: 60 clears 0 to 59 and starts at 80.
    const int dark = std::min(gray_start_, cell.lowMean);
    std::fill_n(grays.begin(), dark, 0);
    IterativeHistThreshold(grays, dark + dark / 3, cell);
    if (img_bin_dark == kCheckedByRuns && ChangesRuns(corner, first.threshold, cell.threshold)) cell = first;
    // In a crowded cell the threshold may not rise above the lowest well-filled level. This also
    // applies when the run check has just put the first result back.
    if (density > kDense && cell.threshold > spread_.low) {
      cell = first;
      cell.threshold = std::min(spread_.low, first.threshold);
    }
  }

  const CImage& gray_;
  const CImage& difference_;
  int gray_start_;
  int difference_start_;
  int size_;
  // Overwritten by each call of Density, for differences and grays alike; a bound that is not
  // found keeps its value even from the cell before.
  LevelRange spread_{0, 0};
};

}  // namespace

GrayHistogram CellHistogram(const CImage& image, int size, POINT corner) {
  if (img_s_bminfilt) return BlockMinimumHistogram(image, size, corner);
  GrayHistogram histogram;
  const RECT rect = RectOfSize({size, size}, corner);
  ImageHistogramNoLock(&image, &rect, histogram.data(), {});
  // Stretching the grays has left every other bin empty.
  for (int level = 0; level < kTopLevel; ++level) {
    // Going upwards, only the bin just below a filled one gets a copy: with 10 and 11 empty and 5
    // pixels in 12, bin 11 becomes 5 and bin 10 stays 0. The total can therefore exceed the pixels
    // of the cell.
    if (histogram[level] == 0) histogram[level] = histogram[level + 1];
  }
  return histogram;
}

int64_t IterativeHistThreshold(std::span<const uint32_t> histogram, int start, CAMCELL& cell, int weight,
                               ClassRatio ratio) {
  constexpr int kMostRounds = 10;
  struct Class {
    int64_t count = 0;
    int64_t moment = 0;
    int MeanOr(int otherwise) const { return count == 0 ? otherwise : static_cast<int>(moment / count); }
  };
  const int bins = static_cast<int>(histogram.size());
  // Sums the levels from `begin` up to but not including `end`, clipped to the histogram, so a
  // threshold at or past the last bin simply leaves the upper class empty.
  const auto class_of = [&](int begin, int end) {
    Class sums;
    for (int level = std::max(begin, 0); level < std::min(end, bins); ++level) {
      sums.count += histogram[level];
      sums.moment += int64_t{level} * histogram[level];
    }
    return sums;
  };
  if (class_of(0, bins).count == 0) {
    // An empty histogram puts everything in the middle, 128 for 256 bins, and clears the flags.
    cell = {bins / 2, bins / 2, bins / 2, 0};
    return kEvenRatio;
  }

  cell.threshold = std::min(start, bins);
  for (int round = 0; round < kMostRounds; ++round) {
    cell.lowMean = class_of(0, cell.threshold + 1).MeanOr(cell.threshold);
    cell.highMean = class_of(cell.threshold + 1, bins).MeanOr(cell.threshold);
    // Means of 40 and 200 with a weight of 50 give 12050 / 100 = 120. An empty class counts as
    // lying at the threshold itself.
    const int next = (cell.lowMean * (100 - weight) + cell.highMean * weight + 50) / 100;
    // Stores the new threshold and stops once it repeats the old one; the limit on rounds ends a
    // search that does not settle.
    if (std::exchange(cell.threshold, next) == next) break;
  }
  const int64_t low = class_of(0, cell.threshold + 1).count, high = class_of(cell.threshold + 1, bins).count;
  // Applies to both ratios, so an empty upper class reads as even and not as zero outliers.
  if (high == 0) return kEvenRatio;
  if (ratio == ClassRatio::kLowToHigh) return low * kEvenRatio / high;
  return low == 0 ? kEvenRatio : high * kEvenRatio / low;
}

bool MarkEmptyCells(const CImage* mask, int cell_size, std::span<CAMCELL> cells) {
  const std::optional<LockedArea> locked = LockArea(mask, nullptr, {8});
  if (!locked) return false;
  for (size_t i = 0; i < cells.size(); ++i) {
    const RECT rect = RectOfSize({cell_size, cell_size}, CornerOf(*mask, cell_size, i));
    GrayHistogram histogram;
    // The plain histogram is needed here: with block minimums the counts could not add up to the
    // area of the cell. A single pixel of another level leaves the cell unmarked.
    ImageHistogramNoLock(mask, &rect, histogram.data(), {});
    if (histogram[kPaperLevel] == Area(rect)) cells[i].flags |= CAMCELL::kUniform;
  }
  return true;
}

bool CameraCellBinarize(const CImage* gray, const CImage* difference, CImage* result, int cell_size,
                        std::span<CAMCELL> cells) {
  if (std::min(gray->Width(), gray->Height()) < cell_size) return SetImgErrorCodeB(IMG_SIZE_ERR);
  int gray_start = 0, difference_start = 0;
  if (!ImageCutGlobal(nullptr, gray, &gray_start, nullptr, {}, GlobalCut::kRunsAtWhite) ||
      !ImageCutGlobal(nullptr, difference, &difference_start, nullptr, {}, GlobalCut::kRunsAtWhite) ||
      !result->CreateCleared(gray->GetSize(), gray->GetResolution(), 1)) {
    return false;
  }
  // Held over the whole loop, because the histograms, the run counts and the cut read and write
  // rows directly.
  const ImageReadLock reading(*gray), reading_difference(*difference);
  const ImageWriteLock writing(*result);
  if (!reading || !reading_difference || !writing) return false;

  CellJudge judge(*gray, gray_start, *difference, difference_start, cell_size);
  for (size_t i = 0; i < cells.size(); ++i) {
    const POINT corner = CornerOf(*gray, cell_size, i);
    judge.Decide(corner, cells[i]);
    ThresholdArea(result->Row(0), result->Stride(), gray->Row(0), gray->Stride(), cells[i].threshold, corner.x,
                  corner.y, cell_size, cell_size, 8, corner.x, corner.y, {}, nullptr);
  }
  return true;
}

}  // namespace velmora
