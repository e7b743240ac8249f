/*
 * Recognises kana from the outline of one glyph. The outline's direction string is looked up in a
 * table of forms, and a match is then confirmed by measuring the numbered segments, walking the
 * chain, and counting holes and neighbours. The tests share the detector through one small view
 * and leave their results in its votes, its tally and its lists of waiting glyphs. Some of these
 * effects remain even when a test answers false, so running a test twice for one glyph would count
 * it twice.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "imaging/script/detector.h"
#include "imaging/script/glyph_rotation.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/korean_pairing.h"
#include "imaging/script/rect_components.h"
#include "imaging/script/stroke_crossings.h"

namespace velmora {
namespace {

// The position in this table, not the string, selects the test. "rdlurulu" stands at 3, 6 and 10,
// so one such outline can go through the round-form, loop and hook tests in turn. Inserting or
// moving an entry changes which test a form gets.
constexpr std::array<std::string_view, 14> kKanaForms = {
    "rdrdldrdlu", "rdluldlu", "rdluruldlu", "rdlurulu", "rdlulu",       "rdrdlulu",     "rdlurulu",
    "rdrdlurulu", "rdrdldlu", "rdldlu",     "rdlurulu", "rdldlulurdru", "rdrurdldlulu", "rdrdlu"};

struct Kana {
  CLangShapeDetector& d;
  const std::array<Segment, kMostSegments + 1>& s;
  const RECT& box;
  const SizeBlock &h, &w;
  int n;
  POINT start;
  explicit Kana(CLangShapeDetector& detector)
      : d(detector),
        s(detector.segments),
        box(detector.box),
        h(detector.h),
        w(detector.w),
        n(detector.segment_count),
        start(detector.rotated_start) {}
  // Clamped because callers count back from n, and n - 2 is negative for an outline of one
  // segment.
  const Segment& S(int i) const { return s[std::clamp(i, 0, kMostSegments)]; }
};

// The loop at the top of a kana such as "no" or "ha": a bulge in the middle, and no Korean lead glyph beside it.
bool TestKanaLoop(Kana& g, int turns, int entry) {
  const auto& s = g.s;
  const RECT& b = g.box;
  const int k = entry == 4 ? 3 : (entry == 7 ? 7 : 5);
  const int m = entry == 4 || entry == 6 ? 2 : 4;
  const POINT p = entry == 4 || entry == 6 ? POINT{s[1].ax, s[1].ay} : POINT{s[1].ex, s[1].ey};
  if (s[k].ey > b.top + g.h.quarter && s[k].ex < b.left + g.w.half + g.w.eighth) return false;
  if (entry <= 6 && (s[1].ax == s[1].sx || s[1].ax == s[1].ex)) return false;
  if (entry == 6 && s[4].sy < s[4].ey) return false;
  if (entry == 7 && s[2].sy > s[2].ey) return false;
  if (!(s[m].ex + g.w.third < s[m].ax && s[m].ax < s[m].sx - g.w.third)) return false;
  if (entry == 7 && s[6].ey < b.top + g.h.half) return false;
  // Adding 2 and 4 before dividing rounds to the nearest quarter and eighth. A box 40 high gives q
  // = 10 and e = 5, so p must lie between 15 and 25 below the top, while the a point of segment m
  // may go down to 30, all bounds excluded.
  const int q = (b.bottom - b.top + 2) / 4, e = (b.bottom - b.top + 4) / 8;
  const int qx = (b.right - b.left + 2) / 4, ex = (b.right - b.left + 4) / 8;
  const bool centred = b.top + q + e < p.y && p.y < b.top + 2 * q + e && b.left + qx + ex < p.x &&
                       p.x < b.left + 3 * qx && b.top + q + e < s[m].ay && s[m].ay < b.top + 3 * q &&
                       b.left + qx + ex < s[m].ax && s[m].ax < b.left + 3 * qx;
  if (!centred) return false;
  // A waiting lead glyph beside this one turns the find into a Korean vote: the lead is used up so
  // that it cannot pair again, and the shape is not counted as kana.
  const int lead = FindLeadPartner(g.d, turns);
  if (lead < std::ssize(g.d.lead)) {
    g.d.lead.erase(g.d.lead.begin() + lead);
    g.d.votes.paired_boxes[turns] += 2;
    return false;
  }
  // With turns 1 the glyph gets no kana vote; it waits in follow_j, where a Korean lead part
  // tested later can claim it.
  if (turns == 1) {
    AddPending(g.d, g.d.follow_j, 1);
    return false;
  }
  ++g.d.votes.japanese_box[turns];
  g.d.japanese_tally += g.h.full;
  return true;
}

// A lone tall stroke such as "ri" or "shi", with nothing close beside it.
bool TestKanaStroke(Kana& g, int turns, int entry) {
  const auto& s = g.s;
  const RECT& b = g.box;
  if (CountHolesInRect(g.d, g.d.image_box) > 0 || g.h.full <= g.w.full) return false;
  if (entry == 9 && !(s[2].sy > b.top + g.h.third && s[1].sx < b.left + g.w.half)) return false;
  if (entry == 8 &&
      !(s[4].sy > b.top + g.h.third && s[2].sy < s[2].ey + g.d.px100y && s[4].sy > s[4].ey + g.d.px100y)) {
    return false;
  }
  const RECT& ib = g.d.image_box;
  // The glyph itself lies inside the grown area, so a count of 1 further down means that nothing
  // else stands close by.
  const int grow_x = std::max(g.d.px30x, g.d.image_w.quarter), grow_y = std::max(g.d.px30x, g.d.image_h.fifth);
  const RECT around = {std::max<int>(0, ib.left - grow_x), std::max<int>(0, ib.top - grow_y),
                       std::min<int>(g.d.page_width, ib.right + grow_x),
                       std::min<int>(g.d.page_height, ib.bottom + grow_y)};
  const int components = CountContoursInRect(g.d, around);
  const int j = entry == 8 ? 3 : 1;
  ChainWalker walker(g.d);
  walker.WalkToRow(s[1].sy / 2 + s[j].ey / 2);
  if (walker.Point().x + 2 >= s[1].sx / 2 + s[j].ex / 2) return false;
  if (components == 1) return true;
  if (components != 2 && components != 3) return false;
  ComponentRecord record;
  const int slots = CollectComponentsInRect(g.d, around, record);
  std::vector<RECT> others;
  // The glyph's own box is recognised by its four equal edges and left out; the others are turned
  // so that they can be compared with box.
  for (int i = 1; i < slots; ++i) {
    const RECT& other = record.boxes[i];
    if (other.left == ib.left && other.top == ib.top && other.right == ib.right && other.bottom == ib.bottom) continue;
    others.push_back(RotateRect(g.d, turns, other));
  }
  // The two sides differ: on the left a gap of more than a fifth of the height is needed, on the
  // right it is enough to begin past the edge. With a fifth of 8, a box ending 6 pixels to the
  // left is too close.
  const auto apart = [&](const RECT& other) { return b.left - other.right > g.h.fifth || other.left > b.right; };
  if (others.empty()) return false;
  if (components == 2) return apart(others[0]);
  if (!apart(others[0]) || others.size() < 2) return false;
  return apart(others[1]);
}

// A true answer does not accept the glyph: the caller adds a japanese_b vote and goes on through
// the table.
bool TestKanaHook(Kana& g, int turns) {
  const auto& s = g.s;
  const RECT& b = g.box;
  if (s[1].ey > b.bottom - g.h.quarter || s[7].sy > b.top + g.h.half) return false;
  const StrokeCrossings crossings = MeasureStrokeCrossings(g.d, turns);
  const int height = b.bottom - b.top;
  if (crossings.per_line <= 1.2 && height < b.right - b.left && crossings.thickness < height / 4 &&
      s[3].ex - s[7].sx >= g.d.px100x && s[3].sy - s[7].sy >= g.h.third && s[5].ex > (b.left + b.right) / 2 &&
      s[3].sx > b.left + g.w.eighth) {
    if (s[3].ey > b.bottom - g.h.quarter && s[3].ex < b.left + g.w.half) return true;
    if (s[1].ax < s[1].ex && s[1].ax < s[1].sx && b.bottom - s[1].ay < s[1].ay - b.top) return true;
    ChainWalker walker(g.d);
    walker.WalkToRow(b.top + (2 * g.h.full) / 3);
    return walker.Point().x < b.right - g.w.eighth;
  }
  if (s[7].sy <= b.bottom - height / 4) return false;
  return s[4].sx > b.left + (b.right - b.left) / 3;
}

bool EntryZero(Kana& g) {
  const auto& s = g.s;
  const RECT& b = g.box;
  if (!(s[2].ey >= b.top + g.h.eighth && s[3].ey < b.top + 2 * g.h.third)) return false;
  // The walk finds a corner past the start of segment 9, then climbs to the row halfway between it
  // and the box top. With the top at 100 and the corner at 140 that is row 120. If the chain ends
  // at the corner, the corner's own x is used.
  ChainWalker walker(g.d);
  walker.WalkTo({s[9].sx, s[9].sy});
  walker.WalkBefore(ChainCode::Right);
  const POINT corner = walker.Point();
  int xh = corner.x;
  if (!walker.Ended()) {
    walker.WalkUntil([&](POINT point) { return point.y <= (corner.y + b.top) / 2; });
    xh = walker.Point().x;
  }
  return b.top + g.h.third <= corner.y && corner.y <= b.bottom - g.h.quarter && g.start.x > b.left + g.w.eighth &&
         s[1].ey - s[1].sy > g.h.quarter && xh > (corner.x + g.start.x) / 2 && s[5].ex < b.left + g.w.third &&
         s[1].ex < b.left + 2 * g.w.third;
}

// kNext skips the remaining tests of this entry, while kGeneral lets them run; for entry 4 that is
// the loop test.
enum class Verdict { kAccept, kNext, kGeneral };

// The hole and stroke checks of the round forms 1 to 4.
Verdict RoundForms(Kana& g, int turns, int entry) {
  const auto& s = g.s;
  const RECT& b = g.box;
  if (entry == 1 && s[7].ey < b.top + g.h.fifth) return Verdict::kNext;
  if (entry <= 3 && g.S(g.n - 2).ey < b.bottom - g.h.sixth) return Verdict::kNext;
  ChainWalker walker(g.d);
  walker.WalkToRow(b.top + g.h.quarter);
  if (walker.Point().x <= b.left + 3 * g.w.quarter || g.start.x >= b.left + g.w.half + g.w.eighth) {
    return Verdict::kGeneral;
  }
  const auto far_out = [&](int y, int x) { return y >= b.top + g.h.quarter || x <= b.left + g.w.quarter; };
  if (entry == 1 && far_out(s[4].ey, s[4].ex)) return Verdict::kNext;
  if (entry == 2 && far_out(s[6].ey, s[6].ex)) return Verdict::kNext;
  if (entry == 3 && far_out(s[6].ay, s[6].ax)) return Verdict::kNext;
  if (entry == 4 && far_out(s[4].ay, s[4].ax)) return Verdict::kGeneral;
  RECT first_hole{};
  if (CountHolesInRect(g.d, g.d.image_box, &first_hole) == 0) return Verdict::kGeneral;
  // Holes are found in page coordinates, so the box must be turned before it is compared with the
  // upright glyph box.
  const RECT hole = RotateRect(g.d, turns, first_hole);
  if (!(hole.right < b.right - g.w.quarter && hole.right - hole.left < hole.bottom - hole.top &&
        g.S(g.n - 1).sy > b.top + g.h.half)) {
    return Verdict::kGeneral;
  }
  if (entry == 2 || entry == 3) return Verdict::kAccept;
  if (entry == 4) return s[2].ey - s[4].ey <= g.h.quarter ? Verdict::kAccept : Verdict::kNext;
  return s[3].ex - s[3].sx > g.w.fifth && g.start.x > b.left + g.w.quarter ? Verdict::kAccept : Verdict::kGeneral;
}

}  // namespace

int TestJapaneseShape(CLangShapeDetector& detector, int turns) {
  Kana g(detector);
  const auto& s = g.s;
  const RECT& b = g.box;
  const auto accept = [&] {
    ++detector.votes.japanese[turns];
    return 1;
  };
  for (int entry = 0; entry < std::ssize(kKanaForms); ++entry) {
    if (detector.dir_string != kKanaForms[entry]) continue;
    if (entry == 0 && EntryZero(g)) return accept();
    if (entry >= 1 && entry <= 4 && detector.aspect < 1.2) {
      const Verdict verdict = RoundForms(g, turns, entry);
      if (verdict == Verdict::kAccept) return accept();
      if (verdict == Verdict::kNext) continue;
    }
    if (entry >= 4 && entry <= 7 && TestKanaLoop(g, turns, entry)) return accept();
    if ((entry == 8 || entry == 9) && g.h.full < 3 * g.w.full && TestKanaStroke(g, turns, entry)) {
      ++detector.votes.japanese_c[turns];
      return accept();
    }
    if (entry == 13) {
      // y grows downwards, so this is the lower of the two points.
      const int highest = std::max(s[2].sy, s[2].ay);
      const bool rejected = s[2].ey >= b.bottom - g.h.third || highest <= b.top + 2 * g.h.third ||
                            highest - s[2].ey <= g.h.eighth || detector.aspect <= 3.0;
      if (!rejected) return accept();
    }
    if (entry == 10 && TestKanaHook(g, turns)) ++detector.votes.japanese_b[turns];
  }
  return 0;
}

}  // namespace velmora
