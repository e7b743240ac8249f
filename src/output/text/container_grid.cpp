// The search for the grid of formatted text.
#include <algorithm>
#include <climits>

#include "geometry/rect.h"
#include "output/text/container.h"
#include "support/log.h"

namespace velmora {
namespace {

// Pixels to a row or a column.
constexpr double kFinestScale = 5;
constexpr double kCoarsestRow = 200;
constexpr double kCoarsestColumn = 100;

}  // namespace

// This only widens the range, so positive scales leave low at 0 unless the range was seeded first.
void CContainer::ScaleRange::Include(double scale) {
  low = std::min(low, scale);
  high = std::max(high, scale);
}

// Replaces an unusable low end by the finest scale. A single measured value counts as unusable: 20
// to 20 becomes 5 to 20, which leaves the search room below the estimate.
void CContainer::ScaleRange::KeepBelow(double limit) {
  if (low >= limit || low <= 0 || low >= high) low = kFinestScale;
}

std::u16string CContainer::Write() {
  if (lines_.empty()) return {};
  SpreadBoxlessLines();
  AlignBaselines();
  AlignLeftEdges();

  ScaleRange rows, columns;
  EstimateScales(rows, columns);
  if (BracketRowScale(rows, columns)) {
    const double row_scale = RefineRowScale(columns.low, rows);
    // The layout is tried once more because WriteGrid prints whatever the last trial left in
    // grid_, and the search may have ended on a scale that failed.
    if (TryLayout(RefineColumnScale(row_scale, columns), row_scale)) return WriteGrid();
  }
  LogError(LogModule::kOutput, "CContainer::No good text layout!!!");
  return unicode_ ? simple_text_ : simple_text_ + line_break_;
}

void CContainer::EstimateScales(ScaleRange& rows, ScaleRange& columns) const {
  for (const Zone& zone : zones_) {
    if (zone.type != ZT_FLOW || zone.characters == 0 || zone.lines == 0) continue;
    const double row_scale = Height(zone.rect) / zone.lines;
    const double column_scale = 1.0 * Width(zone.rect) / std::max(zone.characters / zone.lines, 1);
    if (&zone == zones_.data()) rows = {row_scale, row_scale}, columns = {column_scale, column_scale};
    rows.Include(row_scale);
    columns.Include(column_scale);
    for (size_t i = zone.first_line; i < std::min(zone.first_line + zone.lines, lines_.size()); ++i) {
      const int characters = lines_[i].CharacterCount();
      columns.Include(characters ? 1.0 * Width(lines_[i].rect) / characters : 0);
    }
  }
  rows.KeepBelow(kCoarsestRow);
  columns.KeepBelow(kCoarsestColumn);
  // Without a zone that counts, the ranges come out as 5 to 7.5 for rows and 5 to 5.5 for columns.
  if (rows.high > kCoarsestRow || rows.high <= rows.low) rows.high = 1.5 * rows.low;
  columns.high = 1.1 * columns.low;
}

// Moves the row range until its low end fits and its high end does not; false when nothing fits.
bool CContainer::BracketRowScale(ScaleRange& rows, ScaleRange& columns) {
  // Columns are halved only once rows have gone below the finest scale. From rows 8 and columns
  // 12, failures lead to 4 and 6, then to 2 and 3, and then the search gives up.
  while (true) {
    if (!TryLayout(columns.low, rows.low)) {
      rows = {rows.low / 2, rows.low};
      if (rows.low >= kFinestScale) continue;
      if (columns.low <= kFinestScale) return false;
      columns.low /= 2;
    } else {
      if (!TryLayout(columns.low, rows.high)) return true;
      rows = {rows.high, 2 * rows.high};
      if (rows.low > kCoarsestRow) return true;
    }
  }
}

double CContainer::RefineRowScale(double column_scale, ScaleRange rows) {
  while (true) {
    const double middle = (rows.low + rows.high) / 2;
    // Stops when the two scales differ by less than half a row over the page: with a bottom of
    // 1000, 25 against 25.25 pixels is 40 against 39.6 rows.
    if (max_bottom_ / rows.low - max_bottom_ / middle < 0.5) return rows.low;
    (TryLayout(column_scale, middle) ? rows.low : rows.high) = middle;
  }
}

double CContainer::RefineColumnScale(double row_scale, ScaleRange columns) {
  while (TryLayout(columns.high, row_scale)) {
    columns = {columns.high, 2 * columns.high};
    if (columns.low > kCoarsestColumn) break;
  }
  const auto width_at = [&](double scale) { return static_cast<int>(max_right_ / scale); };
  while (true) {
    const double middle = (columns.low + columns.high) / 2;
    if (width_at(middle) == width_at(columns.low) || width_at(middle) == width_at(columns.high)) return columns.low;
    const bool fits = TryLayout(middle, row_scale);
    if (fits && narrowest_span_ == 0) return middle;
    (fits ? columns.low : columns.high) = middle;
  }
}

bool CContainer::TryLayout(double column_scale, double row_scale) {
  const int row_count = 2 * static_cast<int>(max_bottom_ / row_scale) + 1;
  // Rows are emptied but kept, so the grid can be longer than this trial needs; WriteGrid drops
  // the empty tail.
  for (std::u16string& row : grid_) row.clear();
  narrowest_span_ = INT_MAX;

  // A line is placed by its distance from the one before, so that even spacing gives even rows.
  constexpr float kFarthestUp = -5;  // rows
  const auto rows_in = [&](int pixels) { return static_cast<float>(pixels) / static_cast<float>(row_scale); };
  std::vector<int> rows;
  for (const CFLine& line : lines_) {
    int row = static_cast<int>(rows_in(line.baseline));
    // At 20 pixels to a row, baselines 110, 135 and 160 go to rows 5, 6 and 7, while dividing each
    // by 20 would give 5, 6 and 8. Earlier lines that lie more than five rows below this one are
    // passed over.
    for (size_t earlier = rows.size(); earlier-- > 0;) {
      const float distance = rows_in(line.baseline - lines_[earlier].baseline);
      if (distance < kFarthestUp) continue;
      row = rows[earlier] + static_cast<int>(distance);
      break;
    }
    rows.push_back(row = std::clamp(row, 0, row_count - 1));
    if (row >= std::ssize(grid_)) grid_.resize(row + 1);
    if (!Place(line, grid_[row], column_scale)) return false;
  }
  return true;
}

bool CContainer::Place(const CFLine& line, std::u16string& row, double column_scale) {
  if (line.words.empty()) return true;
  const int limit = 2 * static_cast<int>(max_right_ / column_scale) + 2;
  int column = std::max(static_cast<int>(line.rect.left / column_scale), 0);
  const int last = static_cast<int>(line.rect.right / column_scale);
  if (last >= limit) return false;
  narrowest_span_ = std::min(narrowest_span_, last - column);
  for (const CWord& word : line.words) {
    for (const char16_t character : word.text) {
      if (column > limit) return false;
      if (column >= std::ssize(row)) row.resize(column + 1);
      // Spaces claim cells too: at 10 pixels to a column, a line at 120 with the text "ab " fills
      // columns 12 to 14, so a line at 140 in the same row collides and one at 150 does not.
      if (row[column]) return false;
      row[column++] = character;
    }
  }
  return true;
}

// Without the blank rows above the text and the blank columns to its left.
std::u16string CContainer::WriteGrid() {
  while (!grid_.empty() && grid_.back().empty()) grid_.pop_back();
  size_t indent = std::u16string::npos;
  for (std::u16string& row : grid_) {
    std::ranges::replace(row, u'\0', u' ');
    indent = std::min(indent, row.find_first_not_of(u' '));
  }
  std::u16string text;
  for (const std::u16string& row : grid_) {
    if (text.empty() && row.find_first_not_of(u' ') == row.npos) continue;
    // A row shorter than the indent, such as an empty one between lines, is cut at its own size,
    // because substr throws when it starts past the end.
    text += row.substr(std::min(indent, row.size())) + line_break_;
  }
  return text;
}

}  // namespace velmora
