/*
 * Recognises Cyrillic letters by matching a glyph's outline string, one letter per side, against
 * lists of known outlines, and later weighs the collected votes to choose between Russian, Latin
 * and Greek. TestCyrillicShape is called for one orientation at a time: it tries
 * MatchCyrillicForms first, and an answer of -1 there hands the glyph on to MatchCyrillicList.
 * There the filters drop entries that contradict the glyph's geometry, and CountMatch turns the
 * first surviving match into votes and height counts. These totals live in the detector, and
 * DecideCyrillicLatin reads them, so it has to run after the glyphs have been counted.
 */
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "image/kernels/runs.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/rect_components.h"

namespace velmora {
namespace {

using PatternList = std::span<const std::string_view>;

// The lower-case Cyrillic forms in the four orientations. From k1 on the entries are the tail of the list.
constexpr std::string_view kForms0[] = {"rdldrdldrdlu",
                                        "rdluldrurdluldrdlurul",
                                        "rdluldrurdluldrdluru",
                                        "rdluldrdluruldlu",
                                        "rdluldrurdluldrurdlurulu",
                                        "rdluldrurdluldrurdluru",
                                        "rdrdrdluruldrdlurulu",
                                        "rdrulurdldrdluruldrdlurulu",
                                        "rdrdrdluruldrdluruldrdlurulu",
                                        "rdldrulurdldrdluruldrdlurulu",
                                        "rdldrulurdrdluruldrdlurulu",
                                        "rdldrdluruldrdlurulurdldrulu",
                                        "rdrdluruldrdlurulurdldrulu",
                                        "rdrurdluldlu",
                                        "rdluldlurdru",
                                        "rdluldluru"};
constexpr std::string_view kForms1[] = {"rdluldluldlu",
                                        "rdluruldrdluruldlurdr",
                                        "rdluruldrdluruldlurd",
                                        "rdluruldlurdrulu",
                                        "rdluruldrdluruldrdlurdru",
                                        "rdluruldrdluruldrdlurd",
                                        "rdrurdldldlurdruldlu",
                                        "rdldldlurdruldlurdru",
                                        "rdrurdldrurdluldlurdruldlu",
                                        "rdldrurdluldlurdruldlurdru",
                                        "rdrurdldldlurdruldlurdruldlu",
                                        "rdldldlurdruldlurdruldlurdru",
                                        "rdrurdluldrurdluldlurdruldlu",
                                        "rdrurdluldrurdldlurdruldlu",
                                        "rdluldrurdluldlurdruldlurdru",
                                        "rdldrdlurulu"};
constexpr std::string_view kForms2[] = {"rdlurulurulu",
                                        "rdldrdlurdruldlurdrulu",
                                        "rdldlurdruldlurdrulu",
                                        "rdldrurdlurdrulu",
                                        "rdldrdlurdruldlurdruldlu",
                                        "rdldlurdruldlurdruldlu",
                                        "rdldrulurdldrdlululu",
                                        "rdldrulurdldrdluldrdlurulu",
                                        "rdldrulurdldrulurdldrdlululu",
                                        "rdldrulurdldrdluruldrdlurulu",
                                        "rdldrulurdrdluruldrdlurulu",
                                        "rdldrdluruldrdlurulurdldrulu",
                                        "rdldrdlururdlurulurdldrulu"};
constexpr std::string_view kForms3[] = {"rdrurdrurdlu",
                                        "rdldrulurdldrurdluldu",
                                        "rdldrulurdldrurdlulu",
                                        "rdldrurdluldrdlu",
                                        "rdldrulurdldrulurdluldlu",
                                        "rdldrulurdldrulurdlulu",
                                        "rdluldlurdldrulurdldrulu",
                                        "rdldlurdldrulurdldrulu",
                                        "rdluldrurdluldlururu",
                                        "rdluldrurdluldluruldlurdru",
                                        "rdluldrurdluldrurdluldlururu",
                                        "rdrurdluldrurdluldlurdruldlu",
                                        "rdrurdluldrurdldlurdruldlu",
                                        "rdluldrurdldlurdruldlu",
                                        "rdluldrurdluldlurdruldlurdru",
                                        "rdluldrurdldlurdruldlurdru"};
// The lists are compared with raw_string, which stays in the image's orientation while the tests
// turn the glyph, so each orientation needs its own list. An entry's index is its identity:
// kListConstants, the filters' case labels, AllowedRest and CountMatch all refer to it, so
// inserting or moving a form means renumbering them. Entry 0 is compared on its own, outside the
// list walk.
constexpr std::array<PatternList, kOrientations> kForms = {kForms0, kForms1, kForms2, kForms3};

struct ListConstants {
  int tail;        // k1: the first entry of the tail
  int fuzzy_tail;  // k2: entries beyond the tail still compared loosely
  int counted;     // k3: entries from here on end the test with a vote
};
// For orientation 0, {9, 4, 6} means that entries 9 to 12 are tail entries compared loosely, while
// 13 to 15 must equal the string exactly. Orientations 2 and 3 have fuzzy_tail 0, so their whole
// tail needs an exact match.
constexpr std::array<ListConstants, kOrientations> kListConstants = {{{9, 4, 6}, {12, 3, 6}, {9, 0, 6}, {11, 0, 8}}};
// Strings shorter than this start the loose search at k1 + k2.
constexpr int kShortString = 13;
// Both are limits on height over width: a glyph 20 high and 40 wide has aspect 0.5 and is turned
// away at once.
constexpr double kNarrowest = 0.65, kTallest = 2.5;

// What may be left of a form once the glyph's string is used up.
constexpr std::array<std::array<std::string_view, 5>, kOrientations> kAllowedRests = {{
    {"", "ru", "lu", "", ""},
    {"", "rd", "lu", "ru", "rdru"},
    {"", "lu", "", "", ""},
    {"", "lu", "ru", "", ""},
}};

// A view of the detector's current glyph in two frames. r, image, ih, iw and Raw() describe it as
// it lies in the image; s, box, h, w and Working() describe it in the orientation under test. At
// turn 0 the two agree. The references follow the detector and must not outlive it, but n is a
// copy taken at construction.
struct Glyph {
  const CLangShapeDetector& d;
  const std::array<Segment, kMostSegments + 1>& r;
  const std::array<Segment, kMostSegments + 1>& s;
  const RECT& image;
  const RECT& box;
  const SizeBlock &ih, &iw, &h, &w;
  int n;

  explicit Glyph(const CLangShapeDetector& detector)
      : d(detector),
        r(detector.raw_segments),
        s(detector.segments),
        image(detector.image_box),
        box(detector.box),
        ih(detector.image_h),
        iw(detector.image_w),
        h(detector.h),
        w(detector.w),
        n(detector.segment_count) {}
  const std::string& Raw() const { return d.raw_string; }
  const std::string& Working() const { return d.dir_string; }
  // Clamping lets callers write R(n - 1) or R(n - 2) for any n: a negative index reads segment 0.
  // Indexes past the glyph's last side find zeroed segments.
  const Segment& R(int i) const { return r[std::clamp(i, 0, kMostSegments)]; }
};

// Rows that the left edge of the glyph does not reach: the first run between left and the middle starts right of x.
bool ShortLeftRows(const CLangShapeDetector& detector, int direction, int min_rows, int x) {
  const RECT& box = detector.image_box;
  // Zero stands for the glyph's own left edge.
  if (x == 0) x = box.left;
  // Room for every run of the half row, so that a row of many runs still shows where its first one starts.
  std::vector<PixelRun> runs(RunCapacity(detector.image_w.half) + 1);
  int count = 0;
  for (int row = 0; row < detector.image_h.fifth; ++row) {
    const int y = direction < 0 ? box.bottom - 1 - row : box.top + row;
    // A box that reaches past the page must not lead to reading a row outside it.
    if (y < 0 || y >= detector.page_height) break;
    const int found = GetRuns(detector.Row(y), runs.data(), static_cast<int>(runs.size()), box.left,
                              box.left + detector.image_w.half);
    // The first row that is empty in its left half, or whose ink starts at x or before, ends the
    // count, so the counted rows are consecutive from the chosen edge. If image_h.fifth is below
    // min_rows the answer is false.
    if (found <= 0 || runs[0].start <= x) break;
    ++count;
  }
  return count >= min_rows;
}

bool IsCode(const Segment& segment, int direction) { return segment.direction == direction; }

// Whether a form-list entry is wrong for this glyph although its string may match.
bool EntryFilter0(const Glyph& g, int i) {
  const auto& r = g.r;
  const RECT& ib = g.image;
  const int n = g.n;
  const int dy = g.d.px100y;
  // The filter runs before the strings are compared, so the glyph may have fewer sides than the
  // form. The outline is walked clockwise, with ink on the right of travel; ax, ay is therefore
  // the point of a side lying deepest towards the ink, and bx, by the one furthest out.
  switch (i) {
    case 2:
    case 5:
      if (g.R(1).ex < ib.right - g.iw.quarter || (IsCode(g.R(3), kSegDown) && g.R(3).ex > ib.left + g.iw.half) ||
          IsCode(g.R(1), kSegUp)) {
        return true;
      }
      // Entry 2 needs just the test above; entry 5 must also pass the one for entry 4.
      if (i == 2) return false;
      [[fallthrough]];
    case 4: {
      // A closing side that is dented in the middle half of its height by more than an eighth of
      // the width rules the form out.
      const Segment& last = g.R(n - 1);
      return (ib.top + g.ih.quarter < last.ay && last.ay < ib.bottom - g.ih.quarter &&
              last.ax > ib.left + g.iw.eighth) ||
             g.R(8).ey > ib.bottom - g.ih.quarter || ShortLeftRows(g.d, 1, 3, 0);
    }
    case 6: return IsCode(r[4], kSegRight) && r[4].ey < ib.top + g.ih.half;
    case 7:
      // This filter serves turn 0, where the working string equals the raw one. Asking for the
      // prefix "rdru" forbids the loose comparison to have skipped one of the form's first two
      // pairs.
      return r[8].sy < ib.top + g.ih.half || !g.Working().starts_with("rdru") ||
             (r[6].ey < ib.top + g.ih.half && StringAt(g.Raw(), 4, "rdrd"));
    case 9:
      return (IsCode(r[2], kSegRight) && r[2].ey < ib.top + g.ih.third) ||
             (IsCode(r[16], kSegLeft) && r[16].ay + 1 < r[16].sy);
    case 10:
      // The n > 12 guard matters because a missing side 12 has ey 0, which would otherwise look
      // like a side ending too high and reject a shorter glyph.
      return r[2].ey > ib.top + g.ih.half + g.ih.eighth || r[2].ey < ib.top + g.ih.third ||
             r[4].ey > ib.top + g.ih.quarter || (n > 12 && r[12].ey < ib.bottom - g.ih.third) ||
             r[2].sx > ib.left + g.iw.half || (r[6].ey < ib.top + g.ih.half && StringAt(g.Raw(), 4, "rdrd")) ||
             (IsCode(r[16], kSegLeft) && r[16].ay + 1 < r[16].sy) ||
             (IsCode(r[3], kSegUp) && r[3].ex < ib.left + g.iw.half) ||
             (IsCode(r[5], kSegUp) && r[5].ex < ib.left + g.iw.half);
    case 12: return (IsCode(r[2], kSegRight) && r[2].ey < ib.top + g.ih.half) || g.R(n - 1).ex < ib.left + g.iw.half;
    case 13:
      // This outline has a notch open at the top, with side 2 as its floor, and one open at the
      // bottom, with side 8 as its ceiling. The tests reject a dented right or left edge, a right
      // arm that starts too low, a top notch that is too deep or a bottom notch that is too high,
      // and a left foot ending more than dy above the right one.
      return (ib.top + g.ih.quarter < r[5].ay && r[5].ay < ib.bottom - g.ih.quarter &&
              r[5].sx - r[5].ax > g.iw.fifth) ||
             r[11].ax > ib.left + g.iw.quarter || (r[2].ex > ib.left + g.iw.half && r[2].ey > ib.top + g.ih.half) ||
             r[6].ex < ib.left + g.iw.half || std::min(r[6].ey, r[8].ey) < ib.top + g.ih.third ||
             r[4].ey > ib.top + g.ih.sixth || r[2].ey > ib.bottom - (5 * g.ih.full) / 12 ||
             (r[3].ex < ib.left + g.iw.half && ib.left + g.iw.half < r[7].ex) || g.R(n - 2).ey + dy < r[6].ey;
    case 14: {
      const Segment& t = g.R(n - 2);
      // The last part rejects a second-to-last side that arches upwards: its highest point lies
      // above both ends and more than a pixel inside them.
      return r[2].ey < ib.top + g.h.half || r[4].ey < ib.top + g.h.half || r[4].ey < ib.top + g.ih.third ||
             r[1].ax < ib.right - g.iw.quarter || (t.sx + 1 < t.bx && t.bx < t.ex - 1 && t.by < t.sy && t.by < t.ey);
    }
    case 15: {
      const Segment& t = g.R(n - 2);
      return r[4].ey < ib.top + g.ih.third || (t.ey < t.sy + dy && t.ey < ib.bottom - g.ih.third) ||
             r[6].ey + dy < r[2].ey || (r[4].bx != r[4].sx && r[4].bx != r[4].ex);
    }
    default: return false;
  }
}

bool EntryFilter1(const Glyph& g, int i) {
  const auto& r = g.r;
  const RECT& ib = g.image;
  const int n = g.n;
  switch (i) {
    case 2: return r[2].ey < ib.top + g.ih.half;
    case 5:
      if (r[2].ey < ib.top + g.ih.half) return true;
      [[fallthrough]];
    case 4:
      return ib.left + g.iw.quarter < r[0].ax && r[0].ax < ib.right - g.iw.quarter && r[0].ay > ib.top + g.ih.eighth;
    case 7:
      // Conditions on the working string go with s, box and h, because its letters number the
      // turned sides; using r here would look up different sides.
      return (g.Working().starts_with("rdrdrd") && g.s[4].ey < g.box.top + g.h.half) ||
             (g.Working().starts_with("rdrdlu") && g.s[2].ey < g.box.top + g.h.half);
    case 8: return !g.Working().starts_with("rdru");
    case 9: return r[6].ey > ib.bottom - g.ih.half || !g.Raw().starts_with("rdld");
    case 10: return r[1].ex > ib.left + g.w.half;
    case 11: return r[5].ey < ib.bottom - g.h.third;
    case 12: return r[14].ey < ib.bottom - g.ih.third || r[16].ey < ib.bottom - g.ih.third;
    case 13: return r[4].ey > ib.top + g.ih.half;
    case 14:
      return (r[5].ex > ib.left + g.iw.third && IsCode(r[5], kSegUp)) || r[4].sy < ib.top + g.ih.half ||
             r[4].ey < ib.bottom - g.ih.third;
    case 15: {
      const auto inside = [&](const Segment& seg) {
        return ib.left + g.iw.quarter < seg.ax && seg.ax < ib.right - g.iw.quarter;
      };
      // Side 0 is the top edge and side 6 the bottom one. Dents in the middle of both, each deeper
      // than a fifth of the height, reject the form, while a dent in one of them is judged by the
      // stricter depth limits at the end.
      return r[3].ex < ib.left + g.iw.half || r[7].ex + g.d.px100x < g.R(n - 1).ex ||
             (inside(r[0]) && inside(r[6]) && r[0].ay - r[0].sy > g.ih.fifth && r[6].sy - r[6].ay > g.ih.fifth) ||
             r[8].ex > ib.right - g.iw.third || g.d.aspect < 0.7 || r[0].ay > ib.top + g.ih.quarter ||
             r[6].ay < ib.bottom - g.ih.quarter;
    }
    default: return false;
  }
}

bool EntryFilter2(const Glyph& g, int i) {
  const auto& r = g.r;
  const RECT& ib = g.image;
  // True when side k runs right and ends less than `limit` rows below the top; y grows downward,
  // so this means high up in the glyph.
  const auto low_right = [&](int k, int limit) { return IsCode(r[k], kSegRight) && r[k].ey < ib.top + limit; };
  // Side 1 is the first way down, along the right edge. The test finds a dent there, in the middle
  // half of the height and deeper than an eighth of the width.
  const bool left_bulge =
      ib.top + g.ih.quarter < r[1].ay && r[1].ay < ib.bottom - g.ih.quarter && r[1].ax < ib.right - g.iw.eighth;
  switch (i) {
    case 1:
      return (ib.top + g.ih.third < r[2].ey && r[2].ey < ib.bottom - g.ih.third) || low_right(4, g.ih.half) ||
             low_right(2, g.ih.half);
    case 2: return r[2].ex > ib.left + g.iw.half;
    case 4: return low_right(4, g.ih.half) || low_right(2, g.ih.half) || left_bulge;
    case 5: return r[2].ex > ib.left + g.iw.half || left_bulge;
    case 7: return g.s[1].sx - g.s[1].ex > g.w.quarter || !g.Working().starts_with("rdru");
    case 9:
      return low_right(2, g.ih.third) || r[4].ey > ib.top + g.ih.sixth ||
             (IsCode(r[16], kSegLeft) && r[16].ay + 1 < r[16].sy);
    case 10:
      return (IsCode(r[16], kSegLeft) && r[16].ay + 1 < r[16].sy) ||
             (r[6].ey < ib.top + g.ih.half && StringAt(g.Raw(), 4, "rdrd"));
    default: return false;
  }
}

bool EntryFilter3(const Glyph& g, int i) {
  const auto& r = g.r;
  const RECT& ib = g.image;
  const int n = g.n;
  switch (i) {
    case 3: return r[6].ey - r[4].ey > 3 * g.ih.quarter;
    case 4:
    case 5: {
      // Counted from the end, since a loose match may have fewer sides than the form and fixed
      // indexes would then miss the closing sides.
      const Segment& t = g.R(n - 2);
      return ib.left + g.iw.quarter < t.ax && t.ax < ib.right - g.iw.quarter && t.ay < ib.bottom - g.ih.eighth;
    }
    case 6: return r[4].ey < ib.bottom - g.ih.third;
    case 7: return r[2].sy < ib.top + g.ih.half;
    case 9: return !g.Working().starts_with("rdru");
    case 11: return r[7].ey < ib.top + g.ih.half || r[2].ey > ib.top + g.ih.third;
    case 12: return r[4].ey > ib.top + g.ih.half;
    case 13:
      return r[5].ex - r[7].ex > 3 * g.iw.quarter || r[7].ex - r[9].ex > 3 * g.iw.quarter ||
             r[5].ex < ib.left + g.iw.half || r[2].ey > ib.top + g.ih.third;
    default: return false;
  }
}

// The same index names a different form in each orientation, so the filters can't be shared
// between turns.
bool EntryRejected(const Glyph& g, int turns, int i) {
  switch (turns) {
    case 0: return EntryFilter0(g, i);
    case 1: return EntryFilter1(g, i);
    case 2: return EntryFilter2(g, i);
    default: return EntryFilter3(g, i);
  }
}

// Whether the glyph's neighbours lie along the text line of this orientation rather than across it.
bool NeighboursAlongLine(const CLangShapeDetector& detector, int turns) {
  // Compares the component area found within one glyph height above and below with that found
  // within one glyph width to either side.
  const RECT& box = detector.image_box;
  const auto area_of = [&](RECT rect) {
    ComponentRecord record;
    const int slots = CollectComponentsInRect(detector, rect, record);
    int64_t sum = 0;
    for (int i = 1; i < slots; ++i) {
      // The product is widened to 64 bits before multiplying, so that large boxes can't overflow
      // it.
      sum += int64_t{record.boxes[i].right - record.boxes[i].left} * (record.boxes[i].bottom - record.boxes[i].top);
    }
    return sum;
  };
  const int64_t vertical = area_of({box.left, std::max<int>(0, box.top - detector.image_h.full), box.right,
                                    std::min<int>(detector.page_height, box.bottom + detector.image_h.full)});
  const int64_t horizontal =
      area_of({std::max<int>(0, box.left - detector.image_w.full), box.top,
               std::min<int>(detector.page_width, box.right + detector.image_w.full), box.bottom});
  // In turns 0 and 2 a text line runs across the image, in turns 1 and 3 down it. With 900 above
  // and below and 300 at the sides, turns 1 and 3 pass and turns 0 and 2 fail. Equal areas pass in
  // every orientation.
  return turns % 2 == 0 ? vertical <= horizontal : horizontal <= vertical;
}

// Whether the outline, once past the bottom, turns back up soon instead of running left along it.
bool RisesAfterBottom(const CLangShapeDetector& detector) {
  const RECT& box = detector.box;
  ChainWalker walker(detector);
  // The outline need not pass through the exact middle of the bottom row. If it doesn't, a fresh
  // walker starts over and looks for the bottom by row and direction instead.
  if (!walker.WalkTo({box.left + detector.w.half, box.bottom})) {
    walker = ChainWalker(detector);
    walker.WalkToRow(box.bottom);
    walker.WalkBefore(ChainCode::Down);
    walker.WalkBefore(ChainCode::Up);
  }
  walker.WalkUntil([&](POINT point) { return point.y < box.bottom; });
  int lefts = 0;
  while (!walker.Ended() && walker.Peek() != ChainCode::Right && walker.Point().x > box.left) {
    lefts += walker.Peek() == ChainCode::Left;
    walker.Step();
  }
  // A single move to the left on the way up is still accepted; the second one makes the answer
  // false.
  return lefts < 2;
}

// Compares two letters at a time. On a difference the form's pair is skipped and the glyph's is
// kept, so the glyph may lack pairs of the form but never have extra ones. For example
// "rdlurdluruldlu" fits "rdluldrdluruldlu" with one skip, of "ld". The unused end of the form goes
// to `rest` for the caller to judge.
bool FuzzyMatch(std::string_view raw, std::string_view form, int allowed_skips, std::string_view& rest) {
  size_t ri = 0, pi = 0;
  int skips = 0;
  bool last_differed = false;
  size_t last_difference = 0;
  while (ri < raw.size() && pi < form.size()) {
    // The skip that reaches allowed_skips already ends the match as a failure: with 4 allowed,
    // three can be used. A limit of 0 or 1 permits none.
    if (skips >= allowed_skips && skips >= 1) break;
    if (raw.substr(ri, 2) == form.substr(pi, 2)) {
      ri += 2;
      pi += 2;
      last_differed = false;
      continue;
    }
    // Two differences in a row end the match, except at the very start: a first difference at
    // position 0 lets one more follow.
    if (last_differed && last_difference != 0) break;
    last_differed = true;
    last_difference = pi;
    ++skips;
    pi += 2;
  }
  rest = form.substr(std::min(pi, form.size()));
  return ri >= raw.size();
}

bool AllowedRest(int turns, int entry, std::string_view rest) {
  // Both of these forms end in "rulu", which may be missing as a whole.
  if (turns == 0 && (entry == 4 || entry == 10) && rest == "rulu") return true;
  for (const std::string_view allowed : kAllowedRests[turns]) {
    if (rest == allowed && (allowed.empty() ? rest.empty() : true)) return true;
  }
  return false;
}

int CountMatch(CLangShapeDetector& detector, const Glyph& g, int turns, int i) {
  const ListConstants& k = kListConstants[turns];
  const auto& s = g.s;
  const RECT& box = g.box;
  const int h = g.h.full;
  VoteBlock& votes = detector.votes;
  // A match in the tail ends inside this block and returns 0 although it has voted. Taller glyphs
  // fall through and are counted as latin_cyrillic instead.
  if (i >= k.tail && detector.aspect < kTallest) {
    // Kana-like outlines are set aside; they count for Japanese only where Japanese may be the answer.
    const int japanese = detector.IsCandidate(LANG_JPN) ? 1 : 0;
    const bool holeless = s[3].sx > box.left + g.w.half && CountHolesInRect(detector, detector.image_box) == 0;
    // The right-hand part is compared with the left-hand one: with h.fifth at 10, a right part of
    // 20 against a left of 45 gives 30 < 45 and the glyph is set aside. It then gets no Cyrillic
    // vote, even where Japanese is not a candidate.
    if (g.Working() == "rdrurdluldlu" && s[6].ey - s[4].ey + g.h.fifth < s[10].ey - s[0].ey && holeless) {
      votes.japanese[1] += japanese;
      return 0;
    }
    if (g.Working() == "rdluldlurdru" && s[6].ey - s[8].ey + g.h.fifth < s[2].ey - s[0].ey && holeless) {
      votes.japanese[3] += japanese;
      return 0;
    }
    ++votes.cyrillic[turns];
    if (h < 256) ++detector.cyrillic_heights_a[turns][h];
    return 0;
  }
  if ((i == 2 || i == 3) && s[6].sx < box.left + g.w.third) return 0;
  // In integers this is about a seventh of the height: h = 70 gives 40 / 4 = 10, so a top edge
  // dented by more than 10 rows is not counted.
  if (i == 7 && s[0].ay - std::min(s[0].ey, s[0].sy) > (4 * h / 7) / 4) return 0;
  ++votes.latin_cyrillic[turns];
  if (i != 3 && i < k.counted && h < 256) ++detector.cyrillic_heights_b[turns][h];
  if (i == 3) ++votes.form3[turns];
  // Entry 3 has its own vote and, like the entries from `counted` on, adds nothing to form_b or
  // the height histogram.
  if (i == 3 || i >= k.counted) return 1;
  if (turns == 2 && i == 2 && s[1].ey < box.top + g.h.half) {
    --votes.latin_cyrillic[turns];
    return 1;
  }
  if (g.n == 16 && turns == 0 && i == 4 && StringAt(g.Working(), 10, "ru") && s[11].ey < box.top + g.h.half) return 1;
  ++votes.form_b[turns];
  return 1;
}

int MatchCyrillicList(CLangShapeDetector& detector, int start, int n, int turns) {
  const Glyph g(detector);
  const ListConstants& k = kListConstants[turns];
  const PatternList forms = kForms[turns];
  const std::string& raw = detector.raw_string;
  for (int i = start; i < std::ssize(forms); ++i) {
    if (i == k.tail && !detector.HasScript(SCRIPT_CYRILLIC)) return 0;
    const std::string_view form = forms[i];
    // FuzzyMatch can leave out pairs of the form but not of the glyph, so a longer glyph string
    // can't match.
    if (raw.size() > form.size()) continue;
    if (i == 3 &&
        ((IsCode(g.s[4], kSegRight) && g.s[4].ey < g.box.top + g.h.half) || g.s[1].ey > g.box.bottom - g.h.third)) {
      continue;
    }
    if (EntryRejected(g, turns, i)) continue;
    // Exact entries carry an extra condition: the neighbours must lie along the text line. A
    // failure moves on to the next entry.
    if (i >= k.tail + k.fuzzy_tail) {
      if (form == raw && NeighboursAlongLine(detector, turns)) return CountMatch(detector, g, turns, i);
      continue;
    }
    // A glyph of 16 sides gets a limit of 4 before the tail and 6 inside it.
    const int allowed_skips = i < k.tail ? n / 4 : n / 4 + 2;
    std::string_view rest;
    if (!FuzzyMatch(raw, form, allowed_skips, rest) || !AllowedRest(turns, i, rest)) continue;
    // The first match settles the result, even when CountMatch returns 0, so the order of the
    // entries decides between forms that both fit.
    return CountMatch(detector, g, turns, i);
  }
  return 0;
}

// A glyph 256 or more high still gets its vote but is left out of the histogram.
// DecideCyrillicLatin later searches these heights for peaks.
int CyrillicHit(CLangShapeDetector& detector, int turns) {
  ++detector.votes.cyrillic[turns];
  if (detector.h.full < 256) ++detector.cyrillic_heights_a[turns][detector.h.full];
  return 1;
}
// These heights go to the second set of histograms, kept apart so that the two groups of letters
// can be compared by size.
int Form2Hit(CLangShapeDetector& detector, int turns) {
  ++detector.votes.form2[turns];
  if (detector.h.full < 256) ++detector.cyrillic_heights_b[turns][detector.h.full];
  return 1;
}
int Form3Hit(CLangShapeDetector& detector, int turns) {
  ++detector.votes.form3[turns];
  return 1;
}

// Returns -1 when the list should be tried next; 0 or 1 is final for this orientation. Strings of
// 8, 10, 12 and 14 sides have tests here.
int MatchCyrillicForms(CLangShapeDetector& detector, int n, int turns) {
  if (!detector.HasScript(SCRIPT_CYRILLIC) || n < 8 || n > 14) return -1;
  const Glyph g(detector);
  const auto& s = g.s;
  const RECT& box = g.box;
  const SizeBlock &h = g.h, &w = g.w;
  const std::string& d = g.Working();
  if (n == 8) {
    if (d == "rdldlulu" && s[n - 2].ey < box.top + h.half && s[4].ay > box.bottom - h.fifth &&
        s[2].ey < box.top + h.third && s[3].ex - s[5].ex < 3 * w.quarter) {
      return Form3Hit(detector, turns);
    }
    if (d != "rdrdlulu") return -1;
    const bool shape = detector.aspect < kTallest && s[2].ey < box.top + h.third && s[6].ey > box.bottom - h.third &&
                       std::min(s[2].sy, s[6].sy) >= box.top + h.third &&
                       std::max(s[2].sy, s[6].sy) <= box.bottom - h.third && s[6].ey > box.top + h.half &&
                       s[1].ex < box.left + w.half;
    if (!shape || !RisesAfterBottom(detector) || HasStairTop(detector) || !NeighboursAlongLine(detector, turns)) {
      return -1;
    }
    return CyrillicHit(detector, turns);
  }
  if (n == 10) {
    if (h.full > 0.8 * w.full && s[3].ex < box.left + w.half + w.eighth && d == "rdldrdldlu") {
      if (h.full < 256) ++detector.cyrillic_heights_b[turns][h.full];
      // The height is recorded and the form accepted in any case; in turn 1 the vote is withheld
      // unless side 7 ends at least an eighth of the height below side 5.
      if (!(turns == 1 && s[7].ey - s[5].ey < h.eighth)) ++detector.votes.form2[turns];
      return 1;
    }
    if (s[5].ay > box.bottom - h.fifth && s[5].ex - s[7].ex < 3 * w.quarter && s[3].ex > box.left + w.half &&
        d == "rdldrdlulu") {
      return Form3Hit(detector, turns);
    }
    if (s[4].ey < box.top + h.third && std::max(s[2].ey, s[8].ey) < box.top + 2 * h.third && d == "rdluldlulu") {
      return Form3Hit(detector, turns);
    }
    if (s[2].ex > box.left + w.half && s[6].ey > box.top + h.half && s[n - 2].ey < box.top + h.half &&
        s[3].ex - s[5].ex < 3 * w.quarter && d == "rdldlurulu" && NeighboursAlongLine(detector, turns)) {
      return Form3Hit(detector, turns);
    }
    return -1;
  }
  if (n == 12) {
    const Segment& last = s[n - 1];
    // TestCyrillicShape has already taken some glyphs with this string, so those arriving here
    // were flat, dented on the right, or short of the right edge in their bottom rows.
    if (detector.raw_string == kForms[turns][0] && h.full > 0.8 * w.full && s[3].ex < box.left + w.half &&
        (last.ax == last.sx || last.ax == last.ex || RisesAfterBottom(detector))) {
      return Form2Hit(detector, turns);
    }
    if (std::max(s[4].ey, s[8].ey) >= box.top + h.third || std::max(s[2].ey, s[10].ey) >= box.top + 2 * h.third ||
        d != "rdluldluldlu") {
      return -1;
    }
    return Form3Hit(detector, turns);
  }
  if (n == 14) {
    if (detector.aspect >= kTallest) return -1;
    // Any other string of 14 sides ends the test with 0 and never reaches the list; the taller
    // glyphs above do.
    return d == "rdrurdrdluldlu" ? CyrillicHit(detector, turns) : 0;
  }
  return -1;
}

}  // namespace

// Counts rows from the top, or from the bottom when direction is negative, whose ink stops before
// x_limit; 0 stands for the right edge of the box. Empty rows are passed over without counting,
// but the first row that reaches the limit ends the count.
bool CountShortEdgeRows(const CLangShapeDetector& detector, int direction, int min_rows, int x_limit) {
  const RECT& box = detector.image_box;
  if (x_limit == 0) x_limit = box.right;
  std::vector<PixelRun> runs(RunCapacity(box.right - box.left) + 1);
  int count = 0;
  for (int row = 0; row < detector.image_h.fifth; ++row) {
    const int y = direction < 0 ? box.bottom - 1 - row : box.top + row;
    if (y < 0 || y >= detector.page_height) break;
    const int found = GetRuns(detector.Row(y), runs.data(), static_cast<int>(runs.size()), box.left, box.right);
    if (found == 0) continue;
    if (found < 0 || runs[found - 1].end >= x_limit) break;
    ++count;
  }
  return count >= min_rows;
}

bool CountShortLeftRows(const CLangShapeDetector& detector, int direction, int min_rows, int x) {
  return ShortLeftRows(detector, direction, min_rows, x);
}

bool HasStairTop(const CLangShapeDetector& detector) {
  const int h = detector.h.full;
  // The starting row depends on the glyph's height: at 300 dpi a glyph over 20 rows starts 2 rows
  // below its top, one of 16 to 20 rows starts 1 below, and a smaller one at the top itself.
  const int step = h > detector.dpi_y / 15 ? 2 : (h > detector.dpi_y / 20 ? 1 : 0);
  ChainWalker walker(detector);
  if (detector.dir_string.starts_with("rdrd")) {
    walker.WalkTo({detector.segments[2].ex, detector.segments[2].ey});
  } else {
    walker.WalkToRow(detector.box.top + step);
  }
  int bad = 0, steps = 0;
  // Two codes must remain because the step test looks one code ahead.
  while (walker.Remaining() > 1 && walker.Point().x < detector.box.right) {
    const ChainCode code = walker.Peek();
    bad += code == ChainCode::Up || code == ChainCode::Left;
    steps += code == ChainCode::Right && walker.Peek(1) == ChainCode::Down;
    walker.Step();
  }
  // A stair goes down to the right in at least two steps; a single move up or left on the way
  // disqualifies it.
  return bad == 0 && steps > 1;
}

int TestCyrillicShape(CLangShapeDetector& detector, int n, int turns) {
  if (detector.aspect < kNarrowest) return 0;
  const Glyph g(detector);
  if (n == 12 && detector.raw_string == kForms[turns][0]) {
    const auto& s = g.s;
    const Segment& r1 = g.r[1];
    // Flat means that neither side 2 nor side 6 rises by more than px100y from its start to its
    // end.
    const bool flat = s[2].sy <= s[2].ey + detector.px100y && s[6].sy <= s[6].ey + detector.px100y;
    const bool bulge = r1.sy < r1.ay && r1.ay < r1.ey && r1.ax < std::max(r1.sx, r1.ex);
    // A glyph with neither trait whose bottom rows reach the right edge is counted as a shape both
    // scripts share, and the other tests are skipped.
    if (!flat && !bulge && !CountShortEdgeRows(detector, -1, 3, 0)) {
      ++detector.votes.latin_cyrillic[turns];
      return 1;
    }
  }
  const int forms = MatchCyrillicForms(detector, n, turns);
  if (forms >= 0) return forms;
  const ListConstants& k = kListConstants[turns];
  // Short strings go straight to the entries that need an exact match, index 13 in orientation 0,
  // as a loose match of so few pairs would say little. Longer ones start at 1, past entry 0.
  return MatchCyrillicList(detector, n < kShortString ? k.tail + k.fuzzy_tail : 1, n, turns);
}

int DecideCyrillicLatin(const CLangShapeDetector& detector, int size_class, int typical_size) {
  const int g = detector.components;
  const VoteBlock& votes = detector.votes;
  // Greek is decided first, so enough Greek votes win whatever the Cyrillic count is.
  if (detector.HasScript(SCRIPT_GREEK) && votes.greek_max > std::max(1.0, 0.01 * g)) return LANG_GRE;
  const int latin = detector.HasScript(SCRIPT_LATIN) ? LANG_ENG : LANG_NO;
  if (!detector.HasScript(SCRIPT_CYRILLIC)) return latin;
  const int m = votes.cyrillic_max;
  // With 1000 components, size class 0 needs 26 votes and the others 46. The cap means that 301
  // votes suffice however large the page is.
  const bool enough = (size_class == 0 && m > std::max(1.0, 0.025 * g)) || m > std::clamp(0.045 * g, 1.0, 300.0);
  if (!enough) return latin;

  const int best_a = ArgMaxIndex(votes.cyrillic);
  int a_main = -1, a_second = -1;
  ClassifySizeHistogram(detector, detector.cyrillic_heights_a[best_a], &a_main, &a_second);
  const int best_b = ArgMaxIndex(votes.form2);
  int b_main = -1;
  ClassifySizeHistogram(detector, detector.cyrillic_heights_b[best_b], &b_main, nullptr);
  int best_c = ArgMaxIndex(votes.form3);
  int c_main = -1;
  ClassifySizeHistogram(detector, detector.cyrillic_heights_b[best_c], &c_main, nullptr);
  // Sorting a copy leaves the votes in orientation order; best_c was taken from that order
  // beforehand.
  std::array<int, kOrientations> form3 = votes.form3;
  std::ranges::sort(form3, std::ranges::greater{});
  int p = c_main;
  // A tie for first place, including no votes at all, gives no clear orientation, so the form2
  // winner and its peak are used instead.
  if (form3[0] == form3[1] && b_main != 0) {
    best_c = best_b;
    p = b_main;
  }
  // Without a peak there is no height to compare, and p could not index the histogram below.
  if (p < 0) return latin;
  const double weak = 0.0045 * g;
  // A peak with too few glyphs is replaced by 7/10 of the typical size. For a typical size of 20
  // that is 14, which the last test takes as a differing height.
  if (detector.cyrillic_heights_b[best_c][p] <= weak) p = (7 * typical_size) / 10;
  // One of the two peaks of the first histograms must lie between 1 and typical_size + 2; the
  // second peak must also hold more than `weak` glyphs.
  const bool second_peak =
      a_second >= 1 && a_second <= typical_size + 2 && detector.cyrillic_heights_a[best_a][a_second] > weak;
  if (!second_peak && !(a_main >= 1 && a_main <= typical_size + 2)) return latin;
  // Russian needs a peak more than 2 rows away from the typical size: at 20, heights of 18 to 22
  // stay Latin.
  return p < typical_size - 2 || p > typical_size + 2 ? LANG_RUS : latin;
}

}  // namespace velmora
