/*
 * Builds one set of rule lines out of two pages, either by a vote or by copying chosen lines over.
 * In the vote the page's own lines are source A and the filtered lines of the other page are
 * source B, and the result is returned without changing either page. The two functions that take a
 * selection bypass the vote and edit the page directly.
 */
#include "preprocess/lines/merge_lines.h"

#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "preprocess/lines/grid_selection.h"
#include "preprocess/lines/line_vote.h"
#include "preprocess/lines/rule_line.h"

namespace velmora {

std::vector<RLINE> MergeLines(const CPage& page, const CPage& source) {
  const CImage* image = page.GetImage(II_BW);
  if (!image) return {};
  std::vector<RLINE> selected;
  for (const int i : SelectGridLines(source.Lines(), image->GetSize(), image->GetResolution())) {
    selected.push_back(*source.Line(i));
  }
  if (selected.empty()) return {};

  NewVote vote;
  vote.AddAnyLines(page.Lines(), VoteSource::kA);
  vote.AddAnyLines(selected, VoteSource::kB);
  vote.Vote();
  std::vector<RLINE> merged;
  for (const VotedLine& cluster : vote.Clusters()) {
    const VoteEntry& first = cluster.front();
    RLINE& line = merged.emplace_back(LineOfCluster(cluster));
    line.colour = REC_NO_COLOR;
    // B's index counts into `selected`, the list handed to the vote, and not into the lines of
    // `source`. A's flags win when the first entry stems from both.
    line.flags = first.IsFrom(VoteSource::kA) ? page.Line(vote.LineIndex(first, VoteSource::kA))->flags
                                              : selected[vote.LineIndex(first, VoteSource::kB)].flags;
  }
  return merged;
}

bool AppendSelectedLines(CPage& page, const CPage& source, std::span<const int> selection) {
  // Stops at the first index that has no line or is refused; the lines appended before it stay.
  return std::ranges::all_of(selection, [&](int i) { return source.Line(i) && page.InsertLine(-1, *source.Line(i)); });
}

bool ReplaceLinesInRect(CPage& page, const RECT& rect, const CPage& source, std::span<const int> selection) {
  // Runs from the end, so that a deletion does not shift the indexes still to be visited.
  for (int i = page.LineCount() - 1; i >= 0; --i) {
    const RLINE& line = *page.Line(i);
    if (IsPlainStyle(line.style) && Contains(rect, LineBoxExact(ToRecLine(line), !IsHorizontal(line))))
      page.DeleteLine(i);
  }
  return AppendSelectedLines(page, source, selection);
}

}  // namespace velmora
