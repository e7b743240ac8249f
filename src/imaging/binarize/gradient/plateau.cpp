/*
 * Searches a cell's histograms for the quiet levels between its dark and its light tone, and gives
 * no range where their shape speaks against ink on paper. The busy outer tones are cut off first;
 * the least active level between them becomes the valley, and a plateau grows from it in both
 * directions. A second quiet range may extend that plateau. Tests for noise hills, narrow gorges
 * and steep run counts can reject the result along the way, and each step relies on the bounds or
 * the valley found before it.
 */
#include "imaging/binarize/gradient/plateau.h"

#include <cstdlib>

namespace velmora {
namespace {

constexpr int kBusyActivity = 78;  // from which a level belongs to a tone
constexpr int kManyRuns = 133;
constexpr int kStrongBin = 21;

// The first level from `start` towards `end` that passes the test; `end` itself is not tried.
template <class Test>
int FirstLevel(int start, int end, int step, Test test) {
  // Multiplying by the step lets one comparison serve both directions: from 5 to 2 with step -1 it
  // tests 5, 4 and 3, then returns 2. A start at or beyond the end gives the end untested.
  for (int level = start; step * level < step * end; level += step) {
    if (test(level)) return level;
  }
  return end;
}

class PlateauSearch {
 public:
  // Two members refer into the cell, which must outlive the search; the runs are a copy because
  // they are summed in place.
  explicit PlateauSearch(const cinf3& cell) : activity_(cell.activity), turns_(cell.runHist), runs_(cell.runHist) {
    GBinHistCumulate(runs_);
    most_runs_ = *std::ranges::max_element(runs_);
  }

  std::optional<LevelRange> Find(int most_runs_level) const {
    constexpr int kRunsForSlopeTests = 333, kSteepRunSlope = 13, kWidePlateau = 21, kMargin = 5;
    const std::optional<LevelRange> between = BetweenOuterTones();
    if (!between) return std::nullopt;
    const int valley = Quietest(*between);
    if (LiesBetweenNoiseLobes(valley)) return std::nullopt;

    const LevelRange first = PlateauAround(valley, *between);
    const std::optional<LevelRange> joined = JoinedWithSecond(first, valley, *between);
    const LevelRange range = joined.value_or(first);
    if (IsNarrowGorge(range, valley)) return std::nullopt;
    if (joined || most_runs_ < kRunsForSlopeTests || most_runs_level < 0) return range;
    if (RunSlope(range.low, range.high) > kSteepRunSlope) return std::nullopt;
    // A narrow plateau at the very level that cuts the most runs lies in the middle of noise.
    const bool in_noise =
        range.Width() <= kWidePlateau && LevelRange{range.low - kMargin, range.high + kMargin}.Holds(most_runs_level);
    return in_noise ? std::nullopt : std::optional(range);
  }

 private:
  int Turns(int level) const { return level < kLevels ? turns_[level] : 0; }
  int Runs(int level) const { return BinAt(runs_, level); }
  // How fast the runs rise from one level to another, whichever way that is.
  int RunSlope(int from, int to) const { return (Runs(to) - Runs(from)) / std::abs(to - from); }

  std::optional<LevelRange> BetweenOuterTones() const {
    const int share = most_runs_ / 15;
    // The scans for busy levels start one level inside the histogram because they read the
    // neighbour on the outer side. Where no level passes, this one returns kLevels, which leaves
    // the final range empty.
    const int past_dark = FirstLevel(1, kLevels, 1, [&](int level) {
      return activity_[level] >= kBusyActivity && activity_[level] < activity_[level - 1];
    });
    // With at most 3000 runs the share is 200 and the cap of 133 applies; with at most 600, more
    // than 40 runs are enough.
    const int first_runs =
        FirstLevel(0, kLevels, 1, [&](int level) { return runs_[level] > std::min(kManyRuns, share); });
    const int low = std::max(past_dark, first_runs);
    const int before_light = FirstLevel(kTopLevel - 1, low, -1, [&](int level) {
      return activity_[level] >= kBusyActivity && activity_[level] < activity_[level + 1];
    });
    const int high = FirstLevel(before_light, low, -1, [&](int level) {
      return runs_[level] > share || runs_[level] - runs_.back() > kManyRuns;
    });
    return high > low ? std::optional(LevelRange{low, high}) : std::nullopt;
  }

  // Ties go to the lowest level. An empty range, as a side of the plateau can be, is read as its
  // low end alone.
  int Quietest(LevelRange range) const {
    const int low = std::min(range.low, kTopLevel);
    const auto end = activity_.begin() + std::max(range.high, low) + 1;
    return static_cast<int>(std::min_element(activity_.begin() + low, end) - activity_.begin());
  }

  // A hill of the run count: noise on one tone.
  struct Hill {
    int start;
    int top;
    int end;
  };

  // The widths are tested first: a hill that was not found may have equal levels, and the slopes
  // divide by their distance.
  bool IsSteep(const Hill& hill, int least_width, int least_slope) const {
    return hill.top - hill.start >= least_width && hill.end - hill.top >= least_width &&
           RunSlope(hill.start, hill.top) >= least_slope && RunSlope(hill.end, hill.top) >= least_slope;
  }

  // Walks down from the valley: a strong negative bin marks the end, the next positive one the
  // top, the next negative one the foot, from which it climbs back to the first strong positive
  // bin. Without a hill all levels become 0, which IsSteep refuses.
  Hill HillBelow(int valley) const {
    const int end = FirstLevel(valley - 1, 0, -1, [&](int level) { return turns_[level] <= -kStrongBin; });
    const int top = FirstLevel(end - 1, 0, -1, [&](int level) { return turns_[level] > 0; });
    const int foot = FirstLevel(top, 0, -1, [&](int level) { return turns_[level] < 0; });
    return {FirstLevel(foot, top, 1, [&](int level) { return turns_[level] >= kStrongBin; }), top, end};
  }

  Hill HillAbove(int valley, int lowest_end) const {
    const int start = FirstLevel(valley + 1, kLevels, 1, [&](int level) { return turns_[level] >= kStrongBin; });
    const int top = FirstLevel(start, kLevels, 1, [&](int level) { return turns_[level] < 0; });
    const int foot = FirstLevel(top, kLevels, 1, [&](int level) { return turns_[level] > 0; });
    // The foot may be kLevels, one past the last bin, hence Turns. Without a strong fall the
    // result is `lowest_end`, which lies below the top, so IsSteep refuses the hill.
    return {start, top, FirstLevel(foot, lowest_end, -1, [&](int level) { return Turns(level) <= -kStrongBin; })};
  }

  // True where the valley parts two backgrounds, not ink from paper.
  bool LiesBetweenNoiseLobes(int valley) const {
    constexpr int kDarkestValley = 65, kLightTone = 171, kLightestValley = 191;
    if (valley < kDarkestValley) return false;
    const Hill below = HillBelow(valley);
    const bool rises_again =
        std::any_of(runs_.begin() + valley + 1, runs_.end(), [&](int runs) { return runs > runs_[valley]; });
    if (below.top >= kLightTone && rises_again && IsSteep(below, 12, 12)) return true;
    if (valley > kLightestValley || !IsSteep(below, 8, 10)) return false;

    constexpr int kWidestGap = 66, kLargestStep = 77;
    const Hill above = HillAbove(valley, below.top);
    return IsSteep(above, 8, 10) && Runs(above.start) < most_runs_ / 3 && above.start - below.end < kWidestGap &&
           std::abs(Runs(below.end) - Runs(above.start)) < kLargestStep;
  }

  // The test carries its slope from level to level, so it depends on being called once per level,
  // in order, going outwards.
  int PlateauEnd(int centre, int bound, int step) const {
    constexpr int kMostActivityGain = 333, kSteepestWall = 41, kMostRunGain = 222;
    int slope = 0;
    const int end = FirstLevel(centre + step, bound, step, [&](int level) {
      // The damped slope lets a single jump of 40 from level ground pass but stops a steady climb:
      // 20 per level gives 20, 35 and then 45, which is over the limit of 41.
      const int damped = activity_[level] - activity_[level - step] + 5 * slope;
      slope = damped / 6;
      return activity_[level] > activity_[centre] + kMostActivityGain || damped > kSteepestWall ||
             runs_[level] - runs_[centre] > kMostRunGain;
    });
    // A centre at its bound leaves nothing to walk, so the end goes one level past the centre.
    // IsNarrowGorge divides by the distance from the valley to each end.
    return step * end > step * centre ? end : std::clamp(centre + step, 0, kTopLevel);
  }

  LevelRange PlateauAround(int centre, LevelRange bounds) const {
    return {PlateauEnd(centre, bounds.low, -1), PlateauEnd(centre, bounds.high, 1)};
  }

  // A second quiet range on the wider side extends the plateau.
  std::optional<LevelRange> JoinedWithSecond(LevelRange first, int valley, LevelRange bounds) const {
    constexpr int kLoud = 77, kAudible = 44;
    const bool look_above = bounds.high - first.high > first.low - bounds.low;
    const LevelRange side =
        look_above ? LevelRange{first.high + 1, bounds.high} : LevelRange{bounds.low, first.low - 1};
    const int other = Quietest(side);
    if (activity_[other] >= kLoud) return std::nullopt;
    // Beside a valley of activity 15, a second minimum of 44 passes and one of 45 does not.
    if (activity_[other] >= kAudible && activity_[other] >= 3 * activity_[valley]) return std::nullopt;
    const LevelRange second = PlateauAround(other, side);
    if (other >= valley) return LevelRange{first.low, second.high};
    if (runs_[other] / 2 > runs_[valley] && second.Width() < first.Width() / 3) return std::nullopt;
    return LevelRange{second.low, first.high};
  }

  bool IsNarrowGorge(LevelRange range, int valley) const {
    constexpr int kNarrow = 14, kSteepWall = 36;
    const auto steep = [&](int end) {
      // A wall that gains 120 over 3 levels has slope 40 and is steep; one that gains 100 has 33
      // and is not.
      return (activity_[end] - activity_[valley]) / std::abs(end - valley) >= kSteepWall;
    };
    return range.Width() < kNarrow && steep(range.low) && steep(range.high);
  }

  const LevelHistogram& activity_;
  const LevelHistogram& turns_;
  LevelHistogram runs_;  // the dark runs that each threshold would cut
  int most_runs_;
};

}  // namespace

std::optional<LevelRange> GBinHistPlato(const cinf3& cell, int most_runs) {
  return cell.flat ? LevelRange{0, kTopLevel} : PlateauSearch(cell).Find(most_runs);
}

}  // namespace velmora
