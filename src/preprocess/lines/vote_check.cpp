/*
 * Decides which clusters of a line vote become lines of the page. IsConfirmed adds up how much of
 * a cluster has support, asking CountDarkPositions to look at the pixels where source A has no
 * line, and CheckMergedLines stores the clusters that pass. Clusters are in the coordinates of the
 * vote and pixels in those of the gray image, so lengths must be converted before they are
 * compared.
 */
#include "preprocess/lines/vote_check.h"

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "page/page.h"
#include "preprocess/lines/line_vote.h"

namespace velmora {
namespace {

INT_THRESHOLD max_single_source_percent("img_prcalgor_decompsearchlinesex_checkmergedlines_maxpercentsuml1l2only", 10);

constexpr int kPaperDistance = 5;  // pixels beside a line at which the paper is sampled
constexpr int kMinContrast = 10;

// The positions of a stretch at which the image is darker than on both sides.
int CountDarkPositions(const CImage& gray, const Stretch& stretch, bool vertical) {
  const RECT bounds = vertical ? Transposed(gray.Bounds()) : gray.Bounds();
  // Leaves out the outermost rows across the line, so that the samples on both sides stay inside
  // the image.
  const RECT usable = Inflate(bounds, 0, -kPaperDistance);
  int count = 0;
  for (int along = std::max(0, stretch.start.x); along < std::min(stretch.end.x, bounds.right); ++along) {
    const int across = stretch.CoarseAcrossAt(along);
    if (!Contains(usable, POINT{along, across})) continue;
    const auto at = [&](int offset) -> int {
      const POINT pixel = InImage({along, across + offset}, vertical);
      return gray.Row(pixel.y)[pixel.x];
    };
    // The darkest of three pixels counts, which tolerates a line lying one pixel off. Both sides
    // must be lighter, so the edge of a dark area does not pass: a line of 90 between 120 and 200
    // counts as 90 < 110, but between 98 and 200 it does not.
    count += std::min({at(-1), at(0), at(1)}) < std::min(at(-kPaperDistance), at(kPaperDistance)) - kMinContrast;
  }
  return count;
}

bool IsConfirmed(const VotedLine& cluster, const CImage& gray, double ratio_x, double ratio_y, bool need_both_sources) {
  const bool vertical = cluster.front().vertical;
  const double ratio_along = vertical ? ratio_y : ratio_x, ratio_across = vertical ? ratio_x : ratio_y;
  const auto in_gray = [&](POINT point) -> POINT {
    return {static_cast<int>(point.x / ratio_along), static_cast<int>(point.y / ratio_across)};
  };
  int64_t seen = 0, single_source = 0;
  for (const VoteEntry& entry : cluster) {
    if (entry.IsFrom(VoteSource::kA) != entry.IsFrom(VoteSource::kB)) single_source += entry.Length();
    const Stretch stretch = {in_gray(entry.start), in_gray(entry.end)};
    // A stretch that A found counts in full without a look at the image; one from B alone must
    // show in the pixels.
    seen += entry.IsFrom(VoteSource::kA) ? stretch.Length() : CountDarkPositions(gray, stretch, vertical);
  }
  const int64_t length = cluster.back().end.x - cluster.front().start.x;
  // With the default of 10, a cluster 500 long may have up to 50 from a single source.
  if (need_both_sources && single_source > length * max_single_source_percent / 100) return false;
  // `seen` is in gray pixels and `length` in vote coordinates. For a length of 300 and a ratio of
  // 2, 100 positions give 200 and fail, while 101 pass.
  return seen * ratio_along > 2 * length / 3;
}

}  // namespace

RECERR CheckMergedLines(const NewVote& vote, const CImage& gray, CPage& page, double ratio_x, double ratio_y,
                        bool need_both_sources) {
  // Locked before the lines are deleted, so a failure here leaves the page as it was.
  const std::optional<LockedArea> reading = LockArea(&gray, nullptr, {8});
  if (!reading) return GetImgErrorCode();
  page.DeleteLine(-1);
  for (const VotedLine& cluster : vote.Clusters()) {
    if (!IsConfirmed(cluster, gray, ratio_x, ratio_y, need_both_sources)) continue;
    if (!page.InsertLine(-1, LineOfCluster(cluster))) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  return REC_OK;
}

RLINE ScaledLine(RLINE line, float ratio_x, float ratio_y) {
  // Only the end points change; the width keeps its old scale.
  line.x1 = static_cast<int>(line.x1 * ratio_x);
  line.y1 = static_cast<int>(line.y1 * ratio_y);
  line.x2 = static_cast<int>(line.x2 * ratio_x);
  line.y2 = static_cast<int>(line.y2 * ratio_y);
  return line;
}

}  // namespace velmora
