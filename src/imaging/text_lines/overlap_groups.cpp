/*
 * Links lines whose boxes overlap into groups and decides for each group of two or more whether to
 * join, keep or drop it. The groups are computed once, before the first join, and refer to lines
 * by index, so the table must not be compacted until the last group is done. Pairs are settled
 * first. Larger groups are joined around a hub, and those without one are dropped if big enough
 * and otherwise left alone.
 */
#include "imaging/text_lines/overlap_groups.h"

#include <numeric>

namespace velmora {
namespace {

constexpr size_t kTangleSize = 9;

// Lines that are linked by overlaps, each group a circular list.
class OverlapGroups {
 public:
  explicit OverlapGroups(const LineTable& table) : next_(table.LineCount()), overlaps_(table.LineCount()) {
    std::iota(next_.begin(), next_.end(), 0);
    for (int i = 1; i < table.LineCount(); ++i) {
      if (!table[i].valid) continue;
      for (int j = i - 1; j >= 0 && table[j].box.bottom >= table[i].box.top; --j) {
        if (table[j].valid && IsOverlapRects(table[i].box, table[j].box)) Link(i, j);
      }
    }
  }

  // The group of `line`, starting with it.
  std::vector<int> Members(int line) const {
    std::vector<int> members = {line};
    while (next_[members.back()] != line) members.push_back(next_[members.back()]);
    return members;
  }

  // The only member that overlaps all the others, or -1.
  int Hub(const std::vector<int>& members) const {
    // In a chain where A overlaps B and B overlaps C, the counts are 1, 2, 1 and B is the hub.
    // Three lines that all overlap each other count 2 each, so there is no single hub and the
    // result is -1.
    const auto is_hub = [&](int line) { return overlaps_[line] == std::ssize(members) - 1; };
    return std::ranges::count_if(members, is_hub) == 1 ? *std::ranges::find_if(members, is_hub) : -1;
  }

 private:
  void Link(int i, int j) {
    ++overlaps_[i];
    ++overlaps_[j];
    const std::vector<int> members = Members(j);
    // Swapping the successors of two lines merges their circles: with 0 -> 1 -> 0 and 2 alone,
    // linking 2 to 0 gives 0 -> 1 -> 2 -> 0. Within one circle the same swap would cut it in two,
    // hence the search.
    if (std::ranges::find(members, i) == members.end()) std::swap(next_[i], next_[members.back()]);
  }

  std::vector<int> next_;
  std::vector<int> overlaps_;
};

// The upper line first.
std::pair<int, int> ByTop(const LineTable& table, int a, int b) {
  return table[b].box.top < table[a].box.top ? std::pair(b, a) : std::pair(a, b);
}

void CardJoinPair(LineTable& table, int a, int b) {
  if (!OverlapsAtMostTwo(table, BoundingBox(table[a].box, table[b].box))) return;
  const auto [upper_line, lower_line] = ByTop(table, a, b);
  const RECT upper = table[upper_line].box, lower = table[lower_line].box;
  // Two lines of 30 rows each stay apart while they share at most (30 + 30) / 6 = 10 rows. An
  // upper piece less than a third as high as the lower one is joined however little they share.
  const bool only_touch = upper.bottom <= lower.bottom && Height(upper) >= Height(lower) / 3 &&
                          upper.bottom - lower.top <= (Height(upper) + Height(lower)) / 6;
  if (!only_touch) table.JoinSegLines(a, b);
}

// A piece that lies between two lines goes to the one that it reaches further into.
bool CardJoinHub(LineTable& table, int hub, int a, int b) {
  const auto [upper_line, lower_line] = ByTop(table, a, b);
  const RECT upper = table[upper_line].box, lower = table[lower_line].box, box = table[hub].box;
  const RECT between = {std::max(upper.left, lower.left), upper.top, std::min(upper.right, lower.right), lower.bottom};
  if (!Contains(Inflate(between, table.Dpi().cx / 50, table.Dpi().cy / 50), box)) return false;
  // With the upper line in rows 100 to 140, the lower in 160 to 200 and the piece in 130 to 165,
  // it reaches 10 rows into the upper and 5 into the lower, so it joins the upper. A tie goes to
  // the lower.
  table.JoinSegLines(upper.bottom - box.top > box.bottom - lower.top ? upper_line : lower_line, hub);
  return true;
}

// `members` starts with the hub.
void JoinAroundHub(LineTable& table, const std::vector<int>& members) {
  int survivor = members.front();
  if (members.size() == 3 && CardJoinHub(table, survivor, members[1], members[2])) return;
  const RECT hub = table[survivor].box;
  RECT all = hub;
  for (const int line : members) all = BoundingBox(all, table[line].box);
  const int slack = std::min(2 * Height(hub) / 3, table.Dpi().cy / 10);
  // A hub 36 high at 300 dpi has a slack of min(24, 30) = 24 rows; if the group reaches that far
  // above or below it, its lines stay separate.
  if (all.top <= hub.top - slack || all.bottom >= hub.bottom + slack) return;
  // The join may keep either index, so the survivor is carried along.
  for (size_t i = 1; i < members.size(); ++i) survivor = table.JoinSegLines(survivor, members[i]);
}

void CardJoinGroup(LineTable& table, const OverlapGroups& groups, const std::vector<int>& members) {
  if (const int hub = groups.Hub(members); hub >= 0) {
    JoinAroundHub(table, groups.Members(hub));
  } else if (members.size() >= kTangleSize) {
    for (const int line : members) table.Invalidate(line);
  }
}

}  // namespace

bool OverlapsAtMostTwo(const LineTable& table, const RECT& box) {
  const auto overlaps = [&](const SEGLINE& line) { return line.valid && IsOverlapRects(line.box, box); };
  return std::ranges::count_if(table.Lines(), overlaps) <= 2;
}

void JoinOverlappingLines(LineTable& table) {
  const OverlapGroups groups(table);
  std::vector<std::vector<int>> larger_groups;
  for (int line = 0; line < table.LineCount(); ++line) {
    std::vector<int> members = groups.Members(line);
    // A circle is handled only from its smallest index, so that it is handled once.
    if (std::ranges::min(members) != line) continue;
    if (members.size() == 2) CardJoinPair(table, line, members[1]);
    if (members.size() > 2) larger_groups.push_back(std::move(members));
  }
  for (const std::vector<int>& members : larger_groups) CardJoinGroup(table, groups, members);
}

}  // namespace velmora
