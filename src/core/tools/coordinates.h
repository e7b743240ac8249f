// Compact points and boxes in image coordinates. A quarter turn takes the size of the image before the turn.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace velmora {

/// The square roots of 0 to 1023, rounded down.
inline constexpr std::array<int8_t, 1024> sqrt_tab = [] {
  std::array<int8_t, 1024> roots{};
  int8_t root = 0;
  for (int i = 0; i < static_cast<int>(roots.size()); ++i) {
    // The squares lie at least one apart, so one step per index keeps up with them: at i = 9 the
    // test 3 * 3 == 9 takes root from 2 to 3. The last root is 31, well within an int8_t.
    if ((root + 1) * (root + 1) == i) ++root;
    roots[i] = root;
  }
  return roots;
}();

struct I2COORD {
  constexpr I2COORD() = default;
  /// Keeps the low 16 bits.
  constexpr I2COORD(int x, int y) : x(static_cast<int16_t>(x)), y(static_cast<int16_t>(y)) {}

  constexpr bool operator==(const I2COORD&) const = default;
  constexpr I2COORD operator-() const { return {-x, -y}; }
  // The product is an int first and is then cut to 16 bits: 300 * 200 = 60000 is kept as -5536.
  constexpr I2COORD& operator*=(int16_t factor) { return *this = {x * factor, y * factor}; }
  // Truncates toward zero, so -7 / 2 gives -3; the divisor must not be 0.
  constexpr I2COORD& operator/=(int16_t divisor) { return *this = {x / divisor, y / divisor}; }

  /// Rounded down.
  int length() const {
    // Each square fits an int, but two of 2^30 add up to 2^31, which does not; hence the sum is
    // taken in size_t.
    const auto square = static_cast<size_t>(x * x) + static_cast<size_t>(y * y);
    return square < sqrt_tab.size() ? sqrt_tab[square] : static_cast<int>(std::sqrt(static_cast<double>(square)));
  }

  // The new point is built from the old x and y before the assignment. In an image of 100 by 50,
  // (10, 20) goes to (30, 10); rotate_left with the turned size, 50 by 100, brings it back.
  constexpr void rotate_right(I2COORD size) { *this = {size.y - y, x}; }
  constexpr void rotate_left(I2COORD size) { *this = {y, size.x - x}; }

  int16_t x = 0, y = 0;
};

struct F4COORD {
  constexpr F4COORD() = default;
  constexpr F4COORD(float x, float y) : x(x), y(y) {}
  // Implicit, so that an I2COORD can stand where an F4COORD is expected; a float holds each 16-bit
  // value exactly.
  constexpr F4COORD(I2COORD p) : x(p.x), y(p.y) {}

  constexpr bool operator==(const F4COORD&) const = default;
  constexpr F4COORD operator-() const { return {-x, -y}; }
  constexpr F4COORD operator+(F4COORD other) const { return {x + other.x, y + other.y}; }
  constexpr F4COORD operator-(F4COORD other) const { return {x - other.x, y - other.y}; }
  constexpr F4COORD operator*(double factor) const {
    return {static_cast<float>(x * factor), static_cast<float>(y * factor)};
  }
  constexpr F4COORD operator/(double divisor) const {
    return {static_cast<float>(x / divisor), static_cast<float>(y / divisor)};
  }
  constexpr F4COORD& operator+=(F4COORD other) { return *this = *this + other; }
  constexpr F4COORD& operator-=(F4COORD other) { return *this = *this - other; }
  constexpr F4COORD& operator*=(double factor) { return *this = *this * factor; }
  constexpr F4COORD& operator/=(double divisor) { return *this = *this / divisor; }

  constexpr float dot(F4COORD other) const { return x * other.x + y * other.y; }
  /// Of the opposite sign to CrossProduct: (1, 0) with (0, 1) gives -1.
  constexpr float cross(F4COORD other) const { return y * other.x - x * other.y; }

  constexpr void rotate_right(I2COORD size) { *this = {size.y - y, x}; }
  constexpr void rotate_left(I2COORD size) { *this = {y, size.x - x}; }

  float x = 0, y = 0;
};

/// It starts inside out, so that a union with it gives the other box.
struct I2BOX {
  constexpr I2BOX() = default;
  // A box around one point has no area and is_empty() holds for it, yet a union still takes the
  // point in.
  constexpr explicit I2BOX(I2COORD p) { set(p, p); }
  /// From two opposite corners, in any order.
  constexpr I2BOX(I2COORD a, I2COORD b) { set(least(a, b), greatest(a, b)); }
  constexpr I2BOX(int x1, int y1, int x2, int y2) {
    set({std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)});
  }

  constexpr void clear() { *this = I2BOX(); }
  constexpr bool is_empty() const { return left >= right || top >= bottom; }
  constexpr bool operator==(const I2BOX&) const = default;

  constexpr I2COORD top_left() const { return {left, top}; }
  constexpr I2COORD top_right() const { return {right, top}; }
  constexpr I2COORD bottom_left() const { return {left, bottom}; }
  constexpr I2COORD bottom_right() const { return {right, bottom}; }

  /// Negative when the boxes are apart.
  constexpr int h_overlap(I2BOX other) const { return std::min(right, other.right) - std::max(left, other.left); }
  constexpr int v_overlap(I2BOX other) const { return std::min(bottom, other.bottom) - std::max(top, other.top); }
  /// The horizontal gap plus the vertical one.
  constexpr int distance(I2BOX other) const {
    // An axis on which the boxes overlap or touch adds 0. From (0, 0, 10, 10) to (13, 14, 20, 20)
    // the result is 3 + 4 = 7.
    return gap(left, right, other.left, other.right) + gap(top, bottom, other.top, other.bottom);
  }

  constexpr I2BOX& operator&=(I2BOX other) {
    return set(greatest(top_left(), other.top_left()), least(bottom_right(), other.bottom_right()));
  }
  constexpr I2BOX& operator|=(I2BOX other) {
    return set(least(top_left(), other.top_left()), greatest(bottom_right(), other.bottom_right()));
  }
  constexpr I2BOX& operator|=(I2COORD p) { return *this |= I2BOX(p); }
  constexpr void outset(int16_t dx, int16_t dy) { set({left - dx, top - dy}, {right + dx, bottom + dy}); }

  // The old bottom edge becomes the left one, which keeps the edges in order. With a size of 100
  // by 50, (10, 5, 30, 20) turns into (30, 10, 45, 30).
  constexpr void rotate_right(I2COORD size) { set({size.y - bottom, left}, {size.y - top, right}); }
  constexpr void rotate_left(I2COORD size) { set({top, size.x - right}, {bottom, size.x - left}); }

  int16_t left = INT16_MAX, top = INT16_MAX, right = -INT16_MAX, bottom = -INT16_MAX;

 private:
  // Works on each axis alone, so the result may be neither point: (1, 9) and (5, 2) give (1, 2).
  static constexpr I2COORD least(I2COORD a, I2COORD b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
  static constexpr I2COORD greatest(I2COORD a, I2COORD b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
  static constexpr int gap(int from, int to, int other_from, int other_to) {
    return from > other_to ? from - other_to : std::max(other_from - to, 0);
  }

  // Stores the corners as they come, without sorting: an intersection of boxes that are apart
  // relies on this to stay inside out and so count as empty.
  constexpr I2BOX& set(I2COORD first, I2COORD last) {
    left = first.x;
    top = first.y;
    right = last.x;
    bottom = last.y;
    return *this;
  }
};

}  // namespace velmora
