/*
 * Finds, fills and measures what lies inside an object by way of row marks, which an outline walk
 * leaves at both ends of each span. konturtkeszit makes the marks that lyukelem and arcot_keszit
 * read; lyukelem adds those of the holes, so a profile taken afterwards shows the holes as gaps.
 * lyukattom works on its own scratch marks.
 */
#include "image/contour/holes.h"

#include "image/contour/bit_access.h"
#include "image/contour/kontur.h"
#include "image/contour/mark_rendering.h"
#include "image/contour/outline_walk.h"

namespace velmora {
namespace {

void ClearArea(PixelRows bits, const RECT& area) {
  ClearRectBits(bits.first, bits.stride, area.left, area.top, Width(area), Height(area));
}

bool IsSinglePixelHole(ConstPixelRows bits, int x, int y, const RECT& clip) {
  constexpr int kDirectNeighbours = kNorth | kWest | kEast | kSouth;
  return (NeighbourCode(bits, x, y, clip) & kDirectNeighbours) == kDirectNeighbours;
}

}  // namespace

int konturtkeszit(ConstPixelRows bits, PixelRows marks, const RECT& clip, int x, int y) {
  // Tested before the clearing, so that a bad start leaves `marks` as it was.
  if (!BlackRegion{bits, clip}.Holds({x, y})) return 2;
  ClearArea(marks, clip);
  Kontur1kOpenImpl(bits, x, y, clip, marks);
  return 0;
}

int lyukelem(PixelRows bits, PixelRows marks, const RECT& clip, std::span<POINT> holes, TinyHoles tiny_holes,
             int& count) {
  size_t found = 0;
  for (int y = clip.top; y < clip.bottom; ++y) {
    for (int x = clip.left; x < clip.right; ++x) {
      const auto [start, end] = FindNextBlackPair(marks[y], clip.right, x);
      if (start == clip.right) break;
      if (!IsBitSet(bits[y], start)) return 1;
      // In a span [2, 10) with a hole [4, 6), x becomes 4 and the walk adds marks at 4 and 6. The
      // search resumes at 5 and finds the pair 6, 10, the rest of the span. Without a hole x is
      // `end`, and the loop steps past the closing mark.
      x = FindNextWhitePixel(bits[y], end, start);
      if (x == end) continue;
      // With its own marks added, the hole lies outside the spans of this and all later rows.
      Kontur0k(bits, x, y, clip, marks);
      if (tiny_holes == TinyHoles::Fill && IsSinglePixelHole(bits, x, y, clip)) {
        // A filled hole is not counted and takes no place in `holes`.
        SetRowBit(bits[y], x);
      } else if (++found <= holes.size()) {
        holes[found - 1] = {x, y};
      }
    }
  }
  count = static_cast<int>(std::min(found, holes.size()));
  return found > holes.size();
}

void lyukattom(PixelRows bits, PixelRows scratch, const RECT& clip, int x, int y) {
  ClearArea(scratch, clip);
  Kontur0k(bits, x, y, clip, scratch);
  for (int row = clip.top; row < clip.bottom; ++row) {
    ForEachMarkedSpan(scratch[row], clip.left, clip.right,
                      [&](int start, int end) { InvertRowBits(bits[row], start, end); });
  }
}

ObjectProfile arcot_keszit(ConstPixelRows marks, const RECT& clip) {
  ObjectProfile profile;
  for (int y = clip.top; y < clip.bottom; ++y) {
    RowProfile& row = profile.rows.emplace_back(RowProfile{.left_margin = clip.right, .right_margin = clip.left});
    ForEachMarkedSpan(marks[y], clip.left, clip.right, [&](int start, int end) {
      // Spans after the fifth are dropped here but still move the right margin. In columns 10 to
      // 30 the spans [12, 15) and [20, 26) become [2, 5) and [10, 16), with margins 2 and 4.
      if (row.span_count < RowProfile::kMaxSpans) row.spans[row.span_count++] = {start - clip.left, end - clip.left};
      row.right_margin = clip.right - end;
    });
    if (row.span_count == 0) continue;
    row.left_margin = row.spans[0].start;
    profile.widest_left_margin = std::max(profile.widest_left_margin, row.left_margin);
    profile.widest_right_margin = std::max(profile.widest_right_margin, row.right_margin);
  }
  return profile;
}

}  // namespace velmora
