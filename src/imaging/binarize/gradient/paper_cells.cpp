#include "imaging/binarize/gradient/paper_cells.h"

#include <algorithm>
#include <vector>

#include "imaging/binarize/gradient/level_histogram.h"

namespace velmora {
namespace {

// Gray levels below a cell's paper that its noise reaches; a threshold nearer than this speckles the paper black.
constexpr int kPaperNoise = 16;
// Without print the page tells nothing of its ink, nor without decided cells of its thresholds.
constexpr int kDefaultInk = 0;
// Between the dark and the light class of a cell that holds print, beyond the noise of both.
constexpr int kLeastPrintContrast = 2 * kPaperNoise;
constexpr double kDefaultShare = 0.5;
constexpr int kShareSteps = 1000;

// How the page's own print is cut: the levels of its ink and paper, and where between them its thresholds lie.
struct PageCut {
  int ink = kDefaultInk;
  double share = kDefaultShare;
};

int Median(std::vector<int>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::ranges::nth_element(values, middle);
  return *middle;
}

// The ink is the darkest of the cells on light paper that hold print, whether or not they found a threshold: beside
// a rotation's fill, a scanner's clipped margin or a spot, the dark class of a cell is paper or a stain, and on a page
// that is nearly blank such cells far outnumber those of print. Where the thresholds lie is told by the decided cells.
PageCut CutOfPage(const CellMap& map) {
  std::vector<int> inks;
  std::vector<int> shares;
  for (const cinf3& cell : map.cells) {
    const int contrast = cell.meanHigh - cell.meanLow;
    if (!cell.bgLight || contrast < kLeastPrintContrast) continue;
    inks.push_back(cell.meanLow);
    if (cell.Is(cinf3::kDecided) && cell.chosenThr != kNoLevel) {
      shares.push_back(kShareSteps * std::clamp(cell.chosenThr - cell.meanLow, 0, contrast) / contrast);
    }
  }
  PageCut cut;
  if (!inks.empty()) cut.ink = std::ranges::min(inks);
  if (!shares.empty()) cut.share = static_cast<double>(Median(shares)) / kShareSteps;
  return cut;
}

// The most frequent level; a uniform cell was not analysed further and has only its histogram.
int GroundOf(const cinf3& cell) { return cell.mode != kNoLevel ? cell.mode : GBinHistArgMax(cell.grayHist); }

}  // namespace

void KeepPaperCellsWhite(CellMap& map, int global_threshold) {
  const PageCut page = CutOfPage(map);
  for (cinf3& cell : map.cells) {
    if (cell.thr != kNoLevel) continue;
    const int ground = GroundOf(cell);
    if (ground - page.ink < kLeastPrintContrast || global_threshold < ground - kPaperNoise) continue;
    const int threshold = page.ink + static_cast<int>(page.share * (ground - page.ink));
    cell.thr = std::min(threshold, ground - kPaperNoise);
  }
}

}  // namespace velmora
