/*
 * Finds circles in a 1-bit image by tracing contours, fitting a circle to each outline's convex
 * hull and testing it as a ring or a disc. ImgFindCircles runs two CircleFinder passes in
 * parallel, one on the image and one on a dilated copy, adds the second's new shapes to the first
 * and hands that to the matcher. Within a pass components, then hulls, then candidates are built,
 * and each candidate refers to its component by index. The status bits gathered on the way decide
 * which later step may use a candidate, so the order of the steps matters.
 */
#include "imaging/circles/circle_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image/contour/contours.h"
#include "image/image.h"
#include "image/worker_pool.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

constexpr int kFirstPassSolidDivisor = 8;  // a disc's holes may cover this part of it
constexpr int kDilatedPassSolidDivisor = 16;
constexpr int kSmallestSide = 4;
constexpr int kSmallestArea = 8;
constexpr int kLargestSide = 200;  // pixels; larger components are not circles of any size looked for
constexpr int kThinnest = 13;      // a box longer than this many times its width is a line
constexpr int kLongestOutline = 4095;
constexpr int kSpareCandidates = 50;
// The fit must count at least this many points near the circle and no more than kRingMostFar away
// from it before the ring test is made.
constexpr int kRingLeastNear = 5;
constexpr int kRingMostFar = 2;
constexpr double kLeastRadiusPart = 0.25;  // of m, below which a fit is no candidate
constexpr double kMergeLeastPart = 0.15;   // of m, the smallest radius that takes part in merging
constexpr double kMergeMostPart = 0.9;     // of M, the largest
constexpr double kMergeDefaultPart = 0.3;  // of the default radii when none were given
constexpr int kNearLimitDivisor = 100;     // a tenth of an inch, squared
constexpr int kLocalSearchMargin = 3;      // pixels added to the radius that the local search finds

double DefaultRadius(const CImage& image, double inches) {
  // The cast cuts the radius to whole pixels: a quarter of an inch at 300 dpi is 75.
  return static_cast<int>(static_cast<float>(image.GetResolution().cx) * static_cast<float>(inches));
}

double SquaredDistance(double x1, double y1, double x2, double y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

// The pixels an outer outline encloses.
int OutlineArea(std::span<const ChainCode> chain) {
  // Each vertical step adds or subtracts its column. A 2 x 2 square walked left along the bottom,
  // up, right and down gives 2 + 2 + 0 + 0 = 4. The starting column cancels out, as a closed
  // outline goes up as often as down.
  int x = 0, area = 0;
  for (const ChainCode code : chain) {
    switch (code) {
      case ChainCode::Right: ++x; break;
      case ChainCode::Left: --x; break;
      case ChainCode::Down: area += x; break;
      default: area -= x; break;
    }
  }
  return area;
}

}  // namespace

CircleFinder::CircleFinder(CImage& image, const RECT& area, double min_radius, double max_radius, int solid_divisor,
                           const CircleFinderParams& params)
    : image(image),
      area(area),
      min_radius(min_radius),
      max_radius(max_radius),
      params(params),
      solid_divisor_(solid_divisor) {}

RECT CircleFinder::ReportRect(const Circle& c) {
  // The circle gets a margin of about two pixels: a centre of 100 and a radius of 20 give 78 to
  // 122.
  return {static_cast<int>(c.x - (c.r + 2)), static_cast<int>(c.y - (c.r + 2)), static_cast<int>(c.x + c.r + 2.5),
          static_cast<int>(c.y + c.r + 2.5)};
}

std::span<const ChainCode> CircleFinder::ChainOf(const CircleComponent& component) const {
  // The span points into codes_ and is valid only until more codes are appended.
  return std::span(codes_).subspan(static_cast<size_t>(component.code_offset),
                                   static_cast<size_t>(component.code_count));
}

std::vector<HullPoint> CircleFinder::HullOf(const CircleComponent& component) const {
  std::vector<HullPoint> hull;
  // The points are copied, so a caller may free the chain and still use them.
  for (const int node : pool_.ChainNodes(component.hull)) hull.push_back(pool_[node]);
  return hull;
}

bool CircleFinder::IsThinRing(const Circle& circle) const {
  return CircleInnerBlackTest(image, circle, params.inner_black_ratio) &&
         CircleRadialProfileTest(image, circle, params.variant);
}

// Stores the outer outlines of black components that may be circles, and looks inside everything that is not a speck.
int CircleFinder::CollectCircleComponent(const Contour& contour) {
  const RECT& box = contour.rect;
  const int width = box.right - box.left, height = box.bottom - box.top;
  // A box of 3 x 2 is a speck, one of 3 x 3 or 20 x 1 is not. This return, like the one for the
  // distance from the edge, also leaves the holes unvisited.
  if ((width < kSmallestSide || height < kSmallestSide) && width * height < kSmallestArea) return 0;
  if (params.max_edge_distance_inches > 0) {
    // The distance from the box to the nearest edge of the whole image, not of the searched area.
    const int edge = std::min({box.left, box.top, image.Width() - box.right, image.Height() - box.bottom});
    if (edge > image.GetResolution().cx * params.max_edge_distance_inches) return 0;
  }
  const std::span<const ChainCode> chain = contour.Chain();
  // The first step tells an outer outline from a hole, which comes through here as well. The
  // integer division lets a box of 27 x 2 pass as 13 and stops 28 x 2.
  const bool candidate = width <= kLargestSide && height <= kLargestSide && !chain.empty() &&
                         chain.front() == ChainCode::Left && width / height <= kThinnest &&
                         std::ssize(chain) <= kLongestOutline && height / width <= kThinnest;
  if (candidate) {
    try {
      // The outline is stored from its first corner on the top row of the box.
      POINT corner = contour.Start();
      // Counts the codes passed on the way to the top row; the bound ends the search after one
      // round.
      size_t turn = 0;
      while (corner.y != box.top && turn < chain.size()) corner = Moved(corner, chain[turn++]);
      CircleComponent component;
      component.box = box;
      component.start = corner;
      component.centre = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
      // The offset must be taken before the codes are appended.
      component.code_offset = static_cast<int>(codes_.size());
      component.code_count = static_cast<int>(chain.size());
      component.pixels = contour.area;
      // The closed chain is stored rotated: with ten codes and a turn of 3, codes 3 to 9 come
      // first and 0 to 2 follow, so that it begins at `start`.
      codes_.insert(codes_.end(), chain.begin() + static_cast<ptrdiff_t>(turn), chain.end());
      codes_.insert(codes_.end(), chain.begin(), chain.begin() + static_cast<ptrdiff_t>(turn));
      for (const Contour* hole = contour.holes; hole; hole = hole->next)
        component.hole_pixels += hole->area, ++component.holes;
      components.push_back(component);
    } catch (const std::bad_alloc&) {
      return 1;  // the pass goes on with what it has
    }
  }
  // Black components may lie inside a hole, such as a dot within a ring, so the descent goes on
  // even when this contour was no candidate. A result of 1 ends the whole walk.
  for (const Contour* child = contour.holes; child; child = child->next) {
    if (CollectCircleComponent(*child)) return 1;
  }
  return 0;
}

void CircleFinder::EvaluateCircleComponents() {
  // The spare places leave room for candidates that are added after the evaluation.
  candidates.reserve(components.size() + kSpareCandidates);
  for (size_t i = 0; i < components.size(); ++i) {
    const CircleComponent& component = components[i];
    const std::vector<HullPoint> hull = HullOf(component);
    // A component without a usable hull gets no candidate, so the two lists do not run in step.
    if (hull.empty() || hull.size() > kMaxFitVertices) continue;
    // The perpendicular bisectors of a circle's chords meet in its centre, hence a centre fitted
    // to the hull's lines; the middle of the box goes in with them.
    const std::vector<WeightedLine> lines = HullBisectors(hull);
    const std::optional<CTPoint> centre = FitCircleCentre(lines, (component.box.left + component.box.right) * 0.5,
                                                          (component.box.top + component.box.bottom) * 0.5);
    if (!centre) continue;
    const RadiusFit fit = CircleRadiusFit(hull, *centre);
    // With a min_radius of 40, a fit of 10 is still kept: a fragment of a ring may grow to size
    // when it is merged.
    if (kLeastRadiusPart * min_radius > fit.r || fit.r > max_radius) continue;

    CircleCandidate candidate = {{centre->x, centre->y, fit.r}, static_cast<int>(i), kCircleFitted};
    // The two counts are cheap and spare most shapes the walk along the outline. Only a ring can
    // also become an outline.
    if (fit.near >= kRingLeastNear && fit.far <= kRingMostFar && component.code_count > 0 &&
        ContourRingTest(ChainOf(component), component.start, candidate.circle)) {
      candidate.status |= kCircleRing;
      if (IsThinRing(candidate.circle)) candidate.status |= kCircleOutline;
    }
    candidates.push_back(candidate);
  }
}

void CircleFinder::CircleAreaTests() {
  for (CircleCandidate& candidate : candidates) {
    if (!(candidate.status & kCircleFitted) || candidate.component < 0) continue;
    const CircleComponent& component = components[static_cast<size_t>(candidate.component)];
    const int area = OutlineArea(ChainOf(component));
    const double circle_area = std::numbers::pi * candidate.circle.r * candidate.circle.r;
    // With a tolerance of 0.1 and a radius of 20, the outline must enclose 1131 to 1382 pixels.
    if (params.area_tolerance * circle_area > std::abs(circle_area - area)) {
      candidate.status |= kCircleArea;
      // For an area of 1256 the holes must stay below 157 pixels with a divisor of 8, and below 78
      // with 16.
      if (component.hole_pixels < area / solid_divisor_) candidate.status |= kCircleSolid;
    }
  }
}

// Joins the pieces of one broken ring into the circle that encloses both, then fits that to their common hull.
void CircleFinder::MergeCircleCandidates() {
  // A radius of 0 or less falls back on a part of the default radii in params.
  const double least = min_radius > 0 ? kMergeLeastPart * min_radius
                                      : kMergeDefaultPart * DefaultRadius(image, params.min_radius_inches);
  const double most =
      max_radius > 0 ? kMergeMostPart * max_radius : kMergeDefaultPart * DefaultRadius(image, params.max_radius_inches);
  const auto takes_part = [&](const CircleCandidate& c) {
    // A candidate that passed the area test is a whole shape already and joins nothing. One
    // without a component has no hull to unite.
    return (c.status & (kCircleFitted | kCircleArea)) == kCircleFitted && c.component >= 0 && least <= c.circle.r &&
           c.circle.r <= most;
  };
  pool_.SetGrowth(PointPool::kMergeGrowth);
  for (size_t i = 0; i < candidates.size(); ++i) {
    // Candidate i is asked again at each step, because a merge changes its circle.
    for (size_t j = i + 1; j < candidates.size() && takes_part(candidates[i]); ++j) {
      if (!takes_part(candidates[j])) continue;
      Circle& a = candidates[i].circle;
      const Circle& b = candidates[j].circle;
      const double larger = std::max(a.r, b.r);
      const double d2 = SquaredDistance(a.x, a.y, b.x, b.y);
      // Pieces of one ring have centres closer together than the larger radius.
      if (d2 > larger * larger) continue;

      const double d = std::sqrt(d2);
      // Positions on the line from a to b, with a at 0 and b at d. For radii 10 and 6 at a
      // distance of 8 the ends are 14 and -10, so t is 0.25, the new centre lies 2 from a and the
      // radius is 12. At distance 0 the centre stays and the larger radius remains.
      const double outer = std::max(b.r + d, a.r), inner = std::min(d - b.r, -a.r);
      const double t = d > 0 ? (outer + inner) / (2 * d) : 0;
      a = {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, (outer - inner) / 2};

      CircleComponent& first = components[static_cast<size_t>(candidates[i].component)];
      CircleComponent& second = components[static_cast<size_t>(candidates[j].component)];
      // Both hulls are copied before their chains are freed, and the common hull is ready by then
      // too, so running out of memory here leaves the stored hulls intact.
      std::vector<HullPoint> united = HullOf(first);
      const std::vector<HullPoint> other = HullOf(second);
      united.insert(united.end(), other.begin(), other.end());
      try {
        ConvexHull(united);
      } catch (const std::bad_alloc&) {
        return;
      }
      pool_.FreeChain(first.hull);
      pool_.FreeChain(second.hull);
      // Marks the chain as gone, so that nothing reads or frees its nodes again.
      second.hull = kNoChain;
      first.hull = pool_.NewChain(united);
      if (first.hull < 0) return;

      // Without a refit the enclosing circle stands.
      if (const std::optional<Circle> refit = FitCircleToHull(united, first.box)) a = *refit;
      // The circle has moved, so it must pass the outline tests anew.
      candidates[i].status = (candidates[i].status & ~(kCircleOutline | kCircleMerged)) | kCircleMerged;
      if (IsThinRing(a)) candidates[i].status |= kCircleOutline;
      // The absorbed candidate stays in the list without any status, because erasing it would
      // shift the indices of the others.
      candidates[j].status = 0;
      if (a.r < least || a.r > most) break;
    }
  }
}

RECERR CircleFinder::FindCirclesPass() {
  SetImgErrorCode(REC_OK);  // a page without black closes no outline either
  // A walk cut short for lack of memory leaves the error code at REC_OK and is no failure here;
  // the pass uses the components it has.
  if (!ImageSegmentContour(&image, &area, ContourMode::Tree,
                           [&](const Contour& contour) { return CollectCircleComponent(contour); }) &&
      Failed(GetImgErrorCode())) {
    return GetImgErrorCode();
  }
  if (components.empty()) return REC_OK;

  std::vector<OutlineObject> outlines;
  // One outline for each component in the same order, so that the chains can be assigned back by
  // index. The codes must be complete by now.
  for (const CircleComponent& c : components) outlines.push_back({c.start.x, c.start.y, c.code_offset, c.code_count});
  if (!Img3dObjectModel(pool_, outlines, codes_)) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  for (size_t i = 0; i < components.size(); ++i) components[i].hull = outlines[i].chain;

  try {
    EvaluateCircleComponents();
  } catch (const std::bad_alloc&) {
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  // The area test must come before the merging, which leaves out the candidates that pass it.
  CircleAreaTests();
  MergeCircleCandidates();
  return REC_OK;
}

std::optional<CircleFinder::Near> CircleFinder::FindCircleNear(double x, double y, double r) {
  const int resolution = image.GetResolution().cx;
  // At 300 dpi this is 900, so the centre must lie less than 30 pixels away.
  const double limit = resolution * resolution / kNearLimitDivisor;
  const auto nearest = [&](auto&& eligible) {
    int best = -1;
    double best_distance = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (!eligible(candidates[i])) continue;
      const double d = SquaredDistance(candidates[i].circle.x, candidates[i].circle.y, x, y);
      // The strict comparison keeps the earlier of two equally near candidates.
      if (best < 0 || d < best_distance) best = static_cast<int>(i), best_distance = d;
    }
    return best >= 0 && best_distance < limit ? best : -1;
  };
  // The nearest good candidate wins with a score of 100, even if a mere ring is nearer. An unused
  // ring and a circle from the local search both score 50.
  if (const int good = nearest([](const CircleCandidate& c) { return c.Good(); }); good >= 0) return Near{good, 100};
  const int ring =
      nearest([](const CircleCandidate& c) { return (c.status & (kCircleRing | kCircleUsed)) == kCircleRing; });
  if (ring >= 0) return Near{ring, 50};

  // The image itself is searched only when no stored candidate is near enough.
  const std::optional<Circle> local = LocalCircleSearch(image, {x, y, r}, params.variant, params.inner_black_ratio);
  if (!local) return std::nullopt;
  try {
    // Appending may move the list, so the result carries an index and not a pointer. The component
    // of -1 says that no outline belongs to it.
    candidates.push_back({{local->x, local->y, local->r + kLocalSearchMargin}, -1, kCircleMerged});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return Near{static_cast<int>(candidates.size()) - 1, 50};
}

void MergeDilatedCandidates(CircleFinder& finder, const CircleFinder& dilated) {
  const auto shaped = [](const CircleCandidate& c) { return (c.status & (kCircleOutline | kCircleSolid)) != 0; };
  for (const CircleCandidate& b : dilated.candidates) {
    if (!shaped(b)) continue;
    // A shape is covered when its centre lies in the square around another's centre with that
    // radius as half its side. Shapes added earlier in this loop count too, so the dilated pass
    // brings no doubles of its own.
    const bool covered = std::ranges::any_of(finder.candidates, [&](const CircleCandidate& a) {
      return shaped(a) && std::abs(b.circle.x - a.circle.x) < a.circle.r &&
             std::abs(b.circle.y - a.circle.y) < a.circle.r;
    });
    // The component index belongs to the other finder's list and would be wrong here, hence -1.
    if (!covered) finder.candidates.push_back({b.circle, -1, b.status});
  }
}

RECERR ImgFindCircles(CImage& image, const RECT* area, int min_radius, int max_radius, const CircleFinderParams& params,
                      CircleMatcher match, std::vector<RECT>& found) {
  found.clear();
  if (image.GetBitsPerPixel() != 1) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const RECT searched = area ? *area : image.Bounds();
  // A radius of 0 asks for the default, which depends on the image's resolution.
  const double least = min_radius ? min_radius : DefaultRadius(image, params.min_radius_inches);
  const double most = max_radius ? max_radius : DefaultRadius(image, params.max_radius_inches);

  // The dilated pass closes small gaps in rings, on a copy of its own.
  CImage copy;
  const RECT whole = image.Bounds();
  // The whole image is copied even when only an area is searched, so that both passes share the
  // same coordinates.
  if (!copy.GetImageArea(&image, &whole)) return GetImgErrorCode();
  CircleFinder first(image, searched, least, most, kFirstPassSolidDivisor, params);
  CircleFinder dilated(copy, searched, least, most, kDilatedPassSolidDivisor, params);
  try {
    // Each pass has its own image and finder; the dilation must finish before the second one
    // starts to trace.
    RETURN_IF_FAILED(ImgStartFunctionsParallel([&] { return first.FindCirclesPass(); },
                                               [&]() -> RECERR {
                                                 RETURN_IF_FAILED(ImgDilatation8(&copy));
                                                 return dilated.FindCirclesPass();
                                               }));
    // When the first pass has no component, the dilated pass is not consulted and the list stays
    // empty.
    if (first.components.empty()) return REC_OK;
    MergeDilatedCandidates(first, dilated);
    match(first);
  } catch (const std::bad_alloc&) {
    // Matching stops when memory runs out, and what it stored stands.
  }
  found = std::move(first.found);
  return REC_OK;
}

}  // namespace velmora
