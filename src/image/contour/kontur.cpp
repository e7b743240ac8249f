/*
 * Answers questions about one object or white region by walking its outline once and looking at
 * each step: marks, box, area and mean position all come from the edges, without a visit to the
 * pixels inside. The public functions choose the region's colour and the closing step, then share
 * Follow, which lets a visitor stop the walk, or GoRound, which insists on a full round. Kontur1l
 * alone may walk several times, to get from an inner outline to the outer one.
 */
#include "image/contour/kontur.h"

#include <cstdlib>

#include "image/contour/outline_walk.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

// Starts are corners, so the right and bottom edges still belong to the rectangle.
bool IsCornerOf(const RECT& clip, POINT corner) {
  return corner.x >= clip.left && corner.x <= clip.right && corner.y >= clip.top && corner.y <= clip.bottom;
}

// A visitor's own result is passed through, so one that stops with 1 or -1 cannot be told from the
// two constants.
template <class Region>
int Follow(const Region& region, OutlineStep closing, OutlineVisitor visitor) {
  if (!IsCornerOf(region.clip, closing.corner)) return kStartOutsideClip;
  int result = 0;
  const WalkEnd end = WalkOutline(region, closing, [&](OutlineStep step) {
    result = visitor(step);
    return result == 0;
  });
  return end == WalkEnd::Lost ? kOutlineNotClosed : result;
}

// Whether the walk from (x, y), with `visit` at each step, went all the way round.
template <class Region, class Visit>
bool GoRound(const Region& region, int x, int y, Visit visit) {
  // A false result can also come after some steps have been visited, so callers that add things up
  // must discard their sums.
  if (!Contains(region.clip, POINT{x, y})) return false;
  const WalkEnd end = WalkOutline(region, ClosingAtRunStart(x, y), [&](OutlineStep step) {
    visit(step);
    return true;
  });
  return end == WalkEnd::Closed;
}

// A vertical edge is marked at the pixel right of it, a horizontal one at the pixel below it.
template <class Region>
void Mark(const Region& region, int x, int y, bool vertical_edges, const RECT& markable, PixelRows marks) {
  GoRound(region, x, y, [&](OutlineStep step) {
    if (IsVertical(step.direction) != vertical_edges) return;
    // For the run [2, 5), Up along column 2 marks pixel 2, which is inside, and Down along column
    // 5 marks pixel 5, which is outside. Right and Left do the same for the top and bottom of a
    // vertical span.
    const bool opens = step.direction == ChainCode::Up || step.direction == ChainCode::Right;
    const POINT pixel = opens ? step.Inside() : step.Outside();
    if (Contains(markable, pixel)) SetRowBit(marks[pixel.y], pixel.x);
  });
}

template <class Region>
OutlineMeasure Measure(const Region& region, int x, int y) {
  OutlineMeasure measure({x, y});
  // A walk that did not close yields a fresh measure, not the box of the part walked.
  return GoRound(region, x, y, [&](OutlineStep step) { measure.Add(step); }) ? measure : OutlineMeasure({x, y});
}

// Each vertical step adds or takes away the pixels of its row that lie left of it.
template <class Region>
int MeanPosition(const Region& region, int x, int y, int& mean_x, int& mean_y) {
  int64_t area = 0;
  int64_t sum_x = 0;
  int64_t sum_y = 0;
  const bool closed = GoRound(region, x, y, [&](OutlineStep step) {
    if (!IsVertical(step.direction)) return;
    const int64_t pixels = step.direction == ChainCode::Down ? step.corner.x : -step.corner.x;
    area += pixels;
    // The columns 0 to c - 1 add up to c * (c - 1) / 2, and the division is exact. For the run [2,
    // 5), Down gives 5 pixels and sum 10, Up takes away 2 and 1: area 3, sum 9, mean 3. Round a
    // hole all three sums change sign, so the means still hold while the area is negative.
    sum_x += pixels * (step.corner.x - 1) / 2;
    sum_y += pixels * step.Inside().y;
  });
  if (!closed || area == 0) return 0;
  mean_x = static_cast<int>(sum_x / area);
  mean_y = static_cast<int>(sum_y / area);
  return static_cast<int>(area);
}

// Values for Mark's `vertical_edges`: spans along a row are bounded by vertical edges, spans along
// a column by horizontal ones.
constexpr bool kRowMarks = true;
constexpr bool kColumnMarks = false;

}  // namespace

int Kontur1x(ConstPixelRows bits, int x, int y, const RECT& clip, OutlineVisitor visitor) {
  return Follow(BlackRegion{bits, clip}, ClosingAtRunStart(x, y), visitor);
}

int Kontur0x(ConstPixelRows bits, int x, int y, const RECT& clip, OutlineVisitor visitor) {
  return Follow(WhiteRegion{bits, clip}, ClosingAtRunStart(x, y), visitor);
}

int Kontur1xImplV(ConstPixelRows bits, int x, int end, const RECT& clip, OutlineVisitor visitor) {
  return Follow(BlackRegion{bits, clip}, ClosingAtColumnEnd(x, end), visitor);
}

void Kontur1k(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  RECT markable = clip;
  // A row holds 8 pixels per byte of stride, and the stride may be negative. With a stride of 4,
  // column 31 can still take the mark of a clip that ends there, but column 32 cannot.
  if (clip.right < 8 * std::abs(marks.stride)) ++markable.right;
  Mark(BlackRegion{bits, clip}, x, y, kRowMarks, markable, marks);
}

void Kontur1kOpenImpl(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  Mark(BlackRegion{bits, clip}, x, y, kRowMarks, clip, marks);
}

void Kontur0k(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  Mark(WhiteRegion{bits, clip}, x, y, kRowMarks, clip, marks);
}

void Kontur1h(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  Mark(BlackRegion{bits, clip}, x, y, kColumnMarks, {clip.left, clip.top, clip.right, clip.bottom + 1}, marks);
}

void Kontur0h(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  Mark(WhiteRegion{bits, clip}, x, y, kColumnMarks, clip, marks);
}

RECT ObjectBoundingBox1(ConstPixelRows bits, int x, int y, const RECT& clip) {
  return Measure(BlackRegion{bits, clip}, x, y).box;
}

RECT Kontur0r(ConstPixelRows bits, int x, int y, const RECT& clip) {
  return Measure(WhiteRegion{bits, clip}, x, y).box;
}

int Kontur1BoxAreaImpl(ConstPixelRows bits, int x, int y, const RECT& clip, RECT& box) {
  const OutlineMeasure measure = Measure(BlackRegion{bits, clip}, x, y);
  box = measure.box;
  return static_cast<int>(measure.area);
}

int Kontur1l(ConstPixelRows bits, int x, int y, const RECT& clip, RECT& box) {
  // x may equal clip.right, the pixel just after a run that touches the side.
  if (y < clip.top || y >= clip.bottom || x > clip.right) return -1;
  int start = RunStartLeft(bits[y], x, clip.left);
  if (start >= clip.right) return -1;
  if (!IsBitSet(bits[y], start)) {
    box = {start, y, start + 1, y + 1};
    return start;
  }
  // Take a ring with the runs [2, 4) and [7, 9) in row y, entered at 8. The walk from 7 follows
  // the hole and comes down at column 4, so the next one starts at 2 and follows the outer
  // outline. `start` gets smaller each time, which ends the loop.
  for (;;) {
    // Coming down the row further left shows another run of the object there, which is the better start.
    OutlineMeasure measure({start, y});
    int earlier_run_end = start;
    const WalkEnd end = WalkOutline(BlackRegion{bits, clip}, ClosingAtRunStart(start, y), [&](OutlineStep step) {
      measure.Add(step);
      if (step.direction != ChainCode::Down || step.Inside().y != y || step.corner.x >= start) return true;
      earlier_run_end = step.corner.x;
      return false;
    });
    if (end != WalkEnd::Stopped) {
      box = measure.box;
      return start;
    }
    start = RunStartLeft(bits[y], earlier_run_end, clip.left);
  }
}

int Kontur1ts(ConstPixelRows bits, int x, int y, const RECT& clip, int& mean_x) {
  int mean_y = 0;
  return MeanPosition(BlackRegion{bits, clip}, x, y, mean_x, mean_y);
}

int Kontur0ts(ConstPixelRows bits, int x, int y, const RECT& clip, int& mean_x, int& mean_y) {
  return MeanPosition(WhiteRegion{bits, clip}, x, y, mean_x, mean_y);
}

}  // namespace velmora
