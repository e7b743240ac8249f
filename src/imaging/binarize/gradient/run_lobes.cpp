// The searches for the range between the lobes of a run histogram.
#include <algorithm>
#include <cstdlib>

#include "imaging/binarize/gradient/run_histogram.h"

namespace velmora {
namespace {

constexpr int kPositive = 1, kNegative = -1;
constexpr int kDown = -1, kUp = 1;

constexpr int kLeastLobeMass = 13;
constexpr int kLeastLobeHeight = 5;
constexpr int kSteepFlank = 3;  // in counts per level
constexpr int kLoudestQuietBin = 9;

constexpr bool IsLevel(int level) { return level >= 0 && level < kLevels; }

// Each end is the level at which the walk from the extreme stopped.
struct Lobe {
  int low;
  int extreme;
  int high;
};

class LobeSearch {
 public:
  LobeSearch(const LevelHistogram& bins, const RunSums& sums)
      : bins_(bins),
        sums_(sums),
        trough_(LobeAround(Extreme(0, kLevels, kNegative), kNegative)),
        peak_(Adjoining(trough_.low, kDown, kPositive)) {}

  // The deepest trough and the peak before it are one tone, ink or paper. The other tone lies above or below them.
  std::optional<LevelRange> QuietRange() const {
    const std::optional<LevelRange> above = RangeToLighterTone();
    const std::optional<LevelRange> below = RangeToDarkerTone();
    if (above.has_value() == below.has_value()) return std::nullopt;
    const LevelRange range = above ? *above : *below;
    return range.low < range.high ? std::optional(range) : std::nullopt;
  }

 private:
  // The first level of [begin, end) that reaches farthest with the sign; `begin` when none has it.
  int Extreme(int begin, int end, int sign) const {
    int best = begin, height = 0;
    for (int level = begin; level < end; ++level) {
      if (sign * bins_[level] <= height) continue;
      height = sign * bins_[level];
      best = level;
    }
    return best;
  }

  // Follows a lobe until the sign changes or, below half its height, its flank has levelled out.
  int Walk(int level, int step, int sign, int& extreme) const {
    constexpr int kFirstSlope = 17, kLevelledOut = 3;
    int slope = kFirstSlope;
    for (; IsLevel(level + step) && sign * bins_[level] > 0; level += step) {
      const int height = sign * bins_[level];
      if (height > sign * bins_[extreme]) extreme = level;
      if (2 * height >= sign * bins_[extreme]) continue;
      const bool climbs = height > sign * bins_[level - step];
      if (climbs && (sign == kPositive || step == kUp)) continue;
      slope += std::abs(bins_[level + step] - bins_[level]);
      if (slope < kLevelledOut) break;
      slope /= 2;
    }
    return level;
  }

  Lobe LobeAround(int extreme, int sign) const {
    int below = extreme, above = extreme;
    return {Walk(extreme, kDown, sign, below), extreme, Walk(extreme, kUp, sign, above)};
  }

  // The lobe that begins next to `edge`, or after one empty bin; without one, `edge` alone.
  Lobe Adjoining(int edge, int step, int sign) const {
    int start = edge + step;
    if (!IsLevel(start) || sign * bins_[start] < 0) return {edge, edge, edge};
    if (bins_[start] == 0 && IsLevel(start + step)) start += step;
    int extreme = start;
    const int end = Walk(start, step, sign, extreme);
    return {std::min(edge, end), extreme, std::max(edge, end)};
  }

  int Net(int from, int to) const { return sums_.net[to] - sums_.net[from]; }
  int Gross(int from, int to) const { return sums_.gross[to] - sums_.gross[from]; }
  // Negative where minima and maxima nearly cancel, as those of mere noise on one tone do.
  int Imbalance(int from, int to) const { return std::abs(Net(from, to)) - Gross(from, to) / 4; }
  // A lobe that is missing stands at a bin of the other sign, which makes no steep flank.
  bool IsSteep(int extreme, int foot, int sign) const {
    return sign * bins_[extreme] / (std::abs(extreme - foot) + 1) >= kSteepFlank;
  }

  LevelRange Widened(LevelRange range, int lower_extreme, int upper_extreme) const {
    const auto quiet = [&](int level, int extreme) {
      return IsLevel(level) && std::abs(bins_[level]) <= std::min(std::abs(bins_[extreme]) / 4, kLoudestQuietBin);
    };
    while (quiet(range.low - 1, lower_extreme)) --range.low;
    while (quiet(range.high + 1, upper_extreme)) ++range.high;
    return range;
  }

  // Then the threshold may lie anywhere up to the trough.
  bool PeakIsNegligible() const {
    if (peak_.extreme == Extreme(0, kLevels, kPositive) || Imbalance(peak_.low, trough_.high) <= 0) return false;
    return !IsSteep(peak_.extreme, trough_.low, kPositive) || !IsSteep(trough_.extreme, trough_.low, kNegative);
  }

  std::optional<LevelRange> RangeToLighterTone() const {
    if (Gross(trough_.high, kTopLevel) < kLeastLobeMass) return std::nullopt;
    const Lobe trough = LobeAround(Extreme(trough_.high + 1, kLevels, kNegative), kNegative);
    if (bins_[trough.extreme] > -kLeastLobeHeight || trough.low <= trough_.high + 1) return std::nullopt;
    if (Gross(trough_.high, trough.low) == -Net(trough_.high, trough.low)) return std::nullopt;
    const Lobe peak = Adjoining(trough.low, kDown, kPositive);
    if (Imbalance(peak.low, trough.high) < 0) return std::nullopt;
    if (IsSteep(trough.extreme, trough.low, kNegative) && IsSteep(peak.extreme, trough.low, kPositive))
      return std::nullopt;
    return Widened({trough_.high, trough.low}, trough_.extreme, trough.extreme);
  }

  std::optional<LevelRange> RangeToDarkerTone() const {
    if (sums_.gross[peak_.low] < kLeastLobeMass) return std::nullopt;
    const Lobe peak = LobeAround(Extreme(0, peak_.low, kPositive), kPositive);
    if (bins_[peak.extreme] < kLeastLobeHeight || peak.high > peak_.low) return std::nullopt;
    const Lobe trough = Adjoining(peak.high, kUp, kNegative);
    const int last = std::max(trough.high - 1, peak.high);
    if (Imbalance(peak.low, last) < 0 && 2 * (last - peak.high) < 3 * (peak.high - peak.low)) return std::nullopt;
    if (IsSteep(trough.extreme, peak.high, kNegative) && IsSteep(peak.extreme, peak.high, kPositive) &&
        last - trough.extreme < 2 * (trough.extreme - peak.high)) {
      return std::nullopt;
    }
    return Widened({peak.high, PeakIsNegligible() ? trough_.low : peak_.low}, peak.extreme, trough_.extreme);
  }

  const LevelHistogram& bins_;
  const RunSums& sums_;
  Lobe trough_;
  Lobe peak_;
};

// The first lobe with the sign that is met in the direction, down to half its height on the far side.
struct OuterLobe {
  int first;
  int top;
  int last;
  int mass = 0;
};

std::optional<OuterLobe> FindOuterLobe(const LevelHistogram& bins, int step, int sign) {
  constexpr int kLeastBin = 2;
  const auto height = [&](int level) { return IsLevel(level) ? sign * bins[level] : 0; };
  int level = step == kUp ? 0 : kTopLevel;
  while (IsLevel(level) && height(level) < kLeastBin) level += step;
  if (!IsLevel(level)) return std::nullopt;
  const int first = level;
  while (height(level + step) >= height(level)) level += step;
  const int top = level;
  while (height(level + step) <= height(level) && 2 * height(level + step) > height(top)) level += step;
  OuterLobe lobe{first, top, level};
  for (int i = first; i != level + step; i += step) lobe.mass += height(i);
  return lobe;
}

}  // namespace

std::optional<LevelRange> DRunBin2(const LevelHistogram& smoothed, const RunSums& sums) {
  return LobeSearch(smoothed, sums).QuietRange();
}

std::optional<LevelRange> DRunBin(const LevelHistogram& smoothed) {
  const auto dark = FindOuterLobe(smoothed, kUp, kPositive);
  const auto light = FindOuterLobe(smoothed, kDown, kNegative);
  if (!dark || !light) return std::nullopt;
  LevelRange range{std::min(dark->last + 1, kTopLevel), std::max(light->last - 1, 0)};
  if (smoothed[range.low] < 0) --range.low;
  return range;
}

int DRunBin1(const LevelHistogram& smoothed, const LevelHistogram& weights) {
  const auto dark = FindOuterLobe(smoothed, kUp, kPositive);
  const auto light = FindOuterLobe(smoothed, kDown, kNegative);
  if (!dark || !light) return -1;
  const auto is_small = [&](const OuterLobe& lobe) { return lobe.mass < std::abs(smoothed[lobe.first]) / 8; };
  const int largest = GBinHistArgMax(Magnitudes(smoothed));
  const bool hold_largest =
      LevelRange{dark->first, dark->last}.Holds(largest) || LevelRange{light->last, light->first}.Holds(largest);
  if ((is_small(*dark) && is_small(*light)) || !hold_largest) return -1;
  if (dark->last > light->last) return dark->last + 1;

  LevelHistogram below = weights;
  GBinHistCumulate(below);
  return static_cast<int>(std::max_element(below.begin() + dark->last, below.begin() + light->last + 1) -
                          below.begin()) +
         1;
}

}  // namespace velmora
