// Moves the edges of a ruled table out to where the ink of its corner rules really ends, as at rounded corners.
#include <algorithm>
#include <optional>

#include "image/contour/kontur.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/decomp/lines/rule_axis.h"

namespace velmora {
namespace {

constexpr int kReachBack = 8;  // pixels

// The outward direction of a corner: -1 or 1 on each axis.
using Corner = SIZE;
constexpr std::array<Corner, 4> kCorners{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};

// The end of a rule at the corner.
POINT EndAt(const DECOMPRULE& rule, const RuleAxis& axis, Corner corner) {
  return axis.Along(corner) < 0 ? POINT{rule.left, rule.top} : POINT{rule.right, rule.bottom};
}

const DECOMPRULE* CornerRule(const DECOMPSTATE& state, const RuleAxis& axis, Corner corner) {
  const DECOMPRULE* best = nullptr;
  int furthest = INT32_MIN;
  for (const DECOMPRULE& rule : axis.Rules(state)) {
    const POINT end = EndAt(rule, axis, corner);
    const int reach = corner.cx * end.x + corner.cy * end.y;
    if (!(rule.flags & kRuleInGroup) || reach <= furthest) continue;
    furthest = reach;
    best = &rule;
  }
  return best;
}

// Moves the point across the rule onto ink, by two pixels at most.
bool SnapToInk(const CImage& image, const RuleAxis& axis, POINT& point) {
  for (const int shift : {0, 1, -1, 2, -2}) {
    const POINT tried = point + axis.Point(0, shift);
    if (!Contains(image.Bounds(), tried) || !IsBitSet(image.Row(tried.y), tried.x)) continue;
    point = tried;
    return true;
  }
  return false;
}

// A sixth of an inch from the point in the given direction, reaching a little back past it.
RECT DecompCornerWindow(const CImage& image, POINT point, SIZE direction) {
  const SIZE size{image.GetResolution().cx / 6, image.GetResolution().cy / 6};
  const int left = direction.cx > 0 ? point.x - kReachBack : point.x + kReachBack - size.cx;
  const int top = direction.cy > 0 ? point.y - kReachBack : point.y + kReachBack - size.cy;
  RECT window = RectOfSize(size, {left, top});
  window.left = std::max(window.left, 0);
  window.top = std::max(window.top, 0);
  return Inside(image.Bounds(), window) ? window : RECT{};
}

// Where the ink of the corner's rule ends, if that is clearly outside the box and a detected rule ends there too.
std::optional<int> FollowRule(const DECOMPSTATE& state, const CImage& image, const RuleAxis& axis, Corner corner,
                              const RECT& box) {
  const DECOMPRULE* rule = CornerRule(state, axis, corner);
  if (!rule) return std::nullopt;
  const SIZE inch = image.GetResolution();
  const int onward = axis.Along(corner), outward = axis.Across(corner);
  const auto end = onward < 0 ? axis.start : axis.end;
  const auto end_level = onward < 0 ? axis.low : axis.high;
  const auto side = outward < 0 ? axis.low : axis.high;

  POINT probe = EndAt(*rule, axis, corner) - axis.Point(onward * 2 * rule->width, 0);
  if (!SnapToInk(image, axis, probe)) return std::nullopt;
  const int along = axis.Along({probe.x, probe.y}), across = axis.Across({probe.x, probe.y});
  if (outward * (box.*side - across) >= axis.Across(inch) / 20) return std::nullopt;
  if (onward * (box.*end - along) >= axis.Along(inch) / 6) return std::nullopt;

  // On past the rule's end and across it into the table; the bottom rule's left end, though, is followed downward, as
  // the ends of the top rules are.
  const bool bottom_left_rule = !axis.vertical && corner.cx < 0 && corner.cy > 0;
  const POINT direction = axis.Point(onward, bottom_left_rule ? 1 : -outward);
  const RECT window = DecompCornerWindow(image, probe, {direction.x, direction.y});
  RECT ink{};
  if (!Contains(window, probe) || Kontur1l(RowsOf(image), probe.x, probe.y, window, ink) < 0) return std::nullopt;
  const bool confirmed = std::ranges::any_of(axis.Rules(state), [&](const DECOMPRULE& other) {
    return std::abs(other.*end - ink.*end) < axis.Across(inch) / 8 && std::abs(other.*end_level - across) < kReachBack;
  });
  if (!confirmed || onward * (ink.*end - box.*end) <= kReachBack) return std::nullopt;
  return ink.*end;
}

void DecompRefineCorner(const DECOMPSTATE& state, const CImage& image, Corner corner, RECT& box) {
  const std::optional<int> y = FollowRule(state, image, kVerticalRules, corner, box);
  const std::optional<int> x = FollowRule(state, image, kHorizontalRules, corner, box);
  if (y) (corner.cy < 0 ? box.top : box.bottom) = *y;
  if (x) (corner.cx < 0 ? box.left : box.right) = *x;
}

}  // namespace

void DecompRefineTableCorners(DECOMPSTATE& state, const CImage& image, RECT& box) {
  if (image.GetBitsPerPixel() != 1) return;
  if (const ImageReadLock reading(image); reading) {
    for (const Corner corner : kCorners) DecompRefineCorner(state, image, corner, box);
  }
  for (const RuleAxis& axis : kRuleAxes) {
    for (DECOMPRULE& rule : axis.Rules(state)) {
      if (axis.Meets(rule, box)) rule.flags |= kRuleInGroup;
    }
  }
}

}  // namespace velmora
