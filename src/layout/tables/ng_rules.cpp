// The page's rule lines as the search uses them: horizontal, vertical, and the dashed or dotted horizontal ones.
#include <algorithm>
#include <cmath>

#include "layout/tables/ng_words.h"
#include "page/page.h"
#include "preprocess/lines/rule_line.h"

namespace velmora {
namespace {

// Sorts a page's rule lines into the table's arrays: hLines from the bottom up, vLines from right
// to left, and thirdLines for broken horizontal ones in the order they came. NgCollectRuleLines
// then draws the widths of solid and of double lines to at most three classes each, and only
// afterwards lets CoverDerivedLines compare derived lines with the arrays, so a line added at that
// point keeps its own width.
constexpr int kCoverTolerance = 10;  // pixels
constexpr int kWidthClassSpread = 2;
constexpr int kLookedAtWidths = 64;

int MiddleY(const RECLINE& line) { return (line.y1 + line.y2) / 2; }
int MiddleX(const RECLINE& line) { return (line.x1 + line.x2) / 2; }
bool IsBroken(RLSTYLE style) { return style == LS_DASHED || style == LS_DOTTED; }

RECLINE Copy(const RLINE& line) {
  RECLINE copy;
  copy.x1 = line.x1, copy.y1 = line.y1, copy.x2 = line.x2, copy.y2 = line.y2;
  copy.width = line.width;
  copy.style = line.style;
  copy.mark = kNotPlaced;
  return copy;
}

// Keeps the array in decreasing order of the middle; `key` gives it.
template <class Key>
void InsertDescending(std::vector<RECLINE>& lines, const RECLINE& line, Key key) {
  // Equal middles go behind those already present: into 90, 60, 30 a new 60 is put just before the
  // 30.
  auto place = lines.end();
  while (place != lines.begin() && key(line) > key(*(place - 1))) --place;
  lines.insert(place, line);
}

// A derived line that a collected one already covers loses its mark on the page; any other joins the array.
void CoverDerivedLines(NGTABLE& table, std::span<const RLINE> lines, bool horizontal) {
  const uint16_t mask = horizontal ? RL_DERIVED_HORIZONTAL_MASK : RL_DERIVED_VERTICAL_MASK;
  std::vector<RECLINE>& array = horizontal ? table.hLines : table.vLines;
  auto middle = [&](const RECLINE& line) { return horizontal ? MiddleY(line) : MiddleX(line); };
  auto start = [&](const RECLINE& line) { return horizontal ? line.x1 : line.y1; };
  auto end = [&](const RECLINE& line) { return horizontal ? line.x2 : line.y2; };
  std::vector<int> uncovered;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const RLINE& line = lines[i];
    if (!(line.flags & mask) || (line.flags & RL_UNUSED) || line.tag == 0) continue;
    const RECLINE copy = Copy(line);
    bool any = false;
    int low = INT32_MAX, high = INT32_MIN;
    for (const RECLINE& collected : array) {
      if (std::abs(middle(collected) - middle(copy)) > kCoverTolerance) continue;
      any = true;
      low = std::min(low, start(collected));
      high = std::max(high, end(collected));
    }
    // The collected lines near this height or position count as one stretch, whatever gaps lie
    // between them. Pieces from 100 to 300 and from 400 to 600 cover a derived line from 95 to
    // 605, since each end may stand out by less than 10 pixels.
    if (any && start(copy) > low - kCoverTolerance && end(copy) < high + kCoverTolerance) {
      RLINE cleared = line;
      cleared.tag = 0;
      // The index counts within `lines`, so the caller must pass the page's own full list in its
      // order.
      table.page->SetLine(i, cleared);
    } else {
      uncovered.push_back(i);
    }
  }
  // Added only after the loop, so that derived lines are not measured against one another.
  for (const int i : uncovered) InsertDescending(array, Copy(lines[i]), middle);
}

}  // namespace

void NgCollectRuleLines(NGTABLE& table, std::span<const RLINE> lines) {
  if (lines.empty()) return;
  CMean solid, double_widths;
  for (const RLINE& line : lines) {
    if ((line.flags & RL_UNUSED) || (table.mode != 2 && line.tag == 0) || line.style == LS_OTHER) continue;
    RECLINE copy = Copy(line);
    if (IsHorizontal(line)) {
      if (IsBroken(line.style)) {
        table.thirdLines.push_back(copy);
        continue;
      }
      auto place = table.hLines.end();
      while (place != table.hLines.begin() &&
             (MiddleY(copy) > MiddleY(*(place - 1)) ||
              (MiddleY(copy) == MiddleY(*(place - 1)) && MiddleX(copy) >= (place - 1)->x1))) {
        --place;
      }
      table.hLines.insert(place, copy);
    } else {
      // Width 0 keeps a broken vertical line out of the width classes and out of the snapping,
      // while it still takes part as a line.
      if (IsBroken(line.style)) copy.width = 0;
      // Lines that arrive nearly in order are simply appended, so neighbours in vLines may stand
      // up to 5 pixels out of order: after 200, a middle of 205 is appended and one of 206 is
      // inserted.
      if (table.vLines.empty() || MiddleX(copy) <= MiddleX(table.vLines.back()) + 5) {
        table.vLines.push_back(copy);
      } else {
        InsertDescending(table.vLines, copy, MiddleX);
      }
    }
    if (copy.width != 0) {
      if (copy.style == LS_SOLID) solid.Add(copy.width);
      if (copy.style == LS_DOUBLE) double_widths.Add(copy.width);
    }
  }
  NgQuantiseLineWidths(table, solid, LS_SOLID);
  NgQuantiseLineWidths(table, double_widths, LS_DOUBLE);
  if (table.page) {
    CoverDerivedLines(table, lines, true);
    CoverDerivedLines(table, lines, false);
  }
}

void NgQuantiseLineWidths(NGTABLE& table, const CMean& widths, RLSTYLE style) {
  // The accumulator keeps only its ends, so the samples are gathered again from the lines themselves.
  std::vector<int> samples;
  for (const auto* array : {&table.hLines, &table.vLines}) {
    for (const RECLINE& line : *array) {
      if (line.width != 0 && line.style == style) samples.push_back(line.width);
    }
  }
  if (widths.Count() < 2 || samples.size() < 2) return;
  std::ranges::sort(samples);
  const int n = static_cast<int>(samples.size());
  int low_end = 0;
  while (low_end < std::min(n, kLookedAtWidths) && samples[low_end] <= samples[0] + kWidthClassSpread) ++low_end;
  // When all the widths looked at fall in the low class, one is given back so that the high class
  // is not empty.
  if (low_end == std::min(n, kLookedAtWidths)) --low_end;
  int high_start = n;
  while (high_start > low_end && samples[high_start - 1] >= samples[n - 1] - kWidthClassSpread) --high_start;
  auto mean = [&](int from, int to) {
    if (to <= from) return 0;
    int64_t sum = 0;
    for (int i = from; i < to; ++i) sum += samples[i];
    return static_cast<int>(sum / (to - from));
  };
  // Widths 2, 3, 3, 8, 9 split into 2, 3, 3 and 8, 9 with nothing between; the means are 2 and 8,
  // and the classes become 2, 2, 8.
  int low = mean(0, low_end), mid = mean(low_end, high_start), high = mean(high_start, n);
  if (low_end == high_start) mid = low;
  int classes[3];
  if (low + kWidthClassSpread < mid) {
    if (mid < high - kWidthClassSpread) {
      classes[0] = low, classes[1] = mid, classes[2] = high;
    } else {
      // A middle class too near the high one is merged with it: 2, 2, 7, 8, 10 has means 2, 7 and
      // 9, and ends as 2, 8, 8.
      mid = mean(low_end, n);
      classes[0] = low, classes[1] = mid, classes[2] = mid;
    }
  } else {
    low = mean(0, high_start);
    if (low + kWidthClassSpread < high) {
      classes[0] = low, classes[1] = low, classes[2] = high;
    } else {
      classes[0] = classes[1] = classes[2] = mean(0, n);
    }
  }
  NgSnapLineWidths(table.hLines, style, classes[0], classes[1], classes[2]);
  NgSnapLineWidths(table.vLines, style, classes[0], classes[1], classes[2]);
}

void NgSnapLineWidths(std::span<RECLINE> lines, RLSTYLE style, int low, int middle, int high) {
  for (RECLINE& line : lines) {
    if (line.width == 0 || line.style != style) continue;
    const int width = line.width;
    int snapped;
    if (width >= middle) {
      // A tie goes to the larger class: with classes 2, 2, 8 a width of 5 is 3 away from both and
      // becomes 8.
      snapped = std::abs(width - middle) < std::abs(width - high) ? middle : high;
    } else {
      snapped = std::abs(width - low) < std::abs(width - middle) ? low : middle;
    }
    // Kept at 1 or more, because a width of 0 marks a line that the width steps pass over.
    line.width = static_cast<uint16_t>(std::max(snapped, 1));
  }
}

}  // namespace velmora
