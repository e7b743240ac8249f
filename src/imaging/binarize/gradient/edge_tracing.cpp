#include "imaging/binarize/gradient/edge_tracing.h"

#include <cstdlib>
#include <span>

namespace velmora {
namespace {

using Plane = std::array<std::array<int16_t, kMapCellSize>, kMapCellSize>;

// The pixels smoothed along the rows and along the columns, and the slopes taken across the smoothing.
struct Gradients {
  Plane along_rows;
  Plane along_columns;
  Plane downs;                       // of each inner pixel, from the row above to the row below
  Plane rights;                      // from the column on its left to the column on its right
  Plane steepness;                   // the magnitudes of its two slopes added
  LevelHistogram vertical_slopes{};  // by magnitude
  LevelHistogram horizontal_slopes{};

  int Down(int x, int y) const { return downs[y][x]; }
  int Right(int x, int y) const { return rights[y][x]; }
};

// Slopes of one level come in long runs on paper, so each histogram is counted in two halves that do not wait on
// each other's last count, and added up once.
class SlopeCounter {
 public:
  void Add(std::span<const uint8_t> downs, std::span<const uint8_t> rights) {
    const size_t count = downs.size(), pairs = count / 2 * 2;
    for (size_t x = 0; x < pairs; x += 2) {
      ++vertical_[0][downs[x]], ++vertical_[1][downs[x + 1]];
      ++horizontal_[0][rights[x]], ++horizontal_[1][rights[x + 1]];
    }
    if (pairs < count) ++vertical_[0][downs[pairs]], ++horizontal_[0][rights[pairs]];
  }

  void Total(LevelHistogram& vertical, LevelHistogram& horizontal) const {
    for (int level = 0; level < kLevels; ++level) {
      vertical[level] = vertical_[0][level] + vertical_[1][level];
      horizontal[level] = horizontal_[0][level] + horizontal_[1][level];
    }
  }

 private:
  std::array<LevelHistogram, 2> vertical_{}, horizontal_{};
};

// Fills only what the slopes of the inner pixels need. The slopes of a row are worked out together, many at a time,
// before they are counted.
void GBinGradientKernel(ConstPixelRows pixels, SIZE size, Gradients& gradients) {
  for (int y = 0; y < size.cy; ++y) {
    const uint8_t* row = pixels[y];
    for (int x = 1; x < size.cx - 1; ++x) gradients.along_rows[y][x] = (row[x - 1] + 2 * row[x] + row[x + 1]) / 4;
  }
  SlopeCounter counter;
  // The magnitudes of a row's slopes, which lie within the levels.
  std::array<uint8_t, kMapCellSize> down_sizes, right_sizes;
  for (int y = 1; y < size.cy - 1; ++y) {
    const uint8_t *above = pixels[y - 1], *row = pixels[y], *below = pixels[y + 1];
    int16_t* along = gradients.along_columns[y].data();
    for (int x = 0; x < size.cx; ++x) along[x] = static_cast<int16_t>((above[x] + 2 * row[x] + below[x]) / 4);
    const int16_t *upper = gradients.along_rows[y - 1].data(), *lower = gradients.along_rows[y + 1].data();
    int16_t *downs = gradients.downs[y].data(), *rights = gradients.rights[y].data();
    int16_t* steepness = gradients.steepness[y].data();
    for (int x = 1; x < size.cx - 1; ++x) {
      downs[x] = static_cast<int16_t>(upper[x] - lower[x]);
      rights[x] = static_cast<int16_t>(along[x - 1] - along[x + 1]);
      down_sizes[x] = static_cast<uint8_t>(std::abs(downs[x]));
      right_sizes[x] = static_cast<uint8_t>(std::abs(rights[x]));
      steepness[x] = static_cast<int16_t>(down_sizes[x] + right_sizes[x]);
    }
    const size_t inner = static_cast<size_t>(std::max(size.cx - 2, 0));
    counter.Add({down_sizes.data() + 1, inner}, {right_sizes.data() + 1, inner});
  }
  counter.Total(gradients.vertical_slopes, gradients.horizontal_slopes);
}

int MeanOfSteepest(const LevelHistogram& slopes) {
  constexpr int kSampleSize = 14;
  int count = 0, sum = 0;
  for (int slope = kTopLevel; slope > 0; --slope) {
    count += slopes[slope];
    sum += slope * slopes[slope];
    if (count >= kSampleSize) return sum / count;
  }
  return sum;
}

// Half the slope of faint edges, and a smaller share of that of stronger ones.
int LeastEdgeSlope(const Gradients& gradients) {
  const int vertical = MeanOfSteepest(gradients.vertical_slopes);
  const int horizontal = MeanOfSteepest(gradients.horizontal_slopes);
  const bool alike = vertical < horizontal ? horizontal < 2 * vertical : horizontal >= vertical / 2;
  const double level = alike ? std::min(vertical, horizontal) : std::max(vertical, horizontal);
  return static_cast<int>(level / ((level - 40) / 80 + 2));
}

// The transition that a line is in; it is in none while `peak` is 0.
struct Transition {
  int peak = 0;
  int near_gray = 0;
  int far_gray = 0;
  bool counts = false;
};

class EdgeTracer {
 public:
  EdgeTracer(ConstPixelRows pixels, const Gradients& gradients, int least_slope, AnalysisMode mode,
             std::vector<EdgeRecord>& edges)
      : pixels_(pixels), gradients_(gradients), least_slope_(least_slope), mode_(mode), edges_(edges) {}

  // Most pixels have nothing open and too little slope to open anything: they are passed with the fewest reads.
  void TraceRow(int y, int width) {
    const int least_slope = least_slope_;
    const std::array<int16_t, kMapCellSize>& steepness = gradients_.steepness[y];
    Transition row;
    for (int x = 1; x < width - 1; ++x) {
      const int open = columns_[x].peak | row.peak | down_left_[x + y].peak | down_right_[x - y + kMapCellSize].peak;
      if (open == 0 && steepness[x] < least_slope) continue;
      Visit(x, y, row);
    }
  }

 private:
  void Visit(int x, int y, Transition& row) {
    Transition& column = columns_[x];
    Transition& down_left = down_left_[x + y];
    Transition& down_right = down_right_[x - y + kMapCellSize];
    const int down = gradients_.Down(x, y), right = gradients_.Right(x, y);

    const int to_left = 2 * (down - right) / 3, to_right = 2 * (down + right) / 3;
    steepest_slope_ = std::max({std::abs(down), std::abs(right), std::abs(to_left), std::abs(to_right)});
    // Where no direction is steep enough, each of them only closes what it has open.
    if (steepest_slope_ < least_slope_) {
      Close(column);
      Close(row);
      Close(down_left);
      Close(down_right);
      return;
    }
    highest_peak_ =
        std::max({std::abs(column.peak), std::abs(row.peak), std::abs(down_left.peak), std::abs(down_right.peak)});
    const uint8_t *above = pixels_[y - 1] + x, *here = pixels_[y] + x;
    // A transition that begins at the cell's border may have begun outside it. The grays on the near side of the
    // diagonals are averaged only where the slope is steep enough to need them.
    Follow(
        column, down, [&] { return gradients_.along_rows[y - 1][x]; }, y > 1);
    Follow(
        row, right, [&] { return gradients_.along_columns[y][x - 1]; }, x > 1);
    Follow(
        down_left, to_left, [&] { return (above[0] + above[1] + here[1]) / 3; }, y > 1);
    Follow(
        down_right, to_right, [&] { return (above[-1] + above[0] + here[-1]) / 3; },
        y > 1 && (x > 1 || mode_ == AnalysisMode::kFull));
  }

  template <typename NearGray>
  void Follow(Transition& open, int slope, NearGray near_gray_of, bool inside) {
    if (std::abs(slope) < least_slope_) return Close(open);
    // An edge is counted only in the direction that crosses it most squarely.
    const bool oblique = std::abs(slope) < steepest_slope_ && std::abs(open.peak) < highest_peak_;
    const int near_gray = near_gray_of();
    const int far_gray = near_gray - slope;
    if (open.peak == 0) {
      open = {slope, near_gray, far_gray, inside && !oblique};
      return;
    }
    if (oblique) open.counts = false;
    if (slope * open.peak < 0) return Close(open);
    if (std::abs(slope) > std::abs(open.peak)) open.peak = slope;
    open.far_gray = slope > 0 ? std::min(open.far_gray, far_gray) : std::max(open.far_gray, far_gray);
  }

  // Most calls find nothing open; recording an edge stays out of line.
  void Close(Transition& open) {
    if (open.peak == 0) return;
    if (open.counts) Record(open);
    open.peak = 0;
  }

  [[gnu::noinline]] void Record(const Transition& open) {
    const auto [low, high] = std::minmax(open.near_gray, open.far_gray);
    edges_.push_back({{std::clamp(low, 0, kTopLevel), std::clamp(high, 0, kTopLevel)}, std::abs(open.peak)});
  }

  ConstPixelRows pixels_;
  const Gradients& gradients_;
  int least_slope_;
  AnalysisMode mode_;
  std::vector<EdgeRecord>& edges_;
  std::array<Transition, kMapCellSize> columns_;
  std::array<Transition, 2 * kMapCellSize> down_left_, down_right_;
  // Among the four directions at the present pixel.
  int steepest_slope_ = 0;
  int highest_peak_ = 0;
};

}  // namespace

bool TraceCellEdges(ConstPixelRows pixels, SIZE size, AnalysisMode mode, std::vector<EdgeRecord>& edges) {
  constexpr int kFaintestEdge = 7;
  edges.clear();
  if (size.cx < 3 || size.cy < 3) return false;
  Gradients gradients;
  GBinGradientKernel(pixels, size, gradients);
  const int least_slope = LeastEdgeSlope(gradients);
  if (least_slope < kFaintestEdge) return false;
  EdgeTracer tracer(pixels, gradients, least_slope, mode, edges);
  for (int y = 1; y < size.cy - 1; ++y) tracer.TraceRow(y, size.cx);
  return true;
}

}  // namespace velmora
