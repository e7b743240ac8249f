/*
 * Checks plane geometry, line fitting and projective transforms against answers worked out by
 * hand, by sampling or by a second route through the same code. The transform tests map points
 * with XY2UV and compare the result with a known point, or come back through UV2XY. Points at
 * infinity are ordinary arguments here, so a vanishing point is simply where a direction lands.
 * The tests share only constants, and each builds its own transforms, so their order does not
 * matter.
 */
#include "geometry/transform/transform.h"

#include <gtest/gtest.h>

#include <random>

#include "geometry/fit/line_fitter.h"
#include "geometry/rect.h"
#include "geometry/transform/transform_pars.h"

namespace velmora {
namespace {

// Coefficients of u = (m0 x + m1 y + m2) / (m6 x + m7 y + 1); v uses m3 to m5 over the same
// divisor. The divisor stays positive at the finite points mapped below.
constexpr TransformMatrix kTilted = {1.1, 0.08, 30, -0.05, 0.93, -12, 4e-5, -7e-5};

void ExpectNear(const CTPoint& actual, const CTPoint& expected) { EXPECT_LT(PointDistance(actual, expected), 1e-6); }

TEST(Plane, PointsAtInfinityStandForDirections) {
  EXPECT_EQ(Intersection(CTLine{1, 2, 3}, CTLine{2, 4, 9}), CTPoint::Direction(-2, 1));
  ExpectNear(Intersection(Line({0, 0}, {4, 4}), Line(CTPoint::Direction(1, 0), {9, 3})), {3, 3});
  EXPECT_EQ(PointDistance(CTPoint(1, 1), CTPoint::Direction(1, 1)), kInfiniteDistance);
  EXPECT_DOUBLE_EQ(NonCollinearity({0, 0}, {1, 0}, {0, 1}), 0.5);
  // With a point at infinity the distance 7 drops out and only the sine of the angle remains: (3,
  // 4) against the x axis gives 4/5.
  EXPECT_DOUBLE_EQ(NonCollinearity({0, 0}, CTPoint::Direction(3, 4), {7, 0}), 0.8);
  EXPECT_TRUE(Collinear({5, 5}, {5, 5}, {5, 5}));
}

TEST(Plane, SolveLinearPivotsAndRefusesSingularSystems) {
  // Matrices are stored row by row. The leading zero of swapped forces a row exchange, then 4 * x0
  // = 8 and 2 * x1 = 6. The first column of singular is all zero, so no exchange finds a pivot.
  const double swapped[] = {0, 2, 4, 0}, singular[] = {0, 1, 0, 2}, rhs[] = {6, 8};
  double x[2];
  ASSERT_TRUE(SolveLinear(2, swapped, rhs, x));
  EXPECT_EQ(CTVector(x[0], x[1]), CTVector(2, 3));
  EXPECT_FALSE(SolveLinear(2, singular, rhs, x));
}

TEST(Plane, PolygonAreaInARectangleMatchesSampling) {
  std::mt19937 random(1);
  const RECT rect{10, 15, 40, 35};
  for (int round = 0; round < 20; ++round) {
    std::array<POINT, 3> triangle;
    for (POINT& p : triangle) p = {static_cast<int>(random() % 50), static_cast<int>(random() % 50)};
    constexpr double kStep = 0.125;
    double sampled = 0;
    for (double y = rect.top + kStep / 3; y < rect.bottom; y += kStep) {
      for (double x = rect.left + kStep / 2; x < rect.right; x += kStep) {
        int sides = 0;
        for (int i = 0; i < 3; ++i) {
          sides += LineDistance({x, y}, Line(CTPoint(triangle[i]), CTPoint(triangle[(i + 1) % 3]))) < 0 ? 1 : -1;
        }
        // Integer division leaves 1 or -1 when the three edges agree and 0 otherwise. The sampled
        // area is therefore signed by the triangle's winding, and PolygonRectArea must match that
        // sign.
        sampled += sides / 3 * kStep * kStep;
      }
    }
    EXPECT_NEAR(PolygonRectArea(triangle, rect), sampled, 1.5);
  }
}

TEST(LineFitter, FitsLinesOfEveryDirection) {
  for (int degrees = 0; degrees < 180; degrees += 15) {
    const CTVector along{std::cos(degrees * kRoundedPi / 180), std::sin(degrees * kRoundedPi / 180)};
    const CTPoint origin(40, 70);
    CLMSX fitter;
    for (int i = 0; i < 10; ++i) {
      for (const double side : {-2, 2}) fitter.Add(origin + along * (10 * i) + CTVector{-along.y, along.x} * side, 3);
    }
    fitter.Add(500, 500);
    // Sub has to undo Add completely, or this distant point would still turn the line.
    fitter.Sub(500, 500);
    CTLine line;
    ASSERT_TRUE(fitter.Calc(line));
    // The fitted points end 90 along the line, so measuring at 300 magnifies an error in its
    // angle.
    EXPECT_NEAR(LineDistance(origin + along * 300, line), 0, 1e-6) << degrees;
    // Each remaining point lies 2 off the line, so the mean squared distance is 4, whatever the 3
    // passed to Add.
    EXPECT_NEAR(fitter.Dispersion(), 4, 1e-6);
  }
}

TEST(LineFitter, RefusesPointsOutsideItsBandAndNeedsTwo) {
  CLMSX fitter;
  fitter.Init(0, 10, 2);
  EXPECT_FALSE(fitter.Add(5, 12.5));
  EXPECT_TRUE(fitter.Add(5, 12, 4));
  CTLine line;
  EXPECT_FALSE(fitter.Calc(line));
  // Calc fails with a single point but still writes the line; c is that point's y, not multiplied
  // by the 4.
  EXPECT_EQ(line.c, 12);
}

TEST(Transform, PointsSurviveMappingBothWays) {
  const CTransform tilted(kTilted.data());
  CTransform turn;
  turn.Rot2D(0.6, 0.8, {100, 200});
  for (const CTPoint p : {CTPoint(0, 0), CTPoint(2480, 17), CTPoint(-300, 3508)}) {
    ExpectNear(tilted.UV2XY(tilted.XY2UV(p)), p);
    // In a product the right-hand transform acts first.
    ExpectNear((tilted * turn).XY2UV(p), tilted.XY2UV(turn.XY2UV(p)));
    ExpectNear((Invert(tilted) * tilted).XY2UV(p), p);
    CTPoint back;
    UV2XY(kTilted.data(), &p, &back);
    ExpectNear(back, tilted.UV2XY(p));
    EXPECT_NEAR(LineDistance(tilted.XY2UV(p), tilted.Line2UV(Line(p, {5, 9}))), 0, 1e-6);
  }
  ExpectNear(tilted.XY2UV(CTPoint::Direction(1, 0)), {kTilted[0] / kTilted[6], kTilted[3] / kTilted[6]});
}

TEST(Transform, SimpleBuilders) {
  CTransform transform;
  transform.Shift(0.5, 0.5);
  POINT pixel{2, -3};
  transform.Object2Image(&pixel);
  // The shift gives (2.5, -2.5); halves round towards positive infinity on both sides of zero.
  EXPECT_EQ(pixel, (POINT{3, -2}));

  transform.Stretch(RECT{0, 0, 10, 10}, RECT{100, 0, 140, 20});
  // The sides allow factors 4 and 2. The smaller serves both axes and the result is centred: 20
  // wide in 40 leaves 10 on the left, hence 110.
  ExpectNear(transform.XY2UV({0, 10}), {110, 20});
  transform.Nyirx(0.5, 10);
  ExpectNear(transform.XY2UV({1, 14}), {3, 14});

  const TransformMatrix old_inverse = transform.b;
  transform.Stretch(0, 5, 5);
  EXPECT_EQ(transform.b, old_inverse);
}

TEST(Transform, PerspectiveBuildersMeetTheirVanishingPoints) {
  const CTPoint centre(500, 700), below(420, 9000);
  for (const CTPoint side : {CTPoint(6000, 300), CTPoint(-5000, 900)}) {
    CTransform plain, stretched, single, sheared;
    ASSERT_TRUE(plain.Rot3D(side, below, centre));
    ASSERT_TRUE(stretched.Rot3DStretch(side, below, centre));
    ASSERT_TRUE(single.Rot3D(side, centre));
    ASSERT_TRUE(sheared.Rot3D(side, centre, {0, 0}, {0, 1}, {100, 100}, {180, 1200}));
    for (const CTransform* transform : {&plain, &stretched, &single, &sheared}) {
      ExpectNear(transform->XY2UV(centre), centre);
      ExpectNear(transform->XY2UV(CTPoint::Direction(1, 0)), side);
      // Even with the vanishing point on the left, the map must not mirror the page.
      EXPECT_GT(transform->XY2UV(centre + CTVector{10, 0}).x, centre.x);
    }
    ExpectNear(plain.XY2UV(CTPoint::Direction(0, 1)), below);
    EXPECT_NEAR(sheared.UV2XY({100, 100}).x, sheared.UV2XY({180, 1200}).x, 1e-6);
    double du, dv;
    plain.Deriv(centre.x, centre.y, 0, 5, du, dv);
    // A step of 5 still gives length 1, so only its direction counts, and the scale at the centre
    // is 1.
    EXPECT_NEAR(VectorLength({du, dv}), 1, 1e-9);
  }
  EXPECT_FALSE(CTransform().Proj(centre, centre));
}

TEST(Transform, RowsMapAsPointsDoAndEndAtThePole) {
  const CTransform tilted(kTilted.data());
  VanishingLines lines;
  ASSERT_TRUE(tilted.CalcOther(lines));
  const RowTransform row = tilted.LineTransform(40, lines.side_uv, lines.line_uv);
  const double x = 123;
  ExpectNear({(row.u0 + row.u1 * x) / (x + row.pole), (row.v0 + row.v1 * x) / (x + row.pole)}, tilted.XY2UV({x, 40}));
  // The row ends where the divisor reaches zero: 1 - 7e-5 * 40 + 4e-5 * x = 0 at x = -24930. There
  // is no such point to the right, so x_max is unlimited.
  EXPECT_NEAR(row.x_min, -24930, 1);
  EXPECT_EQ(row.x_max, INT32_MAX);
}

TEST(Transform, DescribesItsPerspective) {
  CTransform stretch;
  stretch.Stretch(2, 1, 0, 0);
  const TransformPars& picture = *stretch.GetPars(100, 100);
  // A plane shortened to half in one direction is tilted by acos(1/2) = 60 degrees.
  EXPECT_NEAR(picture.angle, 60, 1e-9);
  EXPECT_EQ(picture.ratio, 1);
  EXPECT_EQ(picture.segments[13].state, ParsSegment::kMarked);
  EXPECT_EQ(picture.segments[13].x2 - picture.segments[13].x1, 4000);

  // The nearer the vanishing point, the more the page was tilted.
  CTransform slight, steep;
  ASSERT_TRUE(slight.Proj({20000, 0}, {0, 0}) && steep.Proj({2000, 0}, {0, 0}));
  EXPECT_GT(slight.CalcPars(0, 0).angle, 0);
  EXPECT_GT(steep.CalcPars(0, 0).angle, slight.CalcPars(0, 0).angle);
  EXPECT_NEAR(steep.CalcPars(0, 0).ratio, 1, 1e-9);
}

TEST(Transform, TellsWhereUpPoints) {
  CTransform quarter;
  quarter.Rot2D(0, 1, {0, 0});
  CTransform turned;
  for (const MappedDirection expected :
       {MappedDirection::kUp, MappedDirection::kRight, MappedDirection::kDown, MappedDirection::kLeft}) {
    EXPECT_EQ(MapUpDirection(turned.GetMatrix(), {101, 50}), expected);
    // The quarter turns accumulate, so the expected directions must stay in this order.
    turned = quarter * turned;
  }
}

}  // namespace
}  // namespace velmora
