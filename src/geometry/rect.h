// Operations on the public RECT, POINT and SIZE.
//
// A rectangle covers the columns left to right - 1 and the rows top to bottom - 1, so two that only touch do not
// overlap. Inside and Outside are the exceptions: they compare edges inclusively.
#pragma once

#include <velmora/types.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <utility>

// The operators stand beside their types, in the global namespace, where argument-dependent lookup finds them.
constexpr bool operator==(const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator==(const tagSIZE& a, const tagSIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
constexpr bool operator==(const tagRECT& a, const tagRECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

/// Orders rectangles by top, then left, bottom and right.
constexpr std::strong_ordering operator<=>(const tagRECT& a, const tagRECT& b) {
  if (a.top != b.top) return a.top <=> b.top;
  if (a.left != b.left) return a.left <=> b.left;
  if (a.bottom != b.bottom) return a.bottom <=> b.bottom;
  return a.right <=> b.right;
}

constexpr tagPOINT operator+(const tagPOINT& a, const tagPOINT& b) { return {a.x + b.x, a.y + b.y}; }
constexpr tagPOINT operator-(const tagPOINT& a, const tagPOINT& b) { return {a.x - b.x, a.y - b.y}; }
constexpr tagPOINT& operator+=(tagPOINT& a, const tagPOINT& b) { return a = a + b; }

namespace velmora {

/// The start of a running bounding box: it loses every minimum and maximum. Test it with IsEmpty, never by its width.
inline constexpr RECT kInvertedRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

// Measures. Width and height are negative for an inverted rectangle, and wrap where they do not fit 32 bits.

constexpr int Width(const RECT& r) {
  return static_cast<int>(static_cast<unsigned>(r.right) - static_cast<unsigned>(r.left));
}
constexpr int Height(const RECT& r) {
  return static_cast<int>(static_cast<unsigned>(r.bottom) - static_cast<unsigned>(r.top));
}
constexpr SIZE SizeOf(const RECT& r) { return {Width(r), Height(r)}; }
constexpr bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

/// The number of pixels covered; 0 for an empty rectangle.
constexpr int64_t Area(const RECT& r) { return IsEmpty(r) ? 0 : int64_t{Width(r)} * Height(r); }
constexpr int GetArea(const RECT& r) { return static_cast<int>(Area(r)); }

/// The middle, each coordinate truncated toward zero.
constexpr POINT Center(const RECT& r) {
  return {static_cast<int>((int64_t{r.left} + r.right) / 2), static_cast<int>((int64_t{r.top} + r.bottom) / 2)};
}

/// The number of columns (rows) that two rectangles share; minus the gap between them when they are apart.
constexpr int OverlapWidth(const RECT& a, const RECT& b) {
  return Width({std::max(a.left, b.left), 0, std::min(a.right, b.right), 0});
}
constexpr int OverlapHeight(const RECT& a, const RECT& b) {
  return Height({0, std::max(a.top, b.top), 0, std::min(a.bottom, b.bottom)});
}

// Relations.

/// Whether the column ranges overlap, so that one rectangle can sit above the other.
constexpr bool VerticalMatch(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right);
}
/// Whether the row ranges overlap, so that the rectangles can sit side by side.
constexpr bool HorizontalMatch(const RECT& a, const RECT& b) {
  return std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
constexpr bool IsOverlapRects(const RECT& a, const RECT& b) { return VerticalMatch(a, b) && HorizontalMatch(a, b); }
/// Whether the rectangles stand in one row: the vertical middle of each lies strictly within the other.
constexpr bool MiddlesLevel(const RECT& a, const RECT& b) {
  const auto middle_within = [](const RECT& line, const RECT& other) {
    const int64_t twice_middle = int64_t{line.top} + line.bottom;
    return twice_middle > 2 * int64_t{other.top} && twice_middle < 2 * int64_t{other.bottom};
  };
  return middle_within(a, b) && middle_within(b, a);
}
/// Whether the rectangles span the same columns.
constexpr bool SameColumns(const RECT& a, const RECT& b) { return a.left == b.left && a.right == b.right; }

/// Whether `inner` lies within `outer`, edges included.
constexpr bool Inside(const RECT& outer, const RECT& inner) {
  return outer.top <= inner.top && outer.bottom >= inner.bottom && outer.left <= inner.left &&
         outer.right >= inner.right;
}
/// Whether there is a gap between the rectangles: two that touch are not outside each other.
constexpr bool Outside(const RECT& a, const RECT& b) {
  return a.bottom < b.top || a.top > b.bottom || a.right < b.left || a.left > b.right;
}

constexpr bool Contains(const RECT& outer, const RECT& inner) { return Inside(outer, inner); }
/// Whether the pixel is one of the rectangle's.
constexpr bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// New rectangles from old.

constexpr RECT RectOfSize(SIZE size, POINT origin = {0, 0}) {
  return {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
}
constexpr RECT Offset(const RECT& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
constexpr RECT Inflate(const RECT& r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }
/// The mirror image in the main diagonal, which lets one routine serve both directions.
constexpr RECT Transposed(const RECT& r) { return {r.top, r.left, r.bottom, r.right}; }

/// The common part; all zeros when there is none.
constexpr RECT Intersection(const RECT& a, const RECT& b) {
  const RECT common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  return IsEmpty(common) ? RECT{} : common;
}

/// Each edge moved inward to that of `bounds`; unlike Intersection, what lies outside comes out inverted, not zero.
constexpr RECT ClippedTo(const RECT& rect, const RECT& bounds) {
  return {std::max(rect.left, bounds.left), std::max(rect.top, bounds.top), std::min(rect.right, bounds.right),
          std::min(rect.bottom, bounds.bottom)};
}

/// The outermost edges of the two, whether they are empty or not.
constexpr RECT BoundingBox(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

/// The box around the two, in which an empty rectangle counts for nothing; all zeros when both are empty.
constexpr RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return IsEmpty(b) ? RECT{} : b;
  return IsEmpty(b) ? a : BoundingBox(a, b);
}

// Forms that write their result. The output may be one of the inputs.

constexpr bool RIsRectEmpty(const RECT* r) { return IsEmpty(*r); }
constexpr bool ROverlapRect(const RECT* a, const RECT* b) { return IsOverlapRects(*a, *b); }

/// Stores Intersection(a, b) and tells whether it has any area.
constexpr bool RIntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  *dst = Intersection(*a, *b);
  return !IsEmpty(*dst);
}

/// Stores Union(a, b) and tells whether both rectangles had a part in it.
constexpr bool RUnionRect(RECT* dst, const RECT* a, const RECT* b) {
  const bool both = !IsEmpty(*a) && !IsEmpty(*b);
  *dst = Union(*a, *b);
  return both;
}

/// Stores the common part, or kInvertedRect when there is none.
constexpr bool GetOverlapRect(const RECT& a, const RECT& b, RECT& out) {
  const bool overlap = IsOverlapRects(a, b);
  out = overlap ? Intersection(a, b) : kInvertedRect;
  return overlap;
}

/// Stores the share of `b` that `a` covers, and tells whether that is all of it.
constexpr bool IsContain(const RECT& a, const RECT& b, float& ratio) {
  const int64_t common = Area(Intersection(a, b));
  ratio = common == 0 ? 0.0f : static_cast<float>(common) / static_cast<float>(Area(b));
  return ratio == 1.0f;
}

/// Swaps the edges that are the wrong way round.
constexpr void NormalizeRect(RECT& r) {
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left > r.right) std::swap(r.left, r.right);
}

/// Makes `r` the start of a running bounding box. For the all-zero rectangle, assign RECT{}.
constexpr void nsW32_SetRectEmpty(RECT& r) { r = kInvertedRect; }

/// Cuts off the left or right end of `a` where `b` covers it in full height. Returns false, with `a` unchanged, when
/// `b` reaches neither end or nothing would be left.
constexpr bool nsW32_SubtractRect(RECT& a, const RECT& b) {
  if (a.top < b.top || a.bottom > b.bottom) return false;
  RECT rest = a;
  if (b.left <= a.left && a.left <= b.right) {
    rest.left = std::min(b.right, a.right);
  } else if (a.left < b.left && b.left <= a.right && b.right >= a.right) {
    rest.right = b.left;
  } else {
    return false;
  }
  if (rest.top == rest.bottom || rest.left == rest.right) return false;
  a = rest;
  return true;
}

}  // namespace velmora
