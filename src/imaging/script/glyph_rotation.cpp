/*
 * Re-expresses one traced glyph as it would lie after 1 to 3 quarter turns, applying the same turn
 * to coordinates, chain codes and direction letters. RotateGlyph reads the image-side fields and
 * overwrites the working ones (box, rotated_chain, dir_string, segments), so it can run for one
 * orientation after another. Its steps have a fixed order, because later ones read the box, size
 * fractions and chain start that earlier ones set.
 */
#include "imaging/script/glyph_rotation.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "imaging/script/detector.h"

namespace velmora {
namespace {

constexpr std::string_view kLetters = "urdl";
constexpr int kNoLetter = 4;

int CodeOf(char letter) {
  const size_t code = kLetters.find(letter);
  return code == std::string_view::npos ? kNoLetter : static_cast<int>(code);
}

// Subtracts quarter turns modulo 4; the added 4 brings a negative remainder back into range. Up
// (0) turned once gives -1, then 3, which is left, in step with RotatePoint.
int Turned(int code, int turns) { return ((code - turns) % 4 + 4) % 4; }

void SelectOrientationFractions(CLangShapeDetector& detector, int turns) {
  if (turns == 0 || turns == 2) {
    detector.h = detector.image_h;
    detector.w = detector.image_w;
  } else if (turns == 1 || turns == 3) {
    detector.h = detector.image_w;
    detector.w = detector.image_h;
  }
}

// The outline is restarted where it touches the edge of the glyph box that becomes the top, so that it still begins
// at the top.
void RotateChain(CLangShapeDetector& detector, int turns) {
  const RECT& box = detector.image_box;
  const auto on_target = [&](POINT point) {
    switch (turns) {
      case 1: return point.x == box.right;
      case 2: return point.y == box.bottom;
      default: return point.x == box.left;
    }
  };
  const int length = detector.chain_length;
  POINT point = detector.chain_start;
  int steps = 0;
  // The start point itself is not tested before the first move. If the edge is never met, steps
  // ends at length, the index below wraps to 0 and the codes keep their old order.
  while (steps < length) {
    point = Moved(point, detector.chain[steps]);
    ++steps;
    if (on_target(point)) break;
  }
  detector.rotated_chain.resize(length + 1);
  for (int i = 0; i < length; ++i) {
    const ChainCode code = detector.chain[(steps + i) % length];
    detector.rotated_chain[i] = static_cast<ChainCode>(Turned(static_cast<int>(code), turns));
  }
  detector.rotated_chain[length] = detector.rotated_chain[0];
  detector.rotated_start = RotatePoint(detector, turns, point);
}

int TurnedY(const CLangShapeDetector& detector, int turns, const Segment& segment) {
  switch (turns) {
    case 1: return detector.page_width - segment.sx;
    case 2: return detector.page_height - segment.sy;
    case 3: return segment.sx;
    default: return segment.sy;
  }
}

// The working string starts at the "rd" corner nearest the top of the turned box.
int BuildRotatedString(CLangShapeDetector& detector, int turns) {
  const int count = detector.segment_count;
  if (count < 1) return -1;
  std::string turned;
  for (const char letter : detector.raw_string) {
    const int code = CodeOf(letter);
    turned.push_back(code == kNoLetter ? letter : kLetters[Turned(code, turns)]);
  }
  // Doubling finds a corner that wraps round the end. Raw "rdlu" turned once reads "urdl"; "rd" is
  // found at 1, so the working string is "rdlu" again but starts at raw segment 1.
  const std::string doubled = turned + turned;
  int best = -1;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t hit = doubled.find("rd"); hit != std::string::npos && static_cast<int>(hit) < count;
       hit = doubled.find("rd", hit + 2)) {
    const int distance = std::abs(TurnedY(detector, turns, detector.raw_segments[hit]) - detector.box.top);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(hit);
    }
  }
  if (best < 0 || best_distance >= detector.page_height) return -1;
  detector.dir_string = doubled.substr(best, std::min(count, kMostSegments));
  return best;
}

void RotateSegments(CLangShapeDetector& detector, int turns, int start) {
  const int count = detector.segment_count;
  for (int i = 0; i < count; ++i) {
    const Segment& raw = detector.raw_segments[(start + i) % count];
    Segment& turned = detector.segments[i];
    const POINT from = RotatePoint(detector, turns, {raw.sx, raw.sy});
    const POINT to = RotatePoint(detector, turns, {raw.ex, raw.ey});
    const POINT a = RotatePoint(detector, turns, {raw.ax, raw.ay});
    const POINT b = RotatePoint(detector, turns, {raw.bx, raw.by});
    turned = {from.x, from.y, to.x, to.y, a.x, a.y, b.x, b.y, (raw.direction - turns) % 4 + 4};
  }
  std::fill(detector.segments.begin() + count, detector.segments.end(), Segment{});
  // Raw segment 0 now sits at count - start, right after the last raw segment, and takes that
  // segment's end as its start so that the two sides join.
  if (start > 0) {
    Segment& first_of_list = detector.segments[count - start];
    const Segment& before = detector.segments[count - start - 1];
    first_of_list.sx = before.ex;
    first_of_list.sy = before.ey;
  }
  // A first side that begins more than a tenth of the height below the top is moved to the chain's
  // start, which RotateChain puts on the top edge when it finds one.
  if (detector.segments[0].sy > detector.box.top + detector.h.tenth) {
    detector.segments[0].sx = detector.rotated_start.x;
    detector.segments[0].sy = detector.rotated_start.y;
  }
}

}  // namespace

POINT RotatePoint(const CLangShapeDetector& detector, int turns, POINT point) {
  const int pw = detector.page_width, ph = detector.page_height;
  switch (turns) {
    case 1: return {point.y, pw - point.x};
    case 2: return {pw - point.x, ph - point.y};
    case 3: return {ph - point.y, point.x};
    default: return point;
  }
}

// Edges change roles so that left stays below right and top below bottom: on a page 100 wide, {10,
// 20, 30, 60} turned once becomes {20, 70, 60, 90}.
RECT RotateRect(const CLangShapeDetector& detector, int turns, const RECT& rect) {
  const int pw = detector.page_width, ph = detector.page_height;
  switch (turns) {
    case 1: return {rect.top, pw - rect.right, rect.bottom, pw - rect.left};
    case 2: return {pw - rect.right, ph - rect.bottom, pw - rect.left, ph - rect.top};
    case 3: return {ph - rect.bottom, rect.left, ph - rect.top, rect.right};
    default: return rect;
  }
}

int RotateGlyph(CLangShapeDetector& detector, int turns) {
  SelectOrientationFractions(detector, turns);
  detector.aspect = static_cast<double>(detector.h.full) / detector.w.full;
  detector.box = RotateRect(detector, turns, detector.image_box);
  RotateChain(detector, turns);
  const int start = BuildRotatedString(detector, turns);
  // On -1 the box, chain and aspect already belong to the new orientation, while dir_string and
  // segments still hold the earlier one.
  if (start < 0) return -1;
  RotateSegments(detector, turns, start);
  return start;
}

int RotateDirectionLetters(char* out, const char* in, int room, int quarter_turns) {
  if (room <= 0) return 0;
  int written = 0;
  for (; written < room - 1 && in[written] != '\0'; ++written) {
    // Turned counts backwards, so the negated argument turns forward: 'l' (3) by one gives 4,
    // which wraps to 0, 'u'.
    out[written] = kLetters[Turned(CodeOf(in[written]), -quarter_turns)];
  }
  out[written] = '\0';
  return written;
}

}  // namespace velmora
