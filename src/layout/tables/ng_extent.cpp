// Where a table lies: its body grown from the densest row, its header band, its reach upward, and its final edges.
#include <algorithm>
#include <cmath>

#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_words.h"
#include "page/table/table.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kHeaderLineSlack = 15;            // pixels around the table's top and bottom for a header rule line
constexpr int kMostRowGap = 3;                  // character sizes between the rows of one table
constexpr int kMostCrossingLines = 2;           // rule lines across both halves of a double table
constexpr int kMostFrameLines = 2;              // text lines above and below the band of those rules
constexpr int kMostFrameLinesPerRow = 1;        // text lines of one row above that band
constexpr int kMostColumnStartsUnderTitle = 3;  // clean column starts under a title, beyond a quarter of the depth

enum TransitionCode { kNoTransition = 0, kLeftStart = 1, kInnerStart = 2, kInnerAfterLeft = 3, kLeftAfterLeft = 4 };

// The longest family of horizontal rule lines under the table's top: the header's closing line.
struct HeaderLine {
  bool found = false;
  int y = 0, secondY = 0;
  int left = 0, right = 0;
  int length = 0;  // of the line that started the candidate; the lines that join it widen only its extent
  int lower = 0, upper = 0;
  int count = 0;
  int style = 0;
  int Extent() const { return right - left; }
};

HeaderLine FindHeaderLine(const NGTABLE& table, const RECT& rect) {
  HeaderLine line;
  for (auto it = table.hLines.rbegin(); it != table.hLines.rend(); ++it) {
    const int y = (it->y1 + it->y2) / 2;
    if (y > rect.bottom - kHeaderLineSlack) break;
    if (y < rect.top + kHeaderLineSlack || it->x2 < rect.left || it->x1 > rect.right) continue;
    const int length = it->x2 - it->x1;
    if (line.found && std::abs(y - line.y) <= table.resolutionY / 10) {
      line.left = std::min(line.left, it->x1), line.right = std::max(line.right, it->x2);
      ++line.count;
    } else if (line.found && length >= line.lower && length < line.upper) {
      if (line.secondY == 0) line.secondY = y;
      ++line.count;
    } else if (length >= line.upper) {
      const int tolerance = std::min(length / 5, table.resolutionX);
      line = {.found = true,
              .y = y,
              .left = it->x1,
              .right = it->x2,
              .length = length,
              .lower = length - tolerance,
              .upper = length + tolerance,
              .count = 1,
              .style = it->style};
    }
  }
  return line;
}

// The rows of the table's height, in top order: those that take part and end below its top, up to the first that
// starts below its bottom.
std::vector<int> RowsOfTable(const NGTABLE& table, std::span<const NGROWSTAT> rows, const RECT& rect) {
  std::vector<int> taken;
  for (int i = 0; i + 1 < static_cast<int>(rows.size()); ++i) {
    if (rows[i].inside != 0) continue;
    const NGITEM& item = table.Item(rows[i].item);
    if (item.rect.bottom <= rect.top) continue;
    if (item.rect.top > rect.bottom) break;
    taken.push_back(i);
  }
  return taken;
}

}  // namespace

bool GrowTableBody(NGTABLE& table, std::span<const NGROWSTAT> rows, int seed, RECT& rect, bool crossing,
                   const RECT& region) {
  if (seed < 0) return true;
  rect = table.Item(rows[seed].item).rect;
  int taken = 0;
  bool violation = false;
  auto breaks = [&](const NGITEM& item) { return crossing && !(item.IsText() && Within(item.rect, region)); };
  for (int i = seed; i >= 0; --i) {
    if (rows[i].inside != 0) continue;
    const NGITEM& item = table.Item(rows[i].item);
    if (breaks(item)) {
      violation = true;
      break;
    }
    rect.top = item.rect.top;
    rect.left = std::min(rect.left, item.rect.left);
    rect.right = std::max(rect.right, item.rect.right);
    rect.bottom = std::max(rect.bottom, item.rect.bottom);
    ++taken;
    if (rows[i].depth < 2) break;
  }
  for (int i = seed + 1; i < static_cast<int>(rows.size()) - 1 && !violation; ++i) {
    if (rows[i].inside != 0) continue;
    if (rows[i].depth < 2) break;
    const NGITEM& item = table.Item(rows[i].item);
    if (breaks(item)) {
      violation = true;
      break;
    }
    Widen(rect, item.rect);
    ++taken;
  }
  return taken > 1 && !violation;
}

int CheckHeader(NGTABLE& table, std::span<const NGROWSTAT> rows, const RECT& rect) {
  const int t = rect.top, b = rect.bottom, height = b - t, width = rect.right - rect.left;
  const int n = static_cast<int>(rows.size()) - 1;
  if (n <= 0) return t;
  // Blocks taller than half the table: side columns, not rows.
  table.tallBlocks = 0;
  bool on = true;
  for (int i = table.xHead; i != kNoIndex; i = table.Item(i).nextX) {
    const NGITEM& item = table.Item(i);
    if (item.rect.bottom < t || item.rect.top > b) continue;
    if (item.stackedHeight < height / 4) on = true;
    if (on && item.Height() + item.stackedHeight > height / 2) ++table.tallBlocks, on = false;
  }
  // A tall numeric column that starts lower than the rest marks the header's bottom.
  const int limit = std::max(3, table.tallBlocks / 2);
  int tall_y = t, counter = 0;
  for (int i = 0; i < n; ++i) {
    if (rows[i].inside != 0) continue;
    const NGITEM& item = table.Item(rows[i].item);
    if (!item.IsText() || !item.IsNumeric() || item.rect.top > b || 2 * item.Height() < height) continue;
    if (4 * item.Height() >= 3 * height && item.rect.top > tall_y + item.charSize) {
      tall_y = item.rect.top, counter = 1;
    } else if (counter >= limit) {
      break;
    } else {
      ++counter;
    }
  }
  if (counter > limit) return tall_y;

  const HeaderLine line = FindHeaderLine(table, rect);
  // The first change of the text's layout under the first line.
  int first_line_bottom = 0, search_limit = b, text_limit = b;
  bool have_first = false, left_block_above = false, indented = false;
  int code = kNoTransition, depth_before = 0, max_lines = 0, max_depth = 0;
  int depth_above = 0;  // the most columns the rows above the change of layout reached, when there is one
  for (const int i : RowsOfTable(table, rows, rect)) {
    const NGITEM& item = table.Item(rows[i].item);
    const bool after_first = have_first;
    if (!have_first) {
      have_first = true;
      first_line_bottom = item.rect.top + item.charSize;
      search_limit = std::min(item.rect.top + 15 * item.charSize, t + height / 3);
      text_limit = item.rect.top +
                   (height >= 7 * table.resolutionY ? 12 * item.charSize : std::min(8 * item.charSize, height / 3));
    }
    const bool at_left = std::abs(item.rect.left - rect.left) <= item.charSize;
    max_lines = std::max(max_lines, item.lineCount);
    if (code == kNoTransition && after_first) {
      if (item.rect.top > search_limit) {
        // No change of layout near the top: the search ends here, and the first text line keeps its bottom.
        code = kLeftAfterLeft;
        depth_before = rows[i].depth - 1;
      } else if (item.rect.top > first_line_bottom && item.rect.bottom > text_limit) {
        first_line_bottom = item.rect.top - 1;
        depth_before = rows[i].depth - 1;
        depth_above = max_depth;
        if (at_left) {
          code = left_block_above ? kLeftAfterLeft : kLeftStart;
        } else {
          code = (left_block_above || indented) ? kInnerAfterLeft : kInnerStart;
        }
      }
    }
    max_depth = std::max(max_depth, rows[i].depth);
    if (at_left) {
      if ((item.align & kAlignIndent) && item.indent > 0) indented = true;
      if (item.rect.top < first_line_bottom && code == kNoTransition) left_block_above = true;
    }
  }
  auto take = [&]() {
    table.headerLineStyle = line.style;
    return line.y;
  };
  // Columns that do not multiply below the first line leave only a rule line to close a header.
  if (code != kNoTransition && max_depth == depth_above) {
    if (table.zoneGiven && line.found &&
        (line.count == 1 || (line.secondY > 0 && 2 * (line.secondY - line.y) > 3 * (line.y - t)))) {
      return take();
    }
    return t;
  }
  const bool transition = code != kNoTransition;
  if (line.found && line.count <= 2 && line.y < search_limit && transition &&
      line.length > std::max(width / 3, table.resolutionX) &&
      (line.count == 1 || line.secondY == 0 || 3 * line.secondY > t + 2 * b)) {
    return take();
  }
  if (table.pageIsOneTable && line.found && transition) {
    if (line.count == 2 && 4 * line.length > std::max(3 * width, 4 * table.resolutionX) && line.secondY > 0 &&
        line.secondY < search_limit) {
      table.headerTop = line.y;
      table.headerLineStyle = line.style;
      return line.secondY;
    }
    if (line.count > 2 && 4 * line.Extent() > std::max(3 * width, 4 * table.resolutionX)) return take();
  }
  if (table.pageIsOneTable && table.headerHint > first_line_bottom && table.headerHint < search_limit) {
    return table.headerHint;
  }
  if (table.zoneGiven && line.found && line.count > 1 && (line.count < 5 || 3 * line.count > 2 * max_lines) &&
      transition && 4 * line.Extent() > std::max(3 * width, 4 * table.resolutionX)) {
    return take();
  }
  if (!transition) return t;
  if (line.found && line.y < search_limit && line.y > first_line_bottom &&
      line.length > width - table.resolutionX / 10 && (line.count <= 4 || 3 * line.count > 2 * max_lines)) {
    return take();
  }
  if ((code == kLeftStart && max_depth > depth_before) ||
      (code == kInnerAfterLeft && depth_before >= 1 && 2 * depth_before < max_depth) ||
      (code == kInnerStart && 2 * depth_before < max_depth && depth_before < 5)) {
    return first_line_bottom;
  }
  if (code == kInnerStart || code == kInnerAfterLeft) {
    const int end = std::min(search_limit + table.resolutionY / 2, (t + b) / 2);
    for (int i = 0; i < n; ++i) {
      if (rows[i].inside != 0) continue;
      const NGITEM& item = table.Item(rows[i].item);
      if (item.rect.top <= first_line_bottom) continue;
      if (item.rect.top > end) break;
      if (rows[i].depth <= depth_before) depth_before = rows[i].depth - 1, first_line_bottom = item.rect.top - 1;
    }
    return depth_before <= 3 ? first_line_bottom : t;
  }
  return t;
}

int EstimateHeaderBottom(const NGTABLE& table, std::span<const NGROWSTAT> rows, const RECT& rect) {
  const int t = rect.top, b = rect.bottom, height = b - t;
  bool have_first = false;
  int first_end = 0, limit_a = 0, limit_b = 0;
  int best_drop = INT32_MAX, drop = -1, other = -1, max_depth = 0, previous_depth = 0;
  for (const int i : RowsOfTable(table, rows, rect)) {
    const NGITEM& item = table.Item(rows[i].item);
    if (!have_first) {
      have_first = true;
      first_end = item.rect.top + item.charSize;
      limit_a = item.rect.top + std::min(19 * item.charSize, static_cast<int>(0.37 * height));
      limit_b = item.rect.top + std::min(7 * item.charSize, static_cast<int>(0.3 * height));
    } else if (item.rect.top > limit_a) {
      break;
    }
    max_depth = std::max(max_depth, rows[i].depth);
    if (item.rect.top > first_end) {
      if (rows[i].depth < previous_depth && item.rect.bottom > limit_b) {
        if (rows[i].depth < best_drop) best_drop = rows[i].depth, drop = item.rect.top - 1;
      } else if (item.rect.bottom > limit_b && other < 0) {
        other = item.rect.top - 1;
      }
    }
    previous_depth = rows[i].depth;
  }
  if (drop >= 0 && best_drop <= max_depth / 2 + 1) return drop;
  if (other >= 0) return other;
  return t;
}

namespace {

// A row of one block above the table continues its columns when it lies near the table, starts at the table's left
// edge, or, centred on the table or wide, is a title of a group of columns rather than of all of them: a block over
// several clean column starts heads the whole table and is no part of it.
bool SingleBlockContinuesTable(const NGTABLE& table, const NGITEM& item, std::span<const NGCOLSTAT> header_events,
                               int max_depth, const RECT& rect) {
  const int rx = table.resolutionX;
  if (item.rect.right < rect.left - rx || item.rect.left > rect.right + rx) return false;
  const int centre = (item.rect.left + item.rect.right) / 2, table_centre = (rect.left + rect.right) / 2;
  const bool centred = std::abs(centre - table_centre) <= rx / 4;
  const bool wide = max_depth > 0 && item.Width() > (0.2 * max_depth + 2) * (rect.right - rect.left) / max_depth;
  if (centred || wide) {
    int starts = 0;
    for (const NGCOLSTAT& event : header_events) {
      const NGITEM& below = table.Item(event.item);
      if (event.depth == 1 && below.rect.left >= item.rect.left && below.rect.left <= item.rect.right) ++starts;
    }
    return starts < max_depth / 4 + kMostColumnStartsUnderTitle;
  }
  return std::abs(item.rect.left - rect.left) <= rx / 4;
}

}  // namespace

void ExtendTableUpward(NGTABLE& table, std::span<const NGROWSTAT> rows, std::span<const NGCOLSTAT> header_events,
                       RECT& rect) {
  const int n = static_cast<int>(rows.size()) - 1;
  const int start_limit = table.pageIsOneTable ? table.headerBottom - table.resolutionY / 20 : rect.top;
  int64_t size_sum = 0;
  int size_count = 0, max_depth = 0, start = -1;
  for (int i = 0; i < n; ++i) {
    if (rows[i].inside != 0) continue;
    const NGITEM& item = table.Item(rows[i].item);
    if (item.rect.top < start_limit) {
      start = i;
    } else if (item.rect.top <= rect.bottom && item.IsText()) {
      size_sum += item.charSize, ++size_count;
      max_depth = std::max(max_depth, rows[i].depth);
    }
  }
  if (start < 0 || size_count == 0) return;
  const int average = static_cast<int>(size_sum / size_count);
  int stop = rect.top - std::min(16 * average, 2 * (rect.bottom - rect.top) / 3);
  for (const RECLINE& line : table.vLines) {
    const int x = (line.x1 + line.x2) / 2;
    if (x > rect.left && x < rect.right && line.y2 > rect.top && line.y1 < rect.top) stop = std::max(stop, line.y1);
  }
  const int rx = table.resolutionX;
  int smallest_depth = INT32_MAX, smallest_top = 0;
  for (int i = start; i >= 0; --i) {
    if (rows[i].inside != 0) continue;
    const NGITEM& item = table.Item(rows[i].item);
    if (item.rect.top < stop) break;
    if (!item.IsText() || item.rect.bottom > rect.top + (rect.bottom - rect.top) / 2) continue;
    if (item.rect.left < rect.left - rx) break;
    // A row set apart from the table by a wide gap, or in another size of type, is a heading of the page.
    if (rect.top - item.rect.bottom > kMostRowGap * average) break;
    if (4 * item.charSize > 5 * average || 5 * item.charSize < 4 * average) break;
    if (rows[i].depth <= 1 && !SingleBlockContinuesTable(table, item, header_events, max_depth, rect)) break;
    // Rows of the header band lie under the table's top: they widen it but do not lower it.
    rect.top = std::min(rect.top, item.rect.top);
    rect.left = std::min(rect.left, item.rect.left);
    rect.right = std::max(rect.right, item.rect.right);
    if (table.pageIsOneTable && rows[i].depth < smallest_depth && 3 * item.Width() > 2 * (rect.right - rect.left)) {
      smallest_depth = rows[i].depth, smallest_top = item.rect.top;
    }
  }
  if (table.pageIsOneTable && smallest_depth < std::max(2, table.tallBlocks / 3)) table.headerTop = smallest_top;
}

namespace {

// Rule lines that run across both halves of a double table are allowed only as its frame: the rows above the band of
// those lines hold at most a short title, one line a row, and below it the first row is a single block and the rows
// together hold at most a short note.
bool RowsAroundBandNearlyEmpty(const NGTABLE& table, std::span<const NGROWSTAT> rows, int band_top, int band_bottom) {
  int lines_above = 0, lines_below = 0;
  bool first_below = true;
  for (const NGROWSTAT& row : rows) {
    if (row.item == kNoIndex || row.inside != 0) continue;
    const RECT& r = table.Item(row.item).rect;
    if (r.bottom <= band_top) {
      if (row.activeLines > kMostFrameLinesPerRow) return false;
      lines_above += row.activeLines;
    } else if (r.top >= band_bottom) {
      if (first_below && row.depth != 1) return false;
      first_below = false;
      lines_below += row.activeLines;
    }
  }
  return lines_above <= kMostFrameLines && lines_below <= kMostFrameLines;
}

}  // namespace

bool SplitDoubleTable(NGTABLE& table, std::span<const NGROWSTAT> rows, std::span<const NGCOLSTAT> events,
                      RECT (&regions)[2]) {
  const RECT area = table.tableRect;
  const int rx = table.resolutionX;
  const int mid = (area.left + area.right) / 2;
  int long_lines = 0, middle_line = -1, left_line = -1, right_line = -1;
  for (auto it = table.vLines.rbegin(); it != table.vLines.rend(); ++it) {
    if (5 * (it->y2 - it->y1) <= 4 * (area.bottom - area.top)) continue;
    ++long_lines;
    const int x = (it->x1 + it->x2) / 2;
    if (x >= area.right - rx) {
      right_line = x;
    } else if (x >= area.left + rx) {
      if (std::abs(x - mid) <= rx / 4) middle_line = x;
    } else {
      left_line = x;
    }
  }
  if (long_lines > 3 || events.empty()) return false;
  const int first_left = table.Item(events.front().item).rect.left;
  int right_end = 0, clean_starts = 0, best_distance = INT32_MAX, split_reach = 0, split_left = 0;
  for (const NGCOLSTAT& event : events) {
    const NGITEM& item = table.Item(event.item);
    if (std::abs(item.rect.left - mid) <= rx || item.rect.left > mid + rx) {
      right_end = std::max(right_end, static_cast<int>(item.rect.right));
    }
    if (std::abs(item.rect.left - mid) <= rx && event.depth < 2) {
      ++clean_starts;
      const int x = (event.reach + item.rect.left) / 2;
      if (std::abs(x - mid) < best_distance)
        best_distance = std::abs(x - mid), split_reach = event.reach, split_left = item.rect.left;
    }
  }
  if (middle_line >= 0) {
    // Where the text parts at the middle line too and no edge line cuts into the text, the halves hug their text.
    const bool text_agrees = clean_starts > 0 && split_reach <= middle_line && middle_line <= split_left;
    const bool edges_clear = (left_line < 0 || left_line < first_left) && (right_line < 0 || right_line >= right_end);
    if (text_agrees && edges_clear) {
      regions[0] = {first_left, area.top, split_reach + 1, area.bottom};
      regions[1] = {split_left, area.top, right_end + 1, area.bottom};
    } else {
      regions[0] = {left_line >= 0 ? left_line : area.left, area.top, middle_line, area.bottom};
      regions[1] = {middle_line + 1, area.top, right_line >= 0 ? right_line : area.right, area.bottom};
    }
    return true;
  }
  if (!(first_left > 0 && split_reach > first_left && split_left > split_reach && right_end > split_left)) return false;
  const int split = (split_reach + split_left) / 2;
  bool left_marked = false, right_marked = false;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    if (item.kind != kRunningText) continue;
    if (item.rect.left < split && 3 * item.Width() > 2 * (split - area.left)) left_marked = true;
    if (item.rect.left > split && 3 * item.Width() > 2 * (area.right - split)) right_marked = true;
  }
  int crossing = 0, band_top = INT32_MAX, band_bottom = INT32_MIN;
  bool left_side_line = false, right_side_line = false;
  // A half reaches as far as the long rules drawn over it, such as the rule under its header.
  RECT left_half{area.left, area.top, split_reach + 1, area.bottom};
  RECT right_half{split_left, area.top, right_end + 1, area.bottom};
  auto widen_to = [](RECT& half, const RECLINE& line) {
    half.left = std::min(half.left, line.x1);
    half.right = std::max(half.right, line.x2 + 1);
  };
  for (const RECLINE& line : table.hLines) {
    if (line.y1 < area.top || line.y1 > area.bottom) continue;
    if (line.x1 < split && line.x2 > split) {
      ++crossing;
      band_top = std::min(band_top, std::min(line.y1, line.y2));
      band_bottom = std::max(band_bottom, std::max(line.y1, line.y2));
    } else if (line.x2 <= split && 4 * (line.x2 - line.x1) > 3 * (split - area.left)) {
      left_side_line = true;
      widen_to(left_half, line);
    } else if (line.x1 >= split && 4 * (line.x2 - line.x1) > 3 * (area.right - split)) {
      right_side_line = true;
      widen_to(right_half, line);
    }
  }
  if (crossing > kMostCrossingLines) return false;
  if (crossing > 0 && !RowsAroundBandNearlyEmpty(table, rows, band_top, band_bottom)) return false;
  const bool both_marked = left_marked && right_marked;
  const bool both_lined = left_side_line && right_side_line;
  if (!both_marked && !both_lined) {
    if (clean_starts != 1 || best_distance > rx / 8) return false;
    if (!(left_marked || right_marked || left_side_line || right_side_line)) return false;
  }
  regions[0] = left_half;
  regions[1] = right_half;
  return true;
}

namespace {

// What bounds one side of a table: its nearest outside block or the edge of the region it was looked for in, a long
// rule line beyond its text that fixes it, and the rule lines that end near it and so close it.
struct SideBounds {
  int neighbour = 0;
  std::optional<int> line;
  int closing = 0;
};

// Where one edge goes, `direction` -1 for a left or top edge and 1 for a right or bottom one: on its fixing line, or
// midway to its neighbour, but no further out than a third of an inch, or a thirtieth where rule lines close the side.
int PlaceEdge(const NGTABLE& table, int text_edge, const SideBounds& side, int direction) {
  if (side.line) return *side.line;
  const int most = side.closing > 0 ? table.resolutionX / 30 : table.resolutionX / 3;
  return text_edge + direction * std::min(most, direction * (side.neighbour - text_edge) / 2);
}

}  // namespace

bool FitTableExtent(NGTABLE& table, CTable& grid, const RECT& region, RECT& rect) {
  // The nearest blocks on each side that do not belong to the table.
  int left_neighbour = INT32_MIN, right_neighbour = INT32_MAX, top_neighbour = INT32_MIN, bottom_neighbour = INT32_MAX;
  RECT text{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    const RECT& r = item.rect;
    if (Within(r, rect)) {
      if (item.IsText() && item.letterCount > 0) Widen(text, r);
      continue;
    }
    const bool beside = r.top <= rect.bottom && r.bottom >= rect.top;
    const bool over = r.left <= rect.right && r.right >= rect.left;
    if (beside && r.left > rect.right) right_neighbour = std::min(right_neighbour, static_cast<int>(r.left));
    if (beside && r.right < rect.left) left_neighbour = std::max(left_neighbour, static_cast<int>(r.right));
    if (over && r.bottom < rect.top) top_neighbour = std::max(top_neighbour, static_cast<int>(r.bottom));
    if (over && r.top > rect.bottom) bottom_neighbour = std::min(bottom_neighbour, static_cast<int>(r.top));
  }
  if (text.left > text.right) return false;
  const int close = table.resolutionX / 6;
  const bool crowded_x = left_neighbour != INT32_MIN && right_neighbour != INT32_MAX &&
                         text.left - left_neighbour < close && right_neighbour - text.right < close;
  const bool crowded_y = top_neighbour != INT32_MIN && bottom_neighbour != INT32_MAX &&
                         text.top - top_neighbour < close && bottom_neighbour - text.bottom < close;
  if (crowded_x || crowded_y) return false;
  // Where no block is nearer, the edges of the region that the table was looked for in bound it.
  SideBounds left{.neighbour = std::max(left_neighbour, std::min(region.left, rect.left))};
  SideBounds top{.neighbour = std::max(top_neighbour, std::min(region.top, rect.top))};
  SideBounds right{.neighbour = std::min(right_neighbour, std::max(region.right, rect.right))};
  SideBounds bottom{.neighbour = std::min(bottom_neighbour, std::max(region.bottom, rect.bottom))};
  // Long rule lines beyond the text fix the edges they lie on; those that end near an edge of the table close the
  // sides they end at.
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  for (const RECLINE& line : table.hLines) {
    if (4 * (line.x2 - line.x1) < 3 * width || line.x2 < rect.left || line.x1 > rect.right) continue;
    const int y = (line.y1 + line.y2) / 2;
    if (y <= text.top && y >= rect.top - table.resolutionY / 3) top.line = std::max(top.line.value_or(y), y);
    if (y >= text.bottom && y <= rect.bottom + table.resolutionY / 3)
      bottom.line = std::min(bottom.line.value_or(y), y);
    if (std::abs(line.x1 - rect.left) < close) ++left.closing;
    if (std::abs(line.x2 - rect.right) < close) ++right.closing;
  }
  for (const RECLINE& line : table.vLines) {
    if (4 * (line.y2 - line.y1) < 3 * height || line.y2 < rect.top || line.y1 > rect.bottom) continue;
    const int x = (line.x1 + line.x2) / 2;
    if (x <= text.left && x >= rect.left - table.resolutionX / 3) left.line = std::max(left.line.value_or(x), x);
    if (x >= text.right && x <= rect.right + table.resolutionX / 3) right.line = std::min(right.line.value_or(x), x);
    if (std::abs(line.y1 - rect.top) < close) ++top.closing;
    if (std::abs(line.y2 - rect.bottom) < close) ++bottom.closing;
  }
  RECT fitted{PlaceEdge(table, text.left, left, -1), PlaceEdge(table, text.top, top, -1),
              PlaceEdge(table, text.right, right, 1), PlaceEdge(table, text.bottom, bottom, 1)};
  fitted.left = std::max(fitted.left, 0);
  fitted.top = std::max(fitted.top, 0);
  fitted.right = std::min(fitted.right, table.imageWidth);
  fitted.bottom = std::min(fitted.bottom, table.imageHeight);
  if (fitted.right <= fitted.left || fitted.bottom <= fitted.top) return false;
  if (Failed(grid.Resize({fitted.left - rect.left, fitted.top - rect.top},
                         {fitted.right - fitted.left, fitted.bottom - fitted.top}))) {
    return false;
  }
  rect = fitted;
  return true;
}

}  // namespace velmora
