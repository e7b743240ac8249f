/*
 * Reconciles the rule lines that two sources found in one image. AddAnyLines turns them into
 * entries whose x runs along the line, whatever its direction; Vote pairs the entries of the two
 * sources, averages the stretches they share and keeps the rest. Stretches that come from the same
 * source lines are then gathered into clusters and straightened. Vote empties the lists of
 * entries, so Added has something to give only before it, while LineIndex leads back from an entry
 * to the caller's line.
 */
#include "preprocess/lines/line_vote.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

#include "preprocess/lines/rule_line.h"

namespace velmora {
namespace {

using VoteList = std::vector<VoteEntry>;

constexpr int kA = static_cast<int>(VoteSource::kA), kB = static_cast<int>(VoteSource::kB);
constexpr int kWindow = 50;       // pixels across, in which a partner is looked for
constexpr int kMaxDistance = 10;  // between partners
constexpr double kMinDeterminant = 0.001;

// Twice the mean position across.
int KeyOf(const VoteEntry& entry) { return entry.start.y + entry.end.y; }

void Sort(VoteList& list) {
  std::ranges::stable_sort(list, {},
                           [](const VoteEntry& entry) { return std::pair(KeyOf(entry), entry.start.x + entry.end.x); });
}

// Lists are kept in order only by whole pixels across, so they are searched only by those.
size_t FirstFrom(const VoteList& list, int across) {
  // Keys are twice the position, hence the doubling. An entry with key 101 is inserted at position
  // 50 and may land before one with key 100; a search for 100 still works, since everything ahead
  // of both is smaller.
  return std::ranges::lower_bound(list, 2 * across, {}, KeyOf) - list.begin();
}

void InsertVoteEntrySorted(VoteList& list, const VoteEntry& entry) {
  list.insert(list.begin() + FirstFrom(list, KeyOf(entry) / 2), entry);
}

// Finds the entry nearest across, measured at the middle of the stretch that both cover; entries
// without a common stretch do not count. The best must be less than kMaxDistance away, so 9 pixels
// match and 10 do not.
std::optional<size_t> FindVoteMatch(const VoteEntry& entry, const VoteList& list) {
  std::optional<size_t> best;
  int best_distance = kMaxDistance;
  const int key = KeyOf(entry);
  for (size_t i = FirstFrom(list, key / 2 - kWindow); i < list.size() && KeyOf(list[i]) <= key + kWindow; ++i) {
    const int from = std::max(entry.start.x, list[i].start.x), to = std::min(entry.end.x, list[i].end.x);
    if (to <= from) continue;
    const int middle = (from + to) / 2;
    const int offset = list[i].AcrossAt(middle) - entry.AcrossAt(middle);
    if (best && offset > kWindow) break;
    // Slanted lines differ in distance from place to place, so the best so far is measured again
    // at this entry's middle before the two are compared.
    if (best && std::abs(offset) >= std::abs(list[*best].AcrossAt(middle) - entry.AcrossAt(middle))) continue;
    best = i;
    best_distance = std::abs(offset);
  }
  return best_distance < kMaxDistance ? best : std::nullopt;
}

// Cuts the entry to [from, to]; its ends go back into the list.
void SplitVoteEntry(VoteEntry& entry, int from, int to, VoteList& list) {
  // An entry from 0 to 100 cut to [30, 80] puts 0 to 30 and 80 to 100 back into the list, where
  // they can find other partners. The copies keep their sources, which later ties all the pieces
  // into one cluster.
  if (entry.start.x < from) {
    VoteEntry head = entry;
    entry.start = head.end = {from, entry.AcrossAt(from)};
    InsertVoteEntrySorted(list, head);
  }
  if (entry.end.x > to) {
    VoteEntry tail = entry;
    entry.end = tail.start = {to, entry.AcrossAt(to)};
    InsertVoteEntrySorted(list, tail);
  }
}

VoteEntry Take(VoteList& list, size_t index) {
  const VoteEntry entry = list[index];
  list.erase(list.begin() + index);
  return entry;
}

// Merges the first two entries that are each other's best partners.
bool MergeMutualPair(VoteList& list_a, VoteList& list_b, VoteList& result) {
  for (size_t i = 0; i < list_a.size(); ++i) {
    const std::optional<size_t> partner = FindVoteMatch(list_a[i], list_b);
    // The partner's own best match must be this very entry; otherwise the partner is left for a
    // closer one.
    if (!partner || FindVoteMatch(list_b[*partner], list_a) != i) continue;
    // The indexes belong to different lists, so taking the first entry does not shift the second.
    VoteEntry a = Take(list_a, i), b = Take(list_b, *partner);
    if (a.colour == REC_NO_COLOR) a.colour = b.colour;
    if (b.colour == REC_NO_COLOR) b.colour = a.colour;
    // After both cuts the two entries have the same ends along the line, so only their positions
    // across need averaging. The mean is rounded up: 10 and 13 give 12.
    const int from = std::max(a.start.x, b.start.x), to = std::min(a.end.x, b.end.x);
    SplitVoteEntry(a, from, to, list_a);
    SplitVoteEntry(b, from, to, list_b);
    a.start.y = (a.start.y + b.start.y + 1) / 2;
    a.end.y = (a.end.y + b.end.y + 1) / 2;
    a.width = static_cast<uint16_t>((a.width + b.width + 1) / 2);
    // The merged entry now names a line of each source, and AppendClusters uses such entries as
    // links. Its style remains that of the first list's entry.
    a.sources[kB] = b.sources[kB];
    result.push_back(a);
    // Both lists have changed, so the search starts afresh with the next call. It comes to an end
    // because each merge takes a shared stretch out of both.
    return true;
  }
  return false;
}

// Least squares over every point of the entries.
void Straighten(VotedLine& cluster) {
  double length = 0, sum_x = 0, sum_xx = 0, sum_y = 0, sum_xy = 0;
  for (const VoteEntry& entry : cluster) {
    const double dx = entry.Length(), dy = entry.end.y - entry.start.y;
    const double x = entry.start.x + dx / 2, y = entry.start.y + dy / 2;
    length += dx;
    sum_x += dx * x;
    sum_y += dx * y;
    // The twelfth accounts for the spread of points within the entry. From 0 to 6 the middle is 3,
    // and 6 * (9 + 36 / 12) = 72, the integral of x * x over that stretch.
    sum_xx += dx * (x * x + dx * dx / 12);
    sum_xy += dx * (x * y + dx * dy / 12);
  }
  const double determinant = sum_xx * length - sum_x * sum_x;
  // Entries without length give no slope, and are left as they are.
  if (std::abs(determinant) < kMinDeterminant) return;
  const double slope = (length * sum_xy - sum_x * sum_y) / determinant;
  const double offset = (sum_xx * sum_y - sum_x * sum_xy) / determinant;
  for (VoteEntry& entry : cluster) {
    for (POINT* point : {&entry.start, &entry.end}) point->y = static_cast<int>(std::lround(slope * point->x + offset));
  }
}

// Entries that are linked by shared source lines go together; clusters come in the order of their first entries.
void AppendClusters(const VoteList& entries, size_t source_count, std::vector<VotedLine>& clusters) {
  std::vector<int> parent(source_count);
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](int source) {
    while (parent[source] != source) source = parent[source] = parent[parent[source]];
    return source;
  };
  for (const VoteEntry& entry : entries) {
    if (entry.IsFrom(VoteSource::kA) && entry.IsFrom(VoteSource::kB))
      parent[root(entry.sources[kA])] = root(entry.sources[kB]);
  }
  // The list may already hold the clusters of the other direction, which must not be sorted or
  // straightened again.
  const size_t first = clusters.size();
  std::vector<std::optional<size_t>> cluster_of(source_count);
  for (const VoteEntry& entry : entries) {
    // The larger index will do: where an entry has two sources, the loop above has already given
    // them the same root.
    std::optional<size_t>& cluster = cluster_of[root(std::ranges::max(entry.sources))];
    if (!cluster) {
      cluster = clusters.size();
      clusters.emplace_back();
    }
    clusters[*cluster].push_back(entry);
  }
  for (VotedLine& cluster : std::span(clusters).subspan(first)) {
    // LineOfCluster takes the first entry's start and the last one's end, so the entries must be
    // in order along the line.
    std::ranges::stable_sort(cluster, {}, [](const VoteEntry& entry) { return entry.start.x; });
    if (cluster.size() > 1) Straighten(cluster);
  }
}

VoteList VoteDirection(VoteList list_a, VoteList list_b) {
  Sort(list_a);
  Sort(list_b);
  VoteList result;
  while (MergeMutualPair(list_a, list_b, result)) continue;
  // Pieces without a partner are kept, so a line that only one source found is not lost.
  result.insert(result.end(), list_a.begin(), list_a.end());
  result.insert(result.end(), list_b.begin(), list_b.end());
  Sort(result);
  return result;
}

RLINE MovedAcross(RLINE line, int distance) {
  // The shift is given as a distance across the line and turned into image coordinates, so one
  // call serves both directions.
  const POINT step = InImage({0, distance}, !IsHorizontal(line));
  line.x1 += step.x;
  line.y1 += step.y;
  line.x2 += step.x;
  line.y2 += step.y;
  return line;
}

}  // namespace

RLINE VoteEntry::AsLine() const {
  const RECLINE line = {
      .x1 = start.x, .y1 = start.y, .x2 = end.x, .y2 = end.y, .colour = colour, .width = width, .style = style};
  return ToPageLine(vertical ? Transposed(line) : line, vertical);
}

// Joins the cluster into a single line, with the width, style and colour of its first entry. The
// cluster must not be empty.
RLINE LineOfCluster(const VotedLine& cluster) {
  VoteEntry whole = cluster.front();
  whole.end = cluster.back().end;
  return whole.AsLine();
}

void NewVote::AddAnyLines(std::span<const RLINE> lines, VoteSource source) {
  for (int i = 0; i < std::ssize(lines); ++i) {
    RLINE line = lines[i];
    if (line.flags & (RL_UNUSED | RL_DERIVED_HORIZONTAL_MASK | RL_DERIVED_VERTICAL_MASK)) continue;
    if (line.style == LS_DOUBLE) {
      line.style = LS_SOLID;
      for (const int side : {-1, 1}) AddVoteLine(MovedAcross(line, side * (line.width / 2)), source, i);
    } else {
      AddVoteLine(line, source, i);
    }
  }
}

void NewVote::AddVoteLine(const RLINE& line, VoteSource source, int line_index) {
  const bool vertical = !IsHorizontal(line);
  VoteEntry entry = {{InImage({line.x1, line.y1}, vertical), InImage({line.x2, line.y2}, vertical)},
                     vertical,
                     line.width,
                     line.style,
                     line.colour};
  // The entry stores a number that runs over both sources, not the caller's index. This keeps the
  // numbers distinct in AppendClusters; the caller's index goes into `line_indexes_` at that
  // place, so the size must be read before the push.
  entry.sources[static_cast<int>(source)] = static_cast<int>(line_indexes_.size());
  line_indexes_.push_back(line_index);
  entries_[static_cast<int>(source)][vertical].push_back(entry);
}

void NewVote::Vote() {
  for (const bool vertical : {false, true}) {
    // Both lists are moved out and left empty, so a later call does not vote on the same entries
    // again.
    const VoteList voted =
        VoteDirection(std::exchange(entries_[kA][vertical], {}), std::exchange(entries_[kB][vertical], {}));
    AppendClusters(voted, line_indexes_.size(), clusters_);
  }
}

// To be asked only for a source that the entry is from; an unmatched entry has no line in the
// other one.
int NewVote::LineIndex(const VoteEntry& entry, VoteSource source) const {
  return line_indexes_[entry.sources[static_cast<int>(source)]];
}

std::vector<RLINE> NewVote::Added(VoteSource source) const {
  std::vector<RLINE> lines;
  for (const VoteList& list : entries_[static_cast<int>(source)]) {
    for (const VoteEntry& entry : list) lines.push_back(entry.AsLine());
  }
  return lines;
}

}  // namespace velmora
