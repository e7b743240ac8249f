// The rectangle of the voting layer: unsigned edges, right and bottom exclusive. Comparisons on the edges are
// unsigned; a difference of two edges that can go negative must be taken in signed arithmetic by the caller.
#pragma once

#include <velmora/types.h>

#include <algorithm>
#include <cstdint>

namespace velmora {

struct CVRect {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;

  constexpr CVRect() = default;
  constexpr CVRect(uint32_t l, uint32_t t, uint32_t r, uint32_t b) : left(l), top(t), right(r), bottom(b) {}

  operator RECT() const {  // NOLINT: the voting layer hands its rectangles to page code as they are
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
  }
  SIZE Size() const { return {static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)}; }
  int64_t Width() const { return int64_t{right} - left; }
  int64_t Height() const { return int64_t{bottom} - top; }
  uint64_t Area() const { return IsEmpty() ? 0 : uint64_t{right - left} * (bottom - top); }
  bool IsEmpty() const { return left >= right || top >= bottom; }

  // The intersection, stored only when it is not empty.
  bool Intersect(const CVRect& a, const CVRect& b) {
    const CVRect cut(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom));
    if (cut.left >= cut.right || cut.top >= cut.bottom) return false;
    *this = cut;
    return true;
  }

  // The smallest rectangle that holds both, stored only when it is not empty in either direction.
  bool Union(const CVRect& a, const CVRect& b) {
    const CVRect all(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom));
    if (all.left >= all.right || all.top >= all.bottom) return false;
    *this = all;
    return true;
  }

  bool operator==(const CVRect&) const = default;
};
static_assert(sizeof(CVRect) == 16);

}  // namespace velmora
