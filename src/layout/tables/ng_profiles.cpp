// Row and column profiles of the blocks, the table area of a page, and the candidate regions cut around obstacles.
#include <velmora/characters.h>

#include <algorithm>
#include <cmath>

#include "core/settings/keys/layout.h"
#include "core/tools/sort.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/lines/frames.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_words.h"
#include "page/page.h"

namespace velmora {
namespace {

constexpr int kGapAdvance = 32;  // pixels of left-edge advance that widen a carried gap
// The same floor serves two measures in EstimateTableArea: the letter density of the row profile
// and the largest line count of the column profile.
constexpr int kMinEdgeDensity = 11;
constexpr int kMaxCuts = 1024;
constexpr int kMaxRegions = 512;
constexpr int kRegionStep = 32;
// Depth starts at 0 in AddFrameCandidates, so pieces are accepted at depths 0 to 3 and refused at
// 4.
constexpr int kMaxCutDepth = 3;
constexpr int kNewRegionTolerance = 9;
// Ranking sorts by ascending key and live regions get a negated score, so this large positive key
// puts removed regions at the end.
constexpr int kRemovedKey = 0x1FFFFFFF;

// The letters of a text block that are neither letters, digits nor points.
int SymbolLetters(const NGTABLE& table, int item) {
  int count = 0;
  for (const int w : table.WordsOf(item)) {
    const NGWORD& word = table.Word(w);
    for (int i = 0; i < word.letterCount; ++i) {
      const char16_t code = table.letters[word.firstLetter + i].code;
      if (!ChrUIsAlpha(code) && !ChrUIsDigit(code) && !IsPoint(code)) ++count;
    }
  }
  return count;
}

// For each item of `order` (sorted by its `start` edge), the place in `order` of the first item that starts at or
// beyond the item's `end` edge.
void LinkToFirstBeyond(NGTABLE& table, const std::vector<int>& order, int32_t RECT::*end, int32_t RECT::*start,
                       int NGITEM::*first_beyond) {
  // The binary search holds only while `order` is sorted by `start`. For tops 20, 60, 100 and 140,
  // an item with bottom 100 gets place 2, since an item starting exactly at the edge counts as
  // beyond. When nothing starts that far on, the place is order.size(), the extra last entry of
  // the profile arrays.
  for (const int item : order) {
    const int32_t reach = table.Item(item).rect.*end;
    const auto beyond =
        std::ranges::partition_point(order, [&](int other) { return table.Item(other).rect.*start < reach; });
    table.Item(item).*first_beyond = static_cast<int>(beyond - order.begin());
  }
}

}  // namespace

// Stores in firstBelow a place in the vertical order, not an item number. BuildRowProfile uses it
// as an index into `rows`, so both must come from the same YList order, and `rows` needs one entry
// more than there are items.
void LinkItemsBelow(NGTABLE& table, std::span<NGROWSTAT> rows) {
  const std::vector<int> order = table.YList();
  for (size_t i = 0; i < order.size(); ++i) rows[i].item = order[i];
  LinkToFirstBeyond(table, order, &RECT::bottom, &RECT::top, &NGITEM::firstBelow);
}

// Rebuilds the xHead and nextX chain from scratch and leaves the vertical chain alone. It belongs
// before LinkItemsRight, whose search needs items in ascending left order.
void SortItemsByLeft(NGTABLE& table) {
  std::vector<int> order = table.YList();
  QSort(order, [&](int a, int b) {
    const int la = table.Item(a).rect.left, lb = table.Item(b).rect.left;
    return la < lb ? -1 : (la > lb ? 1 : 0);
  });
  table.xHead = order.empty() ? kNoIndex : order.front();
  for (size_t i = 0; i < order.size(); ++i) {
    table.Item(order[i]).nextX = i + 1 < order.size() ? order[i + 1] : kNoIndex;
  }
}

// The horizontal twin of LinkItemsBelow: firstRight is a place in the left-to-right order and
// serves BuildColumnProfile as an index into its accumulators.
void LinkItemsRight(NGTABLE& table, std::span<NGCOLACC> columns) {
  const std::vector<int> order = table.XList();
  for (size_t i = 0; i < order.size(); ++i) columns[i].item = order[i];
  LinkToFirstBeyond(table, order, &RECT::right, &RECT::left, &NGITEM::firstRight);
}

// Reads depth, activeCompact and activeLines, so BuildRowProfile must have filled the rows first.
// Returns -1 when no text row lies inside the region.
int FindSeedRow(const NGTABLE& table, std::span<const NGROWSTAT> rows) {
  int best = -1;
  int64_t best_product = -1;
  // The last entry only collects what ends below every item.
  for (int i = 0; i + 1 < static_cast<int>(rows.size()); ++i) {
    const NGROWSTAT& row = rows[i];
    if (row.inside != 0 || !table.Item(row.item).IsText()) continue;
    // The cast comes before the first multiplication, so the whole product is formed in 64 bits.
    // The strict comparison below keeps the topmost row on a tie, and the start value of -1 lets a
    // row with product 0 still be chosen.
    const int64_t product = static_cast<int64_t>(row.depth) * row.activeCompact * row.activeLines;
    if (product > best_product) best_product = product, best = i;
  }
  return best;
}

// Sweeps the items from top to bottom. Each item is counted as started at its own row and booked
// as ended at the row of its firstBelow, so the difference of the running sums is what is open at
// that height. With items spanning 20 to 100, 60 to 90 and 100 to 140, both first ends are booked
// at row 2 and the depths are 1, 2, 1. Returns true if an item lies partly in and partly out of
// the region.
bool BuildRowProfile(NGTABLE& table, std::span<NGROWSTAT> rows, const RECT* region, int* density) {
  const int n = static_cast<int>(rows.size()) - 1;  // the last entry only collects what ends below everything
  // The rows are reused for one region after another, so all but the item link is cleared;
  // leftover end counts would lower the new depths.
  for (NGROWSTAT& row : rows) row = {.item = row.item};
  bool crossing = false;
  int started = 0, compact = 0, lines = 0, ended = 0, ended_compact = 0, ended_lines = 0;
  int max_depth = 0;
  int64_t letters = 0, line_sum = 0;
  for (int i = 0; i < n; ++i) {
    NGROWSTAT& row = rows[i];
    // Ends are taken in before this row's own item is added, and for excluded rows too, because an
    // item inside the region may be booked to end at a row outside it.
    ended += row.endCount, ended_compact += row.endCompact, ended_lines += row.endLines;
    const NGITEM& item = table.Item(row.item);
    if (region) {
      if (!Touches(item.rect, *region)) {
        // Items wholly outside and items cut by the border are both left out of the sums, but the
        // latter alone make the result true.
        row.inside = -1;
      } else if (!Within(item.rect, *region)) {
        row.inside = -1;
        crossing = true;
      }
    }
    if (row.inside == 0) {
      // An item with nothing below it books its end in the extra last entry, which the loop does
      // not visit.
      const int below = std::min(item.firstBelow, n);
      rows[below].endCount += 1;
      rows[below].endCompact += Compactness(item.rect);
      rows[below].endLines += item.lineCount;
      ++started;
      compact += Compactness(item.rect);
      lines += item.lineCount;
      letters += item.letterCount;
      line_sum += item.lineCount;
    }
    row.depth = started - ended;
    row.activeCompact = compact - ended_compact;
    row.activeLines = lines - ended_lines;
    max_depth = std::max(max_depth, row.depth);
  }
  // Letters per line, scaled by the greatest depth: depth 3 with 400 letters on 19 lines gives
  // 1200 / 20 = 60. The added 1 keeps the division defined when no lines were counted.
  if (density) *density = n == 0 ? 0 : static_cast<int>(max_depth * letters / (line_sum + 1));
  return crossing;
}

// The same sweep from left to right, with ends booked at firstRight. It writes one event for each
// item that touches the region and returns the largest number of lines open at one event.
// LinkItemsRight must have run on the same order, and `accumulators` needs one entry beyond the
// items.
int BuildColumnProfile(NGTABLE& table, std::span<NGCOLACC> accumulators, std::vector<NGCOLSTAT>& events,
                       const RECT* region) {
  const int n = static_cast<int>(accumulators.size()) - 1;
  for (NGCOLACC& acc : accumulators) acc = {.item = acc.item};
  events.clear();
  int started = 0, ended = 0, lines = 0, ended_lines = 0, heights = 0, ended_heights = 0;
  int letters = 0, symbols = 0, ended_letters = 0, ended_symbols = 0;
  int reach = 0, gap = 0, remembered_left = 0, most = 0, pending_lines = 0;
  int64_t pending_right = 0;
  for (int i = 0; i < n; ++i) {
    NGCOLACC& here = accumulators[i];
    const NGITEM& item = table.Item(here.item);
    ended += here.count;
    ended_lines += here.balanceLines;
    ended_heights += here.heightSum;
    if (item.kind == kTextBlock || item.kind == kTableEdge)
      ended_letters += here.letters, ended_symbols += here.symbolLetters;
    // The furthest right edge among the counted items that have ended by this position.
    reach = std::max(reach, here.maxRight);
    // What ends at positions whose own item lies outside the region still ends before the next event.
    pending_lines += here.lineSum;
    pending_right += here.rightSum;
    // The skip comes after the sums above have been taken over, so ends booked at an outside
    // item's position are not lost.
    if (region && !Touches(item.rect, *region)) continue;
    const int ending_lines = pending_lines;
    const int64_t ending_right = pending_right;
    pending_lines = 0, pending_right = 0;
    int item_lines = item.lineCount;
    int item_left = item.rect.left;
    // A block that begins above the region is measured by the words that remain below the region's
    // top. Each line-end word above it takes one line off: a block of three lines with its first
    // line above counts as two, and its left edge is that of the remaining words. If no word
    // remains, the block's own left edge stands.
    if (region && item.rect.top < region->top && item.words != kNoIndex) {
      int left = INT32_MAX;
      for (const int w : table.WordsOf(here.item)) {
        const NGWORD& word = table.Word(w);
        if (word.rect.bottom <= region->top) {
          if (word.flags & NGWORD::kLineEnd) --item_lines;
        } else {
          left = std::min(left, static_cast<int>(word.rect.left));
        }
      }
      if (left != INT32_MAX) item_left = left;
      item_lines = std::max(item_lines, 0);
    }
    NGCOLACC& target = accumulators[std::min(item.firstRight, n)];
    target.count += 1;
    target.heightSum += item.Height();
    target.lineSum += item_lines;
    target.balanceLines += item_lines;
    int item_symbols = 0;
    if (item.IsText()) {
      // The average right edge is weighted by lines, so that dividing the sum by the ended lines
      // gives the mean right end of a line and not of a block.
      target.rightSum += static_cast<int64_t>(item.avgRight) * item_lines;
      item_symbols = SymbolLetters(table, here.item);
      target.letters += item.letterCount;
      target.symbolLetters += item_symbols;
    }
    target.maxRight = std::max(target.maxRight, static_cast<int>(item.rect.right));
    ++started;
    lines += item_lines;
    heights += item.Height();
    if (item.IsText()) letters += item.letterCount, symbols += item_symbols;
    NGCOLSTAT event;
    event.item = here.item;
    event.depth = started - ended;
    event.lines = item_lines;
    // The running total already contains this item's lines, so they are taken off again; the sum
    // of both fields is the number of lines open here.
    event.otherLines = lines - ended_lines - item_lines;
    event.height = item.Height();
    event.stacked = heights - ended_heights - item.Height();
    // Also kept on the item itself, where a later call with another region overwrites it for the
    // items that region touches.
    table.Item(here.item).stackedHeight = event.stacked;
    event.reach = reach;
    const int active_letters = letters - ended_letters, active_symbols = symbols - ended_symbols;
    // Set only when all letters counted as open are symbols; one ordinary letter among them makes
    // it 0.
    event.symbolLetters = item.IsText() && active_letters == active_symbols ? active_letters : 0;
    if (ending_lines > 0) {
      // The gap runs from the mean right end of the lines that just ended to this item's left
      // edge. Three lines ending at 200 and one at 240 give 840 / 4 = 210, so an item starting at
      // 250 has a gap of 40. It is negative when the item starts left of that mean.
      gap = item_left - static_cast<int>(ending_right / ending_lines);
      remembered_left = item_left;
    } else if (item_left > remembered_left + kGapAdvance) {
      // Each advance widens the gap from the left edge that last widened it, so that no stretch is counted twice.
      gap = gap > 0 ? gap + item_left - remembered_left : 0;
      remembered_left = item_left;
    }
    event.gap = gap;
    events.push_back(event);
    most = std::max(most, event.lines + event.otherLines);
  }
  return most;
}

// Marks lone single-line items at the rim as kTableEdge, boxes the remaining items, and pads that
// box without reaching far towards the rim items or the page border. The result goes to
// table.tableRect, and the new kinds stay on the items. Returns true if an item was marked or a
// ruled line or number column moved the box, which tells the caller that profiles built before no
// longer match.
bool EstimateTableArea(NGTABLE& table, std::span<NGROWSTAT> rows, std::span<const NGCOLSTAT> events, int density,
                       int column_maximum) {
  const int margin = table.resolutionX / 3;
  const int n = static_cast<int>(rows.size()) - 1;
  bool edges = false;
  int first_row_top = 0, last_row_top = -1, first_column_right = 0, first_column_top = -1;
  int last_column_left = table.imageWidth, last_column_top = -1;
  if (n >= 2 && density >= kMinEdgeDensity) {
    NGITEM& first = table.Item(rows[0].item);
    // A depth of 1 at the second row means the first item has ended before the second begins, so
    // it stands alone above the rest.
    if (rows[0].activeLines == 1 && first.IsText() && first.IsNumeric() && rows[1].depth == 1) {
      first.kind = kTableEdge;
      first_row_top = first.rect.top;
      edges = true;
    }
    NGITEM& last = table.Item(rows[n - 1].item);
    if (last.IsText() && rows[n - 1].activeLines == 1 && rows[n - 1].depth == 1) {
      last.kind = kTableEdge;
      last_row_top = last.rect.top;
      edges = true;
    }
  }
  const int m = static_cast<int>(events.size());
  if (m >= 2 && column_maximum >= kMinEdgeDensity) {
    NGITEM& first = table.Item(events[0].item);
    NGITEM& last = table.Item(events[m - 1].item);
    if (events[0].lines == 1 && events[1].depth == 1 && table.Item(events[1].item).letterCount < 5 && first.IsText()) {
      first.kind = kTableEdge;
      first_column_right = first.rect.right;
      first_column_top = first.rect.top;
      edges = true;
    } else if (events[m - 1].lines == 1 && events[m - 1].depth == 1 && last.IsText()) {
      last.kind = kTableEdge;
      last_column_left = last.rect.left;
      last_column_top = last.rect.top;
      edges = true;
    }
  }
  // Starts inverted, so that the first Widen takes over the item's rectangle.
  RECT box{table.imageWidth, table.imageHeight, 0, 0};
  int number_edge = -1;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    if (item.kind == kTableEdge) continue;
    Widen(box, item.rect);
    if (item.kind == kLineNumbers) number_edge = item.rect.right;
  }
  // The margin is a third of an inch, but at most half the way to the page end. With a margin of
  // 100 on a page 3100 high, a box ending at 3000 is padded to 3050, not 3100.
  int bottom = std::min(box.bottom + margin, (box.bottom + table.imageHeight) / 2);
  if (edges) {
    // Unset tops are -1 and so fail the test. The first marked item below the box limits it: with
    // a top at 3020 the bottom becomes 3019.
    for (const int top : {last_row_top, first_column_top, last_column_top}) {
      if (top > box.bottom) {
        bottom = std::min(box.bottom + margin, top - 1);
        break;
      }
    }
  }
  // Without a marked column the limit is 0, the page edge. A marked column ending at 250 and a box
  // starting at 300 with margin 100 give max(275, 200) = 275, halfway between the two.
  const int left = std::max((first_column_right + box.left) / 2, box.left - margin);
  const int right = std::min(box.right + margin, (last_column_left + box.right) / 2);
  const int top = std::max((first_row_top + box.top) / 2, box.top - margin);
  box = {left, top, right, bottom};
  bool changed = false;
  if (sts_LegalPleading) {
    for (const RECLINE& line : table.vLines) {
      if (2 * std::abs(line.y2 - line.y1) < table.imageHeight) continue;
      const int middle = MiddleUp(line.x1, line.x2);
      const int half = (line.width + 1) / 2;
      // The left rule must lie within 1.75 inches of the page edge and to the right of the line
      // numbers; the right rule must lie within 1.5 inches of the other edge. At 300 dots per inch
      // and a width of 2550, that is left of 525 or right of 2100. The comparison with the current
      // box means a rule can only narrow it.
      if (4 * middle < 7 * table.resolutionX && middle > number_edge && middle > box.left) {
        // Half the line's thickness and two more pixels keep the rule itself out of the area.
        box.left = std::max(line.x1, line.x2) + half + 2;
        changed = true;
      } else if (4 * middle > 4 * table.imageWidth - 6 * table.resolutionX && middle < box.right) {
        box.right = std::min(line.x1, line.x2) - half - 2;
        changed = true;
      }
    }
    if (number_edge >= 0 && box.left < number_edge) box.left = number_edge + 1, changed = true;
  }
  table.tableRect = box;
  return edges || changed;
}

namespace {

// Whether the piece's top or bottom edge, the only ones by which it leaves the block, runs through the white between
// two of the block's lines. A block of a table column may hold the column's title with its first entry, and a piece cut
// below an obstacle on the title row parts them there without cutting a letter; cutting around such a block as if it
// were an obstacle would take its whole column out of the piece.
bool PartsBlockBetweenLines(const NGTABLE& table, int item_index, const RECT& piece) {
  const NGITEM& item = table.Item(item_index);
  // A block that sticks out at the side would have its lines cut across, so white between lines
  // does not help it.
  if (item.lineCount < 2 || item.rect.left < piece.left || item.rect.right > piece.right) return false;
  const auto clears = [&](int edge) {
    if (edge <= item.rect.top || edge >= item.rect.bottom) return true;
    return std::ranges::none_of(table.WordsOf(item_index), [&](int w) {
      const RECT& word = table.Word(w).rect;
      // Strict on both sides: an edge that just meets a word's top or bottom does not cut it.
      return word.top < edge && word.bottom > edge;
    });
  };
  return clears(piece.top) && clears(piece.bottom);
}

// Decides whether the piece in slot `index` stays as a candidate. It returns false both for a
// piece that is refused and for one that was cut further; the caller tells them apart by whether
// the slot still holds the same rectangle.
bool AcceptCutPiece(NGTABLE& table, int depth, RegionList& list, int index, int min_size) {
  // A copy, because the recursive cut below can append to list.regions and move its storage.
  const RECT piece = list.regions[index];
  const int64_t area = static_cast<int64_t>(piece.right - piece.left) * (piece.bottom - piece.top);
  if (depth > kMaxCutDepth || table.cutCount > kMaxCuts || piece.left == kRemovedRegion ||
      area < static_cast<int64_t>(min_size) * min_size) {
    return false;
  }
  int inside = 0;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    if (!item.IsText() || !Overlapping(item.rect, piece)) continue;
    if (!Within(item.rect, piece) && !PartsBlockBetweenLines(table, i, piece)) {
      // The first text item crossing the border becomes the next obstacle. Cutting starts at
      // `index`, so regions in earlier slots are not touched, and the recursion ends through the
      // limits on depth, cuts and area.
      CutRegionsAround(table, depth, list, index, item.rect, min_size);
      return false;
    }
    ++inside;
  }
  if (inside < 3) return false;
  // Capacity is a budget for the list that grows in steps of 32 until it has passed 512; after
  // that, pieces that no longer fit are refused.
  if (list.Count() + 1 < list.capacity) return true;
  if (list.capacity > kMaxRegions) return false;
  list.capacity += kRegionStep;
  return true;
}

}  // namespace

// A region is not new if it lies within an earlier live one widened by 9 pixels: against a left
// edge of 100, a left edge of 91 still counts as within and 90 does not. A region larger than an
// earlier one is new, and the earlier one stays.
bool IsRegionNew(const RegionList& list, int index) {
  const RECT& region = list.regions[index];
  for (int i = 0; i < index; ++i) {
    const RECT& earlier = list.regions[i];
    if (earlier.left == kRemovedRegion) continue;
    if (region.left >= earlier.left - kNewRegionTolerance && region.top >= earlier.top - kNewRegionTolerance &&
        region.right <= earlier.right + kNewRegionTolerance && region.bottom <= earlier.bottom + kNewRegionTolerance) {
      return false;
    }
  }
  return true;
}

// Replaces each live region from `first` on that touches the obstacle by up to four pieces: left
// of, above, right of and below it. Each piece keeps the region's full height or width, so
// neighbours overlap at the corners. For a region 0, 0 to 1000, 800 and an obstacle 400, 300 to
// 500, 350, they are x up to 399, y up to 299, x from 501 and y from 351.
void CutRegionsAround(NGTABLE& table, int depth, RegionList& list, int first, const RECT& obstacle, int min_size) {
  ++table.cutCount;
  for (int g = first; g < list.Count(); ++g) {
    const RECT region = list.regions[g];
    if (region.left == kRemovedRegion || !Touches(region, obstacle)) continue;
    // Regions are marked and not erased, because calls further up the recursion hold slot numbers
    // that erasing would shift.
    list.regions[g].left = kRemovedRegion;
    // The pieces of the last region take its place, so that a list cut again and again does not grow by dead slots.
    int free_slot = g == list.Count() - 1 ? g : -1;
    // Once the cut budget is spent, the region stays removed without any pieces.
    if (table.cutCount > kMaxCuts) return;
    if (list.Count() + 4 >= list.capacity) {
      if (list.capacity > kMaxRegions) return;
      list.capacity += kRegionStep;
    }
    struct Piece {
      RECT rect;
      bool possible;
      // Set when the cut takes off more than the least size, or half of it vertically. Trimming a
      // narrow strip leaves the depth as it is: with a least size of 200 and a right edge of 1000,
      // an obstacle starting at 850 takes off 150 and is not deeper.
      bool deeper;
    };
    const RECT& r = obstacle;
    // In 64 bits: the least size is the resolution, which a host may give as large as an int holds.
    const int64_t least = min_size;
    const Piece pieces[] = {
        {{region.left, region.top, r.left - 1, region.bottom},
         r.left > region.left + least && r.left > table.tableRect.left + least,
         region.right - r.left > least},
        {{region.left, region.top, region.right, r.top - 1},
         r.top > region.top + least / 2,
         region.bottom - r.top > least / 2},
        {{r.right + 1, region.top, region.right, region.bottom},
         r.right + least < region.right && r.right<table.tableRect.right - least, r.right - region.left> least},
        {{region.left, r.bottom + 1, region.right, region.bottom},
         r.bottom + least / 2 < region.bottom,
         r.bottom - region.top > least / 2},
    };
    for (const Piece& piece : pieces) {
      if (!piece.possible) continue;
      int index = free_slot;
      if (index >= 0) {
        list.regions[index] = piece.rect;
      } else {
        list.regions.push_back(piece.rect);
        index = list.Count() - 1;
      }
      const bool kept = AcceptCutPiece(table, piece.deeper ? depth + 1 : depth, list, index, min_size);
      // A piece that was cut again has left its own pieces behind, one of them perhaps in its slot.
      if (!kept && list.regions[index] != piece.rect) {
        // If a live piece of the recursive cut now sits in the slot, the next piece must not
        // overwrite it. If the slot is dead, it stays free for reuse.
        if (list.regions[index].left != kRemovedRegion) free_slot = -1;
        continue;
      }
      if (!kept || !IsRegionNew(list, index)) {
        // free_slot is left as it was, so the next possible piece can take this slot.
        list.regions[index].left = kRemovedRegion;
      } else {
        free_slot = -1;
      }
    }
  }
}

// Orders the regions by descending score, the larger area first on a tie. Removed regions stay in
// the list behind the live ones, so readers must still check for the marker.
void RankCandidateRegions(NGTABLE& table, RegionList& list) {
  const int e = table.resolutionX / 8;
  const int half_inch = table.resolutionY / 2;
  std::vector<int> keys(list.Count());
  for (int g = 0; g < list.Count(); ++g) {
    const RECT& region = list.regions[g];
    if (region.left == kRemovedRegion) {
      keys[g] = kRemovedKey;
      continue;
    }
    int inner_h = 0, inner_v = 0;
    bool crossing = false;
    for (auto line = table.hLines.rbegin(); line != table.hLines.rend(); ++line) {
      // Only lines from the region's top down count; the first that leaves the region below ends the scan.
      if (line->y1 < region.top || line->y1 < half_inch) continue;
      if (line->y2 > region.bottom || line->y2 > table.imageHeight - half_inch) break;
      if (line->x1 >= region.left - e && line->x2 <= region.right + e) {
        inner_h = std::max(inner_h, line->x2 - line->x1);
      } else if (line->x1 < region.right && line->x2 > region.left) {
        crossing = true;
      }
    }
    for (auto line = table.vLines.rbegin(); line != table.vLines.rend(); ++line) {
      // The break relies on vLines running from right to left, so that the reverse walk meets them
      // in ascending x.
      if (std::min(line->x1, line->x2) > region.right) break;
      if (std::min(line->x1, line->x2) < region.left) continue;
      if (line->y1 > region.top - e && line->y2 < region.bottom + e) {
        inner_v = std::max(inner_v, line->y2 - line->y1);
      } else if (line->y1 < region.bottom && line->y2 > region.top) {
        crossing = true;
      }
    }
    double sum = 0;
    // Stays inverted if no text lies inside; the comparisons of its edges below then fail before
    // any difference of these extremes is formed.
    RECT inner{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
      const NGITEM& item = table.Item(i);
      if (!item.IsText() || !Touches(item.rect, region)) continue;
      const double compact = static_cast<double>(item.Height()) / (item.Width() + 1);
      if (Within(item.rect, region)) {
        sum += compact;
        Widen(inner, item.rect);
      } else {
        sum -= compact;
      }
    }
    // The fraction is dropped before the factors apply: a sum of 6.7 becomes 6, then 24 with a
    // horizontal rule across more than 0.9 of the text width, or 0 after division by 8 when a line
    // crosses the border.
    int score = static_cast<int>(sum);
    if (!crossing) {
      if (inner.right > inner.left && inner_h > 0.9 * (inner.right - inner.left)) {
        score *= 4;
      } else if (inner.bottom > inner.top && inner_v > 0.8 * (inner.bottom - inner.top)) {
        score *= 2;
      }
    } else {
      score /= 8;
    }
    keys[g] = -score;
  }
  auto area = [&](int g) {
    const RECT& r = list.regions[g];
    return static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
  };
  QSort(
      static_cast<size_t>(list.Count()),
      [&](size_t a, size_t b) -> int {
        if (keys[a] != keys[b]) return keys[a] < keys[b] ? -1 : 1;
        const int64_t aa = area(static_cast<int>(a)), ab = area(static_cast<int>(b));
        return aa > ab ? -1 : (aa < ab ? 1 : 0);
      },
      [&](size_t a, size_t b) {
        std::swap(list.regions[a], list.regions[b]);
        // The comparison looks keys up by position, so they must move together with their regions.
        std::swap(keys[a], keys[b]);
      });
}

void AddFrameCandidates(NGTABLE& table, RegionList& list) {
  if (table.hLines.size() < 2 || table.vLines.size() < 2 || !table.page) return;
  const CImage* image = table.page->GetImage(II_BW);
  if (!image) return;
  std::vector<tagRECRECT> frames;
  if (Failed(ImgSearchRect(*image, table.hLines, table.vLines, frames, table.resolutionX, table.resolutionY))) return;
  // One cut budget is shared by all the frames of this call.
  table.cutCount = 0;
  for (const tagRECRECT& frame : frames) CutRegionsAround(table, 0, list, 0, frame.rect, table.resolutionX);
  // The frames are added after all cutting is done; added earlier, they would be cut around
  // themselves and lost.
  for (const tagRECRECT& frame : frames) {
    list.regions.push_back(frame.rect);
    // Frames are taken in regardless of the growth limit, and the capacity is kept above the
    // count.
    list.capacity = std::max(list.capacity, list.Count() + 1);
  }
}

RECT GrowBoxToRuleLines(const NGTABLE& table, const RECT& zone) {
  RECT box = table.yHead == kNoIndex ? zone : table.Item(table.yHead).rect;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    if (table.Item(i).IsText()) Widen(box, table.Item(i).rect);
  }
  // Limits are measured from the text box as it is now, so a rule that widens the result cannot
  // bring a further rule within reach.
  const RECT start = box;
  const int rx = table.resolutionX, ry = table.resolutionY;
  const int left_limit = std::max(static_cast<int>(zone.left), static_cast<int>(start.left) - rx);
  const int right_limit = std::min(static_cast<int>(zone.right), static_cast<int>(start.right) + rx);
  const int top_limit = std::max(static_cast<int>(zone.top), static_cast<int>(start.top) - ry);
  const int bottom_limit = std::min(static_cast<int>(zone.bottom), static_cast<int>(start.bottom) + ry);
  for (const RECLINE& line : table.hLines) {
    if (line.x2 - line.x1 < rx) continue;
    // A line is placed by its first end.
    const int y = line.y1;
    if (y < top_limit || y > bottom_limit || line.x2 < start.left || line.x1 > start.right) continue;
    // A rule that runs beyond the limits is ignored as a whole and not clipped. With the text top
    // at 500, 300 dots per inch and a zone from 0, the top limit is 200: a rule at 450 raises the
    // box to it, one at 150 is passed over.
    if (line.x1 < left_limit || line.x2 > right_limit) continue;
    box.left = std::min(box.left, line.x1), box.right = std::max(box.right, line.x2);
    if (y < box.top) box.top = std::min(line.y1, line.y2);
    if (y > box.bottom) box.bottom = std::max(line.y1, line.y2);
  }
  for (const RECLINE& line : table.vLines) {
    // Vertical rules follow the same steps with the axes exchanged: at least an inch long, near
    // the text box and ending within the limits.
    if (line.y2 - line.y1 < ry) continue;
    const int x = line.x1;
    if (x < left_limit || x > right_limit || line.y2 < start.top || line.y1 > start.bottom) continue;
    if (line.y1 < top_limit || line.y2 > bottom_limit) continue;
    box.top = std::min(box.top, line.y1), box.bottom = std::max(box.bottom, line.y2);
    if (x < box.left) box.left = std::min(line.x1, line.x2);
    if (x > box.right) box.right = std::max(line.x1, line.x2);
  }
  return box;
}

}  // namespace velmora
