// The rule lines of a zone's table turned into cell splits: whole lines where they form a grid, otherwise cell by
// cell along each line.
#include <algorithm>
#include <cmath>

#include "layout/tables/ng_analysis.h"
#include "page/table/table.h"

namespace velmora {
namespace {

// Cuts a table's grid along its rule lines by one of two routes. SplitAlongRuledGrid places the
// lines whose ends meet cell borders, horizontal ones first, marks the others kUnplaceable and
// forces those in afterwards; SplitCellByCell walks lines through the cells in rounds, because a
// split in one direction gives the other new borders to meet. HasRuledGrid only judges the line
// counts. Walks that stop at the first line past the table depend on the arrays' descending order.
// Lines hold page coordinates, while the grid takes positions relative to `rect`.
constexpr int kMostCellRounds = 4;

bool IsUnstyled(RLSTYLE style) { return style == LS_NO || style == LS_OTHER; }
// Negative when the two ranges stand apart, so that a comparison with a least length rejects them
// as well.
int Overlap(int a1, int a2, int b1, int b2) { return std::min(a2, b2) - std::max(a1, b1); }

enum class Reach { kCounts, kOutside, kBeyond };

// Whether a line not yet placed reaches far enough into the table to count; kBeyond for one that lies past its far
// side, which ends a walk in increasing position.
Reach ReachOf(const RECLINE& line, const RECT& rect, bool vertical, int least) {
  // Tested before the position, so a line that is already placed is passed over and does not end
  // the walk.
  if (line.mark == kPlaced) return Reach::kOutside;
  const int low = vertical ? std::min(line.x1, line.x2) : std::min(line.y1, line.y2);
  const int high = vertical ? std::max(line.x1, line.x2) : std::max(line.y1, line.y2);
  if (low > (vertical ? rect.right : rect.bottom)) return Reach::kBeyond;
  const int overlap =
      vertical ? Overlap(line.y1, line.y2, rect.top, rect.bottom) : Overlap(line.x1, line.x2, rect.left, rect.right);
  return high < (vertical ? rect.left : rect.top) || overlap < least ? Reach::kOutside : Reach::kCounts;
}

// `info` is filled only when this returns true; a point off the grid's cells and a failed lookup
// are both a plain miss.
bool CellAt(CTable& grid, POINT point, int tolerance, CELL_INFO& info) {
  int cell = -1;
  BORDERINDEX border;
  if (grid.GetPointInfo(point, tolerance, tolerance, &cell, &border) != REC_OK || cell < 0) return false;
  return grid.GetCellInfo(cell, &info) == REC_OK;
}

// The selection confines the split to the cells of the band, and ending it keeps it from carrying
// over into the next split.
void SplitBand(CTable& grid, const RECT& band, bool vertical, int position, const CellLine& line) {
  grid.SelectCells(band, false);
  grid.SplitCells(vertical, position, line);
  grid.EndSelection();
}

// One routine for both directions: `vertical` walks the vertical lines across the table's width.
int SplitAtLines(NGTABLE& table, CTable& grid, const RECT& rect, int pass, bool vertical) {
  // Pass 0 places the lines that fit and marks and counts the rest. Pass 1 takes up only the
  // marked ones, counts nothing and so returns 0.
  std::vector<RECLINE>& lines = vertical ? table.vLines : table.hLines;
  const int t = vertical ? table.resolutionX / 20 : table.resolutionY / 20;
  // At 300 dots per inch t is 15 pixels, and a line counts once it runs 37 pixels inside the table
  // when vertical, 75 when horizontal.
  const int least = vertical ? table.resolutionY / 8 : table.resolutionX / 4;
  int unplaced = 0;
  std::vector<RECLINE*> group;
  auto flush_group = [&]() {
    if (group.empty()) return;
    double sum = 0;
    int from = INT32_MAX, to = INT32_MIN;
    for (const RECLINE* line : group) {
      sum += vertical ? MiddleUp(line->x1, line->x2) : MiddleUp(line->y1, line->y2);
      from = std::min(from, vertical ? line->y1 : line->x1), to = std::max(to, vertical ? line->y2 : line->x2);
    }
    // The mean is taken in page coordinates and its fraction dropped: middles at 400, 403 and 405
    // in a table that starts at 100 give 402 - 100 = 302.
    const int position = static_cast<int>(sum / group.size()) - (vertical ? rect.left : rect.top);
    const int base = vertical ? rect.top : rect.left;
    // The band runs from the group's first start to its last end, drawn in by t at both ends to
    // stay clear of the cells beyond.
    const RECT band = vertical ? RECT{position - t, from - base + t, position + t, to - base - t}
                               : RECT{from - base + t, position - t, to - base - t, position + t};
    SplitBand(grid, band, vertical, position, LineOf(*group.front()));
    group.clear();
  };
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    RECLINE& line = *it;
    const Reach reach = ReachOf(line, rect, vertical, least);
    if (reach == Reach::kBeyond) break;
    if (reach == Reach::kOutside) continue;
    const int position = vertical ? MiddleUp(line.x1, line.x2) - rect.left : MiddleUp(line.y1, line.y2) - rect.top;
    const int start = (vertical ? line.y1 - rect.top : line.x1 - rect.left);
    const int end = (vertical ? line.y2 - rect.top : line.x2 - rect.left);
    if (pass == 0) {
      CELL_INFO first{}, last{};
      // The vertical test measures from the probe, t inside the line, the horizontal one from the
      // line's own end. With t = 15 a cell may begin 15 pixels above a vertical line, but 45
      // pixels left of a horizontal one.
      const int slack = vertical ? 2 * t : 3 * t;
      const POINT probe_a = vertical ? POINT{position, start + t} : POINT{start + t, position};
      const POINT probe_b = vertical ? POINT{position, end - t} : POINT{end - t, position};
      // Both end cells must begin and end about where the line does; otherwise the split would run
      // on past the line. The cells between the two ends are not looked at.
      const bool placeable = CellAt(grid, probe_a, 2 * t, first) && CellAt(grid, probe_b, 2 * t, last) &&
                             (vertical ? first.rect.top >= probe_a.y - slack : first.rect.left >= start - slack) &&
                             (vertical ? last.rect.bottom <= probe_b.y + slack : last.rect.right <= end + slack);
      if (placeable) {
        line.mark = kPlaced;
        const RECT band = vertical ? RECT{position - t, start + t, position + t, end - t}
                                   : RECT{start + t, position - t, end - t, position + t};
        SplitBand(grid, band, vertical, position, LineOf(line));
      } else {
        line.mark = kUnplaceable;
        ++unplaced;
      }
    } else if (line.mark == kUnplaceable) {
      if (!vertical) {
        group = {&line};
        flush_group();
        continue;
      }
      if (!group.empty()) {
        double sum = 0;
        for (const RECLINE* member : group) sum += MiddleUp(member->x1, member->x2);
        // Vertical lines within a fortieth of an inch of the group's running mean, 7.5 pixels at
        // 300 dots per inch, share one splitter, which spares the grid a sliver of a column
        // between them.
        if (std::abs(MiddleUp(line.x1, line.x2) - sum / group.size()) > table.resolutionX / 40.0) flush_group();
      }
      group.push_back(&line);
    }
  }
  // The loop closes a group only when a line farther off follows, so the last group is still open
  // here, also after a break.
  flush_group();
  return unplaced;
}

// Pass 1 leaves the marks in place, so the same lines are tried again, now each at its own
// position instead of its group's mean.
void SplitLeftovers(NGTABLE& table, CTable& grid, const RECT& rect, bool vertical) {
  const int t = table.resolutionX / 20;
  for (const RECLINE& line : vertical ? table.vLines : table.hLines) {
    if (line.mark != kUnplaceable) continue;
    if (vertical) {
      const int x = MiddleUp(line.x1, line.x2) - rect.left;
      SplitBand(grid, {x - t, line.y1 - rect.top + t, x + t, line.y2 - rect.top - t}, true, x, LineOf(line));
    } else {
      const int y = MiddleUp(line.y1, line.y2) - rect.top;
      SplitBand(grid, {line.x1 - rect.left + t, y - t, line.x2 - rect.left - t, y + t}, false, y, LineOf(line));
    }
  }
}

// A line is free unless a styled vertical line, not yet placed, begins or ends at one of its two
// ends. A vertical line that merely passes through there forms no corner and leaves it free.
bool IsFreeHorizontalLine(const NGTABLE& table, const RECLINE& line) {
  const int d = table.resolutionX / 30;
  const int y = (line.y1 + line.y2) / 2;
  for (auto it = table.vLines.rbegin(); it != table.vLines.rend(); ++it) {
    if (it->mark == kPlaced) continue;
    if (std::min(it->x1, it->x2) > line.x2 + d) return true;
    const int high = std::max(it->x1, it->x2), low = std::min(it->x1, it->x2);
    const bool at_end = high >= line.x1 - d && (high >= line.x2 - d || low <= line.x1 + d);
    const bool covers = it->y1 <= y + d && it->y2 >= y - d;
    const bool ends_near = std::abs(it->y1 - y) <= d || std::abs(it->y2 - y) <= d;
    if (at_end && covers && ends_near && !IsUnstyled(it->style)) return false;
  }
  return true;
}

// Walks each line across the cells it meets, splitting the cells it crosses from edge to edge.
int SplitCellsAlongLines(NGTABLE& table, CTable& grid, const RECT& rect, bool vertical, bool strict, int& partial) {
  // Starts anew on each call, so after repeated rounds the caller holds the count of the last
  // round only.
  partial = 0;
  std::vector<RECLINE>& lines = vertical ? table.vLines : table.hLines;
  const int t = vertical ? table.resolutionX / 20 : table.resolutionY / 20;
  const int least = vertical ? table.resolutionY / 8 : table.resolutionX / 4;
  const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  int splits = 0;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    RECLINE& line = *it;
    const Reach reach = ReachOf(line, rect, vertical, least);
    if (reach == Reach::kBeyond) break;
    if (reach == Reach::kOutside) continue;
    if (strict && IsUnstyled(line.style)) continue;
    const int start = vertical ? line.y1 - rect.top : line.x1 - rect.left;
    const int end = vertical ? line.y2 - rect.top : line.x2 - rect.left;
    // A line that begins outside the table is entered at the table's edge; the step of t keeps the
    // first probe off the border.
    int p = std::max(start, 0) + t;
    if (p > length || p > end) continue;
    const int position = vertical ? MiddleUp(line.x1, line.x2) - rect.left : MiddleUp(line.y1, line.y2) - rect.top;
    const bool free_line = !vertical && IsFreeHorizontalLine(table, line);
    while (true) {
      CELL_INFO cell{};
      const POINT probe = vertical ? POINT{position, p} : POINT{p, position};
      if (!CellAt(grid, probe, 2 * t, cell)) break;
      const int cell_low = vertical ? cell.rect.top : cell.rect.left;
      const int cell_high = vertical ? cell.rect.bottom : cell.rect.right;
      // With t = 15, a cell that starts at 100 is split when the probe stands at 130 or before. A
      // line from 100 probes at 115 and splits it; one from 150 probes at 165 and is only counted
      // as partial.
      const int near = cell_low < 1 ? 5 * t / 2 : 2 * t;
      bool split = false, crossing_done = false;
      // The line stops inside this cell. Normally that is counted and left alone, but a strict
      // walk lets a line held by a corner split the whole cell.
      if (end + t < cell_high) {
        if (!strict) {
          if (end > cell_low + t) ++partial;
          break;
        }
        if (end <= cell_low + t) break;
        if (free_line) {
          ++partial;
          break;
        }
        split = true;
      } else if (!strict) {
        split = p <= cell_low + near;
        crossing_done = !split;
      } else {
        split = p <= cell_low + near || !free_line;
        crossing_done = !split;
      }
      if (crossing_done) ++partial;
      if (split) {
        int index = -1;
        grid.GetPointInfo(probe, &index);
        if (index >= 0) grid.SelectCell(index);
        if (Split(grid.SplitCells(vertical, position, LineOf(line)))) ++splits;
        grid.EndSelection();
      }
      if (cell_high >= length) break;
      // One pixel past the far border, the next probe falls to the neighbouring cell.
      p = cell_high + 1;
      if (p >= end) break;
    }
  }
  return splits;
}

}  // namespace

bool HasRuledGrid(const NGTABLE& table, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const int e = static_cast<int>(std::lround(table.resolutionX * 0.125));
  int vertical = 0, vertical_long = 0, neighbours = 0, previous = 0;
  for (auto it = table.vLines.rbegin(); it != table.vLines.rend(); ++it) {
    if (std::min(it->x1, it->x2) > rect.right) break;
    const int overlap = Overlap(it->y1, it->y2, rect.top, rect.bottom);
    if (std::max(it->x1, it->x2) < rect.left || overlap < table.resolutionY / 4) continue;
    ++vertical;
    if (4 * overlap > 3 * height) ++vertical_long;
    const int middle = (it->x1 + it->x2) / 2;
    // Counts pairs of vertical lines set close together: at 300 dots per inch e is 38, so gaps of
    // 10 to 37 pixels qualify. The first line is measured from the page's left edge, as `previous`
    // starts at 0.
    if (4 * (middle - previous) > e && middle - previous < e) ++neighbours;
    previous = middle;
  }
  int horizontal = 0, horizontal_long = 0;
  for (const RECLINE& line : table.hLines) {
    if (std::max(line.y1, line.y2) + line.width / 2 < rect.top) break;
    if (line.x2 < rect.left || line.x1 > rect.right || std::min(line.y1, line.y2) - line.width / 2 > rect.bottom) {
      continue;
    }
    ++horizontal;
    if (4 * Overlap(line.x1, line.x2, rect.left, rect.right) > 3 * width) ++horizontal_long;
  }
  // Two lines to the inch of height: a table 900 pixels high at 300 dots per inch gives 6, so at
  // least seven horizontal lines are needed.
  const int k = 2 * height / std::max(1, table.resolutionY);
  if (vertical > vertical_long && horizontal > horizontal_long && neighbours >= 3 && horizontal > k) return true;
  // The weaker evidence of a single close pair suffices when fewer than three quarters of the
  // vertical lines run most of the height.
  return horizontal_long < horizontal && neighbours >= 1 && horizontal > k && 4 * vertical_long < 3 * vertical;
}

// Horizontal lines go first in each step, so the vertical ones are tested against rows that
// already exist. The repeat steps run only for a direction that had lines left over.
void SplitAlongRuledGrid(NGTABLE& table, CTable& grid, const RECT& rect) {
  const int h = SplitAtLines(table, grid, rect, 0, false);
  const int v = SplitAtLines(table, grid, rect, 0, true);
  if (h) SplitAtLines(table, grid, rect, 1, false);
  if (v) SplitAtLines(table, grid, rect, 1, true);
  if (h) SplitLeftovers(table, grid, rect, false);
  if (v) SplitLeftovers(table, grid, rect, true);
  if (h + v) {
    grid.EndSelection();
    grid.PurgeNonLineSplitters(false);
  }
}

void SplitCellByCell(NGTABLE& table, CTable& grid, const RECT& rect) {
  int partial_h = 0, partial_v = 0;
  for (int round = 0; round < kMostCellRounds; ++round) {
    const int h = SplitCellsAlongLines(table, grid, rect, false, false, partial_h);
    const int v = SplitCellsAlongLines(table, grid, rect, true, false, partial_v);
    if (h + v == 0) break;
  }
  // Forcing is worth trying only when both directions still have crossings left unsplit.
  if (partial_h == 0 || partial_v == 0) return;
  int ignored = 0;
  if (SplitCellsAlongLines(table, grid, rect, false, true, ignored) == 0) return;
  // The forced horizontal splits may have given vertical lines new borders to meet. The horizontal
  // walk after it runs only if the vertical one split something.
  if (SplitCellsAlongLines(table, grid, rect, true, false, ignored) != 0 &&
      SplitCellsAlongLines(table, grid, rect, false, false, ignored) == 0) {
    return;
  }
  SplitCellsAlongLines(table, grid, rect, true, false, ignored);
}

}  // namespace velmora
