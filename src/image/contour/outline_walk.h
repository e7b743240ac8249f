// The one outline walk behind all tracers and contour functions. A region is anything with `Holds(POINT)` and
// `kJoinsDiagonally`; what is done at each step is the caller's visitor.
#pragma once

#include <algorithm>
#include <optional>

#include "geometry/rect.h"
#include "image/contour/chain_code.h"
#include "image/kernels/bit_words.h"

namespace velmora {

// The pixels of one colour inside `clip`.
template <bool kBlack, bool kDiagonal>
struct BitRegion {
  static constexpr bool kJoinsDiagonally = kDiagonal;
  ConstPixelRows bits;
  RECT clip;

  bool Holds(POINT pixel) const { return Contains(clip, pixel) && IsBitSet(bits[pixel.y], pixel.x) == kBlack; }
};
using BlackRegion = BitRegion<true, true>;
using BlackRegion4 = BitRegion<true, false>;
using WhiteRegion = BitRegion<false, false>;

// The pixels of an 8-bit image inside `clip` that are darker than the threshold.
struct DarkRegion {
  static constexpr bool kJoinsDiagonally = true;
  ConstPixelRows pixels;
  RECT clip;
  uint8_t threshold;

  bool Holds(POINT pixel) const { return Contains(clip, pixel) && pixels[pixel.y][pixel.x] < threshold; }
};

// Where the outline goes on after `step`.
template <class Region>
ChainCode NextHeading(const Region& region, OutlineStep step) {
  const auto ahead_left = [&] { return region.Holds(PixelOnLeft(step.corner, step.direction)); };
  const auto ahead_right = [&] { return region.Holds(PixelOnRight(step.corner, step.direction)); };
  if constexpr (Region::kJoinsDiagonally) {
    if (ahead_left()) return TurnedLeft(step.direction);
    return ahead_right() ? step.direction : TurnedRight(step.direction);
  } else {
    if (!ahead_right()) return TurnedRight(step.direction);
    return ahead_left() ? TurnedLeft(step.direction) : step.direction;
  }
}

// A walk is named by its closing step. These close along the left edge of the first pixel of a run, and along the
// bottom edge of the last pixel of a column's run that ends in row `end`.
constexpr OutlineStep ClosingAtRunStart(int x, int y) { return {{x, y}, ChainCode::Up}; }
constexpr OutlineStep ClosingAtColumnEnd(int x, int end) { return {{x, end}, ChainCode::Left}; }

// The closing step of the walk that leaves `corner` in the direction `first`; none when that edge is on no outline.
template <class Region>
std::optional<OutlineStep> ClosingBefore(const Region& region, POINT corner, ChainCode first) {
  for (const ChainCode direction : {TurnedLeft(first), first, TurnedRight(first)}) {
    const OutlineStep step = {corner, direction};
    const bool on_outline = region.Holds(step.Inside()) && !region.Holds(step.Outside());
    if (on_outline && NextHeading(region, step) == first) return step;
  }
  return std::nullopt;
}

enum class WalkEnd {
  Closed,   // all the way round
  Stopped,  // by the visitor
  Lost,     // the start lay on no outline, and the walk circles elsewhere
};

// Walks from the corner of `closing` until it has made that step. `visit(OutlineStep)` follows every step and returns
// whether to go on.
template <class Region, class Visit>
[[gnu::flatten]] WalkEnd WalkOutline(const Region region, const OutlineStep closing, Visit&& visit) {
  POINT corner = closing.corner;
  ChainCode heading = NextHeading(region, closing);
  WalkEnd end = WalkEnd::Stopped;

  // Every circle has upward steps, so meeting a remembered one again proves the walk lost. Remembering one at doubling
  // intervals finds a circle within a few rounds.
  POINT landmark = {INT32_MIN, INT32_MIN};
  uint64_t climbs = 0;
  const auto circles = [&] {
    if (corner == landmark) return true;
    ++climbs;
    if ((climbs & (climbs - 1)) == 0) landmark = corner;
    return false;
  };
  const auto advance = [&](ChainCode direction) {
    corner = Moved(corner, direction);
    if (!visit(OutlineStep{corner, direction})) return false;
    if (direction == closing.direction && corner == closing.corner) {
      end = WalkEnd::Closed;
      return false;
    }
    if (direction == ChainCode::Up && circles()) {
      end = WalkEnd::Lost;
      return false;
    }
    heading = NextHeading(region, {corner, direction});
    return true;
  };

  // With the direction a constant in each branch, the geometry and the visitor's own tests fold away.
  for (bool walking = true; walking;) {
    switch (heading) {
      case ChainCode::Up: walking = advance(ChainCode::Up); break;
      case ChainCode::Right: walking = advance(ChainCode::Right); break;
      case ChainCode::Down: walking = advance(ChainCode::Down); break;
      default: walking = advance(ChainCode::Left); break;
    }
  }
  return end;
}

// What the steps of a walk add up to.
struct OutlineMeasure {
  explicit OutlineMeasure(POINT start) : box{start.x, start.y, start.x, start.y} {}

  void Add(OutlineStep step) {
    ++length;
    switch (step.direction) {
      case ChainCode::Up:
        box.top = std::min(box.top, step.corner.y);
        area -= step.corner.x;
        break;
      case ChainCode::Down:
        box.bottom = std::max(box.bottom, step.corner.y);
        area += step.corner.x;
        break;
      case ChainCode::Right: box.right = std::max(box.right, step.corner.x); break;
      default: box.left = std::min(box.left, step.corner.x); break;
    }
  }

  RECT box;
  int length = 0;
  int64_t area = 0;  // the enclosed pixels; negative when the walk went round a hole of its region
};

}  // namespace velmora
