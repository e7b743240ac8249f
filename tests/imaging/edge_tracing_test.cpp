// The edges traced in a gray cell against a plain model that visits every inner pixel and recomputes each slope where
// it needs it: random cells of every size, and drawn cells of dark strokes on light paper and light on dark.
#include "imaging/binarize/gradient/edge_tracing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

namespace velmora {
namespace {

// The model: slopes, the least edge slope and the transitions, straight from their definitions.
class ModelTracer {
 public:
  // Keeps a reference to the pixels, so the vector must outlive the tracer.
  ModelTracer(const std::vector<uint8_t>& pixels, int width, int height, AnalysisMode mode)
      : pixels_(pixels), width_(width), height_(height), mode_(mode) {}

  // Works in two passes, because the least slope depends on the slopes of the whole cell. A cell
  // under three pixels on either side has no inner pixel and gives false, as does one whose slopes
  // are too weak; the edges are then left untouched.
  bool Trace(std::vector<EdgeRecord>& edges) {
    if (width_ < 3 || height_ < 3) return false;
    std::array<int, kLevels> vertical{}, horizontal{};
    for (int y = 1; y < height_ - 1; ++y) {
      for (int x = 1; x < width_ - 1; ++x) {
        ++vertical[std::abs(Down(x, y))];
        ++horizontal[std::abs(Right(x, y))];
      }
    }
    const int v = MeanOfSteepest(vertical), h = MeanOfSteepest(horizontal);
    // Directions of similar strength take the weaker mean, others the stronger. Means of 100 and
    // 150 are alike and give level 100, so the least slope is 100 / 2.75 = 36; 50 and 150 are not,
    // and level 150 gives 150 / 3.375 = 44.
    const bool alike = v < h ? h < 2 * v : h >= v / 2;
    const double level = alike ? std::min(v, h) : std::max(v, h);
    least_ = static_cast<int>(level / ((level - 40) / 80 + 2));
    // Level 12 is the lowest that passes: 12 / 1.65 = 7.27 is cut to 7, while level 11 gives 6.
    if (least_ < 7) return false;
    for (int y = 1; y < height_ - 1; ++y) {
      // A fresh run for each row keeps an edge from carrying over to the next one. A run still
      // open at the last inner pixel of its line is never closed and so gives no record.
      Open row;
      for (int x = 1; x < width_ - 1; ++x) Visit(x, y, row, edges);
    }
    return true;
  }

 private:
  // One run of steep slopes along a line. A peak of 0 means that no run is open; near is the gray
  // where the run began, far the most distant gray reached beyond it, and counts tells Close
  // whether to record it.
  struct Open {
    int peak = 0, near = 0, far = 0;
    bool counts = false;
  };

  int At(int x, int y) const { return pixels_[y * width_ + x]; }
  int AlongRow(int x, int y) const { return (At(x - 1, y) + 2 * At(x, y) + At(x + 1, y)) / 4; }
  int AlongColumn(int x, int y) const { return (At(x, y - 1) + 2 * At(x, y) + At(x, y + 1)) / 4; }
  // Positive when the gray falls from the row above to the row below. Each mean is cut to an
  // integer before the subtraction, so the order of the operations affects the result.
  int Down(int x, int y) const { return AlongRow(x, y - 1) - AlongRow(x, y + 1); }
  int Right(int x, int y) const { return AlongColumn(x - 1, y) - AlongColumn(x + 1, y); }

  // Takes whole histogram bins from the steepest down until at least 14 slopes are in: 10 slopes
  // of 30 and 6 of 20 give 420 / 16 = 26. With fewer than 14 nonzero slopes the plain sum is
  // returned.
  static int MeanOfSteepest(const std::array<int, kLevels>& slopes) {
    int count = 0, sum = 0;
    for (int slope = kTopLevel; slope > 0; --slope) {
      count += slopes[slope];
      sum += slope * slopes[slope];
      if (count >= 14) return sum / count;
    }
    return sum;
  }

  // Advances the four runs that pass through this pixel. The order of the Follow calls is the
  // order of the records, which the comparison checks one by one.
  void Visit(int x, int y, Open& row, std::vector<EdgeRecord>& edges) {
    Open& column = columns_[x];
    // x + y is constant along a diagonal falling to the left and x - y along one falling to the
    // right; the offset keeps the second index from going negative.
    Open& down_left = down_left_[x + y];
    Open& down_right = down_right_[x - y + kMapCellSize];
    const int down = Down(x, y), right = Right(x, y);
    const int to_left = 2 * (down - right) / 3, to_right = 2 * (down + right) / 3;
    // Both maxima must be taken before the first Follow, which changes the peaks, so that all four
    // directions are judged against the same state.
    steepest_ = std::max({std::abs(down), std::abs(right), std::abs(to_left), std::abs(to_right)});
    highest_ =
        std::max({std::abs(column.peak), std::abs(row.peak), std::abs(down_left.peak), std::abs(down_right.peak)});
    Follow(column, down, AlongRow(x, y - 1), y > 1, edges);
    Follow(row, right, AlongColumn(x - 1, y), x > 1, edges);
    Follow(down_left, to_left, (At(x, y - 1) + At(x + 1, y - 1) + At(x + 1, y)) / 3, y > 1, edges);
    // A run that begins on the border of the inner area may have started outside it and does not
    // count. Only the full mode accepts a falling-right run that begins in the first inner column.
    Follow(down_right, to_right, (At(x - 1, y - 1) + At(x, y - 1) + At(x - 1, y)) / 3,
           y > 1 && (x > 1 || mode_ == AnalysisMode::kFull), edges);
  }

  void Follow(Open& open, int slope, int near, bool inside, std::vector<EdgeRecord>& edges) {
    if (std::abs(slope) < least_) return Close(open, edges);
    // Oblique means that another direction is steeper here and another open run has a higher peak.
    // Both must hold, and a single such pixel stops the run from counting until a new one opens.
    const bool oblique = std::abs(slope) < steepest_ && std::abs(open.peak) < highest_;
    const int far = near - slope;
    if (open.peak == 0) {
      open = {slope, near, far, inside && !oblique};
      return;
    }
    if (oblique) open.counts = false;
    // A change of sign ends the run but does not open the opposite one at this pixel; that can
    // happen at the next pixel at the earliest.
    if (slope * open.peak < 0) return Close(open, edges);
    if (std::abs(slope) > std::abs(open.peak)) open.peak = slope;
    // Far moves only away from near: a run opened at near 200 with slope 60 has far 140, and a
    // next pixel at 150 with slope 80 takes it to 70.
    open.far = slope > 0 ? std::min(open.far, far) : std::max(open.far, far);
  }

  static void Close(Open& open, std::vector<EdgeRecord>& edges) {
    if (open.peak != 0 && open.counts) {
      // Far is near minus the slope and can leave the gray range: near 90 with slope 120 gives
      // -30, recorded as 0.
      const auto [low, high] = std::minmax(open.near, open.far);
      edges.push_back({{std::clamp(low, 0, kTopLevel), std::clamp(high, 0, kTopLevel)}, std::abs(open.peak)});
    }
    // Clearing the peak is enough, since Follow replaces the whole run when it opens the next one.
    open.peak = 0;
  }

  const std::vector<uint8_t>& pixels_;
  int width_, height_;
  AnalysisMode mode_;
  int least_ = 0, steepest_ = 0, highest_ = 0;
  std::array<Open, kMapCellSize> columns_{};
  std::array<Open, 2 * kMapCellSize> down_left_{}, down_right_{};
};

struct Cell {
  int width, height;
  std::vector<uint8_t> pixels;
};

// Noise over the whole range of levels, or of a small spread around a middle gray.
Cell RandomCell(std::mt19937& random, int spread) {
  std::uniform_int_distribution<int> side(1, kMapCellSize);
  Cell cell{side(random), side(random), {}};
  std::uniform_int_distribution<int> level(std::max(0, 128 - spread), std::min(kTopLevel, 128 + spread));
  cell.pixels.resize(cell.width * cell.height);
  for (uint8_t& pixel : cell.pixels) pixel = static_cast<uint8_t>(level(random));
  return cell;
}

// Strokes of ink, upright, level and slanting, softened by a box mean as a scanner would blur them.
Cell DrawnCell(std::mt19937& random, bool dark_ink) {
  std::uniform_int_distribution<int> side(kMapCellSize / 2, kMapCellSize), place(0, kMapCellSize - 1), kind(0, 3);
  Cell cell{side(random), side(random), {}};
  const int paper = dark_ink ? 225 : 30, ink = dark_ink ? 35 : 210;
  std::vector<int> sharp(cell.width * cell.height, paper);
  for (int stroke = 0; stroke < 6; ++stroke) {
    const int x0 = place(random), y0 = place(random), shape = kind(random);
    for (int y = 0; y < cell.height; ++y) {
      for (int x = 0; x < cell.width; ++x) {
        // The limit y > y0 / 2 belongs to the last shape alone, so those strokes start partway
        // down the cell.
        const bool on = shape == 0   ? std::abs(x - x0) < 2
                        : shape == 1 ? std::abs(y - y0) < 2
                        : shape == 2 ? std::abs((x - x0) - (y - y0)) < 3
                                     : std::abs((x - x0) + (y - y0)) < 3 && y > y0 / 2;
        if (on) sharp[y * cell.width + x] = ink;
      }
    }
  }
  std::normal_distribution<double> noise(0, 6);
  cell.pixels.resize(sharp.size());
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      int sum = 0, count = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // At the border the mean is taken over the pixels that exist, four in a corner.
          if (x + dx < 0 || x + dx >= cell.width || y + dy < 0 || y + dy >= cell.height) continue;
          sum += sharp[(y + dy) * cell.width + x + dx];
          ++count;
        }
      }
      cell.pixels[y * cell.width + x] = static_cast<uint8_t>(std::clamp(sum / count + int(noise(random)), 0, 255));
    }
  }
  return cell;
}

// Both modes, with the cell's rows apart by more than its width as on a page.
int ExpectSameEdges(const Cell& cell) {
  constexpr int kPadding = 13;
  const int stride = cell.width + kPadding;
  // The filler between the rows differs from the cell's pixels, so reading past the cell's width
  // would tend to show up as a mismatch.
  std::vector<uint8_t> page(stride * cell.height, 0xA5);
  for (int y = 0; y < cell.height; ++y) std::copy_n(&cell.pixels[y * cell.width], cell.width, &page[y * stride]);
  int traced = 0;
  for (const AnalysisMode mode : {AnalysisMode::kFull, AnalysisMode::kSimple}) {
    // The list starts with a stray record, so the sizes agree only if the tracer clears it, even
    // when it returns false.
    std::vector<EdgeRecord> expected, edges{{{1, 2}, 3}};
    const bool modelled = ModelTracer(cell.pixels, cell.width, cell.height, mode).Trace(expected);
    EXPECT_EQ(TraceCellEdges({page.data(), stride}, {cell.width, cell.height}, mode, edges), modelled)
        << cell.width << 'x' << cell.height;
    EXPECT_EQ(edges.size(), expected.size()) << cell.width << 'x' << cell.height;
    for (size_t i = 0; i < std::min(edges.size(), expected.size()); ++i) {
      EXPECT_EQ(edges[i].grays.low, expected[i].grays.low) << i;
      EXPECT_EQ(edges[i].grays.high, expected[i].grays.high) << i;
      EXPECT_EQ(edges[i].peak, expected[i].peak) << i;
    }
    traced += static_cast<int>(edges.size());
  }
  return traced;
}

TEST(EdgeTracing, RandomCellsMatchTheModel) {
  std::mt19937 random(20270101);
  int traced = 0;
  for (int i = 0; i < 300; ++i) traced += ExpectSameEdges(RandomCell(random, i % 3 == 0 ? 128 : i % 3 == 1 ? 40 : 12));
  EXPECT_GT(traced, 0);
}

TEST(EdgeTracing, DrawnCellsMatchTheModel) {
  std::mt19937 random(7);
  int traced = 0;
  for (int i = 0; i < 200; ++i) traced += ExpectSameEdges(DrawnCell(random, i % 2 == 0));
  // Asks for more than eight edges per cell over both modes together, so the test cannot pass by
  // comparing empty lists.
  EXPECT_GT(traced, 200 * 8);
}

TEST(EdgeTracing, FullSizedAndTinyCells) {
  std::mt19937 random(3);
  for (const auto& [width, height] :
       std::vector<std::pair<int, int>>{{64, 64}, {3, 3}, {2, 64}, {64, 2}, {64, 3}, {3, 64}}) {
    Cell cell = DrawnCell(random, true);
    // The drawn cell is repeated by the modulo to fill the wanted size. Sizes with a side of 2
    // must be refused, and a side of 3 leaves a single inner line.
    Cell sized{width, height, std::vector<uint8_t>(width * height)};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        sized.pixels[y * width + x] = cell.pixels[(y % cell.height) * cell.width + x % cell.width];
    }
    ExpectSameEdges(sized);
  }
}

}  // namespace
}  // namespace velmora
