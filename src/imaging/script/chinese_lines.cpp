/*
 * Picks the glyph rows and columns that look most like Chinese text and adds them to the
 * detector's selected_lines. CollectChineseLines first has ScoreRows and ScoreColumns fill one
 * Tally with ranked lists, group counts and reading-order sums, then uses those numbers to decide
 * whether rows, columns or both are offered. OfferRows and OfferColumns filter the ranked entries
 * and write to one shared, bounded table, in which the larger box wins and not the higher score.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/script/detector.h"
#include "imaging/script/layout_groups.h"

namespace velmora {
namespace {

// The lists keep their best few.
constexpr size_t kListBound = 8;
// Counts glyphs alone, whereas kFewestColumnElements also counts entry 0 of a column, so 6 here
// and 7 there set the same minimum.
constexpr int kFewestCandidateBoxes = 6;
// Decides which ranked list a row joins, while kLongGroup feeds the counts of long and short
// groups. A row of 5 glyphs therefore lands in short_rows yet raises long_row_count.
constexpr int kLongRow = 8;
constexpr int kLongGroup = 3;
constexpr double kGoodRowScore = 200.0;
constexpr double kManySegmentsPerBox = 12.0;
constexpr int kFewestColumnElements = 7;

struct ScoredEntry {
  // Index into detector.lines for a row, or into detector.columns.nodes for a column; only the
  // list holding the entry tells which. Neither container may change between scoring and offering.
  int group = 0;
  double score = 0;
};

// Sorted by score, best first; equal scores keep their order of arrival.
void InsertTopScored(std::vector<ScoredEntry>& list, ScoredEntry entry, size_t bound) {
  const auto place = std::ranges::find_if(list, [&](const ScoredEntry& kept) { return kept.score < entry.score; });
  // A full list turns away an entry that beats nothing. Otherwise the list grows one past the
  // bound at most, which the single pop_back removes.
  if (place == list.end() && list.size() >= bound) return;
  list.insert(place, entry);
  if (list.size() > bound) list.pop_back();
}

int LargerSide(const RECT& box) { return std::max(box.right - box.left, box.bottom - box.top); }

// Ranks by the larger side of the box and merely stores the score, so a long line of modest score
// can push out a short one that scored better. Among equal sizes the earlier entry stays ahead.
void InsertTopLine(std::vector<LineCandidate>& table, const RECT& box, std::vector<RECT> glyphs, double score,
                   size_t bound) {
  if (std::ssize(glyphs) < kFewestCandidateBoxes) return;
  const int size = LargerSide(box);
  const auto place =
      std::ranges::find_if(table, [&](const LineCandidate& kept) { return LargerSide(kept.box) < size; });
  if (place == table.end() && table.size() >= bound) return;
  table.insert(place, {box, score, std::move(glyphs)});
  if (table.size() > bound) table.pop_back();
}

std::vector<RECT> GlyphsOf(const LineBuilder& line) {
  std::vector<RECT> glyphs;
  // The links end at an index of 0 or less. The limit on the count also stops the walk should the
  // links form a loop.
  for (int e = line.head; e > 0 && std::ssize(glyphs) < line.Boxes(); e = line.elements[e].next) {
    glyphs.push_back(line.elements[e].box);
  }
  return glyphs;
}

std::vector<RECT> GlyphsOf(const Column& column) {
  std::vector<RECT> glyphs;
  // Entry 0 carries the box of the column as a whole, so the glyphs start at 1.
  for (size_t i = 1; i < column.elements.size(); ++i) glyphs.push_back(column.elements[i].box);
  return glyphs;
}

// Points for a glyph size that suits reading, against the vertical resolution.
int SizeBand(int size, int dpi_y) {
  // At 300 dpi the limits are a = 25, b = 40, 2a = 50, 2b = 80 and c = 100, so a glyph of 45
  // pixels earns 80 and one of 30 earns 60.
  const int a = dpi_y / 12, c = dpi_y / 3;
  const int b = static_cast<int>(dpi_y / 7.5);
  if (size >= a && size < b) return 60;
  if (size >= b && size < 2 * a) return 80;
  if (size >= 2 * a && size < 2 * b) return 70;
  if (size >= 2 * b && size < c) return 50;
  return size > c ? 30 : 0;
}

// Sorts its own copy, leaving the caller's order alone. An even count yields the upper middle
// value: 10, 12, 14, 20 gives 14.
int Median(std::vector<int> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[values.size() / 2];
}

double ShapeScore(double height, double width, int members, int ideal_members, double mean_value, int dpi_y) {
  // The bonus jumps from 0 to 50 at a mean of 10 and stops growing at 24, where it is 120.
  const double segments_bonus = mean_value >= 10 ? 5 * std::min(mean_value, 24.0) : 0;
  // Example at 300 dpi: height 40, width 38, 25 members of an ideal 30 and a mean of 12 give 60 -
  // 4 + 100 - 15 + 60 + 80 = 281. Long or lopsided groups can fall below zero.
  return 60 - 2 * std::abs(height - width) + 100 - 3 * std::abs(ideal_members - members) + segments_bonus +
         SizeBand(static_cast<int>(height), dpi_y);
}

struct Tally {
  std::vector<ScoredEntry> long_rows, short_rows, long_columns, short_columns;
  int row_order = 0, column_order = 0;
  int long_row_count = 0, short_row_count = 0, long_column_count = 0, short_column_count = 0;
  int row_members = 0, column_members = 0;
  bool long_column_exists = false;
};

void ScoreRows(const CLangShapeDetector& detector, Tally& tally) {
  for (size_t i = 0; i < detector.lines.size(); ++i) {
    const LineBuilder& line = detector.lines[i];
    // The first row is compared with itself, so its gap is minus its own height and it counts as
    // -1. Five rows, each clear below the last, thus sum to 4 - 1 = 3.
    const LineBuilder& before = detector.lines[i == 0 ? 0 : i - 1];
    const int members = line.Boxes();
    if (members <= 0) continue;
    const int median_h = Median(line.heights), median_w = Median(line.widths);
    const double mean_value = line.value_sum / members;
    const LineElement &first = line.elements[line.head], &last = line.elements[line.last];
    const LineElement &before_first = before.elements[before.head], &before_last = before.elements[before.last];
    // Rows lying more than ten glyph heights apart sideways say nothing about reading order and
    // leave row_order unchanged.
    if (first.box.left <= before_last.box.right + 10 * median_h &&
        before_first.box.left <= last.box.right + 10 * median_h) {
      const int first_gap = first.box.top - before_first.box.bottom, last_gap = last.box.top - before_last.box.bottom;
      // Both ends must be clear of the row before: gaps of 12 and -3 count as -1, so a slanted
      // overlap is not taken for good order.
      const int smaller = std::min(first_gap, last_gap);
      tally.row_order += smaller > 0 ? 1 : (smaller < 0 ? -1 : 0);
    }
    const double score = ShapeScore(median_h, median_w, members, 30, mean_value, detector.dpi_y);
    // The height limits guard the ranked lists only; the counts and member sums below include rows
    // of any size.
    if (median_h >= 16 && median_h <= 99) {
      InsertTopScored(members >= kLongRow ? tally.long_rows : tally.short_rows, {static_cast<int>(i), score},
                      kListBound);
    }
    (members >= kLongGroup ? tally.long_row_count : tally.short_row_count) += 1;
    tally.row_members += members;
  }
}

void ScoreColumns(const CLangShapeDetector& detector, Tally& tally) {
  const LineSet& set = detector.columns;
  int before = -1;
  for (int node = set.head; node > 0; node = set.nodes[node].next) {
    const Column& column = set.nodes[node].column;
    const int members = static_cast<int>(column.elements.size()) - 1;
    if (members <= 0) continue;
    double height = 0, width = 0, value = 0;
    for (size_t i = 1; i < column.elements.size(); ++i) {
      const RECT& box = column.elements[i].box;
      height += box.bottom - box.top;
      width += box.right - box.left;
      value += column.elements[i].value;
    }
    height /= members;
    width /= members;
    value /= members;
    const Column& previous = set.nodes[before == -1 ? node : before].column;
    const RECT &box = column.elements[0].box, &previous_box = previous.elements[0].box;
    // Rewards columns that run from left to right without overlap. As with rows, the first column
    // meets itself and counts as -1.
    tally.column_order += box.left > previous_box.right ? 1 : (box.left == previous_box.right ? 0 : -1);
    const double score = ShapeScore(height, width, members, 20, value, detector.dpi_y);
    if (width > 15 && width < 100) {
      const int previous_members = static_cast<int>(previous.elements.size()) - 1;
      // Short is relative here: after a column of 22 glyphs, one of 5 is still short, since 22 / 4
      // is 5.
      if (members < 4 || members <= previous_members / 4) {
        InsertTopScored(tally.short_columns, {node, score}, kListBound);
      } else {
        InsertTopScored(tally.long_columns, {node, score}, kListBound);
        tally.long_column_exists = true;
      }
    }
    (members >= kLongGroup ? tally.long_column_count : tally.short_column_count) += 1;
    tally.column_members += members;
    // Columns without members never get here, so the next column is compared with the last one
    // that had glyphs.
    before = node;
  }
}

void OfferRows(CLangShapeDetector& detector, const std::vector<ScoredEntry>& rows) {
  for (const ScoredEntry& entry : rows) {
    const LineBuilder& line = detector.lines[entry.group];
    const double mean_value = line.value_sum / std::max(line.NextId() - 1, 1);
    // A row of dense glyphs gets through even if its size or length held the score at 200 or less.
    if (entry.score > kGoodRowScore || mean_value >= kManySegmentsPerBox) {
      InsertTopLine(detector.selected_lines, line.elements[0].box, GlyphsOf(line), entry.score, kListBound);
    }
  }
}

void OfferColumns(CLangShapeDetector& detector, const std::vector<ScoredEntry>& columns) {
  for (const ScoredEntry& entry : columns) {
    const Column& column = detector.columns.nodes[entry.group].column;
    if (std::ssize(column.elements) >= kFewestColumnElements) {
      InsertTopLine(detector.selected_lines, column.elements[0].box, GlyphsOf(column), entry.score, kListBound);
    }
  }
}

}  // namespace

void CollectChineseLines(CLangShapeDetector& detector) {
  // Node 0 holds no column, so fewer than two nodes means there are none.
  if (detector.lines.empty() || detector.columns.nodes.size() < 2) return;
  Tally tally;
  ScoreRows(detector, tally);
  ScoreColumns(detector, tally);
  const int rows = std::max<int>(1, static_cast<int>(detector.lines.size()));
  const int columns = std::max<int>(1, static_cast<int>(detector.columns.nodes.size()) - 1);
  // Integer division cuts toward zero: a sum of -1 over 150 rows gives 0, which is neither good
  // nor bad order below.
  const int row_percent = 100 * tally.row_order / rows, column_percent = 100 * tally.column_order / columns;
  if (row_percent < 0 && column_percent < 0) return;
  const int mean_row_members = tally.row_members / rows, mean_column_members = tally.column_members / columns;
  const bool more_long_columns = tally.long_column_count > tally.short_column_count;
  const bool more_long_rows = tally.long_row_count > tally.short_row_count;

  // The mean is a whole number, so more than 5 means at least 6; 35 members in 6 columns give 5
  // and fail.
  if (column_percent >= 1 && row_percent < 0 && more_long_columns && mean_column_members > 5) {
    OfferColumns(detector, tally.long_columns);
  } else if (column_percent < 0 && row_percent >= 1 && more_long_rows && mean_row_members > 5) {
    OfferRows(detector, tally.long_rows);
  } else if (tally.long_column_exists &&
             (mean_column_members > 2 * mean_row_members ||
              (mean_column_members > 1.5 * mean_row_members && !more_long_rows && more_long_columns))) {
    // Columns win on length here. With a row mean of 6, a column mean of 13 is enough alone, while
    // 10 also needs the long and short counts to favour columns.
    OfferColumns(detector, tally.long_columns);
    OfferColumns(detector, tally.short_columns);
  } else if (more_long_rows && !more_long_columns) {
    OfferRows(detector, tally.long_rows);
    OfferRows(detector, tally.short_rows);
  } else {
    // Nothing decided the direction, so both long lists compete for the same places by box size.
    OfferRows(detector, tally.long_rows);
    OfferColumns(detector, tally.long_columns);
  }
}

}  // namespace velmora
