/*
 * Scores a rectangle by its profile of black pixels per row. HistAnal settles short, dense or
 * nearly blank areas from the totals alone; otherwise Projection finds the peaks, then measures
 * each between its neighbours, and the evenness of the unflagged ones gives the score. Peaks are
 * measured only after all are found, because the next peak bounds the search for a valley.
 * Projection merely views the row counts in the result, so they must not be resized while it is in
 * use.
 */
#include "layout/segment/projection_peaks.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "geometry/rect.h"
#include "imaging/measure/profiles.h"

namespace velmora {
namespace {

constexpr int kPlateauShare = 4;  // a peak ends where the count falls below this part of its top

class Projection {
 public:
  Projection(std::span<const uint32_t> counts, int width, SIZE dpi) : counts_(counts), width_(width), dpi_(dpi) {}

  // Returns the sum of the peaks' heights. Only their peak rows are filled in.
  int FindPeaks(int max_peaks, std::vector<PEEK>& peaks) const {
    int height_sum = 0;
    int previous_peak = 0;
    int64_t valley = At(0);
    for (int row = 1; row < Rows() - 1 && std::ssize(peaks) < max_peaks;) {
      const int64_t top = At(row);
      const int64_t foot = top / kPlateauShare;
      valley = std::min(valley, top);
      int last = row;
      while (last + 1 < Rows() && At(last + 1) == top) ++last;
      const bool is_summit = top > At(row - 1) && top > dpi_.cx / 32 && (last + 1 == Rows() || At(last + 1) < top);
      // The valley is the lowest count since the last accepted peak, and it must lie below a
      // quarter of the new top. With a top of 200 the foot is 50: after a valley of 60 this is
      // only a ripple and is passed over.
      if (!is_summit || valley >= foot) {
        row = last + 1;
        continue;
      }
      int begin = last - 1;
      while (begin > previous_peak && At(begin) >= foot) --begin;
      int end = last + 1;
      for (; end < Rows(); ++end) {
        valley = std::min(valley, At(end));
        if (At(end) < foot || At(end) > top) break;
      }
      // A higher row reached before the count falls below the foot makes this a shoulder of a
      // larger peak. The scan resumes at that row, so that it can be tested as a summit itself.
      const bool overtopped = end < Rows() && At(end) > top;
      if (overtopped || end - begin < dpi_.cy / 32) {
        row = end;
        continue;
      }
      peaks.push_back({.peak = last});
      height_sum += end - begin;
      // Starting again from the top makes the next peak show a dip of its own.
      valley = top;
      previous_peak = last;
      row = last + 1;
    }
    return height_sum;
  }

  // `above` and `below` are the rows before which the search for the valleys ends.
  void Describe(PEEK& peak, int above, int below) const {
    peak.top = Valley(peak.peak, above, -1);
    peak.bottom = Valley(peak.peak, below, 1);
    const int64_t mean = MeanOver(peak.top, peak.bottom);
    peak.body_top = peak.top;
    while (peak.body_top <= peak.bottom && At(peak.body_top) <= mean) ++peak.body_top;
    peak.body_bottom = peak.bottom;
    while (peak.body_bottom >= peak.body_top && At(peak.body_bottom) <= mean) --peak.body_bottom;

    if (At(peak.peak) >= width_ * 15 / 16) {
      // Returning here leaves the flags at 0, so the rule still counts among the clean peaks.
      if (peak.bottom - peak.top < dpi_.cy / 20) return;  // a rule is no sign of a picture
      peak.flags |= PEEK::kSolid;
    }
    if (peak.body_top <= peak.body_bottom) peak.flags |= BodyFlags(peak.body_top, peak.body_bottom);
  }

 private:
  int Rows() const { return static_cast<int>(counts_.size()); }
  int64_t At(int row) const { return counts_[row]; }

  // The rows `first` to `last`, divided by their distance: a little more than their mean.
  int64_t MeanOver(int first, int last) const {
    if (last < first) return 0;
    const int64_t sum = std::accumulate(counts_.begin() + first, counts_.begin() + last + 1, int64_t{0});
    // Ten rows of 90 give 900 / 9 = 100. No row of a flat stretch therefore exceeds this value,
    // and Describe finds no body in it.
    return sum / std::max(1, last - first);
  }

  int Valley(int peak, int bound, int step) const {
    int valley = peak;
    for (int row = peak + step; row != bound; row += step) {
      // The valley moves only for a clear drop, so noise in a white gap does not carry it away
      // from the peak. At a width of 640 the drop must exceed 20: from a row of 10, a row of 0
      // changes nothing.
      if (At(valley) - At(row) > width_ / 32) valley = row;
    }
    return valley;
  }

  uint32_t BodyFlags(int top, int bottom) const {
    int upper_shoulder = top, lower_shoulder = bottom;
    while (upper_shoulder < bottom && At(upper_shoulder + 1) >= At(upper_shoulder)) ++upper_shoulder;
    while (lower_shoulder > top && At(lower_shoulder - 1) >= At(lower_shoulder)) --lower_shoulder;
    // Where a single hump has a flat top, the two walks cross and the plateau is 0, so neither
    // kDomed nor kDented is set. Otherwise, shoulders of 80 and 84 against a plateau of 100 give
    // 8200 < 9000, which is domed.
    const int64_t plateau = MeanOver(upper_shoulder, lower_shoulder);
    const int64_t lightest = std::ranges::min(counts_.subspan(top, bottom - top + 1));
    uint32_t flags = 0;
    if ((At(upper_shoulder) + At(lower_shoulder)) * 50 < plateau * 90) flags |= PEEK::kDomed;
    if (bottom - top > dpi_.cy) flags |= PEEK::kTall;
    if (lightest * 100 < plateau * 45) flags |= PEEK::kDented;
    return flags;
  }

  std::span<const uint32_t> counts_;
  int64_t width_;
  SIZE dpi_;
};

// 0 unless more than six tenths are black.
int DensityScore(int64_t ink, int64_t area) {
  if (ink > area * 9 / 10) return -5;
  if (ink > area * 8 / 10) return -4;
  if (ink > area * 7 / 10) return -2;
  return ink > area * 6 / 10 ? -1 : 0;
}

// Many clean peaks of one height speak for text; few of different heights against it.
int RegularityScore(ProjectionPeaks& result, int dpi) {
  const int64_t all = std::ssize(result.peaks);
  int64_t clean = 0, sum = 0, squares = 0;
  for (const PEEK& peak : result.peaks) {
    if (peak.flags != 0) continue;
    const int64_t height = peak.body_bottom - peak.body_top;
    ++clean;
    sum += height;
    squares += height * height;
  }
  if (clean == 0) return 0;
  const int64_t mean = sum / clean;
  // The truncated mean can inflate this: heights of 20 and 21 give a mean of 20 and a variance of
  // 420 - 400 = 20.
  const int64_t variance = squares / clean - mean * mean;

  if (clean > 2) {
    // The first rule that matches wins. Of ten peaks, nine must be clean here, so one flagged peak
    // still allows a 5.
    if (clean >= all * 19 / 20 && variance < 50) return 5;
    if (clean >= all * 4 / 5 && variance < 400) return variance < 100 ? 4 : 3;
    if (clean >= all / 2 && variance < 100) return 2;
  }
  if (clean == all && clean > 1 && variance < 50) return 2;
  if (clean >= all / 3 && clean > 4 && variance < 50) return 1;
  if (clean < all / 3 && variance > 400) return -5;
  if (clean < all / 2 && variance > 100) return variance > 200 ? -4 : -2;
  // One clean peak has variance 0 and so passes all the rules above; below this line there is
  // exactly one, whatever flagged peaks stand beside it.
  if (clean > 1) return 0;
  if (mean > dpi) return -1;
  result.kind = ProjectionKind::kSingleLine;
  return 0;
}

int NothingToAnalyse(ProjectionPeaks& result) {
  result.kind = ProjectionKind::kEmpty;
  return 0;
}

}  // namespace

int HistAnal(const CImage& image, const RECT& rect, int max_peaks, ProjectionPeaks& result) {
  result.kind = ProjectionKind::kOrdinary;
  result.peaks.clear();
  std::vector<uint32_t>& counts = result.row_counts;
  counts.assign(std::clamp(Height(rect), 0, image.Height()), 0);
  if (Height(rect) != 0 && !ImageProfileV(&image, counts.data(), &rect)) return 0;

  const int rows = static_cast<int>(counts.size());
  int64_t ink = 0;
  int first_inked = 0, last_inked = 0;
  // Row 0 is left out, so that 0 can mean that no inked row has been found; an empty rectangle
  // ends the same way.
  for (int row = 1; row < rows; ++row) {
    ink += counts[row];
    if (counts[row] <= static_cast<uint32_t>(Width(rect)) / 1024) continue;
    if (first_inked == 0) first_inked = row;
    last_inked = row;
  }
  if (first_inked == 0) return NothingToAnalyse(result);
  const SIZE dpi = image.GetResolution();
  const int extent = last_inked - first_inked;
  if (extent < dpi.cy / 2) return 1;
  if (const int score = DensityScore(ink, Area(rect))) return score;

  const Projection projection(counts, Width(rect), dpi);
  std::vector<PEEK>& peaks = result.peaks;
  const int height_sum = projection.FindPeaks(max_peaks, peaks);
  if (peaks.empty()) {
    // A twentieth of a square inch, 4500 pixels at 300 dpi, separates stray marks from ink that
    // forms no lines.
    if (ink < int64_t{dpi.cx} * dpi.cy / 20) return NothingToAnalyse(result);
    return extent > 2 * dpi.cy ? -5 : extent > dpi.cy ? -4 : -3;
  }
  const int count = static_cast<int>(peaks.size());
  const int mean_height = height_sum / count;
  if (mean_height > dpi.cy) return count > 2 || mean_height > 2 * dpi.cy ? -2 : -1;
  if (mean_height > dpi.cy / 4) result.kind = ProjectionKind::kTallLines;
  for (int i = 0; i < count; ++i) {
    // The outer peaks search to the edges of the area, the others up to but not including the
    // neighbouring peak's row.
    projection.Describe(peaks[i], i > 0 ? peaks[i - 1].peak : -1, i + 1 < count ? peaks[i + 1].peak : rows);
  }
  return RegularityScore(result, dpi.cy);
}

}  // namespace velmora
