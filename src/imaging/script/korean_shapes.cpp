/*
 * Recognises the parts of Korean syllables from a glyph's outline and looks for the part that
 * completes them. The direction string is matched against a table, checked by segment
 * measurements, holes and neighbouring components, and the result is cast as paired_boxes votes.
 * Glyphs that may still find a partner wait in the detector's lists: leading parts in lead,
 * following parts in follow_f2 and follow_f3, while follow_j is filled by the kana test. A later
 * glyph that finds its partner there removes it and casts the votes for the pair, so the outcome
 * depends on the order in which glyphs are tested.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "geometry/rect.h"
#include "image/kernels/runs.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_rotation.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/korean_pairing.h"
#include "imaging/script/rect_components.h"

namespace velmora {
namespace {

// Two strings occur twice: "rdrdluru" at 3 and 8, "rdldrdlurulu" at 5 and 13. A failed check that
// uses continue leaves the second entry its chance, whereas return 0 settles the matter for the
// glyph.
constexpr std::array<std::string_view, 17> kKoreanForms = {"rdlu",
                                                           "rdluru",
                                                           "rdrdlu",
                                                           "rdrdluru",
                                                           "rdluluru",
                                                           "rdldrdlurulu",
                                                           "rdldrdldrdlurulurulu",
                                                           "rdlulurulurdldru",
                                                           "rdrdluru",
                                                           "rdrdldrdluruluru",
                                                           "rdldlulu",
                                                           "rdldlurulu",
                                                           "rdldrdlulu",
                                                           "rdldrdlurulu",
                                                           "rdrdldlu",
                                                           "rdrdldlulu",
                                                           "rdlulurulu"};
constexpr int kSkipToEntry = 13;
constexpr double kTallPartner = 1.2;
constexpr double kWideNeighbour = 0.85;

RECT Clipped(const CLangShapeDetector& d, RECT rect) {
  return {std::max<int>(rect.left, 0), std::max<int>(rect.top, 0), std::min<int>(rect.right, d.page_width),
          std::min<int>(rect.bottom, d.page_height)};
}

enum class Side { kBelow, kAbove, kRight, kLeft };

// box, h and w describe the glyph turned upright; image, ih and iw describe it as it lies on the
// page. Segments are measured against the first group. Component and hole boxes come in page
// coordinates and need RotateRect before they are compared with box.
struct Korean {
  CLangShapeDetector& d;
  const std::array<Segment, kMostSegments + 1>& s;
  const RECT& box;
  const RECT& image;
  const SizeBlock &h, &w, &ih, &iw;
  int n;
  explicit Korean(CLangShapeDetector& detector)
      : d(detector),
        s(detector.segments),
        box(detector.box),
        image(detector.image_box),
        h(detector.h),
        w(detector.w),
        ih(detector.image_h),
        iw(detector.image_w),
        n(detector.segment_count) {}
  const Segment& S(int i) const { return s[std::clamp(i, 0, kMostSegments)]; }
  int Holes(RECT* first = nullptr) const { return CountHolesInRect(d, image, first); }
};

int Vote(CLangShapeDetector& d, int turns, int votes) {
  d.votes.paired_boxes[turns] += votes;
  return votes;
}

// Looks left of the glyph for even turns and above it for odd ones. The partner must overlap more
// than half of the glyph's height (or width) and leave a gap below a quarter of its size: for a
// glyph 40 wide starting at x 200, the waiting box has to end right of 190. A result equal to the
// list's size means that none fits.
int FindFollowerPartner(const Korean& g, const std::vector<PendingGlyph>& list, int turns) {
  RECT area = g.image;
  if (turns % 2 == 0) {
    area.left = std::max<int>(0, area.left - g.iw.half);
  } else {
    area.top = std::max<int>(0, area.top - g.ih.half);
  }
  for (int i = 0; i < std::ssize(list); ++i) {
    const RECT& e = list[i].box;
    if (!IsOverlapRects(e, area) || Inside(area, e)) continue;
    const bool partner =
        turns % 2 == 0
            ? e.left < g.image.left && OverlapHeight(e, g.image) > g.ih.half && g.image.left - e.right < g.iw.quarter
            : e.top < g.image.top && OverlapWidth(e, g.image) > g.iw.half && g.image.top - e.bottom < g.ih.quarter;
    if (partner) return i;
  }
  return static_cast<int>(list.size());
}

int PairWithFollowerGlyph(Korean& g, int turns) {
  for (std::vector<PendingGlyph>* list : {&g.d.follow_j, &g.d.follow_f2, &g.d.follow_f3}) {
    const int i = FindFollowerPartner(g, *list, turns);
    if (i < std::ssize(*list)) {
      // Read before the erase removes the entry. The votes go to the orientation stored with the
      // waiting glyph, which may differ from turns.
      const int orientation = (*list)[i].orientation;
      list->erase(list->begin() + i);
      if (orientation >= 0 && orientation < kOrientations) g.d.votes.paired_boxes[orientation] += 3;
      return 3;
    }
  }
  return 0;
}

// A waiting lead gives three votes and is used up. Otherwise the glyph itself joins the list, and
// a tall component on the side given by turns adds a single vote: for a glyph 50 high at turns 0,
// one over 60 high just to its right. The glyph stays listed even then, so a lead tested later can
// still claim it.
int PairWithLeadGlyph(Korean& g, std::vector<PendingGlyph>& list, int turns) {
  const int i = FindLeadPartner(g.d, turns);
  if (i < std::ssize(g.d.lead)) {
    g.d.lead.erase(g.d.lead.begin() + i);
    return Vote(g.d, turns, 3);
  }
  const RECT& b = g.image;
  RECT area{};
  switch (turns) {
    case 0: area = {b.right, b.top - g.ih.quarter, b.right + g.iw.quarter, b.bottom + g.ih.quarter}; break;
    case 1: area = {b.left - g.iw.quarter, b.bottom, b.right + g.iw.quarter, b.bottom + g.ih.quarter}; break;
    case 2: area = {b.left - g.iw.quarter, b.top - g.ih.quarter, b.left, b.bottom + g.ih.quarter}; break;
    default: area = {b.left - g.iw.quarter, b.top - g.ih.quarter, b.right + g.iw.quarter, b.top}; break;
  }
  ComponentRecord record;
  const int slots = CollectComponentsInRect(g.d, Clipped(g.d, area), record);
  AddPending(g.d, list, turns);
  if (slots >= 2) {
    const RECT& first = record.boxes[1];
    const bool tall =
        turns % 2 == 0 ? Height(first) > kTallPartner * g.ih.full : Width(first) > kTallPartner * g.iw.full;
    if (tall) return Vote(g.d, turns, 1);
  }
  return 0;
}

// Searches a band of half the glyph's size on two opposite sides, in an order set by turns, for a
// component more than 0.85 times as wide as the glyph, or as high for odd turns. A glyph 100 wide
// needs a neighbour over 85. The vote has already been cast when this returns 1.
int HasStackedNeighbour(Korean& g, int turns) {
  ComponentRecord own;
  if (CollectComponentsInRect(g.d, g.image, own) > 1) return 0;
  const RECT& b = g.image;
  const RECT below = {b.left, b.bottom, b.right, b.bottom + g.ih.half};
  const RECT above = {b.left, b.top - g.ih.half, b.right, b.top};
  const RECT left = {b.left - g.iw.half, b.top, b.left, b.bottom};
  const RECT right = {b.right, b.top, b.right + g.iw.half, b.bottom};
  std::array<RECT, 2> bands{};
  switch (turns) {
    case 0: bands = {below, above}; break;
    case 1: bands = {left, right}; break;
    case 2: bands = {above, below}; break;
    default: bands = {right, left}; break;
  }
  const double limit = kWideNeighbour * (turns % 2 == 0 ? g.iw.full : g.ih.full);
  for (int band = 0; band < 2; ++band) {
    ComponentRecord record;
    const int found = CollectComponentsInRect(g.d, Clipped(g.d, bands[band]), record) - 1;
    if (found < 1) continue;
    // One neighbour per band is measured: for odd turns the one of the first two whose left edge
    // is nearer, for even turns the first, or the second in the band above.
    int pick = 1;
    if (turns % 2 == 1) {
      if (found >= 2 && std::abs(record.boxes[2].left - b.left) < std::abs(record.boxes[1].left - b.left)) pick = 2;
    } else if (found >= 2 && ((turns == 2 && band == 0) || (turns == 0 && band == 1))) {
      pick = 2;
    }
    const RECT& neighbour = record.boxes[pick];
    if ((turns % 2 == 0 ? Width(neighbour) : Height(neighbour)) > limit) return Vote(g.d, turns, 1);
  }
  return 0;
}

// Compares where the first ink run ends in the top row of each part, on the page and not turned.
// In a part from 10 to 30, a run ending at 18 stays in the left half and one ending at 25 reaches
// the right half; the parts oppose when they differ in this. Slots 1 and 2 are read, so the record
// must hold two components.
bool TopStrokesOppose(const Korean& g, const ComponentRecord& record) {
  std::array<bool, 2> ends_left{}, ends_right{};
  for (int i = 0; i < 2; ++i) {
    const RECT& part = record.boxes[i + 1];
    if (part.top < 0 || part.top >= g.d.page_height) return false;
    std::vector<PixelRun> runs(RunCapacity(Width(part)) + 1);
    if (GetRuns(g.d.Row(part.top), runs.data(), static_cast<int>(runs.size()), part.left, part.right) < 1) return false;
    const int middle = (part.left + part.right) / 2;
    ends_left[i] = runs[0].end <= middle;
    ends_right[i] = runs[0].end >= middle;
  }
  return (ends_left[0] && ends_right[1]) || (ends_right[0] && ends_left[1]);
}

int TestRoundPart(Korean& g, int turns) {
  const auto& s = g.s;
  const RECT& b = g.box;
  if (!(g.w.full <= g.h.full && g.h.full <= 3.5 * g.w.full && s[1].ex - s[1].sx <= g.w.quarter &&
        s[7].ex >= b.left + g.w.quarter && s[4].ey <= b.bottom - g.d.px100y)) {
    return 0;
  }
  if (s[6].ey - s[6].sy > g.h.fifth && s[2].sx - s[2].ex < g.w.half) return 0;
  if (s[3].ey + g.h.eighth > s[3].sy) return 0;
  ComponentRecord record;
  const int others = CollectComponentsInRect(g.d, g.image, record) - 1;
  if (s[6].ey >= std::min(s[6].sy, s[6].by) + g.h.sixth && record.hole_count < 1) return 0;
  if (s[4].sy - s[6].ey >= g.h.quarter) return 0;
  const RECT upper_left = {b.left, b.top, b.right - (b.right - b.left) / 2, b.bottom - g.h.half};
  const RECT lower_right = {b.left + (b.right - b.left) / 2, b.top + g.h.half, b.right, b.bottom};
  // With no other component in the box the first hole decides: it must cover more of the upper
  // left quarter than of the lower right one.
  if (others == 0 && record.hole_count > 0) {
    const RECT hole = RotateRect(g.d, turns, record.hole_boxes[0]);
    return Area(Intersection(hole, upper_left)) > Area(Intersection(hole, lower_right)) ? Vote(g.d, turns, 1) : 0;
  }
  if (others == 2 && TopStrokesOppose(g, record)) return 0;
  if (others < 1) return 0;
  for (int i = 1; i <= others; ++i) {
    const RECT part = RotateRect(g.d, turns, record.boxes[i]);
    if (OverlapWidth(part, upper_left) > g.w.fifth &&
        Area(Intersection(part, upper_left)) > Area(Intersection(part, lower_right))) {
      return Vote(g.d, turns, 1);
    }
  }
  return 0;
}

// The segment runs from right to left and its a point rises above both ends by more than dy: with
// ends at 80 and 78 and a dy of 2, that point must lie above 76.
bool NotchedBottom(const Segment& seg, const Korean& g) {
  const int dy = g.d.px100y;
  return seg.ex < seg.ax && seg.ax < seg.sx && seg.ay + dy < seg.sy && seg.ay + dy < seg.ey &&
         seg.ay < g.box.bottom - g.h.quarter;
}

// The lead parts: waiting for a follower unless one is already pending.
int LeadPart(Korean& g, int turns, bool* next) {
  // A waiting follower is tried first, and the glyph joins the lead list only if none fits, so one
  // pair is not voted for from both sides.
  const int paired = PairWithFollowerGlyph(g, turns);
  if (paired > 0) return paired;
  AddPending(g.d, g.d.lead, turns);
  *next = true;
  return 0;
}

}  // namespace

// Keeps the page box, since partners are compared by where they lie on the page, whatever their
// turns.
void AddPending(CLangShapeDetector& detector, std::vector<PendingGlyph>& list, int turns) {
  list.push_back({detector.image_box, turns, detector.h.full});
}

// The area is the page box grown by half its size on two sides. The third side listed in kOrder is
// not one of these, so a lead there has to reach into the area to count. A lead smaller than two
// thirds of the glyph in both directions is passed over.
int FindLeadPartner(const CLangShapeDetector& detector, int turns) {
  const RECT& b = detector.image_box;
  const int half_h = detector.image_h.half, half_w = detector.image_w.half;
  RECT area = b;
  if (turns == 0 || turns == 1) area.bottom += half_h;
  if (turns == 2 || turns == 3) area.top -= half_h;
  if (turns == 0 || turns == 3) area.right += half_w;
  if (turns == 1 || turns == 2) area.left -= half_w;
  area = Clipped(detector, area);
  using Sides = std::array<Side, 3>;
  static constexpr std::array<Sides, kOrientations> kOrder = {{{Side::kBelow, Side::kRight, Side::kAbove},
                                                               {Side::kBelow, Side::kLeft, Side::kRight},
                                                               {Side::kAbove, Side::kLeft, Side::kBelow},
                                                               {Side::kAbove, Side::kRight, Side::kLeft}}};
  const int iw = detector.image_w.full, ih = detector.image_h.full;
  for (int i = 0; i < std::ssize(detector.lead); ++i) {
    const RECT& e = detector.lead[i].box;
    if (!IsOverlapRects(e, area) || (Width(e) < 2 * detector.image_w.third && Height(e) < 2 * detector.image_h.third)) {
      continue;
    }
    // The first side on which the lead lies and overlaps more than half of the glyph is final: if
    // the gap there is too wide, the break gives up on this lead without trying its other sides.
    for (const Side side : kOrder[turns]) {
      bool lies = false, across = false;
      switch (side) {
        case Side::kBelow: lies = e.bottom > b.bottom, across = OverlapWidth(e, b) > iw / 2; break;
        case Side::kAbove: lies = e.top<b.top, across = OverlapWidth(e, b)> iw / 2; break;
        case Side::kRight: lies = e.right > b.right, across = OverlapHeight(e, b) > ih / 2; break;
        case Side::kLeft: lies = e.left<b.left, across = OverlapHeight(e, b)> ih / 2; break;
      }
      if (!lies || !across) continue;
      bool close = false;
      switch (side) {
        case Side::kBelow: close = e.top - b.bottom < detector.image_h.quarter; break;
        case Side::kAbove: close = b.top - e.bottom < detector.image_h.quarter; break;
        case Side::kRight: close = e.left - b.right < detector.image_w.quarter; break;
        case Side::kLeft: close = b.left - e.right < detector.image_w.quarter; break;
      }
      if (close) return i;
      break;
    }
  }
  return static_cast<int>(detector.lead.size());
}

// Empties the list, taking the front box each time and looking for one that begins near its bottom
// edge and has nearly the same left and right edges. For a box 60 wide and 40 high with its bottom
// at 100, the partner's top may be from 61 to 139 and its sides up to 19 pixels off. The upper box
// of a pair has to come first.
int CountPairedBoxes(std::vector<RECT>& boxes) {
  int pairs = 0;
  while (!boxes.empty()) {
    const RECT b = boxes.front();
    const int third = Width(b) / 3;
    const auto partner = std::find_if(boxes.begin() + 1, boxes.end(), [&](const RECT& q) {
      return std::abs(b.left - q.left) < third && std::abs(b.right - q.right) < third &&
             std::abs(b.bottom - q.top) < Height(b);
    });
    // The partner goes before the front box, because erasing the front would invalidate the
    // iterator to it.
    if (partner != boxes.end()) {
      boxes.erase(partner);
      pairs += 3;
    }
    boxes.erase(boxes.begin());
  }
  return pairs;
}

int TestKoreanShape(CLangShapeDetector& detector, int turns) {
  Korean g(detector);
  const auto& s = g.s;
  const RECT& b = g.box;
  const SizeBlock &h = g.h, &w = g.w;
  const int dx = detector.px100x, dy = detector.px100y;
  const int n = g.n;
  for (int entry = 0; entry < std::ssize(kKoreanForms); ++entry) {
    if (detector.dir_string != kKoreanForms[entry]) continue;
    if (entry <= 3) {
      const int k = entry <= 1 ? 2 : 4;
      if (!NotchedBottom(s[k], g)) continue;
      if (!(s[0].sx > b.left + w.quarter && s[1].sx < b.right - w.third)) continue;
      if ((entry == 1 || entry == 3) && g.S(n - 2).sy <= b.top + h.half) continue;
      ChainWalker walker(detector);
      walker.WalkToRow(b.top + h.third);
      // The limit lies two thirds of the way from the right edge to the end of segment 0: with 120
      // and 90 it is 100.
      if (!(walker.Point().x < b.right / 3 + (2 * s[0].ex) / 3)) continue;
      const int paired = PairWithLeadGlyph(g, detector.follow_f3, turns);
      return paired != 0 ? paired : HasStackedNeighbour(g, turns);
    }
    if (entry == 4) {
      if (s[1].ax + 1 < s[1].sx) continue;
      const int round = TestRoundPart(g, turns);
      if (round >= 1) return round;
      continue;
    }
    if (entry == 5) {
      // A raised bottom stroke sends the outline straight to entry 13, which has the same string;
      // the index is set one lower because the loop increments it before comparing.
      if (s[6].ex < s[6].ax && s[6].ax < s[6].sx && s[6].ay < b.bottom - h.quarter) {
        entry = kSkipToEntry - 1;
        continue;
      }
      if (detector.aspect > 1.5 || s[3].sx > b.left + w.half || s[1].ex - s[11].ex < 3 * w.quarter ||
          s[5].ex - s[4].sx < 3 * w.quarter) {
        return 0;
      }
      const bool shape =
          w.full > h.full && s[11].sy - s[11].ey < s[7].sy - s[7].ey && s[5].ey - s[5].sy < s[1].ey - s[1].sy &&
          s[6].ay >= b.bottom - h.fifth && s[7].sy - s[7].ey > h.quarter && std::abs(s[0].ey - s[0].sy) <= dy &&
          std::abs(s[6].ey - s[6].sy) <= dy && std::abs(s[1].ex - s[1].sx) <= dx &&
          std::abs(s[2].sy - s[2].ey) <= std::max(h.eighth, 2) && s[4].sx < b.left + w.third && !HasStairTop(detector);
      if (!shape) continue;
      if (HasStackedNeighbour(g, turns) == 1 || w.full > 1.1 * h.full) {
        detector.orientation_boxes[turns].push_back(b);
        return Vote(detector, turns, 1);
      }
      continue;
    }
    if (entry == 6) {
      // m is one and a half times a, so a = 10 needs a bb or d of at least 16, and the difference
      // must also reach dy.
      const int a = s[19].sy - s[19].ey, bb = s[11].sy - s[11].ey, d = s[15].sy - s[15].ey, m = (3 * a) / 2;
      if (!((m < d && std::abs(a - d) >= dy) || (m < bb && std::abs(a - bb) >= dy))) continue;
      if (s[0].ey > s[0].sy + dy || s[0].ex - s[0].sx <= w.quarter) continue;
      if ((s[3].ex >= b.left + w.half && s[7].ex >= b.left + w.half) || g.Holes() != 0) continue;
      return Vote(detector, turns, 1);
    }
    if (entry == 7) return Vote(detector, turns, 1);
    if (entry == 8 || entry == 9) {
      // In the longer form the measured strokes come four segments later.
      const int j = entry == 8 ? 0 : 4;
      RECT hole_box{};
      if (g.Holes(&hole_box) != 1) continue;
      const RECT hole = RotateRect(detector, turns, hole_box);
      const int middle = b.top + h.half;
      // The hole must reach further above the middle than below it: one from 20 to 70 passes when
      // the middle is 50.
      if (!(middle - hole.top > hole.bottom - middle && s[j + 2].sx - s[j + 6].ex < w.third)) continue;
      if (s[j + 4].ay < s[j + 4].sy) continue;
      return Vote(detector, turns, 1);
    }
    if (entry >= 10 && entry <= 13) {
      const int j = entry <= 11 ? 3 : 5, m = entry <= 11 ? 4 : 6;
      if (s[j].ex + w.eighth <= s[1].ex || std::abs(s[0].ay - s[0].sy) >= dy || s[m].ay >= b.bottom - h.third ||
          s[m].ay >= s[m].sy) {
        return 0;
      }
      return PairWithLeadGlyph(g, detector.follow_f2, turns);
    }
    // Entries 14 to 16 get this far; the earlier ones have all returned or continued.
    if (h.full <= w.full) continue;
    bool next = false;
    if (entry == 14 || entry == 15) {
      if (!(b.top + h.quarter < s[2].ey && s[2].ey < b.bottom - h.quarter && std::abs(s[4].sy - s[4].ey) <= dy)) {
        continue;
      }
      if (entry == 14 && (s[7].ax > s[7].sx + w.sixth || s[6].ey < b.bottom - h.quarter)) return 0;
      if (entry == 15 && (s[9].sy > b.top + h.fifth || s[7].ex > b.left + 2 * w.third)) return 0;
    } else {
      const bool shape = b.top + h.quarter < s[6].ey && s[6].ey < b.bottom - h.quarter &&
                         std::abs(s[4].sy - s[4].ey) <= dy && std::abs(s[6].sy - s[6].ey) <= dy &&
                         s[8].sx - s[8].ex < w.half && s[8].sy - s[8].ey > dy && s[9].sy < b.top + h.fifth;
      if (!shape) continue;
    }
    const int paired = LeadPart(g, turns, &next);
    if (paired > 0) return paired;
  }
  return 0;
}

}  // namespace velmora
