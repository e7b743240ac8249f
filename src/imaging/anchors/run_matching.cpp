/*
 * Scores a scaled pattern at every tried position from run lengths instead of pixels. ExtractRuns
 * turns a rectangle into a RunTable; for each row of positions, MatchScaledRuns lets AddRunOverlap
 * record how the overlap of each pair of runs changes with the horizontal shift, then sweeps once
 * over the shifts, summing these changes into scores. Positions above the limit are thinned on the
 * way and once more by SuppressNonMaxima, which needs them sorted by y.
 */
#include "imaging/anchors/run_matching.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/runs.h"

namespace velmora {
namespace {

constexpr int kHalfScore = 500;  // the black and the white runs each give half of the score

// Rounds to the nearest whole number, for values that are not negative: 3 at a scale of 1.5 gives
// 5.
int Scaled(int value, double scale) { return static_cast<int>(value * scale + 0.5); }

// The runs of one kind of every pattern row, scaled.
std::vector<std::vector<int>> ScaledRuns(const RunTable& table, const std::vector<int>& ranges, double scale,
                                         int& total) {
  std::vector<std::vector<int>> rows(table.Rows());
  total = 0;
  for (int k = 0; k < table.Rows(); ++k) {
    for (int i = ranges[2 * k]; i + 1 < ranges[2 * k + 1]; i += 2) {
      // Both ends are scaled as positions, not as a start and a length, so a black run and the
      // white run beside it still meet at the same pixel.
      const int start = Scaled(table.runs[i], scale), end = Scaled(table.runs[i + 1], scale);
      rows[k].push_back(start);
      rows[k].push_back(end);
      total += end - start;
    }
  }
  // The total becomes a divisor, and a pattern without runs of this kind would make it 0.
  total = std::max(total, 1);
  return rows;
}

// The rows of positions from the middle outward, so that the likeliest ones are scored first.
std::vector<int> RowsFromTheMiddle(int first, int count) {
  std::vector<int> rows;
  // For first = 10 and count = 4 the order is 12, 13, 11, 10. The count must be at least 1, since
  // the middle is pushed unconditionally.
  const int middle = (2 * first + count) / 2;
  rows.push_back(middle);
  for (int step = 1; static_cast<int>(rows.size()) < count; ++step) {
    if (middle + step < first + count) rows.push_back(middle + step);
    if (middle - step >= first && static_cast<int>(rows.size()) < count) rows.push_back(middle - step);
  }
  return rows;
}

// Of two matches closer than half the pattern both ways the weaker goes, and on a tie the later in
// the list. Score 0 can mark a dropped match because real ones exceed an unsigned limit and so are
// at least 1.
void SuppressNonMaxima(std::vector<RunMatch>& matches, int half_width, int half_height) {
  for (size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].score == 0) continue;
    for (size_t j = i + 1; j < matches.size(); ++j) {
      if (matches[j].score == 0) continue;
      // Holds only for matches sorted by y: all later ones are at least as far down.
      if (matches[j].y >= matches[i].y + half_height) break;
      if (std::abs(matches[j].x - matches[i].x) >= half_width) continue;
      if (matches[i].score < matches[j].score) {
        matches[i].score = 0;
        break;
      }
      matches[j].score = 0;
    }
  }
  std::erase_if(matches, [](const RunMatch& match) { return match.score == 0; });
}

}  // namespace

bool ExtractRuns(const CImage& image, const RECT& rect, RunTable& table) {
  table = {};
  const ImageReadLock reading(image);
  if (!reading) return false;
  const int width = Width(rect);
  RunReader reader(rect.left, rect.right);
  for (int y = rect.top; y < rect.bottom; ++y) {
    const auto runs = reader.Black(image.Row(y));
    std::vector<int>& out = table.runs;
    if (runs.empty()) {
      const int begin = static_cast<int>(out.size());
      out.push_back(0);
      out.push_back(width);
      table.white.insert(table.white.end(), {begin, begin + 2});
      table.black.insert(table.black.end(), {begin + 2, begin + 2});
      continue;
    }
    const int begin = static_cast<int>(out.size());
    const bool begins_white = runs.front().start > rect.left;
    if (begins_white) out.push_back(0);
    const int black_begin = static_cast<int>(out.size());
    for (const PixelRun& run : runs) {
      out.push_back(run.start - rect.left);
      out.push_back(run.end - rect.left);
    }
    const int black_end = static_cast<int>(out.size());
    const bool ends_white = runs.back().end < rect.right;
    if (ends_white) out.push_back(width);
    // Black and white ranges share the same numbers, shifted by one entry. With width 10 and black
    // at 2-4 and 7-10, the row holds 0, 2, 4, 7, 10: black takes entries 1 to 4, white entries 0
    // to 3, that is 0-2 and 4-7.
    const int white_begin = begins_white ? begin : black_begin + 1;
    const int white_end = ends_white ? black_end + 1 : black_end - 1;
    table.black.insert(table.black.end(), {black_begin, black_end});
    table.white.insert(table.white.end(), {white_begin, white_end});
  }
  return true;
}

void AddRunOverlap(int a, int b, int c, int d, int* histogram, int size, int* slope, int* value) {
  // The overlap rises by 1 a step from u, stays at m from u + m to v - m, and falls to 0 at v.
  // Page run [10, 16) and pattern run [2, 5) give u = 5, m = 3, v = 14, so changes of slope at 5,
  // 8, 11 and 14. The branches below differ in which of these points already lie left of shift 0.
  const int u = a - d, v = b - c, m = std::min(b - a, d - c);
  auto add = [&](int x, int amount) {
    // A change beyond the histogram affects only shifts that are not swept.
    if (x < size) histogram[x] += amount;
  };
  if (u >= 0) {
    add(u, 1), add(u + m, -1), add(v - m, -1), add(v, 1);
  } else if (u + m >= 0) {
    *slope += 1, *value += d - a;
    add(u + m, -1), add(v - m, -1), add(v, 1);
  } else if (v - m >= 0) {
    *value += m;
    add(v - m, -1), add(v, 1);
  } else if (v >= 0) {
    *slope -= 1, *value += v;
    add(v, 1);
  }
}

std::vector<RunMatch> MatchScaledRuns(SIZE pattern_size, const RunTable& pattern_black, const RunTable& pattern_white,
                                      const RECT& window, const RunTable& page, int scale_percent, unsigned limit) {
  const double scale = scale_percent / 100.0;
  int black_total = 0, white_total = 0;
  const auto black_rows = ScaledRuns(pattern_black, pattern_black.black, scale, black_total);
  const auto white_rows = ScaledRuns(pattern_white, pattern_white.white, scale, white_total);
  const int scaled_width = Scaled(pattern_size.cx, scale), scaled_height = Scaled(pattern_size.cy, scale);
  const int window_width = Width(window);
  // The scaled pattern must be smaller than the window both ways, or there are no positions to
  // score.
  const int across = window_width - scaled_width;
  const int row_count = (window.bottom - scaled_height) - window.top;
  std::vector<RunMatch> matches;
  if (across < 1 || row_count < 1) return matches;

  const int size = window_width + 1;
  std::vector<int> black_histogram(size), white_histogram(size);
  const int pattern_rows = std::min({static_cast<int>(pattern_size.cy), pattern_black.Rows(), pattern_white.Rows()});
  for (const int y : RowsFromTheMiddle(window.top, row_count)) {
    std::fill(black_histogram.begin(), black_histogram.end(), 0);
    std::fill(white_histogram.begin(), white_histogram.end(), 0);
    int black_value = 0, black_slope = 0, white_value = 0, white_slope = 0;
    for (int k = 0; k < pattern_rows; ++k) {
      // Every pattern row is compared with one page row: at 50 percent, rows 0 to 3 fall on
      // offsets 0, 1, 1, 2. `page` must have been extracted from `window`, as its row 0 is taken
      // for window.top.
      const int page_row = y + Scaled(k, scale);
      if (page_row >= window.bottom) break;
      const int row = page_row - window.top;
      if (row >= page.Rows()) break;
      auto overlap = [&](const std::vector<int>& ranges, const std::vector<int>& pattern_runs, std::vector<int>& hist,
                         int& slope, int& value) {
        for (int i = ranges[2 * row]; i + 1 < ranges[2 * row + 1]; i += 2) {
          for (size_t j = 0; j + 1 < pattern_runs.size(); j += 2) {
            AddRunOverlap(page.runs[i], page.runs[i + 1], pattern_runs[j], pattern_runs[j + 1], hist.data(), size,
                          &slope, &value);
          }
        }
      };
      overlap(page.black, black_rows[k], black_histogram, black_slope, black_value);
      overlap(page.white, white_rows[k], white_histogram, white_slope, white_value);
    }
    for (int x = 0; x < across; ++x) {
      // Black and white weigh the same however much of each there is: 90 of 120 black and 300 of
      // 400 white give 375 + 375 = 750.
      const int score = black_value * kHalfScore / black_total + white_value * kHalfScore / white_total;
      if (static_cast<unsigned>(score) > limit) {
        RunMatch* last = matches.empty() ? nullptr : &matches.back();
        // Only the latest match is compared here, so neighbours found in other rows can remain
        // until the final suppression.
        if (last && std::abs(x - last->x) < scaled_width / 2 && std::abs(y - last->y) < scaled_height / 2) {
          if (last->score < score) *last = {x, y, score};
        } else {
          matches.push_back({x, y, score});
        }
      }
      // The slope is updated before the value, and both after scoring x, because entry x describes
      // the step from x to x + 1.
      black_slope += black_histogram[x];
      black_value += black_slope;
      white_slope += white_histogram[x];
      white_value += white_slope;
    }
  }
  std::stable_sort(matches.begin(), matches.end(), [](const RunMatch& a, const RunMatch& b) { return a.y < b.y; });
  SuppressNonMaxima(matches, scaled_width / 2, scaled_height / 2);
  // Until here x counts from the window's left edge, while y is already a page row.
  for (RunMatch& match : matches) match.x += window.left;
  return matches;
}

}  // namespace velmora
