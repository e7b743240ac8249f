/*
 * Matches a glyph's direction string and side coordinates against two Greek outlines, and checks
 * for a hook that starts at a given down stroke. Segment i belongs to letter i of dir_string, so
 * the fixed indices in the Greek tests hold only for the exact strings that TestGreekShape
 * compares first. Coordinates are those of the current orientation, with y growing downwards, so
 * the string, segments, box and size fractions must be set for it beforehand.
 */
#include <algorithm>

#include "imaging/script/detector.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/rect_components.h"

namespace velmora {
namespace {

constexpr int kFewestTailCodes = 5;

// The tail under the bowl of a zeta-like form: a stroke that runs on to the left and curls back.
bool HasGreekTail(const CLangShapeDetector& detector) {
  const auto& seg = detector.segments;
  ChainWalker walker(detector);
  if (walker.WalkTo({seg[8].ex, seg[8].ey})) {
    walker.WalkToRow(seg[6].ey + 2);
    walker.WalkBefore(ChainCode::Left);
  }
  // A walk that misses its target uses up the chain, so failed walks end here too and count as no
  // tail.
  if (walker.Remaining() < kFewestTailCodes) return false;
  int lefts = 0, rights = 0, ups = 0, downs = 0, up_run = 0;
  for (; walker.Remaining() > 4; walker.Step()) {
    const ChainCode code = walker.Peek();
    lefts += code == ChainCode::Left;
    rights += code == ChainCode::Right;
    downs += code == ChainCode::Down;
    if (code == ChainCode::Up) {
      ++ups;
      if (++up_run == 4) break;
    } else {
      up_run = 0;
    }
  }
  if (lefts < detector.w.eighth) return false;
  return downs == 0 && ups > 0 && ups < lefts + rights && rights >= detector.w.eighth;
}

// An arch on two legs, the right one reaching lower by more than a fifth of the height. Returns
// true once the outline fits, even when the component check withholds the vote.
bool GreekEntryZero(CLangShapeDetector& detector, int turns) {
  const auto& seg = detector.segments;
  const RECT& box = detector.box;
  const SizeBlock &h = detector.h, &w = detector.w;
  const int dy = detector.px100y;
  if (detector.aspect <= 1.2) return false;
  if (!(seg[2].ex > box.left + w.half && seg[2].ey > seg[6].ey + std::max(h.fifth, 2 * dy))) return false;
  if (!(seg[6].ey > box.top + h.half && seg[0].ey - seg[0].sy <= dy)) return false;
  if (!(seg[0].ax < box.left + 3 * w.quarter && seg[0].ay < box.top + h.fifth && seg[3].ex - seg[6].sx >= w.quarter &&
        seg[3].sx - seg[3].bx < 3 && seg[7].ey < box.top + h.fifth)) {
    return false;
  }
  // It must stand alone, without a dot or a second stroke inside its box.
  ComponentRecord record;
  if (CollectComponentsInRect(detector, detector.image_box, record) == 1 && record.hole_count == 0) {
    ++detector.votes.greek[turns];
  }
  return true;
}

// Two arms with level tops around a gap wider than a quarter of the width, and a left stroke that
// goes on below the underside. A curled tail rules the form out.
bool GreekEntryOne(CLangShapeDetector& detector, int turns) {
  const auto& seg = detector.segments;
  const RECT& box = detector.box;
  const SizeBlock &h = detector.h, &w = detector.w;
  const int dy = detector.px100y;
  if (h.full <= w.full) return false;
  if (!(seg[2].ey > box.top + h.half && seg[8].ey > seg[6].ey + h.fifth)) return false;
  if (!(seg[6].sy - seg[6].ey <= dy && seg[6].ey > box.top + h.third)) return false;
  if (!(std::abs(seg[0].ey - seg[4].ey) < dy && seg[3].ex - seg[1].ex > w.quarter)) return false;
  if (!(seg[6].ay > (box.top + box.bottom) / 2) || HasGreekTail(detector)) return false;
  ++detector.votes.greek[turns];
  ++detector.votes.strong_greek[turns];
  return true;
}

}  // namespace

int TestGreekShape(CLangShapeDetector& detector, int turns) {
  if (detector.dir_string == "rdluldlu" && GreekEntryZero(detector, turns)) return 1;
  if (detector.dir_string == "rdrurdldlu" && GreekEntryOne(detector, turns)) return 1;
  return 0;
}

int CheckHookAt(const CLangShapeDetector& detector, int p) {
  const std::string& s = detector.dir_string;
  const auto& seg = detector.segments;
  const int n = detector.segment_count;
  const RECT& box = detector.box;
  const SizeBlock &h = detector.h, &w = detector.w;
  const auto at = [&](int i, std::string_view text) { return StringAt(s, static_cast<size_t>(i), text); };
  // q is the side expected to run left along the foot. Each optional two-letter step moves it on,
  // and the tests against n come first so that the segments read after them exist.
  int q = p + 1;
  if (seg[p].ey + h.fifth <= box.bottom) {
    // The stroke stops short of the bottom; it may go on after a step to the right.
    if (!(p + 3 < n && at(p + 1, "rd") && seg[p + 2].ey + h.fifth > box.bottom)) return 2;
    q = p + 3;
  }
  if (q >= n || seg[q].sx < box.right - w.quarter) return 2;
  // Kept before q moves on, so that the width is measured from the right end of the foot even when
  // the underside comes in several parts.
  const int x0 = seg[q].sx;
  if (!(seg[q].direction == kSegLeft && seg[q].ay + h.half < box.bottom)) {
    if (!(q + 3 < n && at(q + 1, "ul") && seg[q + 2].ay + h.half < box.bottom)) return 4;
    q += 2;
  }
  if (seg[q].ey + h.fifth <= box.bottom) {
    if (!(q + 3 < n && at(q + 1, "dl") && seg[q + 2].ey + h.fifth > box.bottom)) return 6;
    q += 2;
  }
  if (x0 - seg[q].ex < 3 * w.quarter || seg[q].ex > box.left + h.quarter) return 2;
  if (q + 1 < n && seg[q + 1].direction == kSegUp && seg[q + 1].ey < box.top + h.half) return 0;
  if (!(q + 3 < n && at(q + 1, "ru"))) return 2;
  return seg[q + 3].ey < box.top + h.half ? 0 : 2;
}

}  // namespace velmora
