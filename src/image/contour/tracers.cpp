/*
 * Walks round one outline from a given start and reduces its steps to a box, an area, a chain of
 * moves or toggled edge bits. A region decides which pixels belong and whether corners connect
 * them; a visitor for WalkOutline gathers the result. The tracers name their closing step directly
 * and rely on the visitor or a lost walk to end a bad start. The chain and edge functions ask
 * ClosingBefore for that step and return at once when there is none. No state is kept between
 * calls.
 */
#include "image/contour/tracers.h"

namespace velmora {
namespace {

template <class Region>
[[gnu::flatten]] int TraceBox(const Region& region, POINT start, int max_size, RECT& box) {
  OutlineMeasure measure(start);
  const int length = TraceFromFirstPixel(region, start, max_size, kNoTraceLimit, measure, [](ChainCode) {});
  if (length > 0) box = measure.box;
  return length;
}

// The chain is emptied first and grows during the walk. After 0 or kObjectTooBig it holds the
// moves recorded until then, while `box` and `area` keep their earlier values.
template <class Region>
int TraceChain(const Region& region, POINT start, int max_size, int max_length, TracedObject& object) {
  OutlineMeasure measure(start);
  object.chain.clear();
  const int length = TraceFromFirstPixel(region, start, max_size, max_length, measure,
                                         [&](ChainCode code) { object.chain.push_back(code); });
  if (length > 0) {
    object.box = measure.box;
    object.area = static_cast<int>(measure.area);
  }
  return length;
}

template <class Abandon>
int TraceArea(const BlackRegion& region, OutlineStep closing, unsigned step_limit, RECT& box, Abandon abandon) {
  OutlineMeasure measure(closing.corner);
  const WalkEnd end = WalkOutline(region, closing, [&](OutlineStep step) {
    measure.Add(step);
    // WalkOutline calls the visitor before it tests for closing, so an outline exactly as long as
    // the limit is given up: the four steps round a single pixel give 0 with a limit of 4, and an
    // area of 1 with 5.
    return static_cast<unsigned>(measure.length) < step_limit && !abandon(step);
  });
  if (end != WalkEnd::Closed) return 0;
  box = measure.box;
  return static_cast<int>(measure.area);
}

// Stores as many moves as fit and returns how many there are.
template <class Region>
int StoreChain(const Region& region, POINT corner, ChainCode first, std::span<ChainCode> chain) {
  // A closing step found here guarantees that the walk begins with `first` and comes back, which
  // is why the WalkEnd below can be ignored.
  const std::optional<OutlineStep> closing = ClosingBefore(region, corner, first);
  if (!closing) return 0;
  size_t length = 0;
  WalkOutline(region, *closing, [&](OutlineStep step) {
    if (length < chain.size()) chain[length] = step.direction;
    // Counting goes on when the span is full, so the caller learns the whole length.
    ++length;
    return true;
  });
  return static_cast<int>(length);
}

// A length equal to the room is negated too, even if every move was written. 0 stays 0, also for
// an empty span.
int NegatedUnlessShorter(int length, std::span<ChainCode> chain) {
  return static_cast<size_t>(length) < chain.size() ? length : -length;
}

template <class Region>
int StoreClosedChain(const Region& region, POINT start, std::span<ChainCode> chain) {
  // Holds back one element for the closing code. For the 4 moves round a single pixel, room for 5
  // takes them all and End and returns 4; room for 4 takes 3 moves, no End, and returns -4.
  const std::span moves = chain.first(chain.empty() ? 0 : chain.size() - 1);
  const int length = NegatedUnlessShorter(StoreChain(region, start, ChainCode::Right, moves), chain);
  if (length > 0) chain[length] = ChainCode::End;
  return length;
}

template <class Admits>
struct ValueRegion {
  static constexpr bool kJoinsDiagonally = false;
  ConstPixelRows pixels;
  RECT clip;
  int value;
  Admits admits;

  // The clip test comes first because it guards the pixel read and also the mask reads in
  // `admits`.
  bool Holds(POINT pixel) const { return Contains(clip, pixel) && pixels[pixel.y][pixel.x] == value && admits(pixel); }
};

template <class Admits>
int StoreChainOfValue(ConstPixelRows pixels, POINT corner, ChainCode first, const RECT& clip,
                      std::span<ChainCode> chain, int value, Admits admits) {
  return NegatedUnlessShorter(StoreChain(ValueRegion<Admits>{pixels, clip, value, admits}, corner, first, chain),
                              chain);
}

template <class Admits>
int StoreChainLeftOf(ConstPixelRows pixels, int x, int y, const RECT& clip, std::span<ChainCode> chain, Admits admits) {
  // Must precede the read of the pixel at x - 1. The corner's own x may equal `clip.right`, where
  // a region touching the clip's edge ends.
  if (!Contains(clip, POINT{x - 1, y})) return 0;
  return StoreChainOfValue(pixels, {x, y}, ChainCode::Down, clip, chain, pixels[y][x - 1], admits);
}

constexpr auto kEveryPixel = [](POINT) { return true; };

template <class Region>
void ToggleEdges(const Region& region, POINT start, PixelRows marks) {
  const std::optional<OutlineStep> closing = ClosingBefore(region, start, ChainCode::Right);
  if (!closing) return;
  WalkOutline(region, *closing, [&](OutlineStep step) {
    const int x = step.corner.x;
    // An upward step marks its inside pixel, a downward one the pixel after it: a span of columns
    // 3 to 5 toggles bits 3 and 6, or only 3 when `clip.right` is 6. Holes inside are not walked,
    // and marking the same object twice cancels out.
    if (IsVertical(step.direction) && x < region.clip.right) ToggleRowBit(marks[step.Inside().y], x);
    return true;
  });
}

}  // namespace

int TraceFirstObject(ConstPixelRows bits, int x, int y, const RECT& clip, RECT& box) {
  return TraceBox(BlackRegion{bits, clip}, {x, y}, kNoTraceLimit, box);
}

namespace {

template <bool kLimited, class Region>
int TraceNotingTops(const Region& region, POINT start, int max_size, RECT& box, std::vector<POINT>& tops) {
  const size_t kept = tops.size();
  OutlineMeasure measure(start);
  bool too_big = false;
  ChainCode last = ChainCode::Up;
  const WalkEnd end = WalkOutline(region, ClosingAtRunStart(start.x, start.y), [&](OutlineStep step) {
    const auto [corner_x, corner_y] = step.corner;
    // An upward step ends at the top left corner of its inside pixel, so the corner can be
    // compared with `start` as a pixel in raster order.
    if (step.direction == ChainCode::Up && (corner_y < start.y || (corner_y == start.y && corner_x < start.x)))
      return false;
    // The length is still 0 on the first move, which keeps `start` itself out of the list. The
    // move has already passed the pixel, hence corner_x - 1.
    if (step.direction == ChainCode::Right && last == ChainCode::Up && measure.length > 0)
      tops.push_back({corner_x - 1, corner_y});
    last = step.direction;
    measure.Add(step);
    if constexpr (kLimited) too_big = Width(measure.box) > max_size || Height(measure.box) > max_size;
    return !too_big;
  });
  // Only a lost walk takes its corners back; one stopped for size or for an earlier pixel leaves
  // them for the caller to skip.
  if (end == WalkEnd::Lost) tops.resize(kept);
  if (end != WalkEnd::Closed) return too_big ? kObjectTooBig : 0;
  box = measure.box;
  return measure.length;
}

}  // namespace

template <class Region>
int TraceBoxNotingTops(const Region& region, POINT start, int max_size, RECT& box, std::vector<POINT>& tops) {
  return max_size == kNoTraceLimit ? TraceNotingTops<false>(region, start, max_size, box, tops)
                                   : TraceNotingTops<true>(region, start, max_size, box, tops);
}

// The template's body is visible only here, so a further region type needs its own line to link.
template int TraceBoxNotingTops(const BlackRegion&, POINT, int, RECT&, std::vector<POINT>&);
template int TraceBoxNotingTops(const WhiteRegion&, POINT, int, RECT&, std::vector<POINT>&);
template int TraceBoxNotingTops(const DarkRegion&, POINT, int, RECT&, std::vector<POINT>&);

int Segment4TraceObject(ConstPixelRows bits, int x, int y, const RECT& clip, int max_size, int max_length,
                        TracedObject& object) {
  return TraceChain(BlackRegion4{bits, clip}, {x, y}, max_size, max_length, object);
}

int Segment04TraceObject(ConstPixelRows bits, int x, int y, const RECT& clip, int max_size, int max_length,
                         TracedObject& object) {
  return TraceChain(WhiteRegion{bits, clip}, {x, y}, max_size, max_length, object);
}

int TraceObjectBounds(ConstPixelRows bits, int x, int y, const RECT& clip, int row_limit, unsigned step_limit,
                      RECT& box) {
  return TraceArea({bits, clip}, ClosingAtRunStart(x, y), step_limit, box, [=](OutlineStep step) {
    const POINT pixel = step.Inside();
    // The second test also rejects a run that starts behind a hole, since the hole's outline
    // passes a black pixel further left in row y.
    return pixel.y <= row_limit || (pixel.y == y && pixel.x < x);
  });
}

int TraceObjectBoundsV(ConstPixelRows bits, int x, int end, const RECT& clip, int column_limit, unsigned step_limit,
                       RECT& box) {
  // Column x itself must stay allowed, or the walk would stop at its own start. With x = 8, a
  // limit of 5 permits columns 6 and 7, while a limit of 10 forbids only those up to 7.
  const int forbidden = std::min(column_limit, x - 1);
  return TraceArea({bits, clip}, ClosingAtColumnEnd(x, end), step_limit, box,
                   [=](OutlineStep step) { return step.Inside().x <= forbidden; });
}

int ImageConturKernel(ConstPixelRows bits, int x, int y, const RECT& clip, std::span<ChainCode> chain) {
  return StoreClosedChain(BlackRegion{bits, clip}, {x, y}, chain);
}

int ImageContur0Kernel(ConstPixelRows bits, int x, int y, const RECT& clip, std::span<ChainCode> chain) {
  return StoreClosedChain(WhiteRegion{bits, clip}, {x, y}, chain);
}

int ImageConturCKernel(ConstPixelRows pixels, int x, int y, const RECT& clip, std::span<ChainCode> chain) {
  return StoreChainLeftOf(pixels, x, y, clip, chain, kEveryPixel);
}

int ImageConturCKernelM(ConstPixelRows pixels, ConstPixelRows mask, int x, int y, const RECT& clip,
                        std::span<ChainCode> chain) {
  return StoreChainLeftOf(pixels, x, y, clip, chain, [=](POINT pixel) { return !IsBitSet(mask[pixel.y], pixel.x); });
}

int ImageConturCKernelV(ConstPixelRows pixels, int x, int y, const RECT& clip, std::span<ChainCode> chain, int value) {
  return StoreChainOfValue(pixels, {x, y}, ChainCode::Right, clip, chain, value, kEveryPixel);
}

int ImageConturCKernelVM(ConstPixelRows pixels, ConstPixelRows mask, int x, int y, const RECT& clip,
                         std::span<ChainCode> chain, int value) {
  return StoreChainOfValue(pixels, {x, y}, ChainCode::Right, clip, chain, value, [=](POINT pixel) {
    // The start counts even where its mask bit is clear, but it must still have `value` and lie
    // inside `clip`.
    return IsBitSet(mask[pixel.y], pixel.x) || pixel == POINT{x, y};
  });
}

void MarkObjectEdges4(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  ToggleEdges(BlackRegion4{bits, clip}, {x, y}, marks);
}

void MarkObjectEdges8(ConstPixelRows bits, int x, int y, const RECT& clip, PixelRows marks) {
  ToggleEdges(BlackRegion{bits, clip}, {x, y}, marks);
}

}  // namespace velmora
