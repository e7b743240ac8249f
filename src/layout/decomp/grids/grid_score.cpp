// Turns the counts of a table candidate into a verdict, and checks that its content behaves like a table's.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "image/image.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/segment/segmentation.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kTableScore = 100;
constexpr int kSureTableScore = 200;
constexpr int kMaxClutter = 4;

int ColumnPoints(int count) { return count >= 6 ? 200 : count >= 3 ? 25 * (count - 1) : 0; }
int RowPoints(int count) { return count >= 9 ? 200 : count >= 6 ? 150 : ColumnPoints(count); }

// A narrow column of row numbers before wide ones.
bool HasNumberColumn(std::span<const int> columns, int inch) {
  if (columns.size() < 4) return false;
  const int first = columns[1] - columns[0];
  const auto [narrower, wider] = std::minmax({columns[2] - columns[1], columns[3] - columns[2]});
  return first > inch / 5 && narrower > 3 * first && wider > 15 * first;
}

struct ColumnRun {
  int start, end;
};

// The stretches of the box over which many segments stand; none when no place has ten.
std::vector<ColumnRun> FindColumnRuns(const RECT& box, std::span<const DECOMPSEGM> segments, int min_width) {
  constexpr int kMinPeak = 10, kMinThreshold = 3;
  std::vector<int> counts(Width(box) + 1);
  for (const DECOMPSEGM& segment : segments) {
    const int end = std::min(segment.rect.right, box.right);
    for (int x = std::max(segment.rect.left, box.left); x < end; ++x) ++counts[x - box.left];
  }
  std::vector<ColumnRun> runs;
  const int peak = std::ranges::max(counts);
  if (peak < kMinPeak) return runs;
  const int threshold = std::max(peak / 5, kMinThreshold);
  for (int x = 0, start = 0; x <= Width(box); ++x) {
    if (counts[x] > threshold) continue;
    if (x - start > min_width) runs.push_back({start, x});
    start = x + 1;
  }
  return runs;
}

class Spread {
 public:
  void Add(int64_t value) { ++count_, sum_ += value, squares_ += value * value; }
  float Mean() const { return static_cast<float>(sum_ / count_); }
  float Deviation() const { return std::sqrt(std::max(0.0f, static_cast<float>(squares_ / count_) - Mean() * Mean())); }

 private:
  int64_t count_ = 0, sum_ = 0, squares_ = 0;
};

// False for a large box of even columns with narrow, even gaps: running text.
bool DecompColumnRunScore(const RECT& box, SIZE inch, std::span<const DECOMPSEGM> segments) {
  constexpr double kScale = 1e6, kTextColumnsScore = 100;
  constexpr float kSingleGapSpread = 0.01f;
  if (Width(box) < 4 * inch.cx || Height(box) < 4 * inch.cy) return true;
  const std::vector<ColumnRun> runs = FindColumnRuns(box, segments, inch.cx / 30);
  if (runs.size() < 2) return true;

  Spread widths, gaps;
  for (size_t i = 0; i < runs.size(); ++i) {
    widths.Add(runs[i].end - runs[i].start);
    if (i > 0) gaps.Add(runs[i].start - runs[i - 1].end);
  }
  const float width_spread = widths.Deviation() / widths.Mean();
  const float gap_share = gaps.Mean() / widths.Mean();
  const float gap_spread = runs.size() > 2 ? gaps.Deviation() / widths.Mean() : kSingleGapSpread;
  const double gap_count = static_cast<double>(runs.size() - 1);
  return std::sqrt(gap_count) * width_spread * gap_share * gap_spread * kScale > kTextColumnsScore;
}

// An empty form: a little text in every cell of the first row.
bool HasHeaderRow(const GridCandidate& grid, const RECT& box, SIZE inch, std::span<const DECOMPSEGM> segments) {
  constexpr int kMaxHeaderSegments = 4;
  const std::vector<int>&rows = grid.rows, &columns = grid.columns;
  if (rows.size() <= 2 || columns.size() <= 4) return false;
  if (rows[0] > box.top + inch.cy / 20 || rows[1] > rows[0] + inch.cy) return false;
  if (columns.front() > box.left + inch.cx / 20 || columns.back() < box.right - inch.cx / 20) return false;
  for (size_t i = 1; i < columns.size(); ++i) {
    const RECT cell{columns[i - 1], box.top, columns[i], rows[1]};
    const auto count = std::ranges::count_if(segments, [&](const DECOMPSEGM& text) { return Inside(cell, text.rect); });
    if (count == 0 || count > kMaxHeaderSegments) return false;
  }
  return true;
}

bool SegmentBox(const DECOMPSTATE& state, const CImage& image, const RECT& box, Segmentation& text) {
  const RECT area = Intersection(box, image.Bounds());
  const SegmentOptions options{.exclude_border_objects = state.doGrids, .measure_clutter = true};
  return !IsEmpty(area) && !Failed(DecompSegment(image, &area, options, text));
}

// Whether the box holds `needed` pieces of text, which do not stand in text columns.
bool DecompTextColumnsTest(const DECOMPSTATE& state, const CImage& image, const GridCandidate& grid, const RECT& box,
                           int needed) {
  Segmentation text;
  if (!SegmentBox(state, image, box, text)) return false;
  if (!DecompColumnRunScore(box, image.GetResolution(), text.segments)) return false;

  const auto wide = std::ranges::count_if(text.segments, [&](const DECOMPSEGM& segment) {
    return segment.rect.left < box.left + Width(box) / 5 && segment.rect.right > box.right - Width(box) / 5;
  });
  if (text.box_area > 8 * Area(box) / 10) needed = 3 * needed / 4;
  if (std::ssize(text.segments) + wide >= needed && text.clutter <= kMaxClutter) return true;
  return HasHeaderRow(grid, box, image.GetResolution(), text.segments);
}

// A page-sized form: many cells at the top, over one large and nearly empty cell.
bool IsFormHead(const DECOMPSTATE& state, const CImage& image, const GridCandidate& grid) {
  constexpr size_t kMinCells = 13, kMaxBodyLines = 4;
  constexpr int kNeededTexts = 5;
  if (grid.cells.size() < kMinCells) return false;
  const RECT &box = grid.box, &body = grid.cells.back();
  if (body.left != box.left || body.right != box.right || Height(body) <= 8 * Height(box) / 10) return false;
  Segmentation text;
  if (!SegmentBox(state, image, body, text)) return false;
  if (text.clutter > kMaxClutter || text.segments.size() > kMaxBodyLines) return false;
  return DecompTextColumnsTest(state, image, grid, {box.left, box.top, box.right, body.top}, kNeededTexts);
}

// Whether a cell has a column separator for a wall; a boxed label inside the candidate closes a cell of its own.
bool HasColumnCell(const GridCandidate& grid) {
  const auto on_separator = [&](int x) { return std::ranges::find(grid.columns, x) != grid.columns.end(); };
  return std::ranges::any_of(grid.cells,
                             [&](const RECT& cell) { return on_separator(cell.left) || on_separator(cell.right); });
}

// Whether the text between a candidate's column rules stands in rows across them, as the cells of a table whose only
// rules are its column rules and the rule under its head: most of its lines stand on a row with a line of a
// neighbouring column, and on three rows at least. The labels between the grid lines of a map or chart stand in no
// such rows, and lines that run over a rule belong to no column. Columns of prose stand in rows as well, line by line,
// but their lines fill their columns' width, which is wider than a cell's.
bool StandsInRowsAcrossRules(const DECOMPSTATE& state, const CImage& image, const GridCandidate& grid) {
  constexpr int kLeastRows = 3, kLeastSharePercent = 67, kFullLinePercent = 85;
  constexpr int kProseLineTenths = 15;  // of an inch
  const SIZE inch = image.GetResolution();
  std::vector<int> edges{grid.box.left};
  for (const int x : grid.columns) {
    if (x - edges.back() > inch.cx / 4 && grid.box.right - x > inch.cx / 4) edges.push_back(x);
  }
  edges.push_back(grid.box.right);
  if (edges.size() < 3) return false;
  Segmentation text;
  if (!SegmentBox(state, image, grid.box, text)) return false;

  // The column of each line by its middle; a line over a rule stands in none.
  const int reach = inch.cx / 30;
  std::vector<std::pair<const DECOMPSEGM*, size_t>> placed;
  for (const DECOMPSEGM& segment : text.segments) {
    if (Height(segment.rect) > inch.cy / 2) continue;
    const auto over_rule = [&](int x) { return segment.rect.left < x - reach && segment.rect.right > x + reach; };
    if (std::any_of(edges.begin() + 1, edges.end() - 1, over_rule)) return false;
    const int middle = (segment.rect.left + segment.rect.right) / 2;
    const size_t column = std::upper_bound(edges.begin(), edges.end(), middle) - edges.begin() - 1;
    if (column < edges.size() - 1) placed.emplace_back(&segment, column);
  }
  if (placed.empty()) return false;

  // Prose: most lines of a column wide and as wide as the column's text.
  for (size_t column = 0; column + 1 < edges.size(); ++column) {
    int left = INT32_MAX, right = INT32_MIN, lines = 0, full = 0;
    for (const auto& [segment, at] : placed) {
      if (at != column) continue;
      left = std::min(left, segment->rect.left), right = std::max(right, segment->rect.right), ++lines;
    }
    if (lines == 0 || 10 * (right - left) < kProseLineTenths * inch.cx) continue;
    for (const auto& [segment, at] : placed)
      full += at == column && 100 * Width(segment->rect) >= kFullLinePercent * (right - left);
    if (2 * full > lines) return false;
  }

  const auto on_one_row = [](const RECT& a, const RECT& b) {
    return 2 * OverlapHeight(a, b) >= std::min(Height(a), Height(b));
  };
  int in_rows = 0;
  std::vector<RECT> rows;
  for (const auto& [segment, column] : placed) {
    const bool beside = std::ranges::any_of(placed, [&](const auto& other) {
      const bool neighbour = other.second + 1 == column || column + 1 == other.second;
      return neighbour && on_one_row(segment->rect, other.first->rect);
    });
    if (!beside) continue;
    ++in_rows;
    if (std::ranges::none_of(rows, [&](const RECT& row) { return on_one_row(row, segment->rect); })) {
      rows.push_back(segment->rect);
    }
  }
  return std::ssize(rows) >= kLeastRows && 100 * in_rows >= kLeastSharePercent * std::ssize(placed);
}

int NeededTexts(int column_count, int row_count) {
  if (row_count <= 2) return column_count / 2;
  const int needed = std::max(column_count, row_count) + 2;
  return needed == 5 ? 4 : needed;  // two by two cells hold only four
}

}  // namespace

TableConfidence DecompGridScore(const DECOMPSTATE& state, const CImage& image, const GridCandidate& grid,
                                int column_count, int row_count, bool text_test) {
  constexpr int kNumberColumnPoints = 50;
  // Rules across the box only at its borders, if at all, and none that close a cell with the column rules: columns
  // alone are the grid lines of a map or a chart as often as a table's, and their labels would be read as cells.
  // Columns of text between such rules make a table only where their lines stand in rows across the rules.
  constexpr int kBorderRows = 2;
  if (row_count <= kBorderRows && !HasColumnCell(grid)) {
    return StandsInRowsAcrossRules(state, image, grid) ? kLikelyTable : kNoTable;
  }
  const SIZE inch = image.GetResolution();
  const bool page_sized = Width(grid.box) > 5 * inch.cx && Height(grid.box) > 8 * inch.cy;
  int score = ColumnPoints(column_count) + RowPoints(row_count);
  if (HasNumberColumn(grid.columns, inch.cx)) score += kNumberColumnPoints;
  if (page_sized) score = score * 4 / 5;
  score += static_cast<int>(6 * grid.cells.size() / 10);

  if (score < kTableScore) {
    return score >= kTableScore / 2 && page_sized && IsFormHead(state, image, grid) ? kLikelyTable : kNoTable;
  }
  if (text_test && !DecompTextColumnsTest(state, image, grid, grid.box, NeededTexts(column_count, row_count))) {
    return kNoTable;
  }
  return score > kSureTableScore ? kSureTable : kLikelyTable;
}

}  // namespace velmora
