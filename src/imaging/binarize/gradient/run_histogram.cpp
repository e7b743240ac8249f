/*
 * Counts at each gray level how often the brightness along rows or columns changes direction. One
 * small counter serves both; rows add a shortcut over uniform stretches, and a separate step forms
 * prefix sums.
 */
#include "imaging/binarize/gradient/run_histogram.h"

#include <cstring>

namespace velmora {
namespace {

// Noise turns at random, so the steps are kept free of branches.
template <bool kFlatRises>
struct TurnCounter {
  int direction = 0;

  void Step(int level, int next, LevelHistogram& histogram) {
    const int change = (next > level) - (next < level);
    // The turn is booked at the last pixel of a flat stretch: 200, 50, 50, 200 adds one to bin 50.
    // The direction starts at 0, so the first change adds nothing.
    histogram[level] += change * (direction * change < 0);
    direction = change != 0 ? change : kFlatRises ? 1 : direction;
  }
};

template <bool kFlatRises>
void CountTurns(const uint8_t* pixel, ptrdiff_t step, int count, LevelHistogram& histogram) {
  TurnCounter<kFlatRises> counter;
  for (int i = 1; i < count; ++i) counter.Step(pixel[(i - 1) * step], pixel[i * step], histogram);
}

// Along a row, a stretch of nine equal pixels (paper, most of it) changes nothing: it is passed eight steps at once.
void CountRowTurns(const uint8_t* row, int count, LevelHistogram& histogram) {
  constexpr int kStretch = sizeof(uint64_t);
  TurnCounter<false> counter;
  int i = 1;
  for (; i + kStretch <= count; i += kStretch) {
    uint64_t from, to;
    std::memcpy(&from, row + i - 1, sizeof from);
    std::memcpy(&to, row + i, sizeof to);
    // Skipping is right only because this counter keeps its direction over flat steps; with
    // kFlatRises the change to rising would be lost.
    if (from == to) continue;
    for (int k = i; k < i + kStretch; ++k) counter.Step(row[k - 1], row[k], histogram);
  }
  for (; i < count; ++i) counter.Step(row[i - 1], row[i], histogram);
}

}  // namespace

void RunHist(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram) {
  for (int y = 0; y < rows; ++y) CountRowTurns(pixels[y], columns, histogram);
}

void RunHistV(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram) {
  for (int x = 0; x < columns; ++x) CountTurns<false>(pixels[0] + x, pixels.stride, rows, histogram);
}

void RunHistVAlt(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram) {
  for (int x = 0; x < columns; ++x) CountTurns<true>(pixels[0] + x, pixels.stride, rows, histogram);
}

// Bins 3, 0, -2 give net 3, 3, 1 and gross 3, 3, 5.
RunSums DRunBinSum(const LevelHistogram& smoothed) {
  RunSums sums{smoothed, Magnitudes(smoothed)};
  GBinHistCumulate(sums.net);
  GBinHistCumulate(sums.gross);
  return sums;
}

}  // namespace velmora
