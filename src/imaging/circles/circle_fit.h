// Fitting circles to hulls and to scattered pieces, and the pixel tests that tell a thin ring from a filled disc. A
// set bit of the 1-bit images is black.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/transform/plane.h"
#include "image/contour/chain_code.h"
#include "imaging/hull/point_pool.h"

namespace velmora {

class CImage;

struct Circle {
  double x = 0, y = 0, r = 0;
};

// A coordinate of a circle to whole pixels, toward zero, as the spans and boxes around circles are cut.
inline int TruncateToPixel(double value) { return static_cast<int>(value); }

// The margins around a ring that the radial profile looks at: wide for punch holes, narrow for radio buttons, whose
// box may hold the text lines above and below.
enum class ProfileVariant { kHole, kButton };

// Hulls and point sets of more members are not fitted.
inline constexpr int kMaxFitVertices = 50;

struct WeightedLine {
  CTLine line;
  double weight = 0;
};

// The perpendicular bisectors of the hull edges at least 2 pixels long (the hull is closed), weighted by length.
std::vector<WeightedLine> HullBisectors(std::span<const HullPoint> hull);
// The same for every pair of points at least 16 pixels apart.
std::vector<WeightedLine> PointBisectors(std::span<const CTPoint> points);

// Where the bisectors meet, near (x0, y0): a weighted mean, refined by the closest four fifths of the meeting points.
std::optional<CTPoint> FitCircleCentre(std::span<const WeightedLine> lines, double x0, double y0);
std::optional<CTPoint> RefineCircleCentre(std::span<const WeightedLine> lines, CTPoint first);

struct RadiusFit {
  double r = 0;
  int near = 0;  // edge midpoints close to the circle
  int far = 0;
};
RadiusFit CircleRadiusFit(std::span<const HullPoint> hull, CTPoint centre);

// The centre and radius of a hull of at most kMaxFitVertices corners, started from the middle of its box.
std::optional<Circle> FitCircleToHull(std::span<const HullPoint> hull, const RECT& box);

// Whether an outline, walked from `start`, keeps to the circle and never comes near its centre.
bool ContourRingTest(std::span<const ChainCode> chain, POINT start, const Circle& circle);
// Whether the inside of the circle, 8 pixels in from it, is nearly free of black.
bool CircleInnerBlackTest(const CImage& image, const Circle& circle, double ratio);
// Whether the black around the centre lies in one thin band at the radius.
bool CircleRadialProfileTest(const CImage& image, const Circle& circle, ProfileVariant variant);

// A circle near an expected one whose outline has fallen into pieces: a circle through the centres of the pieces.
std::optional<Circle> LocalCircleSearch(const CImage& image, const Circle& expected, ProfileVariant variant,
                                        double inner_ratio);

}  // namespace velmora
