/*
 * Decides whether the outline of one glyph looks like a Han character, from its string of stroke
 * directions and the end points of its segments. TestChineseShape tries the frame shape, then the
 * bracket shape, then the exact forms in kHanForms, and stops at the first that earns votes, which
 * go to the detector's counters for the given turn. The Han struct gives these tests a shared view
 * of the detector. TestCrossShape stands apart: it works on the raw segments and one pixel row,
 * and casts no votes.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "image/kernels/runs.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/rect_components.h"
#include "imaging/script/stroke_crossings.h"

namespace velmora {
namespace {

// The position in this table selects the rule: 0 and 1 go to BoxWithStroke, 2 to 9 to FormRule,
// the rest to PostChecks. Inserting or reordering forms means renumbering those branches as well.
constexpr std::array<std::string_view, 14> kHanForms = {"rdluldlu",
                                                        "rdrdluldluru",
                                                        "rdldrdldrdlurulurulu",
                                                        "rdrdldrdldrdluruluruluru",
                                                        "rdldrdlurululu",
                                                        "rdldrdluruldlulu",
                                                        "rdrdldrdlurdru",
                                                        "rdrdldrdldldlululuruluru",
                                                        "rdrdldldlululuru",
                                                        "rdrdldrdrdlululurdru",
                                                        "rdlurulu",
                                                        "rdluruldlu",
                                                        "rdldrdlurulurulu",
                                                        "rdlu"};

// One more than the 7 runs TestCrossShape accepts, so that a crowded row can still be told from a
// full one.
constexpr int kCrossRowMostRuns = 8;

// Mostly references into the detector, which must outlive this view; only the segment count is
// copied. Letters of the text and entries of s share one index, which the matchers rely on when
// they test a letter pair and then measure its segment.
struct Han {
  CLangShapeDetector& d;
  const std::array<Segment, kMostSegments + 1>& s;
  const RECT& box;
  const SizeBlock &h, &w;
  const std::string& text;
  int n;

  explicit Han(CLangShapeDetector& detector)
      : d(detector),
        s(detector.segments),
        box(detector.box),
        h(detector.h),
        w(detector.w),
        text(detector.dir_string),
        n(detector.segment_count) {}
  bool At(int i, std::string_view pattern) const { return i >= 0 && StringAt(text, static_cast<size_t>(i), pattern); }
  // Holes are counted inside image_box, while the position tests of the rules measure against box.
  int Holes() const { return CountHolesInRect(d, d.image_box); }
  // Clamping keeps computed indices inside the array, but an index past the last segment still
  // reads some entry, so the matchers check against n as well.
  const Segment& S(int i) const { return s[std::clamp(i, 0, kMostSegments)]; }
};

// Returns what it added, so a rule can vote and report in one statement; any value above 0 ends
// the search.
int Votes(CLangShapeDetector& detector, int turns, int votes) {
  detector.votes.chinese[turns] += votes;
  return votes;
}

// Two horizontal strokes at the expected depth inside a frame: the frame is no Han character then.
bool HasTwoRightStrokes(const Han& g) {
  const std::span<const ChainCode> codes = g.d.Chain();
  const int n = static_cast<int>(codes.size());
  // Out-of-range indices count as not Right, which lets the loops below stop at the chain's end
  // without a check of their own.
  const auto right = [&](int i) { return i >= 0 && i < n && codes[i] == ChainCode::Right; };
  int i = 0;
  while (i < n && right(i)) ++i;
  // Depth is the number of Down codes passed so far; Up codes are not taken off.
  int y = g.S(0).sy;
  const int y0 = y;
  int p = i;
  while (p < n - 1 && !(right(p) && right(p + 1))) y += codes[p++] == ChainCode::Down;
  if (p >= n - 1) p = n - 1;
  const auto stroke_at = [&](int start, int* after) {
    int q = start;
    while (q < n && right(q)) ++q;
    // One foreign code inside a stroke is bridged: Right, Right, Down, Right, Right has length 4.
    // The bridged code is not added to the depth, even if it is Down.
    int length = q - start, k = q + 1;
    while (right(k)) ++length, ++k;
    *after = k;
    return length;
  };
  int after = 0;
  const int first = stroke_at(p, &after);
  const int y_first = y;
  int k = after;
  while (k < n - 1 && !(right(k) && right(k + 1) && y >= y_first + 2)) y += codes[k++] == ChainCode::Down;
  if (k >= n - 1) return false;
  const int second = stroke_at(k, &after);
  // With a height of 60, so half is 30 and third is 20, the second stroke must lie 31 to 49 steps
  // down. The first may be at most twice as long as the second.
  return first >= 3 && second >= 3 && first <= 2 * second && y0 + g.h.half < y && y < y0 + g.h.half + g.h.third;
}

// Follows the outline clockwise from the top, with k, j and m as moving positions that skip
// optional letter pairs. In rdrdldluru, k is 5 and j is 6; if segment 7 ends in the lower half, m
// is 6 too and the closing luru fits exactly.
bool MatchHanFrameShape(const Han& g) {
  const auto& s = g.s;
  const RECT& b = g.box;
  const int n = g.n;
  if ((n >= 7 && !g.At(0, "rdrdld")) || !std::string_view(g.text).ends_with("luru")) return false;
  // The outline must start near the middle of the top: for a width of 60, between 20 and 35 pixels
  // from the left.
  if (!(b.left + g.w.third <= s[0].sx && s[0].sx <= b.left + (7 * g.w.sixth) / 2)) return false;
  if (!(s[4].ey - s[2].ey < g.h.fifth && s[3].ey - s[3].sy < g.h.fifth)) return false;
  // An extra rd moves the downstroke that has to reach the bottom right corner from segment 5 to
  // 7.
  const int k = n >= 8 && g.At(6, "rd") ? 7 : 5;
  if (!(g.S(k).ex > b.right - g.w.fifth && g.S(k).ey > b.bottom - g.h.fifth)) return false;
  int j = k + 1;
  // A lu that ends right of the middle is a notch in the bottom edge, not the left side, so it is
  // passed over.
  if (k + 3 < n && g.At(j, "lu") && g.S(k + 2).ex > b.left + g.w.half) j = k + 3;
  if (!(g.S(j).ay < b.bottom - g.h.quarter)) return false;
  if (j + 2 < n && g.At(j, "ld")) j += 2;
  if (!(g.S(j).ex < b.left + g.w.fifth && g.S(j).ey > b.bottom - g.h.fifth && j + 2 < n && g.At(j, "lu"))) {
    return false;
  }
  // If the upstroke from the bottom left corner ends in the lower half, it already belongs to the
  // closing luru; otherwise that starts one pair later.
  const int m = g.S(j + 1).ey > b.bottom - g.h.half ? j : j + 2;
  if (!(m + 4 <= n && g.At(m, "luru") && g.S(m + 2).ey < b.top + g.h.half)) return false;
  return !HasTwoRightStrokes(g);
}

// Reads a fixed opening, then optional pairs, each with its own position test, and a final lu. For
// example rdrdluldluluru without the longer opening has a = 6, c = 8, m = e = 10 and ends with the
// ru at 12.
bool MatchHanBracketShape(const Han& g) {
  const RECT& b = g.box;
  const int n = g.n;
  const bool form_a = g.At(0, "rdrdrurdrdlu");
  if (!form_a && !g.At(0, "rdrdlu")) return false;
  if (!(g.S(2).ey <= b.top + g.h.third)) return false;
  // a is the first letter after the opening and c the pair after that; both must shift together.
  int a = form_a ? 12 : 6, c = form_a ? 14 : 8;
  if (c >= n) return false;
  if (g.At(a, "ru")) {
    if (!(g.S(a).ey > b.bottom - g.h.fifth)) return false;
    a += 2, c += 2;
    if (c >= n) return false;
  }
  // The letters and the height are tested first, so the holes are counted only for outlines that
  // still fit.
  if (!(g.At(a, "ld") && g.S(a).ey < b.top + (5 * g.h.full) / 6) || g.Holes() < 1) return false;
  int m = c;
  if (a + 4 <= n && g.At(c, "lu")) {
    // This upstroke either stays near the bottom, as a small notch, or climbs all the way to the
    // top left corner; anything between is refused. The long opening is complete if the text ends
    // at that corner.
    if (g.S(a + 3).ey > b.bottom - g.h.quarter) {
      m = a + 4;
    } else {
      if (!(g.S(a + 3).ey < b.top + g.h.quarter && g.S(a + 3).ex < b.left + g.w.fifth)) return false;
      m = a + 4;
      if (form_a && a + 4 == n) return true;
    }
  }
  int e = m, end = m + 2;
  if (m + 2 <= n && g.At(m, "ld")) {
    if (!(g.S(m).ey > b.bottom - g.h.quarter && g.S(m + 1).ex < b.left + g.w.fifth)) return false;
    e = m + 2;
    end = m + 4;
  }
  if (end > n) return false;
  if (!(g.At(e, "lu") && g.S(e + 1).ey < b.top + (5 * g.h.full) / 6 && g.S(e + 1).ex < b.left + g.w.fifth)) {
    return false;
  }
  // The long opening is telling enough by itself; the short one also needs a ru after the final
  // lu.
  return form_a || (e + 4 <= n && g.At(e + 2, "ru"));
}

// The rule of the first two forms, a box with a stroke through it; a failure goes on with the scan.
int BoxWithStroke(Han& g, int entry, int turns) {
  const auto& s = g.s;
  const RECT& b = g.box;
  // k is the downstroke on the right side: letter 1 in rdluldlu, letter 3 in rdrdluldluru. The
  // later offsets from k then mean the same strokes in both forms.
  const int k = entry == 0 ? 1 : 3;
  if (entry == 1 && s[6].sy < b.top + 3 * g.h.quarter) return 0;
  // One walker serves all the steps below and moves on along the chain, so the steps must stay in
  // outline order.
  ChainWalker walker(g.d);
  const int start_x = g.d.rotated_start.x;
  int ups = 0, downs = 0;
  walker.WalkUntil([&](POINT point) { return point.x == g.S(k).sx && point.y == g.S(k).sy; },
                   [&](ChainCode code) {
                     // Codes in the left half are ignored; in the right half the outline may not
                     // sink more than it rises before the right side begins.
                     if (walker.Point().x <= start_x + g.w.half) return;
                     ups += code == ChainCode::Up;
                     downs += code == ChainCode::Down;
                   });
  if (downs > ups) return 0;
  const int reached = walker.Index();
  int down_count = 0;
  const auto count_downs = [&](ChainCode code) { down_count += code == ChainCode::Down; };
  if (entry == 0) {
    // Stops halfway down to try a quicker test worth 2 votes. If that fails, the count goes on
    // from here, which is why reached was taken before this walk.
    walker.WalkUntil([&](POINT point) { return point.y == b.top + g.h.half; }, count_downs);
    const POINT at = walker.Point();
    if (at.x + g.d.px100x < (s[1].sx + s[1].ex) / 2 && at.y > s[1].sy && s[4].ey < b.top + g.h.half &&
        s[1].ey > b.top + 2 * g.h.third && s[6].ey > b.top + 2 * g.h.third && b.left + g.h.quarter < s[0].sx &&
        s[0].sx < b.right - g.h.quarter) {
      return Votes(g.d, turns, 2);
    }
    if (s[4].sy < b.top + 3 * g.h.quarter) return 0;
  }
  if (entry == 1) down_count = 0;
  walker.WalkUntil([&](POINT point) { return point.x == g.S(k + 1).sx && point.y == g.S(k + 1).sy; }, count_downs);
  // The right side must be nearly straight: at a height of 60 it needs over 45 Down codes, and
  // they must exceed 78 percent of the steps, so 46 of 58 will do.
  if (!(down_count > 0.78 * (walker.Index() - reached) && down_count > 3 * g.h.quarter)) return 0;

  walker.WalkTo({g.S(k + 3).sx, g.S(k + 3).sy});
  int lefts = 0, steps = 0;
  const bool complete =
      walker.WalkUntil([&](POINT point) { return point.x == g.S(k + 4).sx && point.y == g.S(k + 4).sy; },
                       [&](ChainCode code) {
                         ++steps;
                         lefts += code == ChainCode::Left;
                       });
  // A walk that never met its end point proves nothing; zero lefts makes the strict comparison
  // fail even with no steps.
  if (!complete) lefts = 0;
  if (!(lefts > 0.69 * steps)) return 0;

  walker.WalkTo({g.S(k + 6).sx, g.S(k + 6).sy});
  int rises = 0;
  steps = 0;
  walker.WalkUntil([&](POINT point) { return point.x == g.S(k + 6).ex && point.y == g.S(k + 6).ey; },
                   [&](ChainCode code) {
                     ++steps;
                     rises += code == ChainCode::Up;
                   });
  if (rises > 3 * g.h.quarter && rises > 0.78 * steps) {
    const StrokeCrossings crossings = MeasureStrokeCrossings(g.d, turns);
    // The cut to a whole number widens the range: averages from 2 to just under 4 crossings pass.
    const int per_line = static_cast<int>(crossings.per_line);
    if ((per_line == 2 || per_line == 3) && crossings.thickness >= 2 && crossings.thickness <= g.h.quarter) {
      return Votes(g.d, turns, 1);
    }
  }
  return 0;
}

// The text equals a whole form here, so a fixed index such as s[16] names the same stroke every
// time.
int FormRule(Han& g, int entry, int turns) {
  const auto& s = g.s;
  const RECT& b = g.box;
  const SizeBlock &h = g.h, &w = g.w;
  const int dy = g.d.px100y;
  switch (entry) {
    case 2:
      if (h.full < 2.1 * w.full && s[6].ex > b.left + w.third && w.half + s[12].ex < b.right &&
          (s[6].ey + s[4].ey) / 2 + dy >= (s[16].ey + s[14].ey) / 2 && s[10].sy - s[10].ey < h.eighth &&
          s[10].ay >= s[10].sy && s[6].ey - s[4].ey < h.quarter && (!(s[0].ay > s[0].sy) || s[0].ax <= s[0].sx) &&
          (s[3].ey - s[3].sy > h.eighth || s[7].ey - s[7].sy > h.eighth)) {
        // A separate counter for strong evidence; it does not show in the returned votes.
        ++g.d.votes.strong_chinese[turns];
        return Votes(g.d, turns, 1);
      }
      return 0;
    case 3: {
      const int holes = g.Holes();
      if (holes == 0) {
        if (s[2].ey - s[0].sy > h.quarter) ++g.d.votes.strong_chinese[turns];
        return Votes(g.d, turns, 1);
      }
      // A single hole speaks for Japanese instead. The return value is still 0, so a caller cannot
      // take 0 to mean that no counter moved.
      if (holes == 1) ++g.d.votes.japanese[turns];
      return 0;
    }
    case 4:
      return s[12].sy < b.top + h.quarter && s[6].sx - s[6].ex < w.half && s[2].ey < b.top + h.half
                 ? Votes(g.d, turns, 1)
                 : 0;
    case 5: return s[2].ey < b.top + h.half ? Votes(g.d, turns, 1) : 0;
    case 6:
      return s[8].sy - s[8].ey <= h.eighth && s[5].ex > b.left + w.half && g.S(g.n - 2).ey > b.top + h.half
                 ? Votes(g.d, turns, 1)
                 : 0;
    // The 24 letters of this form are distinctive enough to need no measurement.
    case 7: return Votes(g.d, turns, 2);
    case 8:
      return s[0].sx > b.left + w.third && (s[6].ey + h.sixth < s[6].sy || s[10].sy + h.sixth < s[10].ey) &&
                     s[1].ex < b.right - w.third && s[4].ey - s[2].ey < h.fifth && s[12].ey - s[14].ey < h.fifth &&
                     s[2].ey > b.top + dy && (s[6].ey < s[6].sy || s[2].ey < b.top + h.third)
                 ? Votes(g.d, turns, 2)
                 : 0;
    case 9:
      return s[7].ex + w.fifth < s[8].ex && s[12].ay + h.fifth < (s[12].ey + s[12].sy) / 2 ? Votes(g.d, turns, 2) : 0;
    default: return 0;
  }
}

// The checks for the forms that have no rule of their own, or whose rule did not decide.
int PostChecks(Han& g, int entry, int turns) {
  const auto& s = g.s;
  const RECT& b = g.box;
  const SizeBlock &h = g.h, &w = g.w;
  if (entry == 12) {
    // Third plus sixth is about half the width, so both upstrokes have to end in the right half.
    const bool right_side = s[9].ex > b.right - (w.third + w.sixth) && s[13].ex > b.right - (w.third + w.sixth);
    if (s[1].ey < b.top + h.half && s[3].ex < b.left + w.third + w.sixth && right_side && s[13].ey < s[3].ey &&
        s[7].ex > std::max<int>(s[11].ex, b.left + w.eighth) && s[14].ex < b.left + w.half) {
      return Votes(g.d, turns, 1);
    }
    return 0;
  }
  if ((entry == 10 || entry == 11) && h.full > w.full) {
    if (!(s[5].ey >= b.top + h.half && s[3].ex > b.left + w.third && g.S(g.n - 2).ex < g.S(g.n - 1).ex)) return 0;
    // A downstroke whose ay lies in the middle band rules the form out before the holes are
    // counted.
    if (b.top + w.quarter < s[1].ay && s[1].ay < b.bottom - w.quarter) return 0;
    const int holes = g.Holes();
    if (holes == 1 || holes == 2) return Votes(g.d, turns, 1);
  }
  return 0;
}

}  // namespace

int TestChineseShape(CLangShapeDetector& detector, int turns) {
  Han g(detector);
  // Refuses glyphs that are tiny or more than twice as wide as high; tall narrow ones pass if they
  // reach the minimum width.
  if (g.h.full < detector.px100y || g.w.full > 2 * g.h.full || g.w.full < detector.px100x) return 0;
  if (g.At(0, "rdrdld") && MatchHanFrameShape(g)) return Votes(detector, turns, 2);
  if (MatchHanBracketShape(g)) return Votes(detector, turns, 2);
  for (int entry = 0; entry < std::ssize(kHanForms); ++entry) {
    // The forms all differ, so one entry at most matches, and a rule that fails leaves the loop to
    // run out and return 0.
    if (g.text != kHanForms[entry]) continue;
    int votes = 0;
    if (entry <= 1) {
      votes = BoxWithStroke(g, entry, turns);
    } else if (entry <= 9) {
      votes = FormRule(g, entry, turns);
    } else {
      votes = PostChecks(g, entry, turns);
    }
    if (votes > 0) return votes;
  }
  return 0;
}

// Looks for a roughly square glyph whose sides are pushed in toward the centre, as between the
// arms of a cross, then confirms it on the pixels of the middle row.
bool TestCrossShape(const CLangShapeDetector& detector, int letters) {
  const auto& r = detector.raw_segments;
  const RECT& box = detector.image_box;
  const SizeBlock &ih = detector.image_h, &iw = detector.image_w;
  const double ratio = static_cast<double>(ih.full) / iw.full;
  if (r[0].ex - r[0].sx < iw.third || ratio < 0.8 || ratio > 1.2 || letters < 2) return false;
  int bulging = 0;
  // Takes segments in pairs, so an odd last letter is left out: 5 letters test segments 0 to 3.
  for (int i = 0; i + 2 <= letters && i + 1 < kMostSegments; i += 2) {
    for (const int index : {i, i + 1}) {
      const Segment& seg = r[index];
      if (index % 2 == 0) {
        if (seg.ax == seg.sx || seg.ax == seg.ex) continue;
        // Counts a dent toward the middle. With a height of 90 and the box top at 0, a segment
        // from y 10 to y 10 needs an ay beyond 40; in the lower half the test is mirrored.
        bulging += (seg.sy < box.top + ih.half && seg.ay > std::min(seg.sy, seg.ey) + ih.third) ||
                   (seg.sy >= box.top + ih.half && seg.ay < std::max(seg.sy, seg.ey) - ih.third);
      } else {
        if (seg.ay == seg.sy || seg.ay == seg.ey) continue;
        // The same test turned sideways for the odd segments, from the right or left edge inward.
        bulging += (seg.sx > box.left + iw.half && seg.ax < std::max(seg.sx, seg.ex) - iw.third) ||
                   (seg.sx <= box.left + iw.half && seg.ax > std::min(seg.sx, seg.ex) + iw.third);
      }
    }
  }
  if (bulging < 3) return false;
  const int y = box.top + ih.half;
  // The row must exist on the page before its pixels are read.
  if (y < 0 || y >= detector.page_height) return false;
  std::array<PixelRun, kCrossRowMostRuns> runs{};
  const int count = GetRuns(detector.Row(y), runs.data(), static_cast<int>(runs.size()), box.left, box.right);
  if (count < 3 || count > 7) return false;
  for (int i = 0; i < 3; ++i) {
    // Just the first three runs are measured; the count check above ensures they are filled. Thin
    // runs would point to noise or hairlines.
    if (runs[i].end - runs[i].start < detector.px100x) return false;
  }
  return true;
}

}  // namespace velmora
