#include "imaging/binarize/gradient/level_histogram.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace velmora {
namespace {

// How a threshold at level 0 competes: the cell analysis holds its variance as the mark that a later level must beat,
// without its means; the search over a part of the histogram starts from no variance and takes it like any other.
enum class FirstThreshold { kMarkToBeat, kCandidate };

OtsuSplit Otsu(std::span<const int> bins, int* variances, FirstThreshold first) {
  const int levels = static_cast<int>(bins.size());
  double total = 0, total_moment = 0;
  for (int level = 0; level < levels; ++level) {
    total += bins[level];
    total_moment += static_cast<double>(level) * bins[level];
  }
  OtsuSplit best;
  if (total == 0) return best;

  double count = 0, moment = 0;
  int variance = 0;
  for (int level = 0; level < levels; ++level) {
    if (bins[level] != 0) {  // an empty bin parts the classes as the one before it did
      count += bins[level];
      moment += static_cast<double>(level) * bins[level];
      const double low = moment / count;
      const double high = count == total ? level : (total_moment - moment) / (total - count);
      variance = static_cast<int>((high - low) * (high - low) * count / total * (total - count) / total);
      if (level == 0 && first == FirstThreshold::kMarkToBeat) best.variance = variance;
      if (variance > best.variance) best = {level, variance, static_cast<int>(low), static_cast<int>(high)};
    }
    if (variances) variances[level] = variance;
  }
  return best;
}

// Calls `take(level, sum, bins summed)` for the window around each level; it may overwrite the bins.
template <class Take>
void ForEachWindow(std::span<const int> bins, int radius, Take take) {
  std::array<int, kLevels + 2> before;
  before[0] = 0;
  std::partial_sum(bins.begin(), bins.end(), before.begin() + 1);
  const int levels = static_cast<int>(bins.size());
  for (int level = 0; level < levels; ++level) {
    const int begin = std::max(level - radius, 0);
    const int end = std::min(level + radius + 1, levels);
    take(level, before[end] - before[begin], end - begin);
  }
}

}  // namespace

OtsuSplit GBinOtsu(const LevelHistogram& histogram, LevelHistogram& variances) {
  return Otsu(histogram, variances.data(), FirstThreshold::kMarkToBeat);
}

OtsuSplit GBinOtsuBest(std::span<const int> bins) {
  return bins.size() > kLevels ? OtsuSplit{} : Otsu(bins, nullptr, FirstThreshold::kCandidate);
}

int GBinOtsuVariance(LevelHistogram& histogram) { return GBinOtsu(LevelHistogram(histogram), histogram).variance; }

void GBinHistSmooth(std::span<int> bins, int radius) {
  ForEachWindow(bins, radius, [&](int level, int sum, int count) { bins[level] = sum / count; });
}

LevelHistogram GBinHistSmoothA(const LevelHistogram& histogram, int radius) {
  LevelHistogram sums;
  ForEachWindow(histogram, radius, [&](int level, int sum, int) { sums[level] = sum; });
  return sums;
}

LevelHistogram GBinHistSmoothAbs(const LevelHistogram& histogram, int radius) {
  return GBinHistSmoothA(Magnitudes(histogram), radius);
}

LevelHistogram Magnitudes(LevelHistogram histogram) {
  for (int& bin : histogram) bin = std::abs(bin);
  return histogram;
}

int GBinHistSumTo(const LevelHistogram& histogram, int last) {
  return std::accumulate(histogram.begin(), histogram.begin() + std::clamp(last, -1, kTopLevel) + 1, 0);
}

void GBinHistCumulate(std::span<int> bins) { std::partial_sum(bins.begin(), bins.end(), bins.begin()); }

int GBinHistArgMax(const LevelHistogram& histogram) {
  return static_cast<int>(std::ranges::max_element(histogram) - histogram.begin());
}

int GBinHistArgMaxCum(const LevelHistogram& histogram) {
  LevelHistogram sums = histogram;
  GBinHistCumulate(sums);
  const int level = GBinHistArgMax(sums);
  return sums[level] > 0 ? level : 0;
}

int GBinGetHistMax(const LevelHistogram& histogram) {
  return std::max(GBinHistSumTo(histogram, GBinHistArgMaxCum(histogram)), 0);
}

bool GBinHistIsUniform(const LevelHistogram& histogram) { return std::ranges::count(histogram, 0) >= kLevels - 1; }

LevelRange GBinPeakPlateau(const LevelHistogram& histogram, int peak) {
  const int least = histogram[peak] * 3 / 4;
  LevelRange range{std::max(peak - 1, 0), std::min(peak + 1, kTopLevel)};
  while (range.low > 0 && histogram[range.low - 1] >= least) --range.low;
  while (range.high < kTopLevel - 1 && histogram[range.high + 1] >= least) ++range.high;
  return range;
}

// The first loud bin must stand out from a floor of a few turns; from the other end any bin above the limit counts.
LevelRange GBinCheckPlato(const LevelHistogram& histogram, int limit, LevelRange range) {
  constexpr int kSmallestLimit = 4;
  const auto above = [&](int level, int bound) { return std::abs(histogram[level]) > bound; };
  int first_loud = range.low;
  while (first_loud <= range.high && !above(first_loud, std::max(limit, kSmallestLimit))) ++first_loud;
  if (first_loud > range.high) return range;
  int last_loud = range.high;
  while (last_loud > first_loud && !above(last_loud, limit)) --last_loud;
  if (first_loud - range.low < range.high - last_loud) return {last_loud + 1, range.high};
  return {range.low, first_loud - 1};
}

}  // namespace velmora
