// Combines two independently found sets of rule lines of one page.
//
// Where a line of each source lies on the other, the two are merged; what only one source found is kept as a piece.
// Everything that stems from the same lines forms a cluster, which is straightened into one line.
#pragma once

#include <velmora/page.h>

#include <span>
#include <vector>

#include "imaging/lines/found_line.h"

namespace velmora {

enum class VoteSource { kA, kB };

// A stretch under vote. Its x runs along the line and its y across it.
struct VoteEntry : Stretch {
  static constexpr int kNone = -1;

  bool IsFrom(VoteSource source) const { return sources[static_cast<int>(source)] != kNone; }
  // In the coordinates of the page.
  RLINE AsLine() const;

  bool vertical = false;
  uint16_t width = 0;
  RLSTYLE style = LS_SOLID;
  COLORREF colour = REC_NO_COLOR;
  int sources[2] = {kNone, kNone};  // the line of A and of B that it stems from, counted over both
};

// The entries of a cluster, in their order along it.
using VotedLine = std::vector<VoteEntry>;

// From the start of its first entry to the end of its last, and otherwise like the first.
RLINE LineOfCluster(const VotedLine& cluster);

class NewVote {
 public:
  // Leaves out unused and derived lines, and takes a double line as two.
  void AddAnyLines(std::span<const RLINE> lines, VoteSource source);
  void AddVoteLine(const RLINE& line, VoteSource source, int line_index);

  // Uses the added lines up.
  void Vote();
  // The horizontal ones first.
  const std::vector<VotedLine>& Clusters() const { return clusters_; }
  // The index with which the entry's line of that source was added.
  int LineIndex(const VoteEntry& entry, VoteSource source) const;

  // The lines of a source that wait for the vote.
  std::vector<RLINE> Added(VoteSource source) const;

 private:
  std::vector<VoteEntry> entries_[2][2];  // by source; horizontal, then vertical
  std::vector<int> line_indexes_;
  std::vector<VotedLine> clusters_;
};

}  // namespace velmora
