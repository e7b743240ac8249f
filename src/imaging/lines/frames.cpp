/*
 * Takes the horizontal lines one by one as the top of a frame and walks from line to line round
 * the other sides. A clockwise walk that returns to its own top is a frame at once. Otherwise a
 * counterclockwise walk starts from the same top, and the sides of both are combined: one missing
 * side may be read from the image, one open corner closed, or one side joined from two pieces. The
 * input lines are not changed; repairs are made on copies.
 */
#include "imaging/lines/frames.h"

#include <array>
#include <optional>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/lines/found_line.h"
#include "imaging/lines/straight_path.h"

namespace velmora {
namespace {

// The order matters: After, Before and Across compute neighbours modulo 4, and a loop in
// FrameBelow runs from kTop upwards.
enum Side { kTop, kRight, kBottom, kLeft, kSides };  // clockwise
enum class End { kStart, kEnd };

using Sides = std::array<RECLINE, kSides>;

constexpr bool IsUpright(int side) { return side == kRight || side == kLeft; }
constexpr End Opposite(End end) { return end == End::kStart ? End::kEnd : End::kStart; }
// The end of a side at which a clockwise walk leaves it.
constexpr End Exit(int side) { return side == kTop || side == kRight ? End::kEnd : End::kStart; }
// Lines run rightward or downward, so a clockwise walk enters the bottom and the left side at
// their end and leaves them at their start.
constexpr End Entry(int side) { return Opposite(Exit(side)); }
constexpr int After(int side) { return (side + 1) % kSides; }
constexpr int Before(int side) { return (side + kSides - 1) % kSides; }
constexpr int Across(int side) { return (side + 2) % kSides; }

POINT PointOf(const RECLINE& line, End end) {
  return end == End::kStart ? POINT{line.x1, line.y1} : POINT{line.x2, line.y2};
}

void MoveEnd(RECLINE& line, End end, POINT point) {
  (end == End::kStart ? line.x1 : line.x2) = point.x;
  (end == End::kStart ? line.y1 : line.y2) = point.y;
}

// Expects a line to run rightward or downward; one that runs the other way has a negative length.
int LengthOf(const RECLINE& line, int side) { return IsUpright(side) ? line.y2 - line.y1 : line.x2 - line.x1; }

// Close to twice the straight distance.
int Distance(POINT a, POINT b) {
  // Needs no square root: offsets of 3 and 4 give 3 + 4 + 4 = 11, where twice the straight
  // distance is 10.
  const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
  return dx + dy + std::max(dx, dy);
}

// The sides that a walk from a top line has found. At its end, the top is the line at which it arrived.
struct Walk {
  // Sides that were not found stay default records, which FrameBelow fills in or gives up on.
  Sides Copy() const {
    Sides copies;
    for (int side = 0; side < kSides; ++side) {
      if (sides[side]) copies[side] = *sides[side];
    }
    return copies;
  }

  std::array<const RECLINE*, kSides> sides = {};
  // Counts the sides accepted after the top, so 4 means that the walk came round to a top line
  // again.
  int steps = 0;
};

class FindRect {
 public:
  FindRect(const CImage& image, std::span<const RECLINE> horizontal, std::span<const RECLINE> vertical, SIZE min_length)
      : image_(image),
        dpi_(image.GetResolution()),
        horizontal_(horizontal),
        vertical_(vertical),
        min_length_(min_length) {}

  std::optional<Sides> FrameBelow(const RECLINE& top) const {
    if (!CanBeSide(top, kTop)) return std::nullopt;
    const Walk forward = WalkFrom(top, true);
    // A full circle that arrives at a different line is no frame of this top, and the other walk
    // is not tried.
    if (forward.steps == kSides) return forward.sides[kTop] == &top ? std::optional(forward.Copy()) : std::nullopt;

    const Walk backward = WalkFrom(top, false);
    const int last = forward.steps;  // the side at which the clockwise walk stopped
    // The clockwise walk has precedence for the sides that both found.
    Sides sides = backward.Copy();
    for (int side = kTop; side <= last; ++side) sides[side] = *forward.sides[side];
    // Right from one walk and left from the other make 3, so the bottom, last + 1, is missing.
    // With right, and left and bottom, it is 4, and only the corner after `last` is unchecked.
    // Beyond 4, both walks hold a line for side `last`.
    const int sides_found = 1 + forward.steps + backward.steps;
    bool closed = false;
    if (sides_found == kSides - 1) closed = SupplyMissingSide(sides, last + 1);
    if (sides_found == kSides) closed = CloseCorner(sides, last);
    if (sides_found > kSides) closed = JoinPieces(sides[last], *backward.sides[last], last);
    return closed ? std::optional(sides) : std::nullopt;
  }

 private:
  std::span<const RECLINE> LinesFor(int side) const { return IsUpright(side) ? vertical_ : horizontal_; }

  bool CanBeSide(const RECLINE& line, int side) const {
    return line.width != 0 && LengthOf(line, side) >= (IsUpright(side) ? min_length_.cy : min_length_.cx);
  }

  // Accepts the nearest candidate for the following side if it meets the corner well enough, and
  // stops otherwise without trying the second nearest. Since `steps` grows only after a side is
  // stored, it gives the number of the last side reached clockwise.
  Walk WalkFrom(const RECLINE& top, bool clockwise) const {
    const auto entry_of = [&](int side) { return clockwise ? Entry(side) : Exit(side); };
    const auto following = [&](int side) { return clockwise ? After(side) : Before(side); };
    Walk walk;
    walk.sides[kTop] = &top;
    for (int from = kTop; walk.steps < kSides; from = following(from), ++walk.steps) {
      const int side = following(from);
      const POINT corner = PointOf(*walk.sides[from], Opposite(entry_of(from)));
      // Once the side after the wanted one is known, it decides between lines that start equally near.
      std::optional<POINT> far_corner;
      if (const RECLINE* next = walk.sides[following(side)]) far_corner = PointOf(*next, entry_of(following(side)));
      const RECLINE* skipped = !clockwise && side == kBottom ? nullptr : walk.sides[Across(side)];
      const RECLINE* line = Nearest(side, entry_of(side), corner, far_corner, skipped);
      if (!line) break;

      const RECLINE& level = IsUpright(side) ? *walk.sides[from] : *line;
      const RECLINE& upright = IsUpright(side) ? *line : *walk.sides[from];
      const bool rightward = (from == kTop || side == kTop) == clockwise;
      // Either way round, the first two corners are met while going down an upright side and the
      // other two while going up.
      const bool downward = walk.steps < 2;
      // Positive in x if the corner lies to the right of the candidate's end, in y if below it;
      // IsWithin turns the sign by the direction of the walk.
      const POINT miss = corner - PointOf(*line, entry_of(side));
      if (!IsWithin(miss.x, std::min(dpi_.cx / 5, LengthOf(level, kTop)), rightward) ||
          !IsWithin(miss.y, std::min(dpi_.cy / 5, LengthOf(upright, kLeft)), downward)) {
        break;
      }
      walk.sides[side] = line;
    }
    return walk;
  }

  // A line may overshoot its corner twice as far as it may fall short of it.
  static bool IsWithin(int miss, int tolerance, bool ascending) {
    // With a tolerance of 60, as at 300 dpi for sides at least that long, a line may stick out by
    // 30 pixels or end 15 short.
    const int overshoot = ascending ? miss : -miss;
    return overshoot >= -(tolerance / 4) && overshoot <= tolerance / 2;
  }

  const RECLINE* Nearest(int side, End end, POINT corner, std::optional<POINT> far_corner,
                         const RECLINE* skipped) const {
    constexpr int kFarCornerDivisor = 32;
    const RECLINE* nearest = nullptr;
    int least = INT32_MAX;
    for (const RECLINE& line : LinesFor(side)) {
      if (&line == skipped || !CanBeSide(line, side)) continue;
      int distance = Distance(corner, PointOf(line, end));
      // A miss at the far corner weighs a 32nd of one at the near corner, and below 32 it counts
      // as nothing.
      if (far_corner) distance += Distance(*far_corner, PointOf(line, Opposite(end))) / kFarCornerDivisor;
      if (distance >= least) continue;
      least = distance;
      nearest = &line;
    }
    return nearest;
  }

  // A side may be too short to have been found as a line, and still be there in the image.
  bool SupplyMissingSide(Sides& sides, int side) const {
    // The neighbours must both be present; FrameBelow calls this with three sides found, and
    // `side` is never the top.
    const RECLINE &before = sides[Before(side)], &after = sides[After(side)];
    const POINT from = PointOf(before, Exit(Before(side))), to = PointOf(after, Entry(After(side)));
    const auto inward = [side](POINT point, int width) {
      return point + (side == kBottom ? POINT{0, -width} : POINT{side == kLeft ? width : -width, 0});
    };
    // The pixels are read further inside the frame, by the width of the neighbouring line at
    // either end.
    POINT first = inward(from, before.width), last = inward(to, after.width);
    if (side == kBottom) std::swap(first, last);
    const int length = side == kRight ? to.y - from.y : side == kLeft ? from.y - to.y : from.x - to.x;
    // At 300 dpi the missing side may be at most 150 pixels long.
    if (length > dpi_.cx / 2) return false;

    const SavedError saved;
    std::vector<uint8_t> pixels;
    if (!ImgReadLine(image_, first, last, pixels)) return false;
    // Half of the pixels must be 255, rounded down: 4 of 9 are enough.
    if (std::ranges::count(pixels, 255) < std::ssize(pixels) / 2) return false;
    sides[side] = {.x1 = from.x, .y1 = from.y, .x2 = to.x, .y2 = to.y, .width = sides[kTop].width};
    return true;
  }

  // Makes `side` and the next one meet, if neither misses their corner by a quarter of its length.
  static bool CloseCorner(Sides& sides, int side) {
    const int level = IsUpright(side) ? After(side) : side, upright = IsUpright(side) ? side : After(side);
    const auto end_at_corner = [side](int of) { return of == side ? Exit(of) : Entry(of); };
    const POINT level_end = PointOf(sides[level], end_at_corner(level));
    const POINT upright_end = PointOf(sides[upright], end_at_corner(upright));
    // The corner takes its x from the upright side and its y from the level one, so the sides are
    // moved along their length.
    const POINT corner = {upright_end.x, level_end.y};
    // Works on a copy, so that a refusal leaves the sides as they were.
    Sides closed = sides;
    MoveEnd(closed[level], end_at_corner(level), corner);
    MoveEnd(closed[upright], end_at_corner(upright), corner);
    // Measured on the side as closed: one that ran from 0 to 90 and now ends at 100 misses by 10,
    // less than 25. Below 4 pixels the quarter is 0, and even an exact meeting is refused.
    if (std::abs(level_end.x - corner.x) >= LengthOf(closed[level], level) / 4) return false;
    if (std::abs(upright_end.y - corner.y) >= LengthOf(closed[upright], upright) / 4) return false;
    sides = closed;
    return true;
  }

  // The two walks arrived at two pieces of one side; `line` becomes the whole.
  bool JoinPieces(RECLINE& line, const RECLINE& other, int side) const {
    RECLINE first = AsHorizontal(line, side), second = AsHorizontal(other, side);
    // On the bottom and the left a clockwise walk runs against the coordinates, so its piece is
    // the later one there.
    if (Exit(side) == End::kStart) std::swap(first, second);
    const int gap = second.x1 - first.x2, allowed = (second.x2 - first.x1) / 4;
    if (gap < 0 || second.y1 - first.y2 > gap / 10) return false;
    // Other lines may fill a gap that is too wide. Pieces 0 to 100 and 160 to 200 allow 50 of
    // their gap of 60, so lines covering 10 of it suffice.
    if (gap > allowed && gap - Coverage({first.x2, first.y2}, {second.x1, second.y1}, side) > allowed) return false;
    // `line` already has the right entry end; the other walk supplies the far one.
    MoveEnd(line, Exit(side), PointOf(other, Exit(side)));
    return true;
  }

  static RECLINE AsHorizontal(const RECLINE& line, int side) { return IsUpright(side) ? Transposed(line) : line; }

  // The length of the lines that lie in a gap of a side, seen as horizontal.
  int Coverage(POINT from, POINT to, int side) const {
    const int tolerance = (IsUpright(side) ? dpi_.cx : dpi_.cy) / 50;
    const Stretch gap = {from, to};
    const auto on_course = [&](int x, int y) { return std::abs(gap.CoarseAcrossAt(x) - y) <= tolerance; };
    int covered = 0;
    for (const RECLINE& candidate : LinesFor(side)) {
      const RECLINE line = AsHorizontal(candidate, side);
      // A line that sticks out of the gap at either end does not count, not even in part.
      if (line.width == 0 || line.x1 < from.x || line.x2 > to.x) continue;
      if (on_course(line.x1, line.y1) && on_course(line.x2, line.y2)) covered += line.x2 - line.x1;
    }
    return covered;
  }

  const CImage& image_;
  SIZE dpi_;
  std::span<const RECLINE> horizontal_, vertical_;
  SIZE min_length_;
};

void AppendFrame(const Sides& sides, std::vector<tagRECRECT>& frames) {
  const auto& [top, right, bottom, left] = sides;
  // A slanted side counts with its outermost end.
  RECT rect = {std::min(left.x1, left.x2), std::min(top.y1, top.y2), std::max(right.x1, right.x2),
               std::max(bottom.y1, bottom.y2)};
  // Tested before the widening below, which could give a rectangle without extent a size of one
  // pixel.
  if (IsEmpty(rect)) return;
  rect.right += right.width == 1;
  rect.bottom += bottom.width == 1;
  frames.push_back({rect, left, top, right, bottom});
}

}  // namespace

RECERR ImgSearchRect(const CImage& image, std::span<const RECLINE> horizontal, std::span<const RECLINE> vertical,
                     std::vector<tagRECRECT>& frames, int min_horizontal, int min_vertical) {
  frames.clear();
  const FindRect finder(image, horizontal, vertical, {min_horizontal, min_vertical});
  try {
    // By reference, because FrameBelow compares addresses to tell whether a walk came back to this
    // line; a copy would never match.
    for (const RECLINE& top : horizontal) {
      if (const std::optional<Sides> sides = finder.FrameBelow(top)) AppendFrame(*sides, frames);
    }
  } catch (const std::bad_alloc&) {
    // The caller gets no partial result when memory runs out.
    frames.clear();
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  return REC_OK;
}

}  // namespace velmora
