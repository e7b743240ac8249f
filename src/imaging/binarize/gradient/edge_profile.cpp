/*
 * Condenses the edges traced in a cell into sums for each level, and derives from them a range of
 * levels and a threshold. The strength of the edges is kept as steps from level to level, because
 * both the range and the roughness are read from where edges begin and end. The full analysis also
 * measures how evenly the edges cover the range and weighs its two sides; the other mode takes a
 * fixed quarter of the range.
 */
#include "imaging/binarize/gradient/edge_profile.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "core/tunables/tunable.h"
#include "support/paths.h"

namespace velmora {
namespace {

INT_THRESHOLD img_gradXLS("img_gradXLS", 0);

constexpr int kSmoothingRadius = 5;
constexpr size_t kFewestEdges = 8;

using Profile = std::array<int, kLevels + 1>;

struct EdgeProfiles {
  Profile strength_steps{};  // the slopes of the edges that begin at each level, less those that have ended
  Profile coverage{};        // the number of edges across each level
  int centre = 0;            // the level that the most strength crosses
  int centre_strength = 0;
};

// From 40 towards 120 this gives 60, and from 120 towards 40 it gives 100.
constexpr int QuarterFrom(int near_end, int far_end) { return (3 * near_end + far_end) / 4; }

// Only the middle half of an edge counts: one from 40 to 120 reaches a range that starts at 100,
// but not one that starts at 101.
bool Reaches(const EdgeRecord& edge, LevelRange range) {
  return QuarterFrom(edge.grays.low, edge.grays.high) <= range.high &&
         QuarterFrom(edge.grays.high, edge.grays.low) >= range.low;
}

EdgeProfiles ProfilesOf(std::span<const EdgeRecord> edges, LevelRange wanted) {
  EdgeProfiles profiles;
  for (const EdgeRecord& edge : edges) {
    if (!Reaches(edge, wanted)) continue;
    // An edge from 50 to 90 with peak 30 adds 30 at 50 and takes it away at 91, so a running sum
    // holds 30 across the edge. An edge that ends at the top level is why a profile has one entry
    // more than there are levels.
    profiles.strength_steps[edge.grays.low] += edge.peak;
    profiles.strength_steps[edge.grays.high + 1] -= edge.peak;
    ++profiles.coverage[edge.grays.low];
    --profiles.coverage[edge.grays.high + 1];
  }
  GBinHistCumulate(profiles.coverage);
  int strength = 0;
  for (int level = 0; level < kLevels; ++level) {
    strength += profiles.strength_steps[level];
    // Among equally strong levels the lowest becomes the centre. If no edge reaches the wanted
    // range, the centre stays 0.
    if (strength <= profiles.centre_strength) continue;
    profiles.centre = level;
    profiles.centre_strength = strength;
  }
  return profiles;
}

// Tab-separated files in the process's temporary folder, with a line for each cell or edge.
void DumpProfiles(const EdgeProfiles& profiles, std::span<const EdgeRecord> edges, LevelRange range) {
  static std::mutex mutex;
  // Keeps the lines of cells that are analysed at the same time from mixing in the shared files.
  const std::scoped_lock lock(mutex);
  const auto append_to = [](const char* name) {
    return std::ofstream(JoinPath(RmGetProcessTemp(), name), std::ios::app);
  };
  const auto write_line = [](std::ofstream& file, const Profile& profile) {
    for (const int value : profile) file << value << '\t';
    file << '\n';
  };
  std::ofstream coverage = append_to("edge_coverage.txt"), strength = append_to("edge_strength.txt");
  Profile running = profiles.strength_steps;
  GBinHistCumulate(running);
  write_line(coverage, profiles.coverage);
  write_line(strength, profiles.strength_steps);
  write_line(strength, running);
  std::ofstream records = append_to("edges.txt");
  for (const EdgeRecord& edge : edges) {
    records << (Reaches(edge, range) ? 1 : 2) << '\t' << edge.grays.low << '\t' << edge.grays.high << '\t' << edge.peak
            << '\n';
  }
}

// Around the centre, up to where edges begin or end in numbers.
LevelRange EdgeRange(const EdgeProfiles& profiles) {
  // With a centre strength of 3000, steps of up to 10 either way are passed over as noise.
  const int noticeable = profiles.centre_strength / 300;
  LevelRange range{profiles.centre, profiles.centre};
  while (range.high < kLevels && profiles.strength_steps[range.high] >= -noticeable) ++range.high;
  while (range.low >= 0 && profiles.strength_steps[range.low] <= noticeable) --range.low;
  return range;
}

int CoverageDeviation(const EdgeProfiles& profiles, const cinf3& cell) {
  // Judged halfway between the run and the edge range. A small result means that nearly as many
  // edges cross the other levels as cross the centre, which is why VoteOn counts such a cell as
  // unsure.
  const LevelRange range{(cell.run.low + cell.edge.low) / 2, (cell.run.high + cell.edge.high) / 2};
  if (range.Width() <= 0) return 0;
  int sum = 0;
  for (int level = range.low; level <= range.high; ++level) {
    sum += std::abs(profiles.coverage[profiles.centre] - profiles.coverage[level]);
  }
  return sum / range.Width();
}

// How abruptly the edges end on one side of the centre.
int Roughness(const EdgeProfiles& profiles, int step) {
  const Profile& steps = profiles.strength_steps;
  int sum = 0, reach = 0;
  for (int level = profiles.centre + step; level >= 0 && level < kLevels; level += step) {
    sum += std::abs(steps[level] - steps[level - step]);
    if (steps[level] != 0) reach = std::abs(level - profiles.centre);
  }
  // The reach is the distance to the farthest level with a step, so a long flat tail does not
  // dilute the result. Steps of 0, 0, -30 and 0 from the centre on give (30 + 30) / 2 = 30.
  return reach == 0 ? 0 : sum / reach;
}

// The threshold leans towards the side on which the edges agree best.
void WeighEdgeRange(const EdgeProfiles& profiles, cinf3& cell) {
  const auto [low, high] = cell.edge;
  cell.roughUp = Roughness(profiles, 1);
  cell.roughDown = Roughness(profiles, -1);
  cell.edgeCenter = profiles.centre;
  cell.edgeQuarter = cell.bgLight ? QuarterFrom(low, high) : QuarterFrom(high, low);
  if (const int roughness = cell.roughUp + cell.roughDown; roughness != 0) {
    // With edges from 80 to 160, a roughness of 30 upwards and 10 downwards gives (30 * 160 + 10 *
    // 80) / 40 = 140. With no roughness on either side there is nothing to divide by, and the cell
    // becomes undecided.
    cell.gradThr = (cell.roughUp * high + cell.roughDown * low) / roughness;
  } else {
    cell.flags = cinf3::kUndecided;
  }
}

}  // namespace

void GBinEdgeProfile(ConstPixelRows pixels, SIZE size, AnalysisMode mode, cinf3& cell, std::vector<EdgeRecord>& edges) {
  // A cell that is too small or too faint to trace is left exactly as it came.
  if (!TraceCellEdges(pixels, size, mode, edges)) return;
  const bool full = mode == AnalysisMode::kFull;
  EdgeProfiles profiles = ProfilesOf(edges, full ? cell.run : LevelRange{0, kTopLevel});
  if (img_gradXLS == 1) DumpProfiles(profiles, edges, cell.run);
  GBinHistSmooth(std::span(profiles.strength_steps).first(full ? kLevels + 1 : kLevels), kSmoothingRadius);
  // Needs the smoothed steps, and must come before CoverageDeviation, which reads the range from
  // the cell.
  cell.edge = EdgeRange(profiles);
  if (full) {
    GBinHistSmooth(profiles.coverage, kSmoothingRadius);
    cell.edgeDev = CoverageDeviation(profiles, cell);
  }

  if (edges.size() < kFewestEdges || (full && profiles.centre == 0)) {
    cell.flags = cinf3::kUndecided;
  } else if (full) {
    WeighEdgeRange(profiles, cell);
  } else {
    cell.gradThr = QuarterFrom(cell.edge.low, cell.edge.high);
  }
}

}  // namespace velmora
