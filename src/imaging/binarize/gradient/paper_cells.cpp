#include "imaging/binarize/gradient/paper_cells.h"

#include <algorithm>
#include <numeric>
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
// The white that a rotation fills in along the page's edges, or a scanner's margin clipped to white.
constexpr int kNearWhite = 250;
// How far in from the image's edge that fill reaches, in cells: a turn of a few degrees on a large page.
constexpr int kFillCells = 3;
// The share of a cell's pixels, one in so many, that may be darker than its paper without print: specks of noise.
constexpr int kStrayShare = 64;

// How the page's own print is cut: the level of its ink, and where between that and the paper its thresholds lie.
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

int CutAsPaper(const PageCut& page, int ground) {
  const int threshold = page.ink + static_cast<int>(page.share * (ground - page.ink));
  return std::min(threshold, ground - kPaperNoise);
}

// The lighter and the darker of a cell's two classes; where the dark class is the larger, they stand swapped.
std::pair<int, int> ClassLevels(const cinf3& cell) { return std::minmax(cell.meanLow, cell.meanHigh); }

// The most frequent level; a uniform cell was not analysed further and has only its histogram.
int GroundOf(const cinf3& cell) { return cell.mode != kNoLevel ? cell.mode : GBinHistArgMax(cell.grayHist); }

// The paper that a threshold must stay under: the cell's paper, or, in a cell mostly of the white beyond the page's
// edge, the page's paper beside it, which is its dark class when that is lighter than halfway from the ink to white,
// as no print is.
int PaperOf(const cinf3& cell, const PageCut& page) {
  const int ground = PaperLevelOf(cell);
  const auto [dark, light] = ClassLevels(cell);
  const bool beside_white = ground >= kNearWhite && dark < light;
  return beside_white && 2 * dark >= page.ink + kTopLevel ? dark : ground;
}

// In a cell without print all is paper, down to its darkest pixels but for a few strays: the end of a shadow's slope.
int DarkestPaperOf(const cinf3& cell) {
  const int pixels = std::accumulate(cell.grayHist.begin(), cell.grayHist.end(), 0);
  int darker = 0;
  for (int level = 0; level < kLevels; ++level) {
    darker += cell.grayHist[level];
    if (darker > pixels / kStrayShare) return level;
  }
  return kTopLevel;
}

bool NearImageEdge(const CellMap& map, size_t index) {
  const int rows = static_cast<int>(map.cells.size()) / map.columns;
  const int column = static_cast<int>(index) % map.columns, row = static_cast<int>(index) / map.columns;
  return std::min({column, row, map.columns - 1 - column, rows - 1 - row}) < kFillCells;
}

// A cell at the step from the page to the white beyond its edge may find a threshold between the two, which paints
// its paper black. Its dark class is then lighter than halfway from the page's ink to white, as no print is, and the
// threshold lies within the noise of that class or above it.
bool IsStepToFill(const CellMap& map, size_t index, const PageCut& page) {
  const cinf3& cell = map.cells[index];
  const auto [dark, light] = ClassLevels(cell);
  return cell.thr != kNoLevel && light >= kNearWhite && 2 * dark >= page.ink + kTopLevel &&
         cell.thr >= dark - kPaperNoise && NearImageEdge(map, index);
}

}  // namespace

bool HoldsNoPrint(const cinf3& cell) {
  const auto [dark, light] = ClassLevels(cell);
  // A cell whose classes were never parted keeps both means at zero.
  return light > 0 && light - dark < kLeastPrintContrast;
}

int PaperLevelOf(const cinf3& cell) {
  const int ground = GroundOf(cell);
  return HoldsNoPrint(cell) ? std::min(ground, DarkestPaperOf(cell)) : ground;
}

void KeepPaperCellsWhite(CellMap& map, int global_threshold) {
  const PageCut page = CutOfPage(map);
  for (size_t index = 0; index < map.cells.size(); ++index) {
    cinf3& cell = map.cells[index];
    if (IsStepToFill(map, index, page)) {
      cell.thr = CutAsPaper(page, ClassLevels(cell).first);
      continue;
    }
    if (cell.thr != kNoLevel) continue;
    const int paper = PaperOf(cell, page);
    if (paper - page.ink < kLeastPrintContrast || global_threshold < paper - kPaperNoise) continue;
    cell.thr = CutAsPaper(page, paper);
  }
}

}  // namespace velmora
