#include "layout/segment/pitch.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/tools/trimmed_mean.h"
#include "imaging/binarize/histograms.h"

namespace velmora {
namespace {

constexpr int kMinDistancesOfLine = 5;
constexpr int kTrimPercent = 25;
constexpr int kTrimMinimum = 3;
constexpr int kMinMeasuredLines = 5;
constexpr int kAgreeingDistancesPercent = 50;

constexpr int kMinGaps = 8;
constexpr int kGapWindow = 5;  // bins
constexpr int kAgreeingGapsPercent = 45;

int MinPitch(SIZE dpi) { return std::max(1, dpi.cx / 25); }

// The share of the samples in the bins [first, first + count).
int PercentIn(const CHist& histogram, int first, int count) {
  int64_t sum = 0;
  for (int bin = std::max(first, 0); bin < std::min(first + count, CHist::kBins); ++bin) sum += histogram[bin];
  return static_cast<int>(sum * 100 / histogram.Total());
}

// The distances between the middles of the light stretches.
CHist GapDistances(const std::vector<uint16_t>& counts) {
  const int64_t mean = std::accumulate(counts.begin(), counts.end(), int64_t{0}) / std::ssize(counts);
  CHist distances;
  bool in_gap = true;
  int first_lowest = 0, last_lowest = 0, previous_centre = 0;
  for (int x = 0; x < std::ssize(counts); ++x) {
    if (!in_gap) {
      in_gap = counts[x] < mean / 2;
      first_lowest = last_lowest = x;
    } else if (counts[x] > mean) {
      const int centre = (first_lowest + last_lowest) / 2;
      distances.Add(centre - std::exchange(previous_centre, centre));
      in_gap = false;
    } else if (counts[x] <= counts[first_lowest]) {
      if (counts[x] < counts[first_lowest]) first_lowest = x;
      last_lowest = x;
    }
  }
  return distances;
}

// Takes the ink of the leader dots within the strip off its column counts. Leaders set on a grid, as a typesetter
// aligns them down a contents page, leave their dots in columns at the leader's own pitch, and the gaps between those
// columns showed that pitch for the type's: the lines were then cut between each entry and its leader as type of one
// width would be, the dots, which start no line, were lost, and the white they left was taken for a table's gutter.
RECERR WithoutLeaderDots(const CImage& image, const RECT& strip, const LineTable& table,
                         std::vector<uint16_t>& counts) {
  std::vector<uint16_t> dot_counts;
  for (int c = 0; c < table.CharCount(); ++c) {
    if (!table.Char(c).leader_dot) continue;
    const RECT dot = Intersection(table.CharBox(c), strip);
    if (IsEmpty(dot)) continue;
    dot_counts.assign(Width(dot), 0);
    RETURN_IF_FAILED(ImageRowHist(&image, &dot, dot_counts.data()));
    for (int x = 0; x < Width(dot); ++x) {
      uint16_t& count = counts[dot.left - strip.left + x];
      count -= std::min(count, dot_counts[x]);
    }
  }
  return REC_OK;
}

}  // namespace

void PitchSamples::MeasureLinePitch(const LineTable& table, const CharRun& run) {
  CMean mean;
  std::optional<int> previous_centre;
  for (size_t i = 0; i < run.size();) {
    // A leader's dots stand at the leader's own even pitch, whatever the face: taken for characters, a page of
    // contents lines was found set in type of one width, and its lines were cut at every word space and at their
    // leaders. The distances to and from a dot do not count either.
    if (table.Char(run[i]).leader_dot) {
      previous_centre.reset();
      ++i;
      continue;
    }
    // Boxes that share columns, as a letter and its accent, count as one.
    RECT group = table.CharBox(run[i]);
    while (++i < run.size() && table.CharBox(run[i]).left < group.right) group.right = table.CharBox(run[i]).right;
    const int centre = Center(group).x;
    if (previous_centre) {
      mean.Add(centre - *previous_centre);
      distances_.Add(centre - *previous_centre);
    }
    previous_centre = centre;
  }
  if (mean.Count() < kMinDistancesOfLine) return;
  pitch_sum_ += mean.Get(kTrimPercent, kTrimMinimum);
  ++line_count_;
}

std::optional<int> PitchSamples::FixedPitch(SIZE dpi) const {
  if (line_count_ < kMinMeasuredLines) return std::nullopt;
  const int pitch = static_cast<int>(pitch_sum_ / line_count_);
  if (pitch < MinPitch(dpi) || pitch >= CHist::kBins) return std::nullopt;
  if (PercentIn(distances_, pitch - 1, 3) <= kAgreeingDistancesPercent) return std::nullopt;
  return pitch;
}

RECERR ProjectionPitchTest(const CImage& image, const RECT& rect, const LineTable& table, std::optional<int>& pitch) {
  pitch.reset();
  const SIZE dpi = image.GetResolution();
  if (Height(rect) < dpi.cy / 4) return REC_OK;
  RECT strip = rect;
  strip.bottom = rect.top + static_cast<int>(std::min<int64_t>(Height(rect), int64_t{2} * dpi.cy));
  if (IsEmpty(strip)) return REC_OK;
  std::vector<uint16_t> counts(Width(strip));
  RETURN_IF_FAILED(ImageRowHist(&image, &strip, counts.data()));
  RETURN_IF_FAILED(WithoutLeaderDots(image, strip, table, counts));

  const CHist distances = GapDistances(counts);
  if (distances.Total() < kMinGaps) return REC_OK;
  int best_share = 0;
  for (int bin = 0; bin + kGapWindow <= CHist::kBins; ++bin) {
    best_share = std::max(best_share, PercentIn(distances, bin, kGapWindow));
  }
  int commonest = 0;
  distances.GetMax(commonest);
  const bool in_range = commonest >= MinPitch(dpi) && commonest + kGapWindow / 2 < CHist::kBins;
  if (in_range && best_share > kAgreeingGapsPercent) pitch = commonest;
  return REC_OK;
}

}  // namespace velmora
