// Signed histograms over the gray levels, as the gradient binarizer works on them.
#pragma once

#include <array>
#include <span>

namespace velmora {

inline constexpr int kLevels = 256;
inline constexpr int kTopLevel = kLevels - 1;

using LevelHistogram = std::array<int, kLevels>;

// The threshold with the largest variance between the levels up to it and those above. All 0 when none beats level 0.
struct OtsuSplit {
  int threshold = 0;
  int variance = 0;
  int low_mean = 0;
  int high_mean = 0;
};

// `variances` receives the variance of every threshold. An empty histogram changes nothing.
OtsuSplit GBinOtsu(const LevelHistogram& histogram, LevelHistogram& variances);
// For at most 256 bins. Level 0 may win here, with its means.
OtsuSplit GBinOtsuBest(std::span<const int> bins);
// Replaces each bin by its variance and returns the largest.
int GBinOtsuVariance(LevelHistogram& histogram);

// Each bin becomes the mean of those within `radius`; at most 257 bins.
void GBinHistSmooth(std::span<int> bins, int radius);
// The sums of the bins, or of their magnitudes, within `radius`.
LevelHistogram GBinHistSmoothA(const LevelHistogram& histogram, int radius);
LevelHistogram GBinHistSmoothAbs(const LevelHistogram& histogram, int radius);
LevelHistogram Magnitudes(LevelHistogram histogram);

int GBinHistSumTo(const LevelHistogram& histogram, int last);
void GBinHistCumulate(std::span<int> bins);
int GBinHistArgMax(const LevelHistogram& histogram);
// The first level with the largest prefix sum, and that sum; both 0 when none is positive.
int GBinHistArgMaxCum(const LevelHistogram& histogram);
int GBinGetHistMax(const LevelHistogram& histogram);
bool GBinHistIsUniform(const LevelHistogram& histogram);

// Both ends included.
struct LevelRange {
  int low = -1;
  int high = -1;

  constexpr bool Holds(int level) const { return low <= level && level <= high; }
  constexpr int Width() const { return high - low; }
};

// The levels around a peak that hold three quarters of its count.
LevelRange GBinPeakPlateau(const LevelHistogram& histogram, int peak);
// The longer of the range's two ends in which no bin exceeds `limit` in magnitude; from the low end a bin must also
// exceed 4 to count.
LevelRange GBinCheckPlato(const LevelHistogram& histogram, int limit, LevelRange range);

}  // namespace velmora
