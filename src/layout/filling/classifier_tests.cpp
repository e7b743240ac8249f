// The three tests of the filling-method classifier: bars in a row make a barcode, tiny regular dots make dot-matrix
// print, and lines of two heights in the ratio of capitals to small letters make print.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "layout/filling/filling_context.h"

namespace velmora {
namespace {

constexpr int kMostGroups = 64;
constexpr int kBarRuns = 64;

bool RunsAcross(uint8_t kind) { return kind == 0 || kind == 2 || kind == 4; }  // upright bars, side by side

// Whether a new bar candidate lies in the row or column that a group's first bar starts.
bool LinesUp(const FillingContext& context, const FillRecord& added, const FillRecord& first) {
  // An upright bar that starts below the first bar's bottom is in another row.
  if ((first.kind == 0 || first.kind == 2) && added.box.top > first.box.bottom) return false;
  const int k = added.kind;
  const int w = Width(first.box), h = Height(first.box);
  const POINT direction = k == 4 || k == 5 ? POINT{-w, h} : k == 0 ? POINT{0, h} : k == 1 ? POINT{w, 0} : POINT{w, h};
  const bool by_right = k == 2 || k == 3;
  const int first_x = by_right ? first.box.right : first.box.left;
  const int added_x = by_right ? added.box.right : added.box.left;
  // The distance is projected on a direction that depends on the kind, and the limit is scaled by
  // the same direction, so for kinds 0 and 1 the box size cancels out. At 300 dpi a kind 0 bar
  // must have its top less than 30 pixels from the first bar's top, and a kind 1 bar its left edge
  // less than 30 pixels from the first one's.
  const int64_t v = int64_t{first_x - added_x} * direction.x + int64_t{added.box.top - first.box.top} * direction.y;
  return std::abs(v) < int64_t{context.yres / 10} * direction.y + int64_t{std::abs(direction.x)} * (context.xres / 10);
}

// Leaves only the largest group of aligned candidates of one kind, in their order, and returns its size.
int KeepLargestBarGroup(FillingContext& context) {
  std::vector<FillRecord>& cands = context.bar_cands;
  if (cands.empty()) return 0;
  std::vector<int> firsts = {0}, counts = {1}, group_of(cands.size(), -1);
  group_of[0] = 0;
  // A candidate is compared with the founder of each group, not with later members, and joins the
  // first group that fits, so the result depends on the order of the candidates.
  for (size_t j = 1; j < cands.size(); ++j) {
    size_t group = 0;
    while (group < firsts.size() &&
           !(cands[firsts[group]].kind == cands[j].kind && LinesUp(context, cands[j], cands[firsts[group]])))
      ++group;
    if (group == firsts.size()) {
      // The candidate that would open one group too many ends the grouping; it and those after it
      // keep -1 and are dropped.
      if (firsts.size() == kMostGroups) break;
      firsts.push_back(static_cast<int>(j));
      counts.push_back(0);
    }
    ++counts[group];
    group_of[j] = static_cast<int>(group);
  }
  // Among groups of equal size the earliest wins, because max_element returns the first maximum.
  const int winner = static_cast<int>(std::ranges::max_element(counts) - counts.begin());
  std::vector<FillRecord> kept;
  for (size_t j = 0; j < cands.size(); ++j) {
    if (group_of[j] == winner) kept.push_back(cands[j]);
  }
  cands = std::move(kept);
  return counts[winner];
}

int InkAcross(const FillingContext& context, int y, int left, int right) {
  std::vector<PixelRun> runs(kBarRuns);
  const int count = GetRuns(context.image->Row(y), runs.data(), kBarRuns, left, right);
  // The run list was too short for this row; -1 keeps that apart from a row without ink.
  if (count == kRunListFull) return -1;
  int ink = 0;
  for (int i = 0; i < count; ++i) ink += runs[i].Length();
  return ink;
}

}  // namespace

bool IsBarcodeZone(FillingContext& context) {
  constexpr int kSureGroup = 15, kLeastGroup = 7, kLeastRecords = 4;
  // Counted before KeepLargestBarGroup shrinks the list, since the winning group is later compared
  // with a tenth of all candidates.
  const int candidates = static_cast<int>(context.bar_cands.size());
  const int group = KeepLargestBarGroup(context);
  context.bar_group_size = group;
  std::vector<FillRecord>& bars = context.bar_cands;
  const int m = static_cast<int>(bars.size());
  if (m < kLeastRecords) return false;
  const uint8_t kind = bars[0].kind;
  const bool across = RunsAcross(kind);
  const auto position = [&](const FillRecord& bar) { return across ? bar.box.left : bar.box.top; };
  std::ranges::sort(bars, {}, position);

  // The box is spanned by the outermost two bars alone; a taller bar between them does not stretch
  // it.
  const FillRecord &first = bars.front(), &last = bars.back();
  const RECT box = {std::min(first.box.left, last.box.left), std::min(first.box.top, last.box.top),
                    std::max(first.box.right, last.box.right), std::max(first.box.bottom, last.box.bottom)};
  const int big = static_cast<int>(std::ranges::count_if(context.comps, [&](const FillRecord& comp) {
    const bool inside = comp.box.left >= box.left && comp.box.right <= box.right && comp.box.top >= box.top &&
                        comp.box.bottom <= box.bottom;
    return inside && (Height(comp.box) > context.xres / 30 || Width(comp.box) > context.xres / 30);
  }));
  int pitch = across ? Width(context.zone_rect) : Height(context.zone_rect);
  // The smallest step between neighbouring starts: bars at 10, 16 and 30 give a pitch of 6. The
  // sort above keeps the steps from being negative.
  for (int i = 1; i < m; ++i) pitch = std::min(pitch, position(bars[i]) - position(bars[i - 1]));

  if (group >= kSureGroup && kind == 0 && Height(box) > context.yres / 3) return true;
  if (group < kLeastGroup || group <= candidates / 10) return false;
  // The second test fails once more than three objects per bar are big: ten bars allow up to 30
  // big objects inside the box.
  if (pitch >= context.xres / 6 || big - m > 2 * m) return false;
  if (kind == 2 && Height(box) >= context.yres / 6) return true;
  if (kind != 0 && kind != 2) return true;
  // Bars side by side leave much ink across the middle of the code.
  const int ink = InkAcross(context, box.top + Height(box) / 2, box.left, box.right);
  // A negative result means more runs than the list takes, which counts as enough ink. Otherwise a
  // box 700 pixels wide needs more than 100 pixels of ink.
  return ink < 0 || ink > Width(box) / 7;
}

void TestDotPrint(FillingContext& context, int& score) {
  constexpr int kGapBins = 64;
  constexpr int kDotsScore = 10, kNinePinScore = 12, kTwentyFourPinScore = 14;
  const int n = context.comp_total, x = context.xres, y = context.yres;
  const HistogramPeaks::Peak& height = context.height_peaks.peaks[0];
  const HistogramPeaks::Peak& width = context.width_peaks.peaks[0];
  // From here on, each early return without a new score leaves the caller's score as it was.
  if (height.index > y / 8 || context.rejects > 2 * n) return;

  // Small objects at one regular spacing along a line are the dots of leaders or rules, not of letters.
  if (5 * std::ssize(context.small_comps) > 2 * n) {
    std::vector<FillRecord> line;
    const int m = GroupIntoLines(context, context.small_comps, &line, false);
    std::ranges::sort(line, {}, [](const FillRecord& dot) { return dot.box.left; });
    // Overlapping dots fall into bin 0 and wide gaps into the last bin, so no gap indexes past the
    // array.
    std::array<int, kGapBins> gaps{};
    for (size_t i = 1; i < line.size(); ++i)
      ++gaps[std::clamp(line[i].box.left - line[i - 1].box.right, 0, kGapBins - 1)];
    const int k = static_cast<int>(std::ranges::max_element(gaps) - gaps.begin());
    // The neighbouring bins allow a spacing that varies by a pixel: gaps of 5, 6, 6 and 7 give k =
    // 6 and near = 4.
    const int near = gaps[std::max(k - 1, 0)] + gaps[k] + gaps[std::min(k + 1, kGapBins - 1)];
    if (k > 0 && k <= x / 15 && 5 * near > 4 * m) return;
  }

  // Both peaks must be at most a sixtieth of the resolution and hold over three fifths of the
  // objects; with 100 objects, at least 61. Width alone, tested next, needs more than three
  // quarters.
  if (height.index <= y / 60 && 5 * height.mass > 3 * n && width.index <= x / 60 && 5 * width.mass > 3 * n) {
    score = kNinePinScore;
    return;
  }
  if (width.index <= x / 60 && 4 * width.mass > 3 * n) {
    score = kNinePinScore;
    return;
  }
  // Wide objects with many zig-zag edges are the slanted dot rows of 24 pins; without them the staircase test decides.
  const bool zigzags = context.zigzags > 0.05 * n || (context.zigzags > 0.03 * n && context.small_objects < n / 8);
  if (width.index > x / 15 && zigzags) {
    score = kTwentyFourPinScore;
    return;
  }
  // Tenfold, to keep one decimal in integers: 48 stairs on 30 components give 16. The more small
  // objects there are, the lower the ratio that is enough, and above three fifths none is needed.
  const int ratio = 10 * context.stairs / std::max(context.contour_comps, 1);
  const int small = context.small_objects;
  if (ratio > 30 || (ratio >= 16 && small >= n / 5) || (ratio >= 11 && 5 * small > 2 * n) || 5 * small > 3 * n)
    score = kDotsScore;
}

void RescuePrint(FillingContext& context, int& score) {
  constexpr int kRescuedScore = 5;
  const int y = context.yres;
  if (context.height_peaks.peaks[0].index < y / 60) return;
  // The histogram is built anew from the line members, so its earlier contents are lost after this
  // call.
  std::ranges::fill(context.line_height_hist, 0);
  for (const FillRecord& member : context.line_members) {
    const int h = Height(member.box);
    if (h > y / 30) ++context.line_height_hist[std::min(h, context.hist_len - 1)];
  }
  const HistogramPeaks peaks = SummarizeHistogram(context.line_height_hist);
  int rare = 0;
  for (int i = y / 30 + 1; i < context.hist_len; ++i) {
    // Members at a height that occurs only once or twice are rare; counts of 1, 2 and 5 make three
    // rare members.
    if (context.line_height_hist[i] < 3) rare += context.line_height_hist[i];
  }
  const int hi = std::max(peaks.peaks[0].index, peaks.peaks[1].index);
  const int lo = std::min(peaks.peaks[0].index, peaks.peaks[1].index);
  // With hi = 42, q is 30 and lo may be 27 to 33. The narrower second test matters only when half
  // or more of the members are rare.
  const int q = 5 * hi / 7, members = static_cast<int>(context.line_members.size());
  // Capitals and small letters stand in about the ratio of seven to five.
  if (q - 3 <= lo && lo <= q + 3 && rare < members / 2) {
    score = kRescuedScore;
  } else if (hi < y / 10 && q - 2 <= lo && lo <= q + 2 && peaks.peaks[0].value > members / 4) {
    score = kRescuedScore;
  }
}

}  // namespace velmora
