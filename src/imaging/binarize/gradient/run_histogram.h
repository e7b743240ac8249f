// The gray levels at which the profiles of an image turn. Minima count positive and gather at the level of the ink,
// maxima count negative and gather at that of the paper; a good threshold lies in the quiet range between these lobes.
#pragma once

#include <optional>

#include "image/kernels/bit_words.h"
#include "imaging/binarize/gradient/level_histogram.h"

namespace velmora {

// These add the turns along each row, or each column, of 8-bit pixels. A flat top or bottom counts once.
void RunHist(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram);
void RunHistV(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram);
// As RunHistV, but a flat stretch counts as rising, so a flat bottom is no minimum.
void RunHistVAlt(ConstPixelRows pixels, int rows, int columns, LevelHistogram& histogram);

// The prefix sums of a histogram and of its magnitudes; the last of each is the total.
struct RunSums {
  LevelHistogram net;
  LevelHistogram gross;
};
RunSums DRunBinSum(const LevelHistogram& smoothed);

// The quiet range of a smoothed run histogram; none when the lobes are missing or allow two.
std::optional<LevelRange> DRunBin2(const LevelHistogram& smoothed, const RunSums& sums);

// A simpler search: from the first positive lobe to the last negative one.
std::optional<LevelRange> DRunBin(const LevelHistogram& smoothed);
// The threshold between the outermost lobes that leaves the most of `weights` below it; -1 for lobes that are too weak.
int DRunBin1(const LevelHistogram& smoothed, const LevelHistogram& weights);

}  // namespace velmora
