/*
 * Finds circle centres from the rule that the perpendicular bisector of a chord passes through the
 * centre: chords become weighted lines, the lines are intersected in pairs, and the meeting points
 * are averaged. Hull fitting takes the hull edges as chords and averages twice, the second time
 * around the first mean. The local search takes pairs of piece centres as chords, trims the pieces
 * between its two rounds and then runs both pixel tests on the result. Nothing is kept between
 * calls; a failed fit comes back as an empty optional, and a pixel test that cannot lock the image
 * answers false.
 */
#include "imaging/circles/circle_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

constexpr double kShortestEdgeSquared = 4;    // hull edges below 2 pixels say nothing of the centre
constexpr double kFarthestPairSquared = 256;  // piece centres closer than 16 pixels neither
constexpr double kCentreWindow = 50;          // meeting points farther than this on an axis are stray
constexpr double kFarFromRadius = 0.2;        // an edge midpoint off the circle by this part of r² is far
constexpr double kRingBand = 0.15;            // an outline point within this part of r is on the circle
constexpr double kRingInside = 0.4;           // one within this part of r is inside it
constexpr int kRingLeastOn = 11;
constexpr double kRingCoverage = 0.35;  // of the circumference that the outline must follow
constexpr double kInnerMargin = 8;      // pixels between the ring and the tested inside
constexpr int kProfilePeakReach = 5;    // bins either side of the radius in which the ring may peak
constexpr int kLeastRingPixels = 40;
constexpr int kMostCorePixels = 6;
constexpr double kLocalReach = 16;  // pixels around the expected circle that the local search looks at
constexpr int kLocalLeastPieces = 8;
// The work grows with the fourth power of this limit: 50 pieces give up to 1225 bisectors, and
// those up to 749,700 intersections.
constexpr int kLocalMostPieces = 50;
constexpr size_t kLocalLeastBand = 10;
constexpr double kLocalRadiusTolerance = 0.3;

struct ProfileMargins {
  int left, right, top, bottom;  // pixels around the circle's box, the right and bottom ones exclusive
  int extra_bins;                // bins beyond the radius
  int most_far;                  // black pixels allowed well outside the ring
};

constexpr ProfileMargins MarginsOf(ProfileVariant variant) {
  return variant == ProfileVariant::kHole ? ProfileMargins{12, 13, 12, 13, 12, 31}
                                          : ProfileMargins{10, 9, 6, 7, 10, 10};
}

// The weighted mean of the points where pairs of lines meet within the window around (x0, y0).
template <class Visit>
void ForEachMeeting(std::span<const WeightedLine> lines, double x0, double y0, Visit visit) {
  // Bisectors of parallel chords, such as opposite sides of a box, have no single meeting point,
  // and nearly parallel ones meet far off, where a pixel of error moves the point a lot. The tests
  // below drop both.
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const CTPoint meeting = Intersection(lines[i].line, lines[j].line);
      if (meeting.AtInfinity() || !std::isfinite(meeting.x) || !std::isfinite(meeting.y)) continue;
      if (std::abs(meeting.x - x0) < kCentreWindow && std::abs(meeting.y - y0) < kCentreWindow) {
        // Chords of lengths 10 and 3 count 30, two of length 2 only 4, so long chords, whose
        // direction suffers less from pixel steps, decide the mean.
        visit(meeting, lines[i].weight * lines[j].weight);
      }
    }
  }
}

std::optional<CTPoint> MeanMeeting(std::span<const WeightedLine> lines, double x0, double y0) {
  double x = 0, y = 0, total = 0;
  ForEachMeeting(lines, x0, y0,
                 [&](const CTPoint& p, double weight) { x += p.x * weight, y += p.y * weight, total += weight; });
  // Nothing met inside the window; the division below would give NaN.
  if (total == 0) return std::nullopt;
  return CTPoint(x / total, y / total);
}

WeightedLine Bisector(double x1, double y1, double x2, double y2) {
  const CTPoint middle((x1 + x2) / 2, (y1 + y2) / 2);
  // The vector is the chord turned by a quarter, (dx, dy) to (-dy, dx), and the weight is the
  // chord's length.
  return {LineThroughPoint({y1 - y2, x2 - x1}, middle), std::hypot(x2 - x1, y2 - y1)};
}

// The span [from, to) of row y inside a circle, clipped to the image, as the fill and the inner test take it.
struct RowSpan {
  int from, to;
};
std::optional<RowSpan> DiscSpan(double cx, double cy, double radius, int y, int width) {
  // The square of half the chord that row y cuts; below 0 the row misses the circle and the root
  // would be NaN. For cx 10, radius 5 and the row of the centre, s is 5 and the span is 6 to 14,
  // one pixel in from the crossings at 5 and 15.
  const double reach = radius * radius - (cy - y) * (cy - y);
  if (reach < 0) return std::nullopt;
  const double s = std::sqrt(reach);
  const RowSpan span = {std::max(TruncateToPixel(cx - s + 1), 0), std::min(TruncateToPixel(cx - 1 + s), width - 1)};
  if (span.to <= span.from) return std::nullopt;
  return span;
}

}  // namespace

std::vector<WeightedLine> HullBisectors(std::span<const HullPoint> hull) {
  std::vector<WeightedLine> lines;
  for (size_t i = 0; i < hull.size(); ++i) {
    const HullPoint& a = hull[i];
    const HullPoint& b = hull[(i + 1) % hull.size()];
    if ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) >= kShortestEdgeSquared) {
      lines.push_back(Bisector(a.x, a.y, b.x, b.y));
    }
  }
  return lines;
}

std::vector<WeightedLine> PointBisectors(std::span<const CTPoint> points) {
  std::vector<WeightedLine> lines;
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size(); ++j) {
      const double dx = points[j].x - points[i].x, dy = points[j].y - points[i].y;
      if (dx * dx + dy * dy >= kFarthestPairSquared)
        lines.push_back(Bisector(points[i].x, points[i].y, points[j].x, points[j].y));
    }
  }
  return lines;
}

std::optional<CTPoint> FitCircleCentre(std::span<const WeightedLine> lines, double x0, double y0) {
  const std::optional<CTPoint> first = MeanMeeting(lines, x0, y0);
  if (!first) return std::nullopt;
  return RefineCircleCentre(lines, *first);
}

std::optional<CTPoint> RefineCircleCentre(std::span<const WeightedLine> lines, CTPoint first) {
  struct Meeting {
    CTPoint point;
    double distance_squared, weight;
  };
  std::vector<Meeting> meetings;
  // The window now lies around the first mean, so meetings that the starting guess had cut off can
  // come in, and others drop out.
  ForEachMeeting(lines, first.x, first.y, [&](const CTPoint& p, double weight) {
    meetings.push_back({p, (p.x - first.x) * (p.x - first.x) + (p.y - first.y) * (p.y - first.y), weight});
  });
  // A single meeting would not survive the trim, since 4 * 1 / 5 is 0, while two leave one. A hull
  // with only two usable bisectors therefore gets no centre.
  if (meetings.size() < 2) return std::nullopt;
  // Nearest first, so that the resize cuts off the farthest fifth.
  std::ranges::sort(meetings, {}, &Meeting::distance_squared);
  meetings.resize(4 * meetings.size() / 5);
  double x = 0, y = 0, total = 0;
  for (const Meeting& m : meetings) x += m.point.x * m.weight, y += m.point.y * m.weight, total += m.weight;
  if (total == 0) return std::nullopt;
  return CTPoint(x / total, y / total);
}

RadiusFit CircleRadiusFit(std::span<const HullPoint> hull, CTPoint centre) {
  RadiusFit fit;
  if (hull.empty()) return fit;
  double sum = 0;
  for (const HullPoint& p : hull) sum += (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
  // The root mean square distance of the corners, not the plain mean, so outlying corners pull the
  // radius up more.
  fit.r = std::sqrt(sum / static_cast<double>(hull.size()));
  const double r2 = fit.r * fit.r;
  for (size_t i = 0; i < hull.size(); ++i) {
    const HullPoint& a = hull[i];
    const HullPoint& b = hull[(i + 1) % hull.size()];
    // Long edges cut inside the circle, which their midpoints show. For a square with corners at r
    // = 10 the midpoints have a squared distance of 50, off by more than 20, so all four count as
    // far; those of a regular octagon, at about 85, are near.
    const double mx = (a.x + b.x) / 2 - centre.x, my = (a.y + b.y) / 2 - centre.y;
    (std::abs(mx * mx + my * my - r2) > kFarFromRadius * r2 ? fit.far : fit.near)++;
  }
  return fit;
}

std::optional<Circle> FitCircleToHull(std::span<const HullPoint> hull, const RECT& box) {
  if (hull.empty() || hull.size() > kMaxFitVertices) return std::nullopt;
  const std::vector<WeightedLine> lines = HullBisectors(hull);
  const std::optional<CTPoint> centre =
      FitCircleCentre(lines, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
  if (!centre) return std::nullopt;
  return Circle{centre->x, centre->y, CircleRadiusFit(hull, *centre).r};
}

bool ContourRingTest(std::span<const ChainCode> chain, POINT start, const Circle& circle) {
  int on = 0, inside = 0;
  POINT corner = start;
  for (const ChainCode code : chain) {
    const double d = std::hypot(corner.x - circle.x, corner.y - circle.y);
    if (std::abs(d - circle.r) < kRingBand * circle.r) ++on;
    if (d < kRingInside * circle.r) ++inside;
    // Moving after the tests counts the start corner once and leaves out the end of the last step,
    // which on a closed outline is the start again.
    corner = Moved(corner, code);
  }
  // For r = 10 the coverage asks for more than 21.99 corners, so 22. The fixed least count decides
  // only for radii below about 5.
  return on >= kRingLeastOn && inside == 0 && on > 2 * std::numbers::pi * circle.r * kRingCoverage;
}

bool CircleInnerBlackTest(const CImage& image, const Circle& circle, double ratio) {
  const double inner = circle.r - kInnerMargin;
  uint32_t black = 0;
  // A circle with a radius below 8 has no inside to read, so black stays 0 and a positive ratio
  // passes.
  if (inner > 0) {
    const ImageReadLock reading(image);
    if (!reading) return false;
    const int first = std::max(TruncateToPixel(circle.y - inner + 1), 0);
    const int last = std::min(TruncateToPixel(circle.y + inner - 1), image.Height() - 1);
    for (int y = first; y <= last; ++y) {
      if (const std::optional<RowSpan> span = DiscSpan(circle.x, circle.y, inner, y, image.Width())) {
        black += CountRowBits(image.Row(y), span->from, span->to);
      }
    }
  }
  // The ratio is relative to the squared radius, without pi: with r = 28 the inner radius is 20,
  // and a ratio of 0.1 passes 39 black pixels but not 40.
  return ratio * inner * inner > black;
}

bool CircleRadialProfileTest(const CImage& image, const Circle& circle, ProfileVariant variant) {
  const ProfileMargins margins = MarginsOf(variant);
  const int radius = TruncateToPixel(circle.r);
  const int left = std::max(TruncateToPixel(circle.x - circle.r - margins.left), 0);
  const int right = std::min(TruncateToPixel(circle.x + circle.r + margins.right), image.Width());
  const int top = std::max(TruncateToPixel(circle.y - circle.r - margins.top), 0);
  const int bottom = std::min(TruncateToPixel(circle.y + circle.r + margins.bottom), image.Height());
  // The last bin also takes everything beyond it, such as the corners of the box. For a hole with
  // radius 20 it is bin 32, and a pixel at distance 40 lands there.
  const int last = radius + margins.extra_bins;
  std::vector<int> bins(static_cast<size_t>(std::max(last, 0)) + 1);
  int far_rows = 0;  // black in the last bin from rows well above or below the ring: text lines of a form
  {
    const ImageReadLock reading(image);
    if (!reading) return false;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* row = image.Row(y);
      const bool far_row = std::abs(y - circle.y) > circle.r + 3;
      for (int x = left; x < right; ++x) {
        if (!IsBitSet(row, x)) continue;
        const int bin =
            std::min(TruncateToPixel(std::hypot(x - circle.x, y - circle.y) + 0.5), static_cast<int>(bins.size()) - 1);
        ++bins[static_cast<size_t>(bin)];
        if (variant == ProfileVariant::kButton && far_row && bin == static_cast<int>(bins.size()) - 1) ++far_rows;
      }
    }
  }
  const int count = static_cast<int>(bins.size());
  int peak = std::max(radius - kProfilePeakReach, 0);
  // The fitted radius may be a few pixels off, so the bands below are laid around the fullest bin;
  // of equal bins the innermost wins.
  for (int bin = peak; bin <= std::min(radius + kProfilePeakReach, count - 1); ++bin) {
    if (bins[static_cast<size_t>(bin)] > bins[static_cast<size_t>(peak)]) peak = bin;
  }
  const auto sum = [&](int from, int to) {
    int total = 0;
    for (int bin = std::max(from, 0); bin <= std::min(to, count - 1); ++bin) total += bins[static_cast<size_t>(bin)];
    return total;
  };
  // Inner, ring and outer split the bins without overlap: for a peak at 20 they are 0 to 12, 13 to
  // 23, and 24 to the end. Core (0 to 9) and far (from 26) are stricter looks at parts of them.
  const int inner = peak < 8 ? 0 : sum(0, peak - 8);
  const int ring = sum(peak - 7, peak + 3);
  const int outer = sum(peak + 4, count - 1) - far_rows;
  const int core = peak < 2 ? 0 : sum(0, peak / 2 - 1);
  const int far = sum(peak + 6, count - 1) - far_rows;
  const int allowed = ring / 5;
  // The core limit is absolute because the relative one is loose for large rings: with 120 ring
  // pixels, a dot of 20 in the middle stays within the allowed 24 but fails the core limit.
  return inner <= allowed && outer <= allowed && core < kMostCorePixels && ring >= kLeastRingPixels &&
         far < margins.most_far;
}

std::optional<Circle> LocalCircleSearch(const CImage& image, const Circle& expected, ProfileVariant variant,
                                        double inner_ratio) {
  const double reach = std::floor(kLocalReach + expected.r);
  const RECT area = {std::max(TruncateToPixel(expected.x - reach), 0), std::max(TruncateToPixel(expected.y - reach), 0),
                     std::min(TruncateToPixel(expected.x + reach + 0.5), image.Width()),
                     std::min(TruncateToPixel(expected.y + reach + 0.5), image.Height())};
  // Clipping at the page edge has left less than a radius in one direction. For a positive radius
  // this also turns away an empty or inverted area.
  if (expected.r > area.right - area.left || expected.r > area.bottom - area.top) return std::nullopt;

  std::vector<CTPoint> pieces;
  const bool scanned = ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    // By the first refusal 51 pieces are held, one over the limit, so the size check below rejects
    // the crowded area.
    if (pieces.size() > kLocalMostPieces) return false;
    pieces.emplace_back((object.box.left + object.box.right) * 0.5, (object.box.top + object.box.bottom) * 0.5);
    return true;
  });
  if (!scanned || pieces.size() < kLocalLeastPieces || pieces.size() > kLocalMostPieces) return std::nullopt;

  const std::optional<CTPoint> rough = MeanMeeting(PointBisectors(pieces), expected.x, expected.y);
  if (!rough) return std::nullopt;
  const auto distance_squared = [](const CTPoint& p, const CTPoint& c) {
    return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
  };
  // Leaving out the nearest and farthest fifths drops specks inside the ring and marks outside it
  // before the second round.
  std::ranges::sort(pieces, {}, [&](const CTPoint& p) { return distance_squared(p, *rough); });
  const std::span<const CTPoint> band(pieces.begin() + static_cast<ptrdiff_t>(pieces.size() / 5),
                                      pieces.begin() + static_cast<ptrdiff_t>(4 * pieces.size() / 5));
  // In effect this asks for 17 pieces: 16 leave indexes 3 to 11, nine of them, and 17 leave ten.
  if (band.size() < kLocalLeastBand) return std::nullopt;
  const std::optional<CTPoint> centre = MeanMeeting(PointBisectors(band), rough->x, rough->y);
  if (!centre) return std::nullopt;

  double sum = 0;
  // The radius is taken over all the pieces, including those outside the band, so strays still
  // shift it. With 20 expected, the result must lie between 14 and 26.
  for (const CTPoint& p : pieces) sum += distance_squared(p, *centre);
  const Circle found = {centre->x, centre->y, std::sqrt(sum / static_cast<double>(pieces.size()))};
  if (std::abs(found.r - expected.r) > kLocalRadiusTolerance * expected.r) return std::nullopt;
  if (!CircleInnerBlackTest(image, found, inner_ratio) || !CircleRadialProfileTest(image, found, variant)) {
    return std::nullopt;
  }
  return found;
}

}  // namespace velmora
