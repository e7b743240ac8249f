// Pages of one column, where whatever stands side by side belongs to one row.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "image/image.h"
#include "image/image_rows.h"
#include "layout/decomp/grids/text_columns.h"
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// The bits of `mark`: nothing is left beside the block on that side.
enum ClearSide : int { kClearLeft = 1, kClearRight = 2, kClearBoth = kClearLeft | kClearRight };

// The open blocks that share rows with this one and reach further to that side. The holes punched in the margin are
// no part of any row.
std::vector<int> BlocksBeside(const DECOMPSTATE& state, int block, Side side) {
  const auto next = side == Side::kLeft ? DecompNextFurtherLeft : DecompNextFurtherRight;
  std::vector<int> found;
  if (DecompIsPunchHole(state, block)) return found;
  for (int i = state.fixedCount - 1; (i = next(state, block, i)) >= 0;) {
    if (!DecompIsPunchHole(state, i)) found.push_back(i);
  }
  return found;
}

int64_t AreaBeside(const DECOMPSTATE& state, int block, Side side) {
  int64_t area = 0;
  for (const int other : BlocksBeside(state, block, side)) area += DecompBlockArea(state.blocks[other]);
  return area;
}

// As wide and as high as the text of a column: wider than an inch and higher than a few lines.
bool IsColumnSized(const DECOMPSTATE& state, const RECT& rect) {
  return Width(rect) > state.unit && Height(rect) > state.unitDiv2;
}

// Whether the blocks beside stand clear of the block as the text of a column of their own, such as the few lines
// that begin the last column of a page. Their area may be small, but their lines are no pieces of the block's rows.
bool HasColumnBeside(const DECOMPSTATE& state, int block, Side side) {
  const RECT& rect = state.blocks[block].rect;
  if (!IsColumnSized(state, rect)) return false;
  const std::vector<int> beside = BlocksBeside(state, block, side);
  const bool clear =
      std::ranges::all_of(beside, [&](int other) { return Gap(side, rect, state.blocks[other].rect) > 0; });
  return !beside.empty() && clear && IsColumnSized(state, BoxOf(state, beside));
}

// Whether little stands beside the larger blocks, and no column of text. Marks the clear sides on the way.
bool IsSingleColumn(DECOMPSTATE& state) {
  int64_t side_material = 0;
  for (int i = state.fixedCount; i < state.blockCount; ++i) {
    DECOMPBLOCK& block = state.blocks[i];
    block.mark = 0;
    if (!IsLive(block)) continue;
    if (HasColumnBeside(state, i, Side::kLeft) || HasColumnBeside(state, i, Side::kRight)) return false;
    const int64_t own = DecompBlockArea(block);
    const int64_t left = AreaBeside(state, i, Side::kLeft), right = AreaBeside(state, i, Side::kRight);
    if (left < own) side_material += left;
    if (right < own) side_material += right;
    if (left >= own && right >= own) side_material += std::min(left, right);
    if (side_material > state.unitSq / 2) return false;
    block.mark = (left == 0 ? kClearLeft : 0) | (right == 0 ? kClearRight : 0);
  }
  return true;
}

// A note set turned a quarter in the margin: one line, no wider than a line is high and many times as long as it is
// wide, whose letters follow each other down the page with little white between them. Joined to the rows of the column
// beside it, it was read across, a letter at a time. A stack of line numbers or of short lines is as narrow, but
// leading parts each of its lines from the next: the typical white between its rows of ink is as high as that.
bool IsTurnedLine(const DECOMPSTATE& state, const CImage& image, const RECT& rect) {
  constexpr int kSlenderness = 5;
  constexpr int kFewestGaps = 4;        // between the letters of a few words
  constexpr int kTypicalGapParts = 40;  // the typical white between letters is below an inch divided by this
  const int width = Width(rect), height = Height(rect);
  if (width > state.unitDiv4 || height < state.unitDiv2 || height < kSlenderness * width) return false;
  const RECT area = Intersection(rect, RectOfSize(image.GetSize()));
  const std::optional<LockedArea> locked = LockArea(&image, &area, {1});
  if (!locked || IsEmpty(area)) return false;
  std::vector<int> gaps;
  int white = -1;  // rows of white since the last row of ink; none before the first
  for (int y = area.top; y < area.bottom; ++y) {
    int x = area.left;
    while (x < area.right && !IsBitSet(locked->rows[y], x)) ++x;
    if (x == area.right) {
      white += white >= 0;
    } else {
      if (white > 0) gaps.push_back(white);
      white = 0;
    }
  }
  if (std::ssize(gaps) < kFewestGaps) return false;
  std::ranges::nth_element(gaps, gaps.begin() + std::ssize(gaps) / 2);
  return kTypicalGapParts * gaps[gaps.size() / 2] < state.unit;
}

bool AbsorbBlocksBeside(DECOMPSTATE& state, const CImage& image, int index, Side side) {
  DECOMPBLOCK& block = state.blocks[index];
  std::vector<int> members = BlocksBeside(state, index, side);
  // A turned note keeps out of the rows, and keeps the rows out of it.
  const auto turned = [&](int member) { return IsTurnedLine(state, image, state.blocks[member].rect); };
  if (turned(index)) return false;
  std::erase_if(members, turned);
  // A note in the margin keeps out of the rows too; a block that is itself a note beside larger text joins nothing.
  const auto note_beside = [&](int member) { return DecompIsMarginNote(state, member, index); };
  if (std::ranges::any_of(members, note_beside)) return false;
  std::erase_if(members, [&](int member) { return DecompIsMarginNote(state, index, member); });
  if (members.empty()) return false;
  const RECT box = BoxOf(state, members);
  if (Height(box) <= Height(block) / 3 || Gap(side, block.rect, box) >= state.unit2x) return false;
  members.insert(members.begin(), index);
  if (!MergeIfFree(state, members)) return false;
  if (std::ranges::any_of(members, [&](int member) { return IsTable(state.blocks[member]); })) {
    block.type = BlockKind::kTable;
  }
  return true;
}

// The bands of rows with ink in them, from top to bottom: the lines of a block of text.
std::vector<std::pair<int, int>> InkBands(const CImage& image, const RECT& rect) {
  std::vector<std::pair<int, int>> bands;
  const RECT area = Intersection(rect, RectOfSize(image.GetSize()));
  const std::optional<LockedArea> locked = LockArea(&image, &area, {1});
  if (!locked || IsEmpty(area)) return bands;
  for (int y = area.top; y < area.bottom; ++y) {
    int x = area.left;
    while (x < area.right && !IsBitSet(locked->rows[y], x)) ++x;
    if (x == area.right) continue;
    if (!bands.empty() && bands.back().second == y) {
      bands.back().second = y + 1;
    } else {
      bands.emplace_back(y, y + 1);
    }
  }
  return bands;
}

// Whether two bands of ink are one line: they share most of the lower one's rows.
bool SameLine(std::pair<int, int> a, std::pair<int, int> b) {
  const int common = std::min(a.second, b.second) - std::max(a.first, b.first);
  return 2 * common > std::min(a.second - a.first, b.second - b.first);
}

// Whether a narrow stack of short lines ends the rows of the text beside it, as the folios of a contents list or the
// prices of a list do: every one of its lines stands level with a line of the text, and most lines of the text in
// its height have one. Line numbers, set every few lines, and notes, set close to their text, are no such stack.
bool EndsRowsOf(const DECOMPSTATE& state, const CImage& image, const RECT& text, const RECT& stack) {
  constexpr int kFewestRows = 3;
  const std::vector<std::pair<int, int>> ends = InkBands(image, stack);
  if (std::ssize(ends) < kFewestRows) return false;
  const RECT level{text.left, stack.top - state.unitDiv25, text.right, stack.bottom + state.unitDiv25};
  const std::vector<std::pair<int, int>> lines = InkBands(image, Intersection(text, level));
  if (lines.size() < ends.size() || 2 * lines.size() > 3 * ends.size()) return false;
  return std::ranges::all_of(ends, [&](std::pair<int, int> end) {
    return std::ranges::any_of(lines, [&](std::pair<int, int> line) { return SameLine(line, end); });
  });
}

// The first or the last column of ink of a band of rows within `rect`, or -1 if it has none.
int InkEdge(const CImage& image, const RECT& rect, std::pair<int, int> band, Side side) {
  const RECT area = Intersection(RECT{rect.left, band.first, rect.right, band.second}, RectOfSize(image.GetSize()));
  const std::optional<LockedArea> locked = LockArea(&image, &area, {1});
  if (!locked || IsEmpty(area)) return -1;
  int edge = -1;
  for (int y = area.top; y < area.bottom; ++y) {
    if (side == Side::kLeft) {
      for (int x = area.left; x < (edge < 0 ? area.right : edge); ++x) {
        if (IsBitSet(locked->rows[y], x)) {
          edge = x;
          break;
        }
      }
    } else {
      for (int x = area.right - 1; x >= std::max(edge, area.left); --x) {
        if (IsBitSet(locked->rows[y], x)) {
          edge = x;
          break;
        }
      }
    }
  }
  return edge;
}

// The word spaces of a band of rows within `rect`, appended: the runs of white columns between its ink that are wider
// than a quarter of the line's height, as the white between the letters of a word is not.
void AppendWordSpaces(const CImage& image, const RECT& rect, std::pair<int, int> band, int line,
                      std::vector<int>& spaces) {
  const RECT area = Intersection(RECT{rect.left, band.first, rect.right, band.second}, RectOfSize(image.GetSize()));
  const std::optional<LockedArea> locked = LockArea(&image, &area, {1});
  if (!locked || IsEmpty(area)) return;
  std::vector<bool> ink(Width(area), false);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (IsBitSet(locked->rows[y], x)) ink[x - area.left] = true;
    }
  }
  int white = -1;  // white columns since the last column of ink; none before the first
  for (const bool column : ink) {
    if (!column) {
      white += white >= 0;
      continue;
    }
    if (kWordSpaceOfCharacter * white > line) spaces.push_back(white);
    white = 0;
  }
}

// Whether two blocks side by side are the two sides of a river of word spaces down a paragraph of loose lines: the
// white between them is no wider than a line is high or than the word spaces of their lines, their lines pair off
// one to one, and the lines of both end raggedly at the river, where columns, and the columns of a table, begin
// flush or end flush at their gutter. The left block may keep the paragraph's short last line for its own. The word
// spaces of lines justified loosely are wider than their height, and a river of them as wide.
bool AreSidesOfARiver(const CImage& image, const RECT& left, const RECT& right) {
  constexpr int kFewestRows = 3;
  constexpr int kRaggedParts = 3;  // a ragged edge wanders by a third of a line's height or more
  const std::vector<std::pair<int, int>> right_lines = InkBands(image, right);
  if (std::ssize(right_lines) < kFewestRows) return false;
  std::vector<int> heights;
  for (const auto& [top, bottom] : right_lines) heights.push_back(bottom - top);
  std::ranges::nth_element(heights, heights.begin() + std::ssize(heights) / 2);
  const int line = heights[heights.size() / 2];
  const RECT level{left.left, right.top, left.right, right.bottom};
  const std::vector<std::pair<int, int>> left_lines = InkBands(image, Intersection(left, level));
  if (left_lines.size() != right_lines.size()) return false;
  if (right.left - left.right > line) {
    std::vector<int> spaces;
    for (size_t k = 0; k < left_lines.size(); ++k) {
      AppendWordSpaces(image, left, left_lines[k], line, spaces);
      AppendWordSpaces(image, right, right_lines[k], line, spaces);
    }
    if (spaces.empty()) return false;
    std::ranges::nth_element(spaces, spaces.begin() + std::ssize(spaces) / 2);
    if (right.left - left.right > spaces[spaces.size() / 2]) return false;
  }
  int ends_low = INT32_MAX, ends_high = INT32_MIN, starts_low = INT32_MAX, starts_high = INT32_MIN;
  for (size_t k = 0; k < left_lines.size(); ++k) {
    if (!SameLine(left_lines[k], right_lines[k])) return false;
    const int end = InkEdge(image, left, left_lines[k], Side::kRight);
    const int start = InkEdge(image, right, right_lines[k], Side::kLeft);
    if (end < 0 || start < 0) return false;
    ends_low = std::min(ends_low, end), ends_high = std::max(ends_high, end);
    starts_low = std::min(starts_low, start), starts_high = std::max(starts_high, start);
  }
  return kRaggedParts * (ends_high - ends_low) >= line && kRaggedParts * (starts_high - starts_low) >= line;
}

// Of the lines of one side of a gutter, how many stand flush at it: their ink reaches within a share of a line's
// height of the edge furthest towards the gutter. Justified lines end flush, as lines of any column start flush; the
// words beside a river of word spaces end and start where they fall.
constexpr int kFlushParts = 6;

int FlushLines(const CImage& image, const RECT& rect, const std::vector<std::pair<int, int>>& lines, Side side,
               int line) {
  std::vector<int> edges;
  for (const auto& band : lines) {
    const int edge = InkEdge(image, rect, band, side);
    if (edge >= 0) edges.push_back(edge);
  }
  if (edges.empty()) return 0;
  const int furthest = side == Side::kRight ? std::ranges::max(edges) : std::ranges::min(edges);
  const int slack = std::max(2, line / kFlushParts);
  return static_cast<int>(std::ranges::count_if(edges, [&](int edge) { return std::abs(edge - furthest) <= slack; }));
}

int MedianBandHeight(const std::vector<std::pair<int, int>>& bands) {
  std::vector<int> heights;
  for (const auto& [top, bottom] : bands) heights.push_back(bottom - top);
  std::ranges::nth_element(heights, heights.begin() + std::ssize(heights) / 2);
  return heights[heights.size() / 2];
}

// Where a block is to be parted into two columns: a run of white columns (its first, and the column past its last)
// down its whole height, wider than the word spaces of its lines, with a column of several lines on each side, as
// wide as several lines are high, whose lines end flush at the gutter on its left, justified, and start flush at it
// on its right. The white between the sides of a river wanders and breaks off before the paragraph's ends; the marks
// of a list and the columns of a table are narrower, and a table's text columns end raggedly.
std::optional<std::pair<int, int>> FlushGutter(const CImage& image, const RECT& rect) {
  constexpr int kFewestLines = 8, kColumnLines = 5;
  constexpr int kFlushShare = 2;  // of three lines
  const RECT area = Intersection(rect, RectOfSize(image.GetSize()));
  if (IsEmpty(area)) return std::nullopt;
  const std::vector<std::pair<int, int>> all_lines = InkBands(image, area);
  if (std::ssize(all_lines) < kFewestLines) return std::nullopt;
  const int line = MedianBandHeight(all_lines);
  std::vector<bool> ink(Width(area), false);
  {
    const std::optional<LockedArea> locked = LockArea(&image, &area, {1});
    if (!locked) return std::nullopt;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (IsBitSet(locked->rows[y], x)) ink[x - area.left] = true;
      }
    }
  }
  // The white runs inside the block, widest first.
  std::vector<std::pair<int, int>> runs;  // first white column, past the last, in pixels
  for (int x = 0; x < std::ssize(ink);) {
    if (ink[x]) {
      ++x;
      continue;
    }
    int end = x;
    while (end < std::ssize(ink) && !ink[end]) ++end;
    if (x > 0 && end < std::ssize(ink) && kWordSpaceOfCharacter * (end - x) > line)
      runs.emplace_back(area.left + x, area.left + end);
    x = end;
  }
  std::ranges::stable_sort(runs, std::greater{}, [](const auto& run) { return run.second - run.first; });
  for (const auto& [first, end] : runs) {
    const RECT left{area.left, area.top, first, area.bottom}, right{end, area.top, area.right, area.bottom};
    if (Width(left) < kColumnLines * line || Width(right) < kColumnLines * line) continue;
    const std::vector<std::pair<int, int>> left_lines = InkBands(image, left), right_lines = InkBands(image, right);
    if (std::ssize(left_lines) < kFewestLines || std::ssize(right_lines) < kFewestLines) continue;
    if (3 * FlushLines(image, left, left_lines, Side::kRight, line) < kFlushShare * std::ssize(left_lines)) continue;
    if (3 * FlushLines(image, right, right_lines, Side::kLeft, line) < kFlushShare * std::ssize(right_lines)) continue;
    std::vector<int> spaces;
    for (const auto& band : left_lines) AppendWordSpaces(image, left, band, line, spaces);
    for (const auto& band : right_lines) AppendWordSpaces(image, right, band, line, spaces);
    if (spaces.empty()) continue;
    std::ranges::nth_element(spaces, spaces.begin() + std::ssize(spaces) / 2);
    if (end - first <= spaces[spaces.size() / 2]) continue;
    return std::pair{first, end};
  }
  return std::nullopt;
}

// Whether the block nearest the stack among those beside it holds rows of leader dots and no words: its bands of
// ink are far lower than the stack's figures. Joined to the figures, the dots would take them along when the block
// is read as leader rows.
bool AreLeaderDots(const CImage& image, const DECOMPSTATE& state, std::span<const int> members, const RECT& stack) {
  const auto distance = [&](int k) {
    const RECT& rect = state.blocks[k].rect;
    return std::max(rect.left - stack.right, stack.left - rect.right);
  };
  const int nearest = *std::ranges::min_element(members, {}, distance);
  const auto median_height = [](const std::vector<std::pair<int, int>>& bands) {
    std::vector<int> heights;
    for (const auto& [top, bottom] : bands) heights.push_back(bottom - top);
    std::ranges::nth_element(heights, heights.begin() + std::ssize(heights) / 2);
    return heights[heights.size() / 2];
  };
  const std::vector<std::pair<int, int>> dots = InkBands(image, state.blocks[nearest].rect);
  const std::vector<std::pair<int, int>> figures = InkBands(image, stack);
  return !dots.empty() && !figures.empty() && 2 * median_height(dots) < median_height(figures);
}

}  // namespace

void DecompJoinRowEnds(DECOMPSTATE& state, const CImage& image) {
  for (auto [i, stack] : LiveOpen(state)) {
    if (!IsPlain(stack) || Width(stack) > state.unitDiv2 || DecompIsPunchHole(state, i)) continue;
    for (const Side side : {Side::kLeft, Side::kRight}) {
      // The text may stand in a few blocks, a paragraph's worth of rows each.
      std::vector<int> members = BlocksBeside(state, i, side);
      if (members.empty() || !std::ranges::all_of(members, [&](int k) { return IsPlain(state.blocks[k]); })) continue;
      const RECT text = BoxOf(state, members);
      if (Width(text) <= Width(stack)) continue;
      if (!EndsRowsOf(state, image, text, stack.rect) || AreLeaderDots(image, state, members, stack.rect)) continue;
      members.push_back(i);
      if (MergeIfFree(state, members)) break;
    }
  }
}

void DecompJoinRiverSides(DECOMPSTATE& state, const CImage& image) {
  for (bool joined = true; joined;) {
    joined = false;
    for (auto [i, block] : LiveOpen(state)) {
      if (!IsPlain(block) || DecompIsPunchHole(state, i)) continue;
      const OpenNeighbour next = NearestOpen(state, Side::kRight, i);
      if (!next || !IsPlain(*next) || !IsLive(*next) || !ShareRows(block.rect, next->rect)) continue;
      if (!AreSidesOfARiver(image, block.rect, next->rect)) continue;
      const std::array members{i, next.index};
      joined |= MergeIfFree(state, members);
    }
  }
}

void DecompSplitAtFlushGutters(DECOMPSTATE& state, const CImage& image) {
  // Each column keeps the rows of its own ink.
  const auto own_rows = [&](RECT rect) {
    const std::vector<std::pair<int, int>> lines = InkBands(image, rect);
    rect.top = lines.front().first, rect.bottom = lines.back().second;
    return rect;
  };
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsPlain(block) || DecompIsPunchHole(state, i)) continue;
    // The widest gutter first; the columns left on either side of it may have gutters of their own.
    while (const std::optional<std::pair<int, int>> gutter = FlushGutter(image, block.rect)) {
      DECOMPBLOCK right = block;
      right.rect = own_rows({gutter->second, block.rect.top, block.rect.right, block.rect.bottom});
      if (!DecompAppendBlock(state, right)) return;
      block.rect = own_rows({block.rect.left, block.rect.top, gutter->first, block.rect.bottom});
    }
  }
}

void DecompSingleColumnRows(DECOMPSTATE& state, const CImage& image) {
  if (state.layoutMode != kLayoutNone || !IsSingleColumn(state)) return;
  for (auto [i, block] : LiveOpen(state)) {
    if (!(block.mark & kClearLeft) && AbsorbBlocksBeside(state, image, i, Side::kLeft)) block.mark |= kClearLeft;
    if (!(block.mark & kClearRight) && AbsorbBlocksBeside(state, image, i, Side::kRight)) block.mark |= kClearRight;
    if (block.mark == kClearBoth && IsPlain(block)) block.type = BlockKind::kJoined;
  }
  const bool all_rows = std::ranges::all_of(
      state.OpenBlocks(), [](const DECOMPBLOCK& block) { return !IsLive(block) || block.mark == kClearBoth; });
  state.layoutMode = all_rows ? kLayoutSingleColumnRows : kLayoutSingleColumn;
}

void DecompMergeRows(DECOMPSTATE& state) {
  state.layoutMode = kLayoutSingleColumnRows;
  for (auto [i, row] : PresentOpen(state)) {
    for (auto [j, later] : PresentOpen(state)) {
      if (j <= i) continue;
      const bool same_row = ShareRows(row.rect, later.rect);
      if (same_row) DecompAbsorbBlock(state, i, j);
      if (same_row || !row.IsLocked()) row.type = BlockKind::kJoined;
    }
  }
  DecompJoinRuleUnder(state);
  DecompJoinAboveRule(state);
  for (DECOMPBLOCK& block : state.FixedBlocks()) {
    if (!block.IsGraphic()) block.level = kLevelDead;
  }
  DecompCompactBlocks(state);
}

}  // namespace velmora
