// Dot-matrix characters fall apart into dots, or show stroke rows that split into several runs with ragged ends; the
// measures here count such objects and patterns in one zone image.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "layout/filling/filling_context.h"

namespace velmora {
namespace {

constexpr int kRowRuns = 32;
// Two entries for each of 128 columns: the even one for where a segment starts, the odd one for
// where it stops.
constexpr int kEdgeEntries = 256, kMarkedEntries = 128;
constexpr int kLeastChain = 10;  // members of a regular row or column of dots
constexpr int kLeastColumnGroup = 6;

// Three quarters of a count, rounded down: the regular neighbour pairs that make a row or column of pin dots.
int MostOf(int members) { return 3 * members / 4; }

bool TakeDotComponent(FillingContext& context, const RECT& box) {
  // The limit covers the objects of earlier zones in the running total together with those of this
  // zone.
  if (context.comp_total + std::ssize(context.comps) > kMostRecords - 1) return false;
  const int w = Width(box), h = Height(box), s = context.speck_size, x = context.xres;
  // Long flat objects are passed over and count neither as components nor as rejects. At 300 dpi
  // an object of 60 by 20 exceeds the limit of 50 and is skipped.
  if (w > std::max(3 * h / 2, x / 6)) return true;
  const bool tiny = w < s && h<s, huge = w> x / 3 && h > x / 3;
  // Objects one pixel wide or high are rejected as well, even when they are long.
  if (!tiny && !huge && w >= 2 && h >= 2) {
    context.comps.push_back({box});
    ++context.height_hist[std::min(h, context.hist_len - 1)];
    return true;
  }
  ++context.rejects;
  // With a speck size of 3, an exact dot is 2 by 2 pixels and the small dots are 1 by 1, 1 by 2
  // and 2 by 1. Huge objects are rejected without being stored.
  if (std::ssize(context.exact_dots) < kMostRecords && w == s - 1 && h == s - 1) {
    context.exact_dots.push_back({box});
  } else if (std::ssize(context.small_dots) < kMostRecords && ((h < s && w < s - 1) || (w < s && h < s - 1))) {
    context.small_dots.push_back({box});
  }
  return true;
}

using Runs = std::vector<PixelRun>;

// Two rows of runs continue each other: a row of three or more runs ends in one or two runs at its ends.
bool RunsLink(const FillingContext& context, const Runs& a, const Runs& b) {
  const int tolerance = context.xres / 60;
  const auto matches = [&](const PixelRun& p, const PixelRun& q) {
    return std::abs(p.start - q.start) < tolerance && std::abs(p.end - q.end) < tolerance;
  };
  // The test is one-sided: the first row has the runs, the second is its neighbour. RunPatterns
  // passes the row above to find where a segment starts and the row below to find where it stops.
  if (!a.empty() && b.empty()) return true;
  if (a.size() < 3 || (b.size() != 1 && b.size() != 2)) return false;
  if (b.size() == 1) return matches(a.front(), b[0]) || matches(a.back(), b[0]);
  return matches(a.front(), b.front()) && matches(a.back(), b.back());
}

Runs RowRuns(const CImage& image, int y, const RECT& box) {
  Runs runs(kRowRuns);
  const int count = GetRuns(image.Row(y), runs.data(), kRowRuns, box.left, box.right);
  // A negative count from GetRuns becomes an empty row.
  runs.resize(std::max(count, 0));
  return runs;
}

bool Splits(const Runs& one, const Runs& two) {
  if (one.size() != 1 || two.size() != 2) return false;
  // The two runs must lie on either side of the middle: a run from 10 to 20 needs one run that
  // ends before 15 and one that starts after it.
  const int middle = one[0].start + (one[0].end - one[0].start) / 2;
  return two[0].end < middle && middle < two[1].start;
}

// The ends of the runs where a stroke segment starts (even entries) and where it stops (odd ones), read as pairs:
// edges that stay in step make a zig-zag, edges that move on make a staircase.
void CountEdgePatterns(FillingContext& context, const std::array<int, kEdgeEntries>& edges, const RECT& box) {
  // The set entries are packed together, with the distance of each from the one before, so pairs
  // can be compared as neighbours.
  std::vector<int> marks, gaps;
  int previous = -1;
  for (int i = 0; i < kMarkedEntries; ++i) {
    if (edges[i] == 0) continue;
    marks.push_back(edges[i]);
    gaps.push_back(previous < 0 ? -1 : i - previous);
    previous = i;
  }
  // The zero ends the walk below, which stops at the first mark of 0.
  marks.push_back(0);
  gaps.push_back(0);
  const auto mark = [&](int i) { return i < std::ssize(marks) ? marks[i] : 0; };
  const auto gap = [&](int i) { return i < std::ssize(gaps) ? gaps[i] : 0; };
  int pairs = 0, i = 0;
  while (mark(i) != 0 && i < kMarkedEntries - 1) {
    if (mark(i) == mark(i + 1)) {
      // The sequence -1, 1, 1, -1 with its outer marks one entry away is a notch; its two equal
      // marks are not a pair, so the walk moves on by one only.
      const bool notch = i >= 2 && i <= 125 && mark(i) == 1 && mark(i - 1) == -1 && mark(i + 2) == -1 && gap(i) == 1 &&
                         gap(i + 2) == 1;
      if (notch) {
        ++i;
      } else {
        ++pairs;
        i += 2;
      }
    } else {
      ++i;
    }
  }
  // The marks 1, 1, -1, -1, 1, -1, 1, -1 end with i = 8 and two pairs, which makes one zig-zag and
  // (4 - 2) / 2 = 1 stair step.
  const int zigzag_pairs = pairs / 2, stair_steps = (i / 2 - pairs) / 2;
  // Small objects are counted apart, because MeasureDotZone decides later whether their zig-zags
  // belong in the totals.
  const bool large = Width(box) >= 3 * context.dot_max_width || Height(box) >= context.dot_max_height;
  (large ? context.stairs : context.small_stairs) += stair_steps;
  (large ? context.zigzags : context.small_zigzags) += zigzag_pairs;
}

void MarkRuns(std::array<int, kEdgeEntries>& edges, const Runs& runs, int left, bool closing) {
  for (const PixelRun& run : runs) {
    // Columns from 128 on would index past the array: column 127 uses entries 254 and 255.
    if (run.end - left >= kMarkedEntries) continue;
    // Closing edges have the opposite signs. For a run from 14 to 18 in a box at left 10, opening
    // sets entry 8 to -1 and entry 16 to 1; closing sets entry 9 to 1 and entry 17 to -1.
    edges[2 * (run.start - left) + closing] = closing ? 1 : -1;
    edges[2 * (run.end - left) + closing] = closing ? -1 : 1;
  }
}

void RunPatterns(FillingContext& context) {
  const CImage& image = *context.image;
  const int bytes = static_cast<int>(image.GetBytesPerLine());
  for (const FillRecord& record : context.comps) {
    const RECT& box = record.box;
    const int w = Width(box), h = Height(box);
    // Dot-sized objects are only counted; they are too small to show stroke rows.
    if (w < context.dot_max_width && h < context.dot_max_height) {
      ++context.small_objects;
      continue;
    }
    if (h == 0) continue;
    Runs previous;
    bool in_segment = false;
    int segment_start = 0;
    std::array<int, kEdgeEntries> edges{};
    for (int row = 0; row < h; ++row) {
      const Runs current = RowRuns(image, box.top + row, box);
      const bool last = row == h - 1;
      // A stroke may split just below its top row or join in its bottom row. From three rows on
      // these are different pairs of rows, so one pair is not tested as both.
      if (h >= 3 && ((row == 1 && Splits(previous, current)) || (last && Splits(current, previous))))
        ++context.split_joins;
      // Before the first row the previous one is empty, so a first row with ink opens a segment at
      // once.
      if (!in_segment && RunsLink(context, current, previous)) {
        in_segment = true;
        segment_start = row;
        edges.fill(0);
        MarkRuns(edges, current, box.left, false);
      }
      if (in_segment) {
        // The byte count cancels out, which leaves a fortieth of the resolution, 8 rows at 300
        // dpi. A segment that long no longer closes, and as in_segment stays set, no other opens
        // in this object.
        const bool endless = (row - segment_start) * bytes >= context.xres * bytes / 40;
        if (!endless && (last || RunsLink(context, previous, current))) {
          // In the last row the segment ends with that row itself; elsewhere it ended with the row
          // before, which is the one that found no continuation.
          MarkRuns(edges, last ? current : previous, box.left, true);
          CountEdgePatterns(context, edges, box);
          in_segment = false;
        }
      }
      previous = current;
    }
  }
}

bool Meets(const RECT& a, const RECT& b) { return IsOverlapRects(a, b); }

// The records after `index` whose tops lie above the window's bottom.
template <class Test>
bool AnyFollowing(const std::vector<FillRecord>& records, size_t index, const RECT& window, Test test) {
  // Stopping at the first record below the window is right only for records ordered by their tops;
  // the components are in the order in which ImageSegmentation delivered them.
  for (size_t k = index + 1; k < records.size() && records[k].box.top < window.bottom; ++k) {
    if (Meets(window, records[k].box) && test(records[k].box)) return true;
  }
  return false;
}

// A row of ten or more objects at one spacing is printed by the pins of one sweep.
void JudgeRow(FillingContext& context, std::vector<FillRecord> chain, int wide) {
  const int n = static_cast<int>(chain.size());
  if (n < kLeastChain) return;
  // RowChains appends exact dots at the end, so the chain must be put in order from left to right
  // before gaps are measured.
  std::ranges::sort(chain, {}, [](const FillRecord& member) { return member.box.left; });
  int reference = chain[1].box.left - chain[0].box.right, regular = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const int gap = chain[k + 1].box.left - chain[k].box.right;
    const bool is_regular = std::abs(reference - gap) < context.xres / 100 &&
                            std::abs(chain[k + 1].box.top - chain[k].box.top) < context.yres / 100;
    if (is_regular) {
      ++regular;
    } else {
      // An odd gap becomes the new reference, so a single wide space costs two pairs: gaps of 6,
      // 6, 7, 20, 6, 6 give four regular ones.
      reference = gap;
    }
  }
  // A chain of ten has nine gaps, of which seven must be regular.
  if (regular >= MostOf(n)) {
    context.chained_dots += n - wide;
    context.chained_wide += wide;
  }
}

void RowChains(FillingContext& context) {
  const int x = context.xres, y = context.yres, band = y / 75;
  const RECT image = context.image->Bounds();
  std::vector<FillRecord> chain;
  int wide = 0;
  const auto level_with = [&](const RECT& a, const RECT& b) {
    return std::abs(a.top - b.top) < band && std::abs(a.bottom - b.bottom) < band;
  };
  for (size_t i = 0; i < context.comps.size(); ++i) {
    const RECT& r = context.comps[i].box;
    // Objects too large for a dot or a short dash neither join a chain nor break it.
    if (Height(r) >= context.dot_max_height || Width(r) >= 3 * context.dot_max_width) continue;
    const RECT window = {std::max(r.left - x / 25, 0), r.top, std::min(r.right + x / 25, image.right),
                         std::min(r.bottom + y / 30, image.bottom)};
    // An object nearby that is not level with this one shows that it is part of a character, not
    // of a row. At 300 dpi level means less than 4 pixels apart at top and bottom.
    const bool out_of_row = AnyFollowing(context.comps, i, window, [&](const RECT& other) {
      return std::abs(other.top - r.top) >= band || std::abs(other.bottom - r.bottom) >= band;
    });
    if (out_of_row) continue;
    // The comparison is with the first member, so a chain cannot drift slowly up or down.
    if (chain.empty() || level_with(r, chain.front().box)) {
      chain.push_back({r});
      wide += Width(r) > context.dot_max_width;
      continue;
    }
    // Exact dots were rejected as components and are missing from the loop, so the level ones are
    // added before the row is judged.
    for (const FillRecord& dot : context.exact_dots) {
      if (level_with(dot.box, chain.front().box)) chain.push_back(dot);
    }
    JudgeRow(context, std::move(chain), wide);
    chain = {{r}};
    wide = 0;
  }
  JudgeRow(context, std::move(chain), wide);
}

bool ColumnChains(const FillingContext& context, std::vector<RECT> column) {
  const int n = static_cast<int>(column.size());
  if (n < kLeastChain) return false;
  std::ranges::sort(column, {}, &RECT::left);
  const int x = context.xres, y = context.yres;
  int regular = 0;
  for (size_t first = 0; first < column.size();) {
    size_t end = first + 1;
    // Here each object is compared with its neighbour in the sorted list, so a group may be wider
    // than the tolerance as a whole.
    while (end < column.size() && std::abs(column[end].left - column[end - 1].left) <= x / 75 &&
           std::abs(column[end].right - column[end - 1].right) <= x / 75)
      ++end;
    if (end - first >= kLeastColumnGroup) {
      std::vector<RECT> group(column.begin() + first, column.begin() + end);
      // Sorted by top, because the gaps of a column run downwards.
      std::ranges::sort(group, {}, &RECT::top);
      int reference = group[1].top - group[0].bottom;
      for (size_t k = 0; k + 1 < group.size(); ++k) {
        const int gap = group[k + 1].top - group[k].bottom;
        const bool is_regular =
            std::abs(reference - gap) < y / 100 && std::abs(group[k + 1].left - group[k].left) < x / 100;
        if (is_regular) {
          ++regular;
        } else {
          reference = gap;
        }
      }
    }
    first = end;
  }
  // The share is taken of all objects, not only of those in groups: 12 objects need 9 regular
  // pairs, and two even columns of six give 10.
  return regular >= MostOf(n);
}

void IsolatedColumns(FillingContext& context) {
  const int x = context.xres, y = context.yres;
  const RECT image = context.image->Bounds();
  std::vector<RECT> column;
  for (size_t i = 0; i < context.comps.size(); ++i) {
    const RECT& r = context.comps[i].box;
    if (Width(r) >= context.dot_max_width || Height(r) >= context.dot_max_height) continue;
    const RECT window = Intersection({r.left - x / 30, r.top - y / 25, r.right + x / 30, r.bottom + y / 25}, image);
    const bool out_of_column = AnyFollowing(context.comps, i, window, [&](const RECT& other) {
      return std::abs(other.left - r.left) >= x / 75 || std::abs(other.right - r.right) >= x / 75;
    });
    if (!out_of_column) column.push_back(r);
  }
  // All or nothing: either every isolated object counts as chained or none does.
  if (!column.empty() && ColumnChains(context, column)) context.chained_dots += static_cast<int>(column.size());
}

}  // namespace

// The caller must set the image and zone_rect and size the height histogram. The lists are emptied
// for each zone, while stairs, zig-zags, rejects, small objects and chained dots go on adding up
// over the zones.
void MeasureDotZone(FillingContext& context) {
  context.comps.clear();
  context.exact_dots.clear();
  context.small_dots.clear();
  context.counted_comps = 0;
  context.small_stairs = context.small_zigzags = 0;
  const ImageReadLock reading(*context.image);
  // The count is already 0 here, so an image that cannot be locked looks like an empty zone to the
  // caller.
  if (!reading) return;
  ImageSegmentation(context.image, &context.zone_rect,
                    [&](const ImageObject& object) { return TakeDotComponent(context, object.box); });
  context.counted_comps = static_cast<int>(context.comps.size());
  if (context.comps.empty()) return;
  RunPatterns(context);
  // The wide total runs over all zones, so only the difference belongs to this one.
  const int wide_before = context.chained_wide;
  RowChains(context);
  IsolatedColumns(context);
  const int wide = context.chained_wide - wide_before;
  // With 90 components, 31 wide ones in chains leave 59 to be counted; with 30 all 90 stay, and
  // the zig-zags of small objects join the totals.
  if (wide > context.counted_comps / 3) {
    context.counted_comps -= wide;
  } else {
    context.zigzags += context.small_zigzags;
  }
}

}  // namespace velmora
