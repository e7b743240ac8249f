/*
 * Answers geometric questions about the block table: which block stands next to another, whether a
 * strip of page is free, whether blocks line up as text columns, and what a rectangle leaves when
 * another is cut from it. Simple questions are one walk over the table with a test on each
 * rectangle; the column and gutter tests step from neighbour to neighbour and compare gaps and
 * edges with the unit lengths kept in the state. Blocks are passed and returned as indices into
 * the table, with -1 for none. Apart from the two functions that store limits in rect2, nothing
 * here changes the state.
 */
#include "layout/decomp/block_queries.h"

#include <algorithm>
#include <array>
#include <vector>

#include "layout/decomp/block_table.h"
#include "layout/decomp/block_walks.h"
#include "layout/decomp/primitives.h"

namespace velmora {
namespace {

// Index of the first block, in walk order, whose rectangle passes the test, or -1. The test sees
// the rectangle alone, so a choice by kind or level has to be made by the walk that is passed in.
template <class Walk, class Predicate>
int FirstWith(Walk walk, Predicate wanted) {
  for (auto [i, block] : walk) {
    if (wanted(block.rect)) return i;
  }
  return -1;
}

template <class Walk>
bool Hits(Walk walk, const RECT& rect) {
  return FirstWith(walk, [&](const RECT& other) { return DecompRectsOverlap(rect, other); }) >= 0;
}

// Searches from the entry behind `after`, so -1 starts at the head of the table and passing each
// result back in lists all matches. Rows are half open: blocks at rows 10 to 20 and 20 to 30 share
// none.
template <class Predicate>
int NextInSameRows(const DECOMPSTATE& state, const RECT& rect, int after, Predicate wanted) {
  return FirstWith(BlockWalk(state.blocks.data(), after + 1, state.blockCount, false), [&](const RECT& other) {
    return wanted(other) && other.top < rect.bottom && other.bottom > rect.top;
  });
}

bool ReachesAsWide(const RECT& a, const RECT& b) { return a.left <= b.left && a.right >= b.right; }

}  // namespace

// With no neighbour on that side the limit is the page edge, so callers get a usable coordinate in
// either case.
int DecompLeftLimit(const DECOMPSTATE& state, int block) {
  const int neighbour = DecompNearestLeft(state, block);
  return neighbour < 0 ? 0 : state.blocks[neighbour].rect.right;
}

int DecompRightLimit(const DECOMPSTATE& state, int block) {
  const int neighbour = DecompNearestRight(state, block);
  return neighbour < 0 ? state.pageWidth : state.blocks[neighbour].rect.left;
}

// For open blocks rect2 holds these limits, whereas for the top side of a frame it holds the
// region that DecompInBoxRegion tests.
void DecompStoreLeftLimits(DECOMPSTATE& state) {
  for (auto [i, block] : PresentOpen(state)) block.rect2.left = DecompLeftLimit(state, i);
}

void DecompStoreRightLimits(DECOMPSTATE& state) {
  for (auto [i, block] : PresentOpen(state)) block.rect2.right = DecompRightLimit(state, i);
}

// The strip ends at the block's own top edge, so the block does not stand in its own way. The
// three tests below are built alike.
bool DecompFreeAbove(const DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  return !DecompRectHitsLiveBlock(state, {rect.left, 0, rect.right, rect.top});
}

bool DecompFreeBelow(const DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  return !DecompRectHitsLiveBlock(state, {rect.left, rect.bottom, rect.right, state.pageHeight});
}

bool DecompFreeLeft(const DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  return !DecompRectHitsLiveBlock(state, {0, rect.top, rect.left, rect.bottom});
}

bool DecompFreeRight(const DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  return !DecompRectHitsLiveBlock(state, {rect.right, rect.top, state.pageWidth, rect.bottom});
}

// Compares left edges alone, so a block that overlaps this one but starts further left counts too.
// The block itself can't match, its edge not being less than itself.
int DecompNextFurtherLeft(const DECOMPSTATE& state, int block, int after) {
  const RECT& rect = state.blocks[block].rect;
  return NextInSameRows(state, rect, after, [&](const RECT& other) { return other.left < rect.left; });
}

int DecompNextFurtherRight(const DECOMPSTATE& state, int block, int after) {
  const RECT& rect = state.blocks[block].rect;
  return NextInSameRows(state, rect, after, [&](const RECT& other) { return other.right > rect.right; });
}

// A block whose bottom lies exactly on y still counts as above. With y at 100 and bottoms at 40,
// 90 and 120, the last is skipped and 90 wins; of equal bottoms the first in the walk is kept.
int DecompNearestAboveInBand(const DECOMPSTATE& state, int left, int right, int y) {
  int nearest = -1, nearest_bottom = 0;
  for (auto [i, block] : PresentBlocks(state)) {
    const RECT& rect = block.rect;
    if (rect.right <= left || rect.left >= right || rect.bottom > y || rect.bottom <= nearest_bottom) continue;
    nearest = i;
    nearest_bottom = rect.bottom;
  }
  return nearest;
}

int DecompNearestBelowInBand(const DECOMPSTATE& state, int left, int right, int y) {
  // Starting from the largest 16-bit value means that a block is found only if its top lies below
  // 32767.
  int nearest = -1, nearest_top = INT16_MAX;
  for (auto [i, block] : PresentBlocks(state)) {
    const RECT& rect = block.rect;
    if (rect.right <= left || rect.left >= right || rect.top < y || rect.top >= nearest_top) continue;
    nearest = i;
    nearest_top = rect.top;
  }
  return nearest;
}

// Climbs past neighbours that reach down into the block's own rows until one ends at or above its
// top. A fixed block ends the search, and so does the top of the page, as OpenBlock is handed the
// negative index and has to turn it down.
int DecompBlockAboveClear(const DECOMPSTATE& state, int block) {
  for (int above = DecompNearestAbove(state, block); OpenBlock(state, above);
       above = DecompNearestAbove(state, above)) {
    if (state.blocks[above].rect.bottom <= state.blocks[block].rect.top) return above;
  }
  return -1;
}

bool DecompHasAlignedStackAbove(const DECOMPSTATE& state, int block, StackEdge edge) {
  const RECT& base = state.blocks[block].rect;
  // Mirrored on the right edge, so that "further out" always means a smaller value.
  const bool right = edge == StackEdge::kRight;
  const auto outer = [right](const RECT& rect) { return right ? -rect.right : rect.left; };
  RECT stack = kInvertedRect;
  int current = block;
  do {
    const int above = DecompNearestAbove(state, current);
    // The top of the page ends a column as well as a gap does; only a fixed block breaks the stack.
    if (above < 0) break;
    if (!OpenBlock(state, above)) return false;
    const RECT& rect = state.blocks[above].rect;
    if (state.blocks[current].rect.top - rect.bottom > state.unitDiv2) return false;
    // With unitDiv10 at 30 and a base edge at 200, an edge at 169 fails the whole test, 170 to 230
    // joins the stack, and 231 is passed over: an indented block neither extends the stack nor
    // breaks it.
    if (outer(rect) < outer(base) - state.unitDiv10) return false;
    if (outer(rect) <= outer(base) + state.unitDiv10) stack = BoundingBox(stack, rect);
    current = above;
  } while (state.blocks[current].rect.top > base.top - state.unit2x);
  // Indented blocks may stand between the base and the stack, so the lowest aligned block must
  // still end close above the base, and the aligned blocks together must be tall enough.
  return stack.bottom > base.top - state.unitDiv5 && Height(stack) > state.unit;
}

// Walks up and then down from the block, each time starting at the block itself. Unlike the stack
// test above, an obstacle ends that direction and keeps what was gathered. The count starts at 1
// for the block itself and counts aligned blocks, so the base with three others gives 4.
AlignedColumn DecompAlignedColumnAround(const DECOMPSTATE& state, int block, StackEdge edge) {
  const RECT& base = state.blocks[block].rect;
  const bool right = edge == StackEdge::kRight;
  const auto outer = [right](const RECT& rect) { return right ? -rect.right : rect.left; };
  AlignedColumn column{base, 1};
  for (const bool upward : {true, false}) {
    for (int current = block;;) {
      const int next = upward ? DecompNearestAbove(state, current) : DecompNearestBelow(state, current);
      // A fixed block, a wider gap than a paragraph's or a block further out (a heading across the columns, a
      // wider paragraph) ends the column.
      if (next < 0 || !OpenBlock(state, next)) break;
      const RECT& rect = state.blocks[next].rect;
      const RECT& last = state.blocks[current].rect;
      if ((upward ? last.top - rect.bottom : rect.top - last.bottom) > state.unitDiv2) break;
      if (outer(rect) < outer(base) - state.unitDiv10) break;
      if (outer(rect) <= outer(base) + state.unitDiv10) {
        column.box = BoundingBox(column.box, rect);
        ++column.lines;
      }
      current = next;
      if (upward ? rect.top <= base.top - state.unit2x : rect.bottom >= base.bottom + state.unit2x) break;
    }
  }
  return column;
}

// The left block may line up along either of its edges, but the right one has to along its left
// edge. A column is proved by height or by number, so four low lines are enough even where their
// box is not taller than a unit.
bool DecompAreSideBySideColumns(const DECOMPSTATE& state, int left, int right) {
  constexpr int kColumnLines = 4;
  const auto is_column = [&](int block, StackEdge edge) {
    const AlignedColumn column = DecompAlignedColumnAround(state, block, edge);
    return Height(column.box) > state.unit || column.lines >= kColumnLines;
  };
  const bool left_column = is_column(left, StackEdge::kLeft) || is_column(left, StackEdge::kRight);
  return left_column && is_column(right, StackEdge::kLeft);
}

namespace {

// How far a white gutter runs from between two blocks of one line, upwards or downwards, and how many lines of text
// stand beside it on each side.
struct GutterRun {
  // Measured from the outer edge of the pair; negative when the gutter is blocked within the
  // pair's own rows.
  int length;
  int left_lines;
  int right_lines;
};

GutterRun FollowGutter(const DECOMPSTATE& state, int left, int right, bool upward) {
  const RECT& a = state.blocks[left].rect;
  const RECT& b = state.blocks[right].rect;
  const int near_edge = upward ? std::min(a.top, b.top) : std::max(a.bottom, b.bottom);
  // Upward the blocks are met by their bottoms, downward by their tops; mirrored so that "further" is always more.
  const auto distance = [&](const RECT& rect) { return upward ? near_edge - rect.bottom : rect.top - near_edge; };
  std::vector<int> beyond;
  for (auto [i, block] : PresentBlocks(state)) {
    // Blocks beside the pair are taken in as well, not just those beyond it. Going up from a pair
    // at rows 100 to 130 and 105 to 135, a block ending at 120 has distance -20, and if it closes
    // the gutter the run gets that length and fails any minimum.
    const bool past =
        upward ? block.rect.bottom < std::max(a.bottom, b.bottom) : block.rect.top > std::min(a.top, b.top);
    if (i != left && i != right && past) beyond.push_back(i);
  }
  // Nearest first, because the gutter narrows step by step and the lines counted must be those met
  // before it ends.
  std::ranges::sort(beyond, {}, [&](int i) { return distance(state.blocks[i].rect); });
  // The gutter narrows to the longest lines beside it; a block across it, or a gutter too narrow to be one, ends it.
  int gutter_left = a.right, gutter_right = b.left;
  // If nothing ends the gutter, it runs to the edge of the page.
  GutterRun run{upward ? near_edge : state.pageHeight - near_edge, 0, 0};
  for (const int i : beyond) {
    const RECT& rect = state.blocks[i].rect;
    // The two cases exclude each other. A block that spans the gutter or stands wholly inside it
    // is neither, and so ends the run. With the gutter at 300 to 340, a line from 50 to 310 is on
    // the left and narrows it to 310 to 340.
    const bool on_left = rect.left < gutter_left && rect.right < gutter_right;
    const bool on_right = rect.right > gutter_right && rect.left > gutter_left;
    if (on_left) gutter_left = std::max(gutter_left, rect.right);
    if (on_right) gutter_right = std::min(gutter_right, rect.left);
    if ((!on_left && !on_right) || gutter_right - gutter_left < state.unitDiv20) {
      run.length = distance(rect);
      break;
    }
    // Only the lines of the two columns count, not what stands beside them further out.
    if (i < state.fixedCount || Width(rect) < state.unit) continue;
    if (on_left && rect.right > a.left) ++run.left_lines;
    if (on_right && rect.left < b.right) ++run.right_lines;
  }
  return run;
}

}  // namespace

// The blocks must be given in order, left one first, with white between them. One direction is
// enough, but in it the gutter must be long and have lines on both sides.
bool DecompGutterRunsBeside(const DECOMPSTATE& state, int left, int right) {
  constexpr int kSideLines = 2;
  const RECT& a = state.blocks[left].rect;
  const RECT& b = state.blocks[right].rect;
  if (Width(a) < state.unit || Width(b) < state.unit || a.right >= b.left) return false;
  return std::ranges::any_of(std::array{false, true}, [&](bool upward) {
    const GutterRun run = FollowGutter(state, left, right, upward);
    return run.length > state.unit && run.left_lines >= kSideLines && run.right_lines >= kSideLines;
  });
}

// Begins at the block's group link, not at the block. A member fails only when large both ways, so
// long thin ones pass until the areas add up: with unitDiv2 at 100 the limit is 10000, and three
// members of area 4000 fail at the third. An empty chain is small.
bool DecompHiddenChainSmall(const DECOMPSTATE& state, int block) {
  int64_t area = 0;
  for (const int i : BlockChain(state, state.blocks[block].group, &DECOMPBLOCK::group)) {
    const DECOMPBLOCK& member = state.blocks[i];
    if (member.IsDead()) continue;
    area += DecompBlockArea(member);
    if (Width(member.rect) > state.unitDiv5 && Height(member.rect) > state.unitDiv5) return false;
    if (area > state.unitDiv2 * state.unitDiv2) return false;
  }
  return true;
}

bool DecompRectHitsFixed(const DECOMPSTATE& state, const RECT& rect) { return Hits(PresentFixed(state), rect); }
bool DecompRectHitsOpen(const DECOMPSTATE& state, const RECT& rect) { return Hits(PresentOpen(state), rect); }
bool DecompRectHitsFixedOrUpper(const DECOMPSTATE& state, const RECT& rect) {
  return DecompRectHitsFixed(state, rect) || Hits(PresentRuns(state), rect);
}

bool DecompInBoxRegion(const DECOMPSTATE& state, int block) {
  return std::ranges::any_of(state.FixedBlocks(), [&](const DECOMPBLOCK& side) {
    return side.level == kLevelLive && side.type == BlockKind::kFrameSide && side.subKind == kSubTop &&
           Contains(side.rect2, state.blocks[block].rect);
  });
}

bool DecompSpanInAnyBlock(const DECOMPSTATE& state, int x, int top, int bottom) {
  return FirstWith(PresentBlocks(state), [&](const RECT& rect) { return DecompSpanInRect(rect, x, top, bottom); }) >= 0;
}

bool DecompPointInAnyBlock(const DECOMPSTATE& state, POINT point) {
  return DecompSpanInAnyBlock(state, point.x, point.y, point.y + 1);
}

bool DecompLeftsAligned(const DECOMPSTATE& state, const RECT& a, const RECT& b) {
  return DecompAbsDiff(a.left, b.left) < state.unitDiv6;
}

bool DecompCentresAligned(const DECOMPSTATE& state, const RECT& a, const RECT& b) {
  return DecompSpanGap(a.left, a.right, b.left, b.right) < state.unitDiv6;
}

// The pieces don't overlap and come in a fixed order: top, left, right, bottom. Top and bottom
// take the full width, the sides just the rows of the hole. Cutting 20..60 by 30..120 from a
// square of 100 leaves a top band 30 high, a left piece 20 wide and a right one 40 wide. A covered
// rectangle leaves none.
RectPieces DecompSubtractRect(const RECT& rect, const RECT& cutter) {
  RectPieces pieces;
  RECT hole;
  if (!DecompIntersectRect(hole, rect, cutter)) {
    pieces.Add(rect);
    return pieces;
  }
  if (rect.top < hole.top) pieces.Add({rect.left, rect.top, rect.right, hole.top});
  if (rect.left < hole.left) pieces.Add({rect.left, hole.top, hole.left, hole.bottom});
  if (rect.right > hole.right) pieces.Add({hole.right, hole.top, rect.right, hole.bottom});
  if (rect.bottom > hole.bottom) pieces.Add({rect.left, hole.bottom, rect.right, rect.bottom});
  return pieces;
}

// Relies on the piece order above. In that example, with a minimum height of 40, the top band goes
// to the left piece, which then starts at row 0; the right piece still starts at 30, and the rest
// of the band is given up.
RectPieces DecompSubtractRectJoined(const RECT& rect, const RECT& cutter, int min_height) {
  RectPieces pieces = DecompSubtractRect(rect, cutter);
  if (pieces.size() != 2 && pieces.size() != 3) return pieces;
  // The width test keeps a low side piece from being joined to a bottom band that is wider than
  // it.
  if (Height(pieces[0]) < min_height && pieces[0].bottom == pieces[1].top && ReachesAsWide(pieces[0], pieces[1])) {
    pieces[1].top = pieces[0].top;
    pieces.Erase(0);
  }
  // Taken anew, since the first step may have erased a piece; a single remaining piece has nothing
  // to join.
  const int last = pieces.size() - 1;
  if (last > 0 && Height(pieces[last]) < min_height && pieces[last].top == pieces[last - 1].bottom &&
      ReachesAsWide(pieces[last], pieces[last - 1])) {
    pieces[last - 1].bottom = pieces[last].bottom;
    pieces.Erase(last);
  }
  return pieces;
}

// Drops small pieces instead of joining them, so the result may be empty even where the cutter
// leaves something.
RectPieces DecompSubtractRectMin(const RECT& rect, const RECT& cutter, int min_width, int min_height) {
  RectPieces pieces = DecompSubtractRect(rect, cutter);
  pieces.EraseIf([&](const RECT& piece) { return Width(piece) < min_width || Height(piece) < min_height; });
  return pieces;
}

}  // namespace velmora
