/*
 * Pins down the plane geometry used in form matching with small cases worked out by hand, above
 * all the edges: zero vectors, touching or empty rectangles and values that are not numbers.
 */
#include "forms/match/planar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

TEST(Planar, QualitiesOfDirectionAndLength) {
  const LocationWeights weights;
  EXPECT_DOUBLE_EQ(AngleQuality({0.0, 0.0}, {3.0, 4.0}, weights.angleExponent), 1.0);
  EXPECT_DOUBLE_EQ(LocationQuality({0.0, 0.0}, {3.0, 4.0}, 1, weights.angleExponent, weights.lengthExponent), 0.0);
  // A right angle counts as one half, and 0.5 to the power of 10 is 0.0009765625.
  EXPECT_NEAR(AngleQuality({1.0, 0.0}, {0.0, 2.0}, 10.0), 0.0009765625, 1e-15);
  EXPECT_NEAR(AngleQuality({1.0, 0.0}, {-1.0, 0.0}, 10.0), 0.0, 1e-15);
  EXPECT_NEAR(LocationQuality({10.0, 5.0}, {20.0, 10.0}, 2, 10.0, 6.0), 1.0, 1e-6);  // arccos near 1 keeps rounding
  // The directions agree and the lengths are as 1 to 4, so the result, (1/4)^3, comes from length
  // alone.
  EXPECT_NEAR(LocationQuality({10.0, 5.0}, {40.0, 20.0}, 2, 10.0, 6.0), 0.015625, 1e-8);
}

TEST(Planar, RectangleOperations) {
  // Position and size are cut to whole numbers separately: right is 10 + 5 = 15, not 16 from 10.7
  // + 5.6.
  const RECT r = RectD(10.7, 20.2, 5.6, 3.3).ToRECT();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 23);

  const RectD a(0, 0, 10, 10), touching(10, 0, 5, 5);
  EXPECT_EQ(RectD::Intersection(a, touching), RectD(10, 0, 0, 5));
  EXPECT_FALSE(a.Intersects(touching));
  EXPECT_EQ(RectD::OverlapRatio(a, touching), 0);
  EXPECT_DOUBLE_EQ(RectD::AxisCoverRatio(a, RectD(10, 2, 5, 4)), 1.0);
  EXPECT_EQ(RectD::Intersection(a, RectD(20, 20, 1, 1)), RectD());
  EXPECT_TRUE(RectD(0, 0, 0, 5).IsEmpty());

  // The shared area is 50, divided by 100 and not by the union of 150.
  EXPECT_DOUBLE_EQ(RectD::OverlapRatio(a, RectD(5, 0, 10, 10)), 0.5);
  EXPECT_DOUBLE_EQ(RectD::CoverRatio(a, RectD(5, 0, 10, 20)), 0.25);
  EXPECT_EQ(RectD::Union(a, RectD(5, -5, 20, 5)), RectD(0, -5, 25, 15));
  EXPECT_TRUE(a.Contains(0, 0));
  // Right and bottom edges are outside for a point.
  EXPECT_FALSE(a.Contains(10, 5));
  EXPECT_TRUE(a.Contains(RectD(0, 0, 10, 10)));
}

TEST(Planar, PointsAndVectors) {
  EXPECT_DOUBLE_EQ(PointD::Length({3.0, 4.0}), 5.0);
  EXPECT_EQ(PointD::Normalize({0.0, 0.0}), PointD());
  EXPECT_TRUE(PointD(std::nan(""), 1.0).Differs(1.0, 1.0));
  EXPECT_FALSE(PointD(1.0, 1.0).Differs(1.0, 1.0));
  EXPECT_NEAR(PointD::Angle({1.0, 1.0}, {-1.0, -1.0}), std::acos(-1.0), 1e-6);
}

}  // namespace
}  // namespace velmora
