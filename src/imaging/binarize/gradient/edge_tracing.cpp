#include "imaging/binarize/gradient/edge_tracing.h"

#include <bit>
#include <cstdlib>

namespace velmora {
namespace {

using Plane = std::array<std::array<int16_t, kMapCellSize>, kMapCellSize>;
__extension__ typedef unsigned __int128 LineMask;  // a bit for each diagonal of a cell

// The slopes of the inner pixels, taken across the pixels smoothed along the rows and along the columns.
struct Gradients {
  Plane along_rows;
  Plane along_columns;
  Plane down;                        // above less below
  Plane right;                       // left less right
  Plane reach;                       // the two magnitudes together, which tell a pixel that may begin an edge
  LevelHistogram vertical_slopes{};  // by magnitude
  LevelHistogram horizontal_slopes{};
};

// Fills only what the slopes of the inner pixels need, a row at a time.
void GBinGradientKernel(ConstPixelRows pixels, SIZE size, Gradients& gradients) {
  for (int y = 0; y < size.cy; ++y) {
    const uint8_t* row = pixels[y];
    int16_t* smoothed = gradients.along_rows[y].data();
    for (int x = 1; x < size.cx - 1; ++x)
      smoothed[x] = static_cast<int16_t>((row[x - 1] + 2 * row[x] + row[x + 1]) / 4);
  }
  for (int y = 1; y < size.cy - 1; ++y) {
    const uint8_t *above = pixels[y - 1], *row = pixels[y], *below = pixels[y + 1];
    int16_t* smoothed = gradients.along_columns[y].data();
    for (int x = 0; x < size.cx; ++x) smoothed[x] = static_cast<int16_t>((above[x] + 2 * row[x] + below[x]) / 4);
    const int16_t *upper = gradients.along_rows[y - 1].data(), *lower = gradients.along_rows[y + 1].data();
    int16_t *down = gradients.down[y].data(), *right = gradients.right[y].data(), *reach = gradients.reach[y].data();
    for (int x = 1; x < size.cx - 1; ++x) {
      down[x] = static_cast<int16_t>(upper[x] - lower[x]);
      right[x] = static_cast<int16_t>(smoothed[x - 1] - smoothed[x + 1]);
      reach[x] = static_cast<int16_t>(std::abs(down[x]) + std::abs(right[x]));
    }
    for (int x = 1; x < size.cx - 1; ++x) {
      ++gradients.vertical_slopes[std::abs(down[x])];
      ++gradients.horizontal_slopes[std::abs(right[x])];
    }
  }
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

  // Visits only the pixels that lie on an open transition or are steep enough to open one: the others change nothing.
  // Within a row only the row's own transition changes from pixel to pixel, so the others are looked up once a row.
  void TraceRow(int y, int width) {
    const int16_t* reach = gradients_.reach[y].data();
    uint64_t wanted = static_cast<uint64_t>(open_columns_) | static_cast<uint64_t>(open_down_left_ >> y) |
                      static_cast<uint64_t>(open_down_right_ >> (kMapCellSize - y));
    for (int x = 1; x < width - 1; ++x) wanted |= static_cast<uint64_t>(reach[x] >= least_slope_) << x;
    const uint64_t inner = ((uint64_t{1} << (width - 1)) - 1) & ~uint64_t{1};  // the inner columns
    wanted &= inner;
    Transition row;
    for (int x = 1; x < width - 1;) {
      if (row.peak == 0) {
        const uint64_t ahead = wanted >> x;
        if (ahead == 0) break;
        x += std::countr_zero(ahead);
      }
      Visit(x, y, row);
      ++x;
    }
  }

 private:
  void Visit(int x, int y, Transition& row) {
    Transition& column = columns_[x];
    Transition& down_left = down_left_[x + y];
    Transition& down_right = down_right_[x - y + kMapCellSize];
    const int down = gradients_.down[y][x], right = gradients_.right[y][x];
    const bool all_closed = (column.peak | row.peak | down_left.peak | down_right.peak) == 0;
    if (all_closed && gradients_.reach[y][x] < least_slope_) return;

    const int to_left = 2 * (down - right) / 3, to_right = 2 * (down + right) / 3;
    steepest_slope_ = std::max({std::abs(down), std::abs(right), std::abs(to_left), std::abs(to_right)});
    highest_peak_ =
        std::max({std::abs(column.peak), std::abs(row.peak), std::abs(down_left.peak), std::abs(down_right.peak)});
    const uint8_t *above = pixels_[y - 1] + x, *here = pixels_[y] + x;
    // A transition that begins at the cell's border may have begun outside it.
    Follow(column, down, gradients_.along_rows[y - 1][x], y > 1);
    Follow(row, right, gradients_.along_columns[y][x - 1], x > 1);
    Follow(down_left, to_left, (above[0] + above[1] + here[1]) / 3, y > 1);
    Follow(down_right, to_right, (above[-1] + above[0] + here[-1]) / 3,
           y > 1 && (x > 1 || mode_ == AnalysisMode::kFull));
    Mark(open_columns_, x, column.peak != 0);
    Mark(open_down_left_, x + y, down_left.peak != 0);
    Mark(open_down_right_, x - y + kMapCellSize, down_right.peak != 0);
  }

  static void Mark(LineMask& mask, int line, bool open) {
    const LineMask bit = LineMask{1} << line;
    mask = open ? mask | bit : mask & ~bit;
  }

  void Follow(Transition& open, int slope, int near_gray, bool inside) {
    if (std::abs(slope) < least_slope_) return Close(open);
    // An edge is counted only in the direction that crosses it most squarely.
    const bool oblique = std::abs(slope) < steepest_slope_ && std::abs(open.peak) < highest_peak_;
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

  void Close(Transition& open) {
    if (open.peak != 0 && open.counts) {
      const auto [low, high] = std::minmax(open.near_gray, open.far_gray);
      edges_.push_back({{std::clamp(low, 0, kTopLevel), std::clamp(high, 0, kTopLevel)}, std::abs(open.peak)});
    }
    open.peak = 0;
  }

  ConstPixelRows pixels_;
  const Gradients& gradients_;
  int least_slope_;
  AnalysisMode mode_;
  std::vector<EdgeRecord>& edges_;
  std::array<Transition, kMapCellSize> columns_;
  std::array<Transition, 2 * kMapCellSize> down_left_, down_right_;
  // The lines whose transition is open.
  LineMask open_columns_ = 0, open_down_left_ = 0, open_down_right_ = 0;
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
