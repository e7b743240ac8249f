// Questions about the block table. Every block that is not dead counts; a search that finds nothing answers -1.
#pragma once

#include <array>
#include <cstdlib>

#include "layout/decomp/state.h"

namespace velmora {

// The facing edge of the nearest block on that side, or the page's edge.
int DecompLeftLimit(const DECOMPSTATE& state, int block);
int DecompRightLimit(const DECOMPSTATE& state, int block);
// Store those in the left (right) edge of every open block's `rect2`.
void DecompStoreLeftLimits(DECOMPSTATE& state);
void DecompStoreRightLimits(DECOMPSTATE& state);

// Whether nothing lies between the block and that edge of the page.
bool DecompFreeAbove(const DECOMPSTATE& state, int block);
bool DecompFreeBelow(const DECOMPSTATE& state, int block);
bool DecompFreeLeft(const DECOMPSTATE& state, int block);
bool DecompFreeRight(const DECOMPSTATE& state, int block);

// The first block after the index `after` that shares rows with `block` and reaches further to that side.
int DecompNextFurtherLeft(const DECOMPSTATE& state, int block, int after);
int DecompNextFurtherRight(const DECOMPSTATE& state, int block, int after);

// The nearest block that lies wholly above (below) `y` and has columns between `left` and `right`.
int DecompNearestAboveInBand(const DECOMPSTATE& state, int left, int right, int y);
int DecompNearestBelowInBand(const DECOMPSTATE& state, int left, int right, int y);

// The first of the nearest blocks upwards that ends above `block`; none when a fixed block is met before.
int DecompBlockAboveClear(const DECOMPSTATE& state, int block);
// The edge of a block at which a column's lines line up.
enum class StackEdge { kLeft, kRight };
// Whether the block continues a stack of blocks, more than a unit high, that line up with its given edge.
bool DecompHasAlignedStackAbove(const DECOMPSTATE& state, int block, StackEdge edge = StackEdge::kLeft);
// The lines of a column around the block: the blocks above and below it, each at most U/2 from the last, whose given
// edge lines up with the block's, as far as 2U from it; the block itself counts.
struct AlignedColumn {
  RECT box;
  int lines;
};
AlignedColumn DecompAlignedColumnAround(const DECOMPSTATE& state, int block, StackEdge edge = StackEdge::kLeft);
// Whether the block on the left and the one on the right are lines of two columns: each stands in a stack of lines
// aligned with its column's edge, more than a unit high or of a few lines. Where a column starts, or is shorter than a
// unit above the line, no stack stands above it, and the stack around it shows the gutter all the same.
bool DecompAreSideBySideColumns(const DECOMPSTATE& state, int left, int right);
// Whether a white gutter runs up or down from between the two blocks of one line for more than a unit, with lines of
// text beside it on both sides: the two are lines of two columns, however few of their lines stand above them or
// below, as at the top of a column over a box or at the foot of one under it.
bool DecompGutterRunsBeside(const DECOMPSTATE& state, int left, int right);
// Whether the blocks chained to this one through `group` are mere specks, singly and together.
bool DecompHiddenChainSmall(const DECOMPSTATE& state, int block);

// Whether the rectangle overlaps a block of that part of the table.
bool DecompRectHitsFixed(const DECOMPSTATE& state, const RECT& rect);
bool DecompRectHitsOpen(const DECOMPSTATE& state, const RECT& rect);
bool DecompRectHitsFixedOrUpper(const DECOMPSTATE& state, const RECT& rect);
// Whether the block lies inside a frame.
bool DecompInBoxRegion(const DECOMPSTATE& state, int block);

// A span is the piece of the column `x` from `top` to `bottom`.
constexpr bool DecompSpanInRect(const RECT& rect, int x, int top, int bottom) {
  return rect.left <= x && x < rect.right && rect.top < bottom && rect.bottom > top;
}
bool DecompSpanInAnyBlock(const DECOMPSTATE& state, int x, int top, int bottom);
bool DecompPointInAnyBlock(const DECOMPSTATE& state, POINT point);

inline int64_t DecompBlockArea(const DECOMPBLOCK& block) { return Area(block.rect); }
inline int DecompAbsDiff(int a, int b) { return std::abs(a - b); }
// Twice the distance between the middles of two ranges.
inline int DecompSpanGap(int left, int right, int other_left, int other_right) {
  return DecompAbsDiff(left + right, other_left + other_right);
}
bool DecompLeftsAligned(const DECOMPSTATE& state, const RECT& a, const RECT& b);
bool DecompCentresAligned(const DECOMPSTATE& state, const RECT& a, const RECT& b);

// Stores the common part, or zeros when there is none, and tells whether there is one.
constexpr bool DecompIntersectRect(RECT& common, const RECT& a, const RECT& b) {
  return RIntersectRect(&common, &a, &b);
}

// Up to four rectangles.
class RectPieces {
 public:
  void Add(const RECT& piece) { rects_[count_++] = piece; }
  void Erase(int index) {
    std::copy(begin() + index + 1, end(), begin() + index);
    --count_;
  }
  template <class Predicate>
  void EraseIf(Predicate unwanted) {
    count_ = static_cast<int>(std::remove_if(begin(), end(), unwanted) - begin());
  }

  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  RECT& operator[](int index) { return rects_[index]; }
  const RECT& operator[](int index) const { return rects_[index]; }
  RECT* begin() { return rects_.data(); }
  RECT* end() { return begin() + count_; }
  const RECT* begin() const { return rects_.data(); }
  const RECT* end() const { return begin() + count_; }

 private:
  std::array<RECT, 4> rects_{};
  int count_ = 0;
};

// What is left of `rect` outside `cutter`: the band above, the parts to the left and to the right, the band below.
RectPieces DecompSubtractRect(const RECT& rect, const RECT& cutter);
// The same; of two or three pieces, a first or last band lower than `min_height` is joined to its neighbour.
RectPieces DecompSubtractRectJoined(const RECT& rect, const RECT& cutter, int min_height);
// The pieces that have at least the given size.
RectPieces DecompSubtractRectMin(const RECT& rect, const RECT& cutter, int min_width, int min_height);

}  // namespace velmora
