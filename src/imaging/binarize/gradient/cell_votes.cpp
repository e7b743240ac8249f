// The check of the accepted cells: neighbours vote on each, and cells of like background share one verdict.
#include <climits>
#include <cstdlib>

#include "imaging/binarize/gradient/map_decisions.h"

namespace velmora {
namespace {

constexpr int kSameTone = 16;
constexpr int kSameEdgeEnd = 26;
constexpr int kSameQuarterEdgeEnd = 22;
constexpr int kSameMean = 18;
constexpr int kSameBackground = 44;
constexpr int kSureDeviation = 24;  // below it the edges leave the threshold open
constexpr int kHasThreshold = cinf3::kDecided | cinf3::kFromQuarters;

bool Near(int a, int b, int distance) { return std::abs(a - b) <= distance; }
bool Near(LevelRange a, LevelRange b, int distance) {
  return Near(a.low, b.low, distance) && Near(a.high, b.high, distance);
}
// The activity is looked up at the level of the threshold itself, so one cell can be quiet at one
// candidate and too active at another.
bool IsQuietAt(const cinf3& cell, int level) { return BinAt(cell.activity, level) < kTooActive; }

// Mean divides by the count, so it may be asked only after at least one vote. VoteOn asks only
// after three votes for the quarters or two for the edges.
struct Poll {
  int sum = 0;
  int count = 0;

  void Add(int level) {
    sum += level;
    ++count;
  }
  int Mean() const { return sum / count; }
};

// How the cells of one mode have fared.
struct Tally {
  int by_quarters = 0;
  int by_edges = 0;
  int doubtful = 0;
  int mode_between = 0;  // the mode lies between the two candidate thresholds
};

enum class Verdict { kKeep, kUseMode, kUseQuarter };

bool QuarterAgrees(const cinf3& cell, const cinf3& other) {
  return other.Is(kHasThreshold) && Near(cell.mode, other.mode, kSameTone) && cell.run.Holds(other.edgeQuarter) &&
         Near(cell.edgeQuarter, other.edgeQuarter, kSameTone) && Near(cell.edge, other.edge, kSameQuarterEdgeEnd) &&
         IsQuietAt(other, other.edgeQuarter);
}

// Whether the cell's two tones are just the backgrounds on either side of it.
bool PartsBackgrounds(const cinf3& cell, const cinf3* before, const cinf3* after) {
  // A missing neighbour does not differ, which also ends the test below before lies_between can
  // dereference null. As an example, a cell with means 100 and 220 lies between a neighbour with
  // 40 and 105 and one with 50 and 215: each has one of the cell's tones as its high mean, and
  // neither has the other tone as its low mean.
  const auto differs = [&](const cinf3* other) {
    return other && (other->Is(cinf3::kUndecided) || !Near(cell.mode, other->mode, kSameBackground));
  };
  const auto has_only = [](const cinf3& other, int background, int missing) {
    return Near(other.meanHigh, background, kSameMean) && !Near(other.meanLow, missing, kSameMean + 1);
  };
  const auto lies_between = [&](int first, int second) {
    return has_only(*before, first, second) && has_only(*after, second, first);
  };
  return differs(before) && differs(after) &&
         (lies_between(cell.meanLow, cell.meanHigh) || lies_between(cell.meanHigh, cell.meanLow));
}

void VoteOn(const CellMap& map, cinf3& cell, Tally& tally) {
  Poll sure, unsure, quarters;
  const auto vote = [&](const cinf3& voter) { (voter.edgeDev < kSureDeviation ? unsure : sure).Add(voter.gradThr); };
  if (cell.run.Holds(cell.gradThr) && IsQuietAt(cell, cell.gradThr)) vote(cell);
  if (cell.run.Holds(cell.edgeQuarter) && IsQuietAt(cell, cell.edgeQuarter)) quarters.Add(cell.edgeQuarter);
  const std::array<cinf3*, 4> neighbours = map.Neighbours(cell);
  for (const cinf3* neighbour : neighbours) {
    if (neighbour && GBinNeighbourAgrees(cell, *neighbour)) vote(*neighbour);
    if (neighbour && QuarterAgrees(cell, *neighbour)) quarters.Add(neighbour->edgeQuarter);
  }
  // Counted before the quarter may be replaced by the mean of the poll below, so the tally
  // reflects the cell's own candidates.
  tally.mode_between += cell.edgeQuarter < cell.mode && cell.mode < cell.gradThr;

  // At least three of up to five voters, the cell and its four neighbours, must agree. The mean
  // also replaces edgeQuarter, which Apply may use later and which cells visited after this one
  // see when they poll their neighbours.
  if (quarters.count > 2) {
    cell.chosenThr = cell.edgeQuarter = quarters.Mean();
    cell.flags |= cinf3::kFromQuarters;
    ++tally.by_quarters;
  }
  // Two sure votes, say 120 and 130, set the threshold to 125 and override the mean of the
  // quarters. Without them the cell lives on only through its quarters, and otherwise it is
  // rejected.
  if (sure.count >= 2) {
    cell.chosenThr = sure.Mean();
    ++tally.by_edges;
  } else {
    tally.doubtful += sure.count + unsure.count > 2;
    cell.flags = cell.Is(cinf3::kFromQuarters) ? cinf3::kFromQuarters : cell.flags | cinf3::kRejected;
  }
  if (PartsBackgrounds(cell, neighbours[CellMap::kAbove], neighbours[CellMap::kBelow]) ||
      PartsBackgrounds(cell, neighbours[CellMap::kLeft], neighbours[CellMap::kRight])) {
    cell.flags |= cinf3::kRejected;
    cell.run = {};
  }
}

// The level that parts the modes of [begin, end) into two distinct backgrounds, or `otherwise`. The outer splits are a
// shade more lenient than the middle one.
int SplitModes(const LevelHistogram& modes, int begin, int end, int leniency, int otherwise) {
  constexpr int kLeastVariance = 100, kLeastDistance = 20;
  const OtsuSplit split = GBinOtsuBest(std::span(modes).subspan(begin, end - begin));
  const bool distinct =
      split.variance >= kLeastVariance - leniency && split.high_mean - split.low_mean >= kLeastDistance - leniency;
  // The histogram was searched from `begin`, so the split is moved back to absolute levels. The 1
  // makes the bound the first level of the upper group.
  return distinct ? begin + split.threshold + 1 : otherwise;
}

// Up to four groups of modes, each from one bound to the next.
std::array<int, 5> BackgroundGroups(const LevelHistogram& modes) {
  const auto around = [&](int middle) {
    return std::array{0, SplitModes(modes, 0, middle, 1, 0), middle, SplitModes(modes, middle, kLevels, 1, kLevels),
                      kLevels};
  };
  const int middle = SplitModes(modes, 0, kLevels, 0, 0);
  if (middle == 0) return {0, 0, 0, 0, kLevels};
  std::array<int, 5> bounds = around(middle);
  // The middle is sought again between the two outer bounds, since the first search was swayed by
  // the modes beyond them. If nothing distinct is found there, the second group becomes empty;
  // otherwise both outer bounds are worked out anew around the new middle.
  bounds[2] = SplitModes(modes, bounds[1], bounds[3], 0, bounds[1]);
  return bounds[2] == bounds[1] ? bounds : around(bounds[2]);
}

Verdict VerdictOn(std::span<const Tally> group) {
  Tally all;
  for (const Tally& tally : group) {
    all.by_quarters += tally.by_quarters;
    all.by_edges += tally.by_edges;
    all.doubtful += tally.doubtful;
    all.mode_between += tally.mode_between;
  }
  const int quarters = all.by_quarters;
  const int with_edges = all.by_edges + all.doubtful;
  // The shares are in whole numbers. With 20 cells by quarters, 16 by edges are enough to keep the
  // thresholds, as 16 > 15. With 8 by edges, 4 doubtful and 10 with the mode between, no limit is
  // met (10 > 15, 12 <= 10, 8 <= 6), and they are kept as well.
  if (all.by_edges > 3 * quarters / 4) return Verdict::kKeep;
  if (all.mode_between > 3 * quarters / 4 && with_edges < 4 * quarters / 3) return Verdict::kUseMode;
  return with_edges <= quarters / 2 || all.by_edges <= quarters / 3 ? Verdict::kUseQuarter : Verdict::kKeep;
}

void Undecide(cinf3& cell) {
  cell.flags = cinf3::kUndecided;
  cell.vote = INT_MAX;
}

void Apply(Verdict verdict, cinf3& cell) {
  if (verdict == Verdict::kKeep) return;
  const bool use_mode = verdict == Verdict::kUseMode;
  // The verdict was reached for the whole group, so the mode of this one cell may still lie
  // outside its own candidates. Such a cell becomes undecided.
  if (use_mode && !LevelRange{cell.edgeQuarter, cell.gradThr}.Holds(cell.mode)) return Undecide(cell);
  cell.chosenThr = use_mode ? cell.mode : cell.edgeQuarter;
  cell.flags = cinf3::kDecided;
}

}  // namespace

bool GBinNeighbourAgrees(const cinf3& cell, const cinf3& neighbour) {
  if (!neighbour.Is(kHasThreshold) || !Near(cell.mode, neighbour.mode, kSameTone)) return false;
  if (!cell.run.Holds(neighbour.gradThr) || !IsQuietAt(neighbour, neighbour.gradThr)) return false;
  const bool same_ends = Near(cell.edge, neighbour.edge, kSameEdgeEnd);
  const bool same_centre = Near(cell.edgeCenter, neighbour.edgeCenter, kSameTone);
  // Thresholds of 120 and 130 need only the ends or the centre of the edges to match; 120 and 140
  // need both. Beyond 26 apart nothing helps.
  if (Near(cell.gradThr, neighbour.gradThr, kSameTone)) return same_ends || same_centre;
  return Near(cell.gradThr, neighbour.gradThr, kSameEdgeEnd) && same_ends && same_centre;
}

// Runs in two passes, because a verdict needs the votes of all cells whose modes fall in the same
// group. The first pass polls the cells and tallies the results by mode, and the second applies
// the verdicts. Cells without a mode are left out of both, as the mode serves as an index.
void GBinCheckThrOK(CellMap& map) {
  std::array<Tally, kLevels> tallies;
  LevelHistogram modes{};
  for (cinf3& cell : map.cells) {
    if (cell.Is(cinf3::kUndecided)) {
      Undecide(cell);
    } else if (cell.mode != kNoLevel) {
      ++modes[cell.mode];
      VoteOn(map, cell, tallies[cell.mode]);
    }
  }

  std::array<Verdict, kLevels> verdicts{};
  const std::array<int, 5> bounds = BackgroundGroups(modes);
  for (size_t i = 1; i < bounds.size(); ++i) {
    const int first = bounds[i - 1], count = bounds[i] - first;
    std::fill_n(verdicts.begin() + first, count, VerdictOn(std::span(tallies).subspan(first, count)));
  }

  for (cinf3& cell : map.cells) {
    // Rejection outranks the verdict of the group, although the cell's votes were counted in it.
    if (cell.Is(cinf3::kRejected)) {
      Undecide(cell);
    } else if (!cell.Is(cinf3::kUndecided) && cell.mode != kNoLevel) {
      Apply(verdicts[cell.mode], cell);
    }
  }
}

}  // namespace velmora
