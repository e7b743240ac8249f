#pragma once

#include "geometry/rect.h"

namespace velmora {

/// A RECT with member operations. It starts as kInvertedRect; the all-zero value also stands for "nothing yet".
struct DROX_Rect : tagRECT {
  constexpr DROX_Rect() : tagRECT(kInvertedRect) {}
  constexpr DROX_Rect(const RECT& r) : tagRECT(r) {}
  constexpr DROX_Rect(POINT origin, SIZE size) : tagRECT(RectOfSize(size, origin)) {}
  /// The rectangle between two opposite corners, given in any order.
  constexpr DROX_Rect(POINT p, POINT q) : tagRECT{p.x, p.y, q.x, q.y} { NormalizeRect(*this); }

  constexpr void Clear() { *this = kInvertedRect; }
  constexpr void Set(int l, int t, int r, int b) { *this = RECT{l, t, r, b}; }

  constexpr int Width() const { return velmora::Width(*this); }
  constexpr int Height() const { return velmora::Height(*this); }
  constexpr int GetArea() const { return velmora::GetArea(*this); }
  /// True for the all-zero value only.
  constexpr bool Empty() const { return *this == RECT{}; }

  /// Grows the rectangle to hold `r`.
  constexpr void Add(const RECT& r) { *this = Empty() ? r : BoundingBox(*this, r); }
  constexpr void Add(int l, int t, int r, int b) { Add(RECT{l, t, r, b}); }

  /// Moves each edge outward. Note the order of the arguments.
  constexpr void Increase(int d_top, int d_left, int d_bottom, int d_right) {
    if (!Empty()) Set(left - d_left, top - d_top, right + d_right, bottom + d_bottom);
  }

  constexpr bool Inside(const RECT& inner) const { return velmora::Inside(*this, inner); }
  constexpr bool Outside(const RECT& r) const { return velmora::Outside(*this, r); }
  constexpr bool GetOverlapRect(const RECT& r, RECT& out) const { return velmora::GetOverlapRect(*this, r, out); }
  constexpr bool IsContain(const RECT& r, float& ratio) const { return velmora::IsContain(*this, r, ratio); }

  /// The gap between the column (row) ranges; negative when they overlap.
  constexpr int GetHorizontalDistance(const RECT& r) const { return -OverlapWidth(*this, r); }
  constexpr int GetVerticalDistance(const RECT& r) const { return -OverlapHeight(*this, r); }
};

}  // namespace velmora
