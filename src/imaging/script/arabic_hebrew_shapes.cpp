/*
 * Votes for Hebrew or Arabic from the outline of one glyph, for one assumed orientation. The
 * outline comes as a string of directions, r, d, l and u, with a segment of coordinates for each
 * letter. Both tests look for known strings or parts of them, then check where the matching
 * segments lie in the glyph's box, and in places its holes, inner components and ink. What they
 * find is added to the detector's votes under the index `turns`, so the detector must already hold
 * the glyph as seen in that orientation.
 */
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "image/components/vert_runs.h"
#include "image/kernels/runs.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_rotation.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/rect_components.h"

namespace velmora {
namespace {

constexpr int kFewestLoopSegments = 6;
constexpr int kFewestContourSegments = 7;
// From this length on, a string may also be scanned without its first two letters.
constexpr int kLongScanString = 16;
// Twice what BandFlag() accepts, so a glyph that reaches this limit gets the flag 0.
constexpr int kMostBands = 12;
constexpr int kMostLineRuns = 128;
constexpr int kWideLinePercent = 49;
constexpr int kDenseInkPercent = 53;
constexpr int kArabicHoleArea = 5;

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A short-hand view of the detector's current glyph. Apart from the segment count it holds
// references, so it must not outlive the detector. `box` goes with the segments in the working
// orientation, while `image` is the same glyph as it lies on the page.
struct Glyph {
  CLangShapeDetector& d;
  const std::array<Segment, kMostSegments + 1>& s;
  const RECT& box;
  const RECT& image;
  const SizeBlock &h, &w;
  const std::string& text;
  int n;
  explicit Glyph(CLangShapeDetector& detector)
      : d(detector),
        s(detector.segments),
        box(detector.box),
        image(detector.image_box),
        h(detector.h),
        w(detector.w),
        text(detector.dir_string),
        n(detector.segment_count) {}
  // An index out of range gives the first or last slot, so a pattern near the end of the string
  // can look ahead without a check.
  const Segment& S(int i) const { return s[std::clamp(i, 0, kMostSegments)]; }
  bool At(int i, std::string_view pattern) const { return i >= 0 && StringAt(text, static_cast<size_t>(i), pattern); }
  bool AOnEnd(int i) const { return S(i).ax == S(i).sx || S(i).ax == S(i).ex; }
  bool AOnEndY(int i) const { return S(i).ay == S(i).sy || S(i).ay == S(i).ey; }
};

// All components of the glyph's box, the glyph first, in the working orientation.
std::vector<RECT> ComponentsOfGlyph(const Glyph& g, int turns) {
  ComponentRecord record;
  const int slots = CollectComponentsInRect(g.d, g.image, record);
  // Slot 0 of the record is passed over, because the glyph's own box takes the first place.
  std::vector<RECT> boxes = {RotateRect(g.d, turns, g.image)};
  for (int i = 1; i < slots; ++i) boxes.push_back(RotateRect(g.d, turns, record.boxes[i]));
  return boxes;
}

struct WideLines {
  int percent = 0;
  int density = 0;
  // 1 when the bands fit a baseline stroke, -1 when they do not, and 0 when there were too few or
  // too many to judge.
  int band_flag = 0;
};

// Bands alternate between narrow and wide, beginning with a narrow one that may be empty. Lines
// are walked in page order, so `turns` decides at which end the stroke is expected. Upright with
// 40 lines, a first band of 12 and a second of 9 pass the limits of 10 and 8, and the flag is 1 if
// the last line is not wide.
int BandFlag(const std::vector<int>& bands, int lines, bool last_wide, int turns) {
  const int count = static_cast<int>(bands.size());
  if (count <= 1 || count > 6) return 0;
  const auto longer = [&](int band, int share) { return band >= 0 && band < count && bands[band] > lines / share; };
  if (turns == 0 || turns == 3) return !last_wide && longer(0, 4) && longer(1, 5) ? 1 : -1;
  if (!last_wide) return longer(count - 1, 4) && longer(count - 2, 5) ? 1 : -1;
  return longer(0, 5) && longer(1, 4) ? 1 : -1;
}

// The share of rows (or columns) that are mostly ink, the ink density, and whether the bands of narrow and wide lines
// look like a baseline stroke at the expected end.
WideLines MeasureWideLines(const Glyph& g, int turns) {
  WideLines result;
  // Strings of these lengths with a closed loop get -1 without any measuring. Percent and density
  // stay 0, so the callers' ink limits let them through and only the band flag counts against
  // them.
  if (g.n == 16 || g.n == 18) {
    for (const std::string_view loop : {"rdluldlu", "rdluldldlu", "rdlululdlu"}) {
      const size_t at = g.text.find(loop);
      if (at != std::string::npos && Has(g.text, "rdru") &&
          g.S(static_cast<int>(at) + 3).sx > g.box.right - g.w.third) {
        result.band_flag = -1;
        return result;
      }
    }
    if (g.n == 16 && Has(g.text, "rdru") && (Has(g.text, "rdlululu") || Has(g.text, "rdldlulu"))) {
      result.band_flag = -1;
      return result;
    }
  }
  const RECT& b = g.image;
  // Even turns keep the page's rows as lines; a quarter turn makes its columns the lines.
  const bool rows = turns % 2 == 0;
  const int across = rows ? b.right - b.left : b.bottom - b.top;
  const int lines = rows ? b.bottom - b.top : b.right - b.left;
  if (lines <= 0 || across <= 0) return result;
  std::vector<PixelRun> runs(kMostLineRuns + 1);
  std::unique_ptr<VertRuns> columns;
  if (!rows) columns = std::make_unique<VertRuns>(g.d.image, &b);
  int wide = 0;
  int64_t ink_total = 0;
  std::vector<int> bands = {0};
  bool in_wide_band = false, last_wide = false;
  for (int line = 0; line < lines; ++line) {
    int count = 0;
    if (rows) {
      const int y = b.top + line;
      // Rows outside the page still count as lines, but without ink.
      if (y >= 0 && y < g.d.page_height) {
        count = GetRuns(g.d.Row(y), runs.data(), static_cast<int>(runs.size()), b.left, b.right);
      }
    } else if (*columns) {
      count = columns->GetVertRuns(runs.data(), static_cast<int>(runs.size()));
    }
    int ink = 0;
    for (int i = 0; i < count; ++i) ink += runs[i].end - runs[i].start;
    ink_total += ink;
    const bool is_wide = ink > across / 2;
    wide += is_wide;
    // A mostly inked line broken into three or more runs adds to the percentage, yet belongs to a
    // narrow band, as a baseline stroke is nearly solid.
    const bool band_wide = is_wide && count < 3;
    if (band_wide != in_wide_band) {
      // The shares below are still taken over the whole glyph, so after this early stop they come
      // out low rather than high.
      if (std::ssize(bands) >= kMostBands) break;
      bands.push_back(0);
      in_wide_band = band_wide;
    }
    ++bands.back();
    last_wide = is_wide;
  }
  result.percent = 100 * wide / lines;
  result.density = static_cast<int>(100 * ink_total / (int64_t{g.d.image_h.full} * g.d.image_w.full));
  result.band_flag = BandFlag(bands, lines, last_wide, turns);
  return result;
}

struct Features {
  // `covered` is the number of letters taken up by recognised patterns, from which the caller
  // judges how much of the string was explained.
  int teeth = 0, low_teeth = 0, dots = 0, stroke_series = 0, covered = 0, l_run = 0;
};

// Strokes standing apart inside the glyph box: the teeth of a run of letters such as "sin".
bool StrokesStandApart(const Glyph& g) {
  ComponentRecord record;
  const int others = CollectComponentsInRect(g.d, g.image, record) - 1;
  const int parts = others + 1;
  if (parts < 2 || parts > 4) return false;
  std::vector<RECT> boxes = {g.image};
  for (int i = 1; i <= others; ++i) boxes.push_back(record.boxes[i]);
  std::ranges::sort(boxes, {}, &RECT::left);
  for (size_t i = 1; i < boxes.size(); ++i) {
    if (boxes[i].left - boxes[i - 1].right <= 1) return false;
    if (boxes[i].left < g.image.left + g.d.image_w.eighth || boxes[i].right > g.image.right - g.d.image_w.eighth) {
      return false;
    }
  }
  return true;
}

// A dot that touches the long stroke above it hangs less than a quarter of the glyph's height below the stroke and
// ends above the glyph's bottom edge. What reaches deeper, or down to the edge, is a stem or a bowl: Latin letters
// turned a quarter, or Arabic ones upside down, show such shapes under their long sides.
bool IsDotUnderStroke(const Glyph& g, int down) {
  // With a glyph 40 high the quarter is 10, so a side of 9 passes and one of 10 does not.
  const Segment& side = g.S(down);
  return side.ey - side.sy < g.h.quarter && side.ey < g.box.bottom;
}

// Walks the string from `from` and counts the features of connected Arabic script.
Features ScanFeatures(CLangShapeDetector& detector, const Glyph& g, int from, int turns) {
  Features f;
  const RECT& b = g.box;
  // Longer patterns are tried before the shorter ones they begin with: "rururu" after "ruru" would
  // never match, nor would "rdrurururdru" after "rdru". Each match moves on by its full length, so
  // no letter is counted twice in one scan.
  for (int i = from; i < g.n;) {
    if (g.At(i, "rdrurururdru")) {
      f.teeth += 4, f.covered += 12, i += 12;
    } else if (g.At(i, "rururu")) {
      f.teeth += 2, f.covered += 6, i += 6;
    } else if (g.At(i, "rurdrurdrurd")) {
      f.stroke_series += StrokesStandApart(g);
      f.covered += 12, i += 12;
    } else if (g.At(i, "ruru") && std::abs(g.S(i).ey - g.S(i + 2).ey) < g.h.quarter) {
      // The two strokes to the right must end at nearly the same height, or the step is a slope
      // and not a tooth.
      f.teeth += 1, f.covered += 4, i += 4;
    } else if (g.At(i, "rdru")) {
      // y grows downwards. In a glyph 40 high, a notch deeper than 20 is a full tooth, one that
      // ends between 11 and 20 a low one, and a shallower one is covered but not counted.
      if (g.S(i + 1).ey > b.top + g.h.half) {
        ++f.teeth;
      } else if (g.S(i + 1).ey > b.top + g.h.quarter) {
        ++f.low_teeth;
      }
      f.covered += 4, i += 4;
    } else if (g.At(i, "l") && g.S(i).sx - g.S(i).ex > g.w.half) {
      // A long stroke along the bottom, with the dots and hooks below and after it.
      int length = 2;
      if (g.At(i, "lurururd")) {
        length = 8;
        // The side before the stroke must descend by more than a third of the height, so a stroke
        // at the very start of the string cannot vote.
        const int j = i - 1;
        if (j >= 0 && g.S(j).sy + g.h.third < g.S(j).ey && g.S(j + 1).ey > b.bottom - g.h.third &&
            g.S(j + 5).ey < b.bottom - (5 * g.h.full) / 12) {
          // This vote is cast during the scan itself and stands whatever the caller makes of the
          // features.
          ++detector.votes.arabic[turns];
        }
      } else if (g.At(i, "ldlurdru") || g.At(i, "ldluru")) {
        length = g.At(i, "ldlurdru") ? 8 : 6;
        if (IsDotUnderStroke(g, i + 1)) ++f.dots;
      } else if (g.At(i, "lururd")) {
        length = 6;
      }
      f.covered += length, i += length;
    } else {
      // Skips one horizontal and one vertical letter, so that the next try begins on a horizontal
      // one again.
      i += 2;
    }
  }
  // The longest run of 'l' sides, every other letter, that climbs or falls by more than a sixth of the height.
  for (int i = 0; i < g.n; ++i) {
    if (!g.At(i, "l")) continue;
    int count = 0, low = g.S(i).ey, high = g.S(i).ey;
    for (int k = i; k < g.n && g.At(k, "l"); k += 2) {
      ++count;
      low = std::min(low, g.S(k).ey);
      high = std::max(high, g.S(k).ey);
    }
    // The count is halved, so ten sides in a row give 5, the first value that TestContourShapes()
    // turns down.
    if (high - low > g.h.sixth) f.l_run = std::max(f.l_run, count / 2);
  }
  return f;
}

// Contours that would pass the later tests but are not to count as Arabic. Some strings must match
// as a whole and others only in part; the limits on n let the same parts through in longer
// strings, which have more features to go by.
bool ExcludedFromArabic(const Glyph& g) {
  const std::string& d = g.text;
  if (Has(d, "rdluldlulu") || d == "rdldlururu" || d == "rdlururdru" || d == "rdldlurdrulu") return true;
  if (Has(d, "rdldldlu") && (Has(d, "rulu") || Has(d, "ruru") || Has(d, "ruldlu"))) return true;
  if (Has(d, "rdldrdldlu") && (Has(d, "ruldlu") || Has(d, "ruru"))) return true;
  if (g.n < 19 && Has(d, "rdldlu") && (Has(d, "ruldlu") || Has(d, "rulu"))) return true;
  return g.n < 15 && Has(d, "rdldrdlu") && Has(d, "rdru");
}

// Indexes the segments up to 7 directly, so it may only be called for a string of eight letters,
// as its caller does. The loop must rise in the right half by more than a quarter of the height
// and enclose exactly one hole.
bool LoopLetter(const Glyph& g) {
  const auto& s = g.s;
  const RECT& b = g.box;
  if (!(s[5].ex > b.left + g.w.half && s[5].ey > b.top + g.h.third && s[4].sy - s[5].ey > g.h.quarter &&
        s[7].ex > s[3].ex + g.w.eighth && g.AOnEndY(1) && s[1].ax >= s[1].sx && (g.AOnEnd(2) || g.AOnEndY(2)))) {
    return false;
  }
  RECT first_hole{};
  if (CountHolesInRect(g.d, g.image, &first_hole, kArabicHoleArea) != 1) return false;
  return true;
}

}  // namespace

void TestSmallLoopShapes(CLangShapeDetector& detector, int segments, int turns) {
  if (segments < kFewestLoopSegments || !detector.IsCandidate(LANG_HEB)) return;
  Glyph g(detector);
  const auto& s = g.s;
  const RECT& b = g.box;
  VoteBlock& v = detector.votes;
  // Each letter counts for the language and for itself, so the two tallies rise together.
  const auto vote = [&](PerOrientation& letter) {
    ++v.hebrew[turns];
    ++letter[turns];
  };
  const std::string& d = g.text;
  if (d == "rdlulu") {
    if (s[3].ey < b.top + g.h.half && s[3].ex > b.right - g.w.half && s[2].ex > b.left + g.w.half &&
        detector.aspect > 0.8 && detector.aspect < 1.8) {
      vote(v.hebrew_a);
      const std::vector<RECT> parts = ComponentsOfGlyph(g, turns);
      // Two boxes mean the glyph and a single component inside it. The glyph may then get a second
      // Hebrew vote on top of the one just cast.
      if (parts.size() == 2) {
        const auto height = [](const RECT& r) { return r.bottom - r.top; };
        const auto width = [](const RECT& r) { return r.right - r.left; };
        // Flat means that no box is taller than twice its width, and that one taller than wide
        // reaches the right half. An inner part 6 wide and 15 high breaks the first rule and
        // brings the vote for hebrew_c.
        const bool flat = std::ranges::all_of(parts, [&](const RECT& r) { return height(r) <= 2 * width(r); }) &&
                          std::ranges::all_of(parts, [&](const RECT& r) {
                            return height(r) <= width(r) || r.right >= b.left + g.w.half;
                          });
        if (!flat) vote(v.hebrew_c);
      }
    } else if (s[3].ey < b.top + g.h.half + g.h.eighth && s[3].ex > b.right - g.w.half &&
               CountShortEdgeRows(detector, 1, detector.image_h.fifth,
                                  detector.image_box.left + detector.image_w.half)) {
      vote(v.hebrew_d);
    }
  } else if (d == "rdlurulu") {
    // The lower stroke must end in the bottom third and the upper one in about the top half, well
    // apart, in a glyph that is not much wider than high.
    if (s[4].ey > b.bottom - g.h.third && s[6].ey < b.top + g.h.third + g.h.sixth &&
        s[5].ex > b.right - g.w.third - g.w.sixth && g.AOnEnd(2) && (s[5].by == s[5].sy || s[5].by == s[5].ey) &&
        s[4].sy - s[6].ey > g.h.third + g.h.tenth && static_cast<double>(g.h.full) / g.w.full > 0.9) {
      vote(v.hebrew_b);
    }
  } else if (d == "rdrdlulu") {
    // The outline first steps down in the upper left part, and the side that climbs back must end
    // high up on the right.
    if (s[1].ex < b.left + g.w.third + g.w.sixth && s[1].ey < b.top + g.h.half &&
        s[5].ey < b.top + g.h.half + g.h.sixth && s[5].ex > b.right - g.w.half &&
        (g.AOnEnd(6) || detector.aspect > 1.1)) {
      vote(v.hebrew_d);
    }
  } else if (d == "rdrdlurulu") {
    // The same corner tests as for "rdrdlulu". The extra "ru" moves the climbing side from segment
    // 5 to segment 7.
    if (s[1].ex < b.left + g.w.third + g.w.sixth && s[1].ey < b.top + g.h.half &&
        s[7].ey < b.top + g.h.half + g.h.sixth && s[7].ex > b.right - g.w.half) {
      vote(v.hebrew_d);
    }
  }
}

void TestContourShapes(CLangShapeDetector& detector, int segments, int turns) {
  if (segments < kFewestContourSegments || !detector.IsCandidate(LANG_ARA)) return;
  Glyph g(detector);
  if (ExcludedFromArabic(g)) return;
  const auto& s = g.s;
  const RECT& b = g.box;
  VoteBlock& v = detector.votes;
  // This string is settled here: whether or not the loop passes, the scan for teeth and dots is
  // never reached.
  if (g.text == "rdlurulu") {
    if (LoopLetter(g)) {
      RECT first_hole{};
      // LoopLetter() keeps the hole it found to itself, so it is fetched again and turned to the
      // orientation of the segments before they are compared.
      CountHolesInRect(detector, g.image, &first_hole, kArabicHoleArea);
      const RECT hole = RotateRect(detector, turns, first_hole);
      if (hole.bottom < b.bottom - g.h.third && hole.bottom - hole.top < g.h.third &&
          hole.top + g.h.quarter < s[4].sy) {
        ++v.arabic[turns];
        ++v.arabic_loops[turns];
      }
    }
    return;
  }
  // A cup open at the top whose right arm begins lower than the left. With exactly one component
  // inside, only its place in the middle decides; with none or several, the glyph goes on to the
  // general scan.
  if (g.text == "rdrurdlu" && s[0].ex < b.left + g.w.half && b.left + g.w.half < s[4].sx &&
      s[0].ey + g.h.fifth < s[4].sy) {
    ComponentRecord record;
    const int slots = CollectComponentsInRect(detector, g.image, record);
    if (slots == 2) {
      const RECT& inner = record.boxes[1];
      const RECT& ib = g.image;
      if (inner.left > ib.left + g.w.quarter && inner.left < ib.right - g.w.quarter &&
          inner.top > ib.top + g.h.quarter && inner.bottom < ib.bottom - g.h.quarter) {
        ++v.arabic[turns];
      }
      return;
    }
  }
  if (detector.aspect > 0.85) return;

  const int n = g.n;
  // Short strings, and those whose closing "rulu" ends in the left half, are scanned from the
  // start only. The others first try without their opening two letters.
  const bool first_only =
      n < kLongScanString || (std::string_view(g.text).ends_with("rulu") && s[n - 1].ex <= b.left + g.w.half);
  if (!first_only) {
    const Features second = ScanFeatures(detector, g, 2, turns);
    // Letters covered plus teeth must reach three quarters of the string. For 20 letters that is
    // 15, which a single "rdrurururdru" meets with 12 covered and 4 teeth.
    if (second.teeth > 0 && second.dots < 3 && second.covered > 0 && 3 * n / 4 <= second.covered + second.teeth) {
      const WideLines lines = MeasureWideLines(g, turns);
      if (lines.percent <= kWideLinePercent && lines.density <= kDenseInkPercent) {
        ++v.arabic[turns];
        return;
      }
    }
    if (n <= 3) return;
  }
  const Features first = ScanFeatures(detector, g, 0, turns);
  WideLines lines;
  bool measured = false;
  if (n > 15 && (first.low_teeth > 0 || first.teeth > 0)) {
    lines = MeasureWideLines(g, turns);
    measured = true;
    // Depends on the bands alone and remains even if the Arabic vote is refused below.
    if (lines.band_flag == 1) ++v.contour[turns];
  }
  // Without a series of strokes, it takes exactly one dot or at least four teeth to go on.
  if (first.l_run > 4 || (first.stroke_series == 0 && first.dots != 1 && first.teeth < 4)) return;
  // Measuring walks every line of the glyph, so it is put off until the features have passed.
  if (!measured) lines = MeasureWideLines(g, turns);
  // Strings of more than 36 letters match patterns easily, so for them the bands must also show a
  // baseline stroke.
  if (lines.percent > kWideLinePercent || lines.density > kDenseInkPercent || (n > 36 && lines.band_flag != 1)) return;
  ++v.arabic[turns];
}

}  // namespace velmora
