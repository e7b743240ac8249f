/*
 * Recognises two kinds of glyph from their outlines: complex ones, which are counted in the
 * detector, and ones whose shape shows that the text stands upright. Both compare strings of
 * stroke directions with fixed patterns, then check positions in the segments at the same indexes.
 * Where the outline is a plain ring, the pixel rows of the image decide instead.
 */
#include <array>
#include <string_view>

#include "image/kernels/runs.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_tests.h"

namespace velmora {
namespace {

constexpr int kShortestComplex = 26, kLongestComplex = 44, kLongestSquareComplex = 36;
constexpr double kSquareLow = 0.8, kSquareHigh = 1.2;
constexpr int kRowRuns = 4;

// The runs of row y between the glyph's left and right edges; their number, or -1.
int RowRuns(const CLangShapeDetector& detector, int y, std::array<PixelRun, kRowRuns + 1>& runs) {
  // A row off the page counts as one without runs, and its pixels are never asked for.
  if (y < 0 || y >= detector.page_height) return 0;
  return GetRuns(detector.Row(y), runs.data(), static_cast<int>(runs.size()), detector.image_box.left,
                 detector.image_box.right);
}

// Run i + 1 must be among those the last RowRuns call counted; entries past that may be left from
// an earlier row.
int Gap(const std::array<PixelRun, kRowRuns + 1>& runs, int i) { return runs[i + 1].start - runs[i].end; }

// A ring standing on its end: a zero or an o, whose sides the rows cross twice.
bool IsUprightRing(const CLangShapeDetector& detector, int turns) {
  std::array<PixelRun, kRowRuns + 1> runs{};
  const RECT& box = detector.image_box;
  const int w = detector.image_w.full;
  // In these orientations the glyph lies on its side, so one row through the middle runs along the
  // ring. For a width of 60, two runs need a gap above 10 + 30 = 40; with a third run between
  // them, both gaps must exceed 10.
  if (turns == 1 || turns == 3) {
    const int count = RowRuns(detector, box.top + detector.image_h.half, runs);
    if (count == 3) return Gap(runs, 0) > w / 6 && Gap(runs, 1) > w / 6;
    if (count == 2) return Gap(runs, 0) > w / 6 + w / 2;
    return false;
  }
  const int quarter = detector.image_h.quarter;
  const int first = RowRuns(detector, box.top + quarter, runs);
  if (first != 2 || Gap(runs, 0) <= w / 3) return false;
  // The rows share one buffer, so each gap is tested before the next row is read. The middle row
  // may also be a single run, as a bar across the ring would make it.
  const int second = RowRuns(detector, box.top + 2 * quarter, runs);
  if (second != 1 && !(second == 2 && Gap(runs, 0) > w / 3)) return false;
  const int third = RowRuns(detector, box.top + 3 * quarter, runs);
  return third == 2 && Gap(runs, 0) > w / 3;
}

}  // namespace

// Returns true only if the glyph was counted; false covers both a length outside 26 to 44 and a
// joined letter shape.
bool CountComplexGlyph(CLangShapeDetector& detector, int letters) {
  if (letters < kShortestComplex || letters > kLongestComplex) return false;
  const std::string& s = detector.raw_string;
  const auto& seg = detector.raw_segments;
  const RECT& box = detector.image_box;
  const SizeBlock &ih = detector.image_h, &iw = detector.image_w;
  // Shallow notches in the bottom, left, right and top edges show letters that are joined, not Han strokes.
  if (const size_t p = s.find("rdluru"); p != std::string::npos) {
    // The strokes on both sides of the notch must end in the lowest fifth of the box, and the
    // stroke between them must be shorter than half its width. Only the first match of the pattern
    // is checked.
    if (std::min(seg[p].ey, seg[p + 4].ey) >= box.bottom - ih.fifth && seg[p + 2].sx - seg[p + 2].ex < iw.half) {
      return false;
    }
  }
  if (const size_t p = s.find("dlurdr"); p != std::string::npos) {
    if (std::max(seg[p].ex, seg[p + 4].ex) <= box.left + iw.fifth && seg[p + 2].sy - seg[p + 2].ey < ih.half) {
      return false;
    }
  }
  if (const size_t p = s.find("urdlu"); p != std::string::npos) {
    if (std::min(seg[p].ex, seg[p + 4].ex) >= box.right - iw.fifth && seg[p + 2].ey - seg[p + 2].sy < ih.half) {
      return false;
    }
  }
  size_t p = s.find("lurdl");
  if (p == std::string::npos) p = s.find("ruldr");
  if (p != std::string::npos) {
    if (std::max(seg[p].ey, seg[p + 4].ey) <= box.top + ih.fifth && seg[p + 2].ex - seg[p + 2].sx < iw.half) {
      return false;
    }
  }
  ++detector.complex_glyphs;
  const double ratio = static_cast<double>(ih.full) / iw.full;
  // A glyph 44 high and 40 wide has ratio 1.1 and counts as square too, but only up to 36 letters;
  // longer ones stay merely complex.
  if (ratio >= kSquareLow && ratio <= kSquareHigh && letters <= kLongestSquareComplex) {
    ++detector.square_complex_glyphs;
  }
  return true;
}

// Only the ring test needs the orientation, because it reads the image itself; the others compare
// segments with detector.box. The whole string is compared before a segment is used, which
// guarantees that the index exists.
bool MatchUprightShape(const CLangShapeDetector& detector, int segments, int turns) {
  const std::string& s = detector.dir_string;
  const double r = detector.aspect;
  const auto& seg = detector.segments;
  const RECT& box = detector.box;
  const int h = detector.h.full, w = detector.w.full;
  const bool small = h <= detector.px20y && w <= detector.px20x;
  if (r > 1.5 && r < 3.0 && !small && s == "rdlu") return IsUprightRing(detector, turns);
  if (r > 1.8 && s == "rdrdlurulu") return true;
  // In a box at 0, 0 that is 30 wide and 40 high, the second stroke to the left must start right
  // of x = 15 and end above y = 20.
  if (s == "rdlulu" && seg[4].ey < box.top + h / 2 && r > 1.25 && r <= 3.0 && seg[4].sx > box.left + w / 2) {
    return true;
  }
  // The shorter patterns must be tried before this exit; the ones below have at least eight
  // letters.
  if (segments < 8) return false;
  if (r > 1.3 && seg[1].ey >= box.top + h / 2 && (s == "rdrdlulu" || s == "rdrdluldlu" || s == "rdrurdluldlu")) {
    return true;
  }
  if (r > 1.25) {
    if (s == "rdlurululu") return true;
    if (s == "rdlurulurulu" && seg[6].ex > box.left + w / 8 && seg[4].ey > box.bottom - h / 3) return true;
    if (s == "rdlurdruluruldlu") return true;
    if (s == "rdrdldlulu" && seg[4].ey < box.bottom - h / 3) return true;
  }
  if (r > 1.5 && (s == "rdldrdlurulu" || s == "rdldrdlurdrulu")) return true;
  if (r > 1.25) {
    const int middle = box.top + h / 2;
    // True when the segment's a point is level with one of its ends, so the stroke has no turning
    // point at another height.
    const auto a_at_an_end = [&](int i) { return seg[i].ay == seg[i].sy || seg[i].ay == seg[i].ey; };
    if (s == "rdldrdlu" && seg[3].ey < middle && a_at_an_end(7)) return true;
    if (s == "rdluldrdlu" && seg[3].ey < middle && seg[5].ey > box.top + h / 3) return true;
    if (s == "rdluldlu" && seg[1].ex < box.right - w / 3) return true;
    if (s == "rdlurulu" && seg[6].sy > middle && a_at_an_end(7)) return true;
    if (s == "rdlurdrulu" && seg[6].sy > middle && segments >= 9 && seg[8].ey > box.top + h / 3) return true;
  }
  return false;
}

}  // namespace velmora
