#include "imaging/binarize/gradient/light_strokes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "imaging/binarize/gradient/paper_cells.h"
#include "imaging/binarize/histograms.h"

namespace velmora {
namespace {

// The fewest pixels of a piece of a letter's stroke, at the resolution that the image is cut at: a few times a dot of
// a screen or of dust.
constexpr int kLeastStrokePixels = 24;
// How far from the darker ink a pixel of the lighter must lie: beside it, a pixel lies on the slope of its edge. A
// light caption may be set a few pixels from a plate's frame, so no farther.
constexpr int kSlopeReach = 1;

// The pieces of a cell's light pixels as they join while ever darker levels are let in.
class Pieces {
 public:
  explicit Pieces(const RECT& rect)
      : width_(Width(rect)),
        height_(Height(rect)),
        parent_(static_cast<size_t>(width_) * height_, kOutside),
        pixels_(parent_.size(), 0) {}

  // Lets a pixel in and joins it to the pieces of its neighbours that are in.
  void Add(int x, int y) {
    const int index = y * width_ + x;
    parent_[index] = index;
    pixels_[index] = 1;
    strokes_ += StrokePixels(index);
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height_ - 1); ++ny) {
      for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width_ - 1); ++nx) {
        if (parent_[ny * width_ + nx] != kOutside) Join(index, ny * width_ + nx);
      }
    }
  }

  // How many of the pixels let in make pieces of strokes.
  int Strokes() const { return strokes_; }

 private:
  static constexpr int kOutside = -1;

  int Root(int index) {
    while (parent_[index] != index) index = parent_[index] = parent_[parent_[index]];
    return index;
  }

  // A piece as large as a piece of a letter's stroke.
  int StrokePixels(int root) const { return pixels_[root] >= kLeastStrokePixels ? pixels_[root] : 0; }

  void Join(int a, int b) {
    a = Root(a);
    b = Root(b);
    if (a == b) return;
    if (pixels_[a] < pixels_[b]) std::swap(a, b);
    strokes_ -= StrokePixels(a) + StrokePixels(b);
    parent_[b] = a;
    pixels_[a] += pixels_[b];
    strokes_ += StrokePixels(a);
  }

  int width_, height_;
  std::vector<int> parent_;
  std::vector<int> pixels_;
  int strokes_ = 0;
};

// Whether a cell's range ends more than a tone short of its paper's noise, below a lighter ink.
bool RangeEndsShortOfPaper(const cinf3& cell) {
  return cell.run.low >= 0 && cell.run.high + kLeastPrintContrast < cell.mode - kPaperNoise;
}

// Whether a cell may hold a darker ink and a lighter one on the page's paper, between which its edges found no range
// or one that ends short of the paper.
bool MayHoldTwoInks(const cinf3& cell, const PrintLevels& page) {
  return (cell.run.low < 0 || RangeEndsShortOfPaper(cell)) && cell.bgLight && cell.mode != kNoLevel &&
         std::abs(cell.mode - page.paper) <= kPaperNoise && 2 * ClassLevels(cell).first < page.ink + page.paper;
}

// The darkest level within the slopes' reach of each pixel of a rect, by row within the rect.
std::vector<uint8_t> DarkestNear(ConstPixelRows pixels, SIZE image, const RECT& rect) {
  const int top = std::max<int>(rect.top - kSlopeReach, 0), bottom = std::min<int>(rect.bottom + kSlopeReach, image.cy);
  const int width = Width(rect);
  // First along the rows, over the rows that the rect's pixels reach, then down the columns.
  std::vector<uint8_t> along(static_cast<size_t>(bottom - top) * width);
  const auto darkest_along = [&](const uint8_t* row, int x) {
    const int column = rect.left + x;
    return *std::min_element(row + std::max(column - kSlopeReach, 0),
                             row + std::min<int>(column + kSlopeReach + 1, image.cx));
  };
  // The columns whose reach stays within the image, many at a time; those at its sides one by one.
  const int inner_first = std::clamp(kSlopeReach - rect.left, 0, width);
  const int inner_end = std::clamp(image.cx - kSlopeReach - rect.left, inner_first, width);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* row = pixels[y];
    uint8_t* out = along.data() + static_cast<size_t>(y - top) * width;
    for (int x = 0; x < inner_first; ++x) out[x] = darkest_along(row, x);
    const uint8_t* centre = row + rect.left;
    for (int x = inner_first; x < inner_end; ++x) out[x] = std::min({centre[x - 1], centre[x], centre[x + 1]});
    for (int x = inner_end; x < width; ++x) out[x] = darkest_along(row, x);
  }
  std::vector<uint8_t> darkest(static_cast<size_t>(Height(rect)) * width, kTopLevel);
  for (int y = rect.top; y < rect.bottom; ++y) {
    const int from = std::max(y - kSlopeReach, top), to = std::min(y + kSlopeReach + 1, bottom);
    uint8_t* out = darkest.data() + static_cast<size_t>(y - rect.top) * width;
    for (int near = from; near < to; ++near) {
      const uint8_t* row = along.data() + static_cast<size_t>(near - top) * width;
      for (int x = 0; x < width; ++x) out[x] = std::min(out[x], row[x]);
    }
  }
  return darkest;
}

// Fills a cell's strokes above each level: its pixels within the paper's noise are let in from the lightest down by
// the darkest level within the slopes' reach of them, so that at each level only those apart from every pixel at or
// below it are in.
void FindStrokesOfCell(cinf3& cell, ConstPixelRows pixels, SIZE image, const RECT& rect) {
  const int lightest = cell.mode - kPaperNoise;
  const std::vector<uint8_t> darkest_near = DarkestNear(pixels, image, rect);
  const int width = Width(rect), height = Height(rect);
  // The pixels let in, sorted by their darkest level near, each level's in the order of the rows: counted, then placed.
  const auto let_in = [&](int x, int y) { return pixels[rect.top + y][rect.left + x] <= lightest; };
  std::array<int, kLevels + 1> level_starts{};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (let_in(x, y)) ++level_starts[darkest_near[static_cast<size_t>(y) * width + x] + 1];
    }
  }
  std::partial_sum(level_starts.begin(), level_starts.end(), level_starts.begin());
  std::vector<POINT> by_darkest_near(static_cast<size_t>(level_starts[kLevels]));
  std::array<int, kLevels + 1> placed = level_starts;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (let_in(x, y)) by_darkest_near[placed[darkest_near[static_cast<size_t>(y) * width + x]]++] = {x, y};
    }
  }
  Pieces pieces(rect);
  for (int level = kTopLevel; level > 0; --level) {
    for (int at = level_starts[level]; at < level_starts[level + 1]; ++at)
      pieces.Add(by_darkest_near[at].x, by_darkest_near[at].y);
    cell.strokesAbove[level - 1] = pieces.Strokes();
  }
}

}  // namespace

bool LighterInkMakesStrokes(const cinf3& cell, int lower) {
  const int lighter = GBinHistSumTo(cell.grayHist, cell.mode - kPaperNoise) - GBinHistSumTo(cell.grayHist, lower);
  const int strokes = BinAt(cell.strokesAbove, lower);
  return strokes > 0 && 2 * strokes >= lighter;
}

void RaiseCutsOverLighterInk(CellMap& map) {
  for (cinf3& cell : map.cells) {
    if (!cell.Is(cinf3::kDecided | cinf3::kFromQuarters) || cell.chosenThr < 0 || !RangeEndsShortOfPaper(cell) ||
        !LighterInkMakesStrokes(cell, cell.chosenThr)) {
      continue;
    }
    int raised = cell.chosenThr;
    for (const cinf3* neighbour : map.Neighbours(cell)) {
      if (!neighbour || !neighbour->Is(cinf3::kDecided)) continue;
      const int offered = neighbour->chosenThr;
      if (offered > cell.run.high && offered + kPaperNoise <= cell.mode && !SplitsATone(cell, offered)) {
        raised = std::max(raised, offered);
      }
    }
    cell.chosenThr = raised;
  }
}

void FindLightStrokes(CellMap& map, const CImage& gray) {
  const PrintLevels page = PrintLevelsOf(map);
  const ConstPixelRows pixels = RowsOf(gray);
  const SIZE image = gray.GetSize();
  for (size_t index = 0; index < map.cells.size(); ++index) {
    cinf3& cell = map.cells[index];
    cell.strokesAbove = {};
    if (!MayHoldTwoInks(cell, page)) continue;
    const POINT corner{static_cast<int>(index) % map.columns * kMapCellSize,
                       static_cast<int>(index) / map.columns * kMapCellSize};
    FindStrokesOfCell(cell, pixels, image,
                      Intersection(RectOfSize({kMapCellSize, kMapCellSize}, corner), RectOfSize(image)));
  }
}

}  // namespace velmora
