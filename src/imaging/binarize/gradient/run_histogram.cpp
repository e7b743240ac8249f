#include "imaging/binarize/gradient/run_histogram.h"

namespace velmora {
namespace {

// Noise turns at random, so this loop is kept free of branches.
template <bool kFlatRises>
void CountTurns(const uint8_t* pixel, ptrdiff_t step, int count, LevelHistogram& histogram) {
  int direction = 0;
  for (int i = 1; i < count; ++i) {
    const int level = pixel[(i - 1) * step];
    const int next = pixel[i * step];
    const int change = (next > level) - (next < level);
    histogram[level] += change * (direction * change < 0);
    direction = change != 0 ? change : kFlatRises ? 1 : direction;
  }
}

}  // namespace

void RunHist(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram) {
  for (int y = 0; y < rows; ++y) CountTurns<false>(pixels[y], 1, columns, histogram);
}

void RunHistV(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram) {
  for (int x = 0; x < columns; ++x) CountTurns<false>(pixels[0] + x, pixels.stride, rows, histogram);
}

void RunHistVAlt(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram) {
  for (int x = 0; x < columns; ++x) CountTurns<true>(pixels[0] + x, pixels.stride, rows, histogram);
}

RunSums DRunBinSum(const LevelHistogram& smoothed) {
  RunSums sums{smoothed, Magnitudes(smoothed)};
  GBinHistCumulate(sums.net);
  GBinHistCumulate(sums.gross);
  return sums;
}

}  // namespace velmora
