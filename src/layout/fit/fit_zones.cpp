/*
 * Shifts the edges of user zones so that they pass beside the print instead of through it. For
 * each rectangle the four sides are handled in turn: the components on the edge are collected,
 * FitSideTo weighs those inside against those outside, and MoveSide extends or cuts. Components
 * are looked up against the rectangle as it was given, while the moves gather in a copy. The
 * fitted rectangles go back to the page once the read lock on the image is released.
 */
#include "layout/fit/fit_zones.h"

#include <algorithm>

#include "core/tools/debug_window.h"
#include "core/tunables/tunable.h"
#include "layout/fit/edge_components.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

INT_THRESHOLD draw_UserZones("_draw_UserZones", 0);

// Moves the side outward over the components, or inward in front of them, by a third of the zone at most.
void MoveSide(RECT& fit, const FitSide& side, const FitList& components, bool outward) {
  const int current = fit.*side.edge;
  const int limit = side.Across(fit) / 3;
  const int direction = outward ? side.outward : -side.outward;
  // The edge ends at the furthest component within the limit; one beyond it is passed over, not
  // moved to in part. With a top edge at 100, a limit of 30 and components that start at 85, 60
  // and 80, the edge goes to 85, skips 60 and ends at 80.
  for (const FitComponent& component : components) {
    const int value = component.box.*(outward ? side.edge : side.opposite);
    if (std::abs(value - current) <= limit && direction * (value - fit.*side.edge) > 0) fit.*side.edge = value;
  }
}
void ExtendSideToInclude(RECT& fit, const FitSide& side, const FitList& list) { MoveSide(fit, side, list, true); }
void CutSideToExclude(RECT& fit, const FitSide& side, const FitList& list) { MoveSide(fit, side, list, false); }

// An empty list leaves both means at 0 and so counts as specks, which the first branches of
// FitSideTo have to allow for.
struct Averages {
  int depth = 0, size = 0;

  Averages(const FitList& components, const FitSide& side) {
    if (components.empty()) return;
    for (const FitComponent& component : components) {
      depth += component.depth;
      size += side.Across(component.box);
    }
    depth /= static_cast<int>(components.size());
    size /= static_cast<int>(components.size());
  }
  bool IsSpecks() const { return size <= 10 && depth <= 5; }
};

// How many of `victims` the side would cut through once it had moved for `movers`.
ptrdiff_t CountCut(RECT fit, const FitSide& side, const FitList& movers, bool outward, const FitList& victims) {
  // `fit` is a copy, so the move is just a trial.
  MoveSide(fit, side, movers, outward);
  return std::ranges::count_if(victims, [&](const FitComponent& victim) {
    const auto [low, high] = std::minmax(victim.box.*side.edge, victim.box.*side.opposite);
    // An edge that coincides with an end of the component does not cut it.
    return low < fit.*side.edge && fit.*side.edge < high;
  });
}

void FitSideTo(RECT& fit, const FitSide& side, const EdgeComponents& found) {
  constexpr int kClearlyDeeper = 10, kTooDeepToCut = 20;
  const Averages in(found.in, side), out(found.out, side);
  FitList all = found.in;
  all.insert(all.end(), found.out.begin(), found.out.end());

  // This also takes the case of two empty lists, where nothing moves. A later branch that finds
  // `out` empty can therefore rely on `in` having components.
  if (in.IsSpecks() && out.IsSpecks()) {
    CutSideToExclude(fit, side, all);
  } else if (!found.out.empty() && out.IsSpecks()) {
    CutSideToExclude(fit, side, found.out);
  } else if (in.depth > out.depth + kClearlyDeeper || found.out.empty()) {
    ExtendSideToInclude(fit, side, found.in);
  } else if (found.in.empty()) {
    // Outside components that reach 20 pixels or more into the zone on average leave the side
    // where it is, as a cut would cost too much of the zone.
    if (out.depth < kTooDeepToCut) CutSideToExclude(fit, side, found.out);
  } else {
    const bool extending_hurts_less =
        CountCut(fit, side, found.in, true, found.out) <= CountCut(fit, side, found.out, false, found.in);
    // Moves for both lists in the chosen direction, so extending takes in the outside components
    // within the limit too. On a tie the side extends.
    MoveSide(fit, side, all, extending_hurts_less);
  }
}

void Draw(MANWIN* window, MW_COLOR color, const RECT& rect) {
  if (!window) return;
  window->pen_color(color);
  window->rectangle(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                    static_cast<float>(rect.bottom));
}

RECT FitZoneRect(const CImage& image, const RECT& zone, FILLINGMETHOD method, MANWIN* window) {
  enum : MW_COLOR { kInColor = 1, kOutColor, kPendingColor, kFittedColor };
  RECT fit = zone;
  // A side changes just its own edge, but the limit of a move follows the current size: the bottom
  // may move by a third of the height that the top has left.
  for (const FitSide& side : kFitSides) {
    const EdgeComponents found = CollectEdgeComponents(image, zone, side, method == FM_OMR);
    FitSideTo(fit, side, found);
    for (const FitComponent& component : found.in) Draw(window, kInColor, component.box);
    for (const FitComponent& component : found.out) Draw(window, kOutColor, component.box);
    for (const FitComponent& component : found.pending) Draw(window, kPendingColor, component.box);
  }
  Draw(window, kFittedColor, fit);
  return fit;
}

}  // namespace

RECERR FitUserZonesToContent(CPage& page) {
  if (page.UserZoneCount() == 0) return REC_OK;
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  MANWIN* window = draw_UserZones ? page.Display(page.GetPathName(), II_BW, CPage::kShowUserZones) : nullptr;

  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type == ZT_TABLE || zone.type == ZT_IGNORE || zone.Has(kZoneNotFitted)) continue;
    // Fitting works on a copy, so if the lock fails this zone is untouched, while zones handled
    // before it keep their new edges.
    std::vector<RECT> rects(zone.Rects().begin(), zone.Rects().end());
    {
      const ImageReadLock reading(*image);
      if (!reading) return GetImgErrorCode();
      for (RECT& rect : rects) rect = FitZoneRect(*image, rect, zone.fm, window);
    }
    const SavedError refusal_keeps_the_zone;
    // The result is not passed on, so a zone whose new layout is refused does not stop the ones
    // after it.
    page.SetUserZoneLayout(i, rects, kRescaleTable);
  }
  return REC_OK;
}

}  // namespace velmora
