// What the objects of a zone image look like: their sizes, the blank columns and the steps of the bottom edge, the
// runs along the rows, and the patterns of their outlines, which tell pen, type, dots and bars apart.
#include <algorithm>
#include <cstdlib>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/contour/object_at.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"
#include "layout/filling/filling_context.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kOutlineRuns = 32;  // black runs of an object's top row that are tried as outline starts
constexpr int kBarRuns = 64;
constexpr int kShortestCompressed = 5;  // outlines shorter than this are kept whole
constexpr int kCompressedCodes = 8;

int Bin(const std::vector<int>& histogram, int value) {
  return std::clamp(value, 0, static_cast<int>(histogram.size()) - 1);
}

// The runs of one row of the zone image within the columns of `box`; kRunListFull when there are too many.
int RowRuns(const CImage& image, int y, const RECT& box, int capacity, std::vector<PixelRun>& runs) {
  runs.resize(capacity);
  return GetRuns(image.Row(y), runs.data(), capacity, box.left, box.right);
}

// The outline of an object from one of the runs of its top row, compressed into turns and straight steps: a step in
// the same direction as the one before gives twice its code, a step a quarter turn to the left of it one more. False
// when no outline was found.
bool CompressedOutline(FillingContext& context, const RECT& box, int run_capacity) {
  std::vector<PixelRun> runs;
  const int count = RowRuns(*context.image, box.top, box, run_capacity, runs);
  std::vector<ChainCode> outline(context.chain_cap + 1);
  int length = 0;
  for (int i = 0; i < std::max(count, 0); ++i) {
    length = std::abs(ImageContur(context.image, {runs[i].start, box.top}, outline, &context.zone_rect));
    if (length >= 2 * Height(box)) break;
  }
  context.chain.clear();
  if (length == 0) return false;
  length = std::min(length, context.chain_cap);
  const auto code = [&](int i) { return static_cast<int>(outline[i]); };
  if (length < kShortestCompressed) {
    for (int i = 0; i < length; ++i) context.chain.push_back(static_cast<uint8_t>(2 * code(i)));
    return true;
  }
  int previous = code(length - 1);
  for (int i = 0; i < length; ++i) {
    const int current = code(i);
    if (current == previous) context.chain.push_back(static_cast<uint8_t>(2 * current));
    if (current == (previous + 3) % 4) context.chain.push_back(static_cast<uint8_t>(2 * current + 1));
    previous = current;
  }
  return true;
}

// The compressed codes, read round the outline.
class Codes {
 public:
  explicit Codes(const std::vector<uint8_t>& chain) : chain_(chain) {}
  int size() const { return static_cast<int>(chain_.size()); }
  int operator[](int i) const { return chain_[i % chain_.size()]; }
  // The last position of the stretch of equal codes that starts at `p`.
  int EndOfRun(int p) const {
    int q = p;
    while (q + 1 < size() && chain_[q + 1] == chain_[p]) ++q;
    return q;
  }

 private:
  const std::vector<uint8_t>& chain_;
};

int Mod8(int value) { return ((value % kCompressedCodes) + kCompressedCodes) % kCompressedCodes; }

// A staircase is a turn followed by two turns the same way: the outline of an object built of dots.
bool IsStaircase(const Codes& s, int u) {
  const bool up = s[u + 1] == Mod8(s[u] + 1) && s[u + 2] == Mod8(s[u] + 2);
  const bool down = s[u + 1] == s[u] - 1 && s[u + 2] == s[u + 1] - 1;
  return up || down;
}

// A zig-zag goes out and comes back to the direction it had, as the outline of overlapping dots does.
bool IsZigzag(const Codes& s, int u) {
  const int a = s[u];
  const auto is = [&](int offset, int value) { return s[u + offset] == Mod8(value); };
  if (!is(1, a)) return false;
  return (is(2, a + 1) && is(3, a + 2) && s[u + 4] == s[u + 3] && is(5, a) && is(6, a)) ||
         (is(2, a + 2) && s[u + 3] == s[u + 2] && is(4, a) && is(5, a)) ||
         (is(2, a + 1) && is(3, a + 2) && s[u + 4] == s[u + 3] && s[u + 5] == s[u + 2] && is(6, a) && is(7, a));
}

void CountPatterns(FillingContext& context, int height) {
  const Codes s(context.chain);
  const int n = s.size();
  for (int p = 0; p < n;) {
    const int e = s[p], q = s.EndOfRun(p);
    if ((e == 0 || e == 4) && q - p >= 2 * height / 3) ++context.long_strokes;
    int u = q > 0 ? q - 1 : 0;
    if (s[u] % 2 == 1) {
      if (IsStaircase(s, u)) ++context.stairs, u += 3;
      if (IsZigzag(s, u)) ++context.zigzags, u += 5;
    }
    p = std::max(u, q) + 1;
  }
}

void OutlinePatterns(FillingContext& context) {
  const int small = context.xres / 30;
  for (const FillRecord& record : context.comps) {
    if (Width(record.box) < small && Height(record.box) < small) {
      ++context.small_objects;
      continue;
    }
    ++context.contour_comps;
    if (!CompressedOutline(context, record.box, kOutlineRuns)) continue;
    if (std::ssize(context.chain) >= context.chain_cap) return;
    CountPatterns(context, Height(record.box));
  }
}

// The direction sums of a bar's outline: upright, level, and the two slants with their neighbours.
enum BarDirection { kUpright, kLevel, kUprightAndRight, kUprightAndLeft, kLevelAndRight, kLevelAndLeft };

uint8_t BarKind(int direction, const std::array<int, 6>& sums) {
  const int d23 = std::abs(sums[kUprightAndRight] - sums[kUprightAndLeft]);
  const int d45 = std::abs(sums[kLevelAndRight] - sums[kLevelAndLeft]);
  switch (direction) {
    case kLevel: return 1;
    case kUprightAndRight: return d23 >= 3 * sums[kUprightAndRight] / 100 ? 2 : 0;
    case kUprightAndLeft: return d23 >= 3 * sums[kUprightAndLeft] / 100 ? 4 : 0;
    case kLevelAndRight: return d45 < 3 * sums[kLevelAndRight] / 100 ? 1 : 3;
    case kLevelAndLeft: return d45 >= 3 * sums[kLevelAndLeft] / 100 ? 5 : 1;
    default: return 0;
  }
}

// An upright bar crosses few rows more than once.
bool IsPlainBar(const FillingContext& context, const RECT& box) {
  constexpr int kMostRunsOfThreeRows = 4;
  std::vector<PixelRun> runs;
  const int quarter = Height(box) / 4;
  int total = 0;
  for (int k = 1; k <= 3; ++k) {
    const int count = RowRuns(*context.image, box.top + k * quarter, box, kBarRuns, runs);
    total += count == kRunListFull ? kBarRuns : count;
  }
  return total <= kMostRunsOfThreeRows;
}

void NoteBarCandidate(FillingContext& context, const RECT& box) {
  if (std::ssize(context.bar_cands) >= kMostRecords) return;
  context.dir_hist.fill(0);
  const int w = Width(box), h = Height(box);
  if (w < context.xres / 30 && h < context.xres / 30) return;
  if (!CompressedOutline(context, box, kBarRuns) || std::ssize(context.chain) >= context.chain_cap) return;

  const Codes s(context.chain);
  int alternations = 0, last_counted = 0;
  for (int p = 0; p < s.size(); p = s.EndOfRun(p) + 1) {
    const int e = s[p], length = s.EndOfRun(p) - p + 1;
    context.dir_hist[e] += length;
    if ((e == 0 || e == 4) && length >= context.yres / 100 && e != last_counted) ++alternations, last_counted = e;
  }
  const auto& d = context.dir_hist;
  const std::array<int, 6> sums = {d[0] + d[4],
                                   d[2] + d[6],
                                   d[1] + d[5] + d[0] + d[4],
                                   d[0] + d[4] + d[3] + d[7],
                                   d[1] + d[5] + d[2] + d[6],
                                   d[3] + d[7] + d[2] + d[6]};
  if (h <= context.bar_min_size && w <= context.bar_min_size) return;
  const int direction = static_cast<int>(std::ranges::max_element(sums) - sums.begin());
  if (sums[direction] <= 3 * std::ssize(context.chain) / 4) return;

  const uint8_t kind = BarKind(direction, sums);
  if (kind == 0 && !IsPlainBar(context, box)) return;
  if ((kind == 0 || kind == 2 || kind == 4) && alternations > 2) return;
  context.bar_cands.push_back({box, kind});
}

// Text-sized objects are kept, a dot above its stem joining the stem's record.
bool TakeComponent(FillingContext& context, const RECT& box) {
  if (std::ssize(context.comps) >= kMostRecords) return false;
  const int w = Width(box), h = Height(box);
  if (w < context.speck_size && h < context.speck_size) {
    ++context.rejects;
    return true;
  }
  if (std::ssize(context.small_comps) < kMostRecords && w <= context.xres / 50 && h <= context.yres / 50) {
    context.small_comps.push_back({box});
  }
  NoteBarCandidate(context, box);
  if (2 * w > 3 * h) return true;
  if (w > context.giant_size && h > context.giant_size) {
    ++context.rejects;
    return true;
  }
  const int tolerance = context.xres / 150;
  for (FillRecord& kept : context.comps) {
    const bool above_bottom = box.top < kept.box.bottom - tolerance;
    const bool left_inside = kept.box.left < box.left && box.left < kept.box.right - tolerance;
    const bool right_inside = kept.box.left + tolerance < box.right && box.right < kept.box.right;
    if (above_bottom && (left_inside || right_inside)) {
      kept.box = BoundingBox(kept.box, box);
      return true;
    }
  }
  context.comps.push_back({box});
  return true;
}

// For each column, how far up from the zone's bottom its first ink lies.
void BottomProfile(FillingContext& context) {
  const CImage& image = *context.image;
  const int width = Width(context.zone_rect), height = Height(context.zone_rect);
  const int columns = width < context.profile_len ? width : context.profile_len - 1;
  context.profile.assign(columns, height);
  for (int x = 0; x < columns; ++x) {
    for (int depth = 0; depth < height; ++depth) {
      if (IsBlackPixel(image, x, height - 1 - depth)) {
        context.profile[x] = depth;
        break;
      }
    }
  }
}

void CountBlankRuns(FillingContext& context) {
  const int height = Height(context.zone_rect);
  const std::vector<int>& profile = context.profile;
  for (size_t x = 0; x < profile.size();) {
    if (profile[x] != height) {
      ++x;
      continue;
    }
    const size_t start = x;
    while (x < profile.size() && profile[x] == height) ++x;
    ++context.gap_hist[Bin(context.gap_hist, static_cast<int>(x - start))];
    ++context.gap_runs;
  }
}

// The depths at the minima of the profile, from left to right; the letters of a line of type stand on one base.
std::vector<int> ProfileMinima(const FillingContext& context, size_t capacity) {
  const std::vector<int>& profile = context.profile;
  const int last = static_cast<int>(profile.size()) - 1;
  std::vector<int> minima;
  for (int x = 0; x < last && minima.size() < capacity;) {
    while (x < last && profile[x + 1] >= profile[x]) ++x;
    if (x >= last) break;
    while (x < last && profile[x + 1] <= profile[x]) ++x;
    if (x >= last) break;
    minima.push_back(profile[x]);
    ++x;
  }
  return minima;
}

void AddDepthSteps(FillingContext& context) {
  const std::vector<int> minima = ProfileMinima(context, 8 * context.comps.size());
  const size_t room = context.step_cap - context.steps.size();
  const size_t k = std::min(room, minima.size());
  for (size_t j = 0; k >= 2 && j + 1 < k; ++j) context.steps.push_back(minima[j + 1] - minima[j]);
}

int RunLengthMode(FillingContext& context) {
  std::ranges::fill(context.run_hist, 0);
  std::vector<PixelRun> runs;
  const CImage& image = *context.image;
  for (int y = context.zone_rect.top; y < context.zone_rect.bottom; ++y) {
    const int count = RowRuns(image, y, context.zone_rect, kBarRuns, runs);
    for (int i = 0; i < count; ++i) {
      ++context.run_hist[Bin(context.run_hist, runs[i].Length())];
      if (i > 0) ++context.run_hist[Bin(context.run_hist, runs[i].start - runs[i - 1].end)];
    }
  }
  return static_cast<int>(std::ranges::max_element(context.run_hist) - context.run_hist.begin());
}

}  // namespace

HistogramPeaks SummarizeHistogram(const std::vector<int>& histogram) {
  constexpr int kPeakReach = 2;  // bins on each side that belong to a peak
  HistogramPeaks summary;
  std::vector<int> copy = histogram;
  summary.bins = static_cast<int>(std::ranges::count_if(copy, [](int bin) { return bin != 0; }));
  const int n = static_cast<int>(copy.size());
  for (HistogramPeaks::Peak& peak : summary.peaks) {
    if (n == 0) break;
    const int i = static_cast<int>(std::ranges::max_element(copy) - copy.begin());
    peak.index = i;
    peak.value = copy[i];
    for (int j = std::max(i - kPeakReach, 0); j <= std::min(i + kPeakReach, n - 1); ++j) {
      peak.mass += copy[j];
      copy[j] = 0;
    }
  }
  return summary;
}

int GroupIntoLines(FillingContext& context, const std::vector<FillRecord>& records, std::vector<FillRecord>* members,
                   bool height_filter) {
  if (records.empty()) return 0;
  const int tolerance = context.yres / 30, main_height = context.height_peaks.peaks[0].index;
  const int lowest = std::max(context.yres / 50, main_height / 3),
            highest = std::max(2 * main_height, context.yres / 6);
  std::vector<int> line_of(records.size(), -1), counts = {1}, firsts = {0};
  line_of[0] = 0;
  context.line_heights[0] = Height(records[0].box);
  for (size_t j = 1; j < records.size(); ++j) {
    const int h = Height(records[j].box);
    if (height_filter && !(lowest < h && h <= highest)) continue;
    size_t line = 0;
    while (line < firsts.size() && records[firsts[line]].box.bottom + tolerance < records[j].box.top) ++line;
    if (line == firsts.size()) {
      if (firsts.size() == kMostLines) break;
      firsts.push_back(static_cast<int>(j));
      counts.push_back(0);
      context.line_heights[line] = h;
    }
    ++counts[line];
    context.line_heights[line] = std::max(context.line_heights[line], h);
    line_of[j] = static_cast<int>(line);
  }
  context.line_count = static_cast<int>(firsts.size());
  const int largest = static_cast<int>(std::ranges::max_element(counts) - counts.begin());
  constexpr int kNoBox = 36863;
  context.line_box = {kNoBox, kNoBox, 0, 0};
  if (members) members->clear();
  for (size_t j = 0; j < records.size(); ++j) {
    if (line_of[j] != largest) continue;
    context.line_box = BoundingBox(context.line_box, records[j].box);
    if (members) members->push_back({records[j].box});
  }
  return counts[largest];
}

RECERR MeasureZone(FillingContext& context) {
  context.comps.clear();
  context.small_comps.clear();
  context.bar_cands.clear();
  context.bar_group_size = 0;
  const ImageReadLock reading(*context.image);
  if (!reading) return GetImgErrorCode();
  ImageSegmentation(context.image, &context.zone_rect,
                    [&](const ImageObject& object) { return TakeComponent(context, object.box); });
  if (context.comps.empty()) return REC_OK;

  for (const FillRecord& record : context.comps) {
    ++context.height_hist[Bin(context.height_hist, Height(record.box))];
    ++context.width_hist[Bin(context.width_hist, Width(record.box))];
  }
  BottomProfile(context);
  CountBlankRuns(context);
  AddDepthSteps(context);
  OutlinePatterns(context);
  context.run_mode = RunLengthMode(context);
  return REC_OK;
}

}  // namespace velmora
