#include "imaging/script/contour_strings.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "image/components/vert_runs.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_rotation.h"
#include "imaging/script/glyph_tests.h"

namespace velmora {
namespace {

constexpr char kLetters[] = "urdl";
// A jog of at most this many moves between two runs of one direction is part of the side.
constexpr int kLongestJog = 3;
constexpr int kLastRunLengthBin = 63;
// Side notches are looked for only on glyphs of this size, in hundredths of an inch.
constexpr int kSmallestNotchedGlyph = 5;
constexpr int kLargestNotchedGlyph = 30;
// Glyphs whose image-orientation string is at most this long may be crosses.
constexpr int kLongestCrossString = 6;
constexpr int kLongestSmallLoopString = 15;
constexpr int kLongestScriptTestString = 29;
// A column whose single run is shorter than this part of the height it is read over has a gap.
constexpr int kGapRunDivisor = 4;
// The last of the three columns lies this far inside the right end.
constexpr int kGapRightInset = 2;
// Room for the runs of a column that still has a single one, and the terminator.
constexpr int kGapRunRoom = 3;

// The number of black runs of column x over [top, bottom), and the length of the first; 0 runs outside the image.
std::pair<int, int> ColumnRuns(const CLangShapeDetector& detector, int x, int top, int bottom) {
  const RECT column = {x, std::max(top, 0), x + 1, std::min(bottom, detector.page_height)};
  if (x < 0 || x >= detector.page_width || column.bottom <= column.top) return {0, 0};
  VertRuns reader(detector.image, &column);
  if (!reader) return {0, 0};
  std::array<PixelRun, kGapRunRoom> runs{};
  const int count = reader.GetVertRuns(runs.data(), static_cast<int>(runs.size()));
  return {count, count > 0 ? runs[0].Length() : 0};
}

struct ExtremeTrackers {
  POINT top, bottom, right, left;
};

void Track(ExtremeTrackers& extremes, POINT s, POINT e, POINT after, int h8, int w8) {
  const POINT upper = e.y < s.y ? e : s;
  if (upper.y <= extremes.top.y || (s.y - e.y > h8 && after.y - e.y > h8)) extremes.top = upper;
  const POINT lower = e.y > s.y ? e : s;
  if (lower.y >= extremes.bottom.y || (e.y - s.y > h8 && e.y - after.y > h8)) extremes.bottom = lower;
  const POINT righter = e.x > s.x ? e : s;
  if (righter.x >= extremes.right.x || (e.x - s.x > w8 && e.x - after.x > w8)) extremes.right = righter;
  const POINT lefter = e.x < s.x ? e : s;
  if (lefter.x <= extremes.left.x || (s.x - e.x > w8 && after.x - e.x > w8)) extremes.left = lefter;
}

// The extreme points on the right-hand and the left-hand side of the direction of travel.
void SetSides(Segment& segment, const ExtremeTrackers& extremes) {
  POINT a{}, b{};
  switch (segment.direction) {
    case kSegUp: a = extremes.right, b = extremes.left; break;
    case kSegRight: a = extremes.bottom, b = extremes.top; break;
    case kSegDown: a = extremes.left, b = extremes.right; break;
    default: a = extremes.top, b = extremes.bottom; break;
  }
  segment.ax = a.x, segment.ay = a.y, segment.bx = b.x, segment.by = b.y;
}

std::vector<ContourRun> RecordRuns(CLangShapeDetector& detector) {
  const int length = detector.chain_length;
  const std::vector<ChainCode>& chain = detector.chain;
  // The runs of equal codes, cyclically: [first, end) of each.
  std::vector<std::pair<int, int>> spans;
  for (int i = 0; i < length;) {
    int end = i;
    while (end < length && chain[end] == chain[i]) ++end;
    spans.emplace_back(i, end);
    i = end;
  }
  std::vector<ContourRun> runs;
  POINT position = detector.chain_start;
  POINT recorded_end = position;
  const int count = static_cast<int>(spans.size());
  for (int r = 0; r < count; ++r) {
    const auto [first, end] = spans[r];
    const int run_length = end - first;
    ++detector.run_lengths[std::min(run_length, kLastRunLengthBin)];
    for (int i = first; i < end; ++i) position = Moved(position, chain[i]);
    const ChainCode before = chain[spans[(r + count - 1) % count].first];
    const ChainCode after = chain[spans[(r + 1) % count].first];
    if (run_length <= kLongestJog && before == after) continue;
    if (std::ssize(runs) >= kMostRuns) continue;
    runs.push_back({recorded_end, position, static_cast<int>(chain[first])});
    recorded_end = position;
  }
  return runs;
}

}  // namespace

int BuildDirectionSegments(CLangShapeDetector& detector, std::span<const ContourRun> runs) {
  // The last entry is the closing copy of the first run.
  const int count = static_cast<int>(runs.size()) - 1;
  const int h8 = detector.image_h.eighth, w8 = detector.image_w.eighth;
  detector.raw_string.clear();
  int segments = 0;
  for (int i = 0; i < count && segments < kMostSegments;) {
    const int first = i;
    ExtremeTrackers extremes{runs[i].start, runs[i].start, runs[i].start, runs[i].start};
    do {
      Track(extremes, runs[i].start, runs[i].end, runs[i + 1].end, h8, w8);
      ++i;
    } while (i < count && runs[i].code == runs[first].code);
    Segment& segment = detector.raw_segments[segments++];
    segment.direction = runs[first].code + kSegUp;
    segment.sx = runs[first].start.x, segment.sy = runs[first].start.y;
    segment.ex = runs[i - 1].end.x, segment.ey = runs[i - 1].end.y;
    SetSides(segment, extremes);
    detector.raw_string.push_back(kLetters[runs[first].code]);
  }
  // Tests read a fixed number of segments whatever the glyph has: those beyond its last are zero, not an earlier
  // glyph's.
  std::fill(detector.raw_segments.begin() + segments, detector.raw_segments.end(), Segment{});
  // An outline that starts on a top edge going right ends with the rest of that edge.
  if (count > 0 && runs[count - 1].code == static_cast<int>(ChainCode::Right) && segments > 1) {
    const Segment& last = detector.raw_segments[segments - 1];
    Segment& first = detector.raw_segments[0];
    first.sx = last.sx, first.sy = last.sy;
    first.ax = last.ax, first.ay = last.ay, first.bx = last.bx, first.by = last.by;
    detector.raw_string.pop_back();
    detector.raw_segments[--segments] = {};
  }
  return segments;
}

void CountSideNotches(CLangShapeDetector& detector) {
  const int w = detector.image_w.full, h = detector.image_h.full;
  const int dx = detector.px100x, dy = detector.px100y;
  if (w < kSmallestNotchedGlyph * dx || h < kSmallestNotchedGlyph * dy) return;
  if (w > kLargestNotchedGlyph * dx && h >= kLargestNotchedGlyph * dy) return;
  const RECT& box = detector.image_box;
  const int w3 = detector.image_w.third, h3 = detector.image_h.third;
  PerOrientation& hooks = detector.votes.hooks;
  for (int i = 0; i < detector.segment_count; ++i) {
    const Segment& s = detector.raw_segments[i];
    const int mid_x = (s.sx + s.ex) / 2, mid_y = (s.sy + s.ey) / 2;
    for (int side = s.direction; side <= kSegLeft; ++side) {
      switch (side) {
        case kSegUp:
          hooks[1] += s.sx < box.left + w3 && s.sy - s.ey > 3 * detector.image_h.quarter && s.ey < s.ay &&
                      s.ay < s.sy && s.ax > mid_x + 2 * dx;
          break;
        case kSegRight:
          hooks[2] += s.sy < box.top + h3 && s.ex - s.sx > 3 * detector.image_w.quarter && s.sx < s.ax && s.ax < s.ex &&
                      s.ay > mid_y + 2 * dy;
          break;
        case kSegDown:
          hooks[3] += s.sx > box.right - w3 && s.ey - s.sy > 3 * detector.image_h.quarter && s.sy < s.ay &&
                      s.ay < s.ey && s.ax < mid_x - 2 * dx;
          break;
        default:
          hooks[0] += s.sy > box.bottom - h3 && s.sx - s.ex > 3 * detector.image_w.quarter && s.ex < s.ax &&
                      s.ax < s.sx && s.ay < mid_y - 2 * dy;
          break;
      }
    }
  }
}

void RunOrientationTests(CLangShapeDetector& detector, int segments) {
  for (int turns = 0; turns < kOrientations; ++turns) {
    if (turns == 0) {
      detector.box = detector.image_box;
      detector.dir_string = detector.raw_string;
      detector.segments = detector.raw_segments;
      detector.h = detector.image_h;
      detector.w = detector.image_w;
      detector.aspect = static_cast<double>(detector.h.full) / detector.w.full;
    } else if (RotateGlyph(detector, turns) < 0) {
      continue;
    }
    detector.votes.upright[turns] += MatchUprightShape(detector, segments, turns);
    TestContourShapes(detector, segments, turns);
    if (segments <= kLongestSmallLoopString) TestSmallLoopShapes(detector, segments, turns);
    if (segments <= kLongestScriptTestString) RunScriptShapeTests(detector, segments, turns);
  }
}

int TraceContourString(CLangShapeDetector& detector) {
  detector.chain.resize(detector.chain_length);
  detector.chain.push_back(detector.chain.front());
  detector.rotated_chain = detector.chain;
  detector.rotated_start = detector.chain_start;

  std::vector<ContourRun> runs = RecordRuns(detector);
  if (runs.empty()) return 0;
  // The segment builder reads the run after the last one: the closing copy is always there.
  runs.push_back(runs.front());
  const int segments = BuildDirectionSegments(detector, runs);
  detector.segment_count = segments;
  detector.run_count = static_cast<int>(runs.size()) - 1;

  CountSideNotches(detector);
  RunOrientationTests(detector, segments);
  if (std::ssize(detector.raw_string) <= kLongestCrossString) {
    // The tests leave the glyph in its last orientation; the cross test looks at it in the image's.
    detector.votes.cross_shapes += TestCrossShape(detector, static_cast<int>(detector.dir_string.size()));
  }
  return segments;
}

void MovePointInDirection(POINT& point, int direction, int distance) {
  switch (static_cast<ChainCode>(direction)) {
    case ChainCode::Up: point.y -= distance; break;
    case ChainCode::Right: point.x += distance; break;
    case ChainCode::Down: point.y += distance; break;
    case ChainCode::Left: point.x -= distance; break;
    default: break;
  }
}

bool HasVerticalGap(const CLangShapeDetector& detector, int x, int x2, int top, int bottom) {
  const int shortest = (bottom - top) / kGapRunDivisor;
  for (const int column : {x, (x + x2) / 2, x2 - kGapRightInset}) {
    const auto [count, length] = ColumnRuns(detector, column, top, bottom);
    // A column of more runs than there is room for answers kRunListFull, never one.
    if (count == 1 && length < shortest) return true;
  }
  return false;
}

}  // namespace velmora
