/*
 * Checks how traced text lines become a page model that straightens a curved page. Synthetic lines
 * with a known sag go through BuildStraightening, and the row maps made from the result are
 * compared with the same sag formula. Inverse maps lead from a straightened row to source
 * positions, forward maps lead back, and a map is prepared for a model before its rows are mapped.
 */
#include "geometry/page_shape/page_shape.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/tunables/tunable.h"
#include "geometry/page_shape/row_maps.h"
#include "geometry/transform/transform.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

constexpr SIZE kPage = {1000, 800};

// How far the lines of a book page sag toward the binding on the right.
double Sag(double x) { return 40 * (x / kPage.cx) * (x / kPage.cx); }
double Flat(double) { return 0; }

// The last point falls short of `to` when the step does not divide the span: 0 to 1000 by 7 ends
// at 994.
TextLineCurve Traced(double y, int from, int to, int step, double (*shape)(double) = Flat) {
  TextLineCurve curve;
  for (int x = from; x <= to; x += step) curve.points.push_back({1.0 * x, y + shape(x)});
  curve.UpdateBounds();
  return curve;
}

// These five traces have to end as three curves. The halves at y 100 are one line with a gap of 20
// to 24 pixels, and the short flat trace at 700 must not pull the rows near it away from the sag.
CPageShapeInfo BookPage(int step) {
  CPageShapeInfo model(kPage,
                       {Traced(500, 0, 1000, step, Sag), Traced(100, 0, 480, step, Sag),
                        Traced(300, 3, 1000, step, Sag), Traced(100, 500, 1000, step, Sag), Traced(700, 0, 200, step)},
                       false);
  model.BuildStraightening();
  model.ReleaseWorkData();
  return model;
}

// Since y grows downward, the added 50 and 5 and the two points at 104 are dips and return to
// exactly 100, while the bump at 95 stays.
TEST(TextLineCurve, DespikingLiftsDipsButKeepsBumps) {
  TextLineCurve curve = Traced(100, 0, 600, 30);
  curve.points[0].y += 50;
  curve.points[4].y += 5;
  curve.points[8].y = curve.points[9].y = 104;
  curve.points[14].y -= 5;
  ASSERT_TRUE(curve.Despike());
  for (size_t i = 0; i < curve.points.size(); ++i) EXPECT_EQ(curve.points[i].y, i == 14 ? 95 : 100) << i;
  EXPECT_FALSE(Traced(100, 0, 20, 10).Despike());
}

TEST(TextLineCurve, JoinsWhatBelongsToOneLine) {
  const struct {
    double second_y;
    int second_from;
    JoinMode mode;
    JoinResult result;
    CurvePoint first_end;
  } cases[] = {
      {101, 220, JoinMode::kStrict, JoinResult::kSecondAbsorbed, {400, 101}},
      {115, 220, JoinMode::kStrict, JoinResult::kEndsApart, {200, 100}},
      {115, 220, JoinMode::kLenient, JoinResult::kSecondAbsorbed, {400, 100}},
      {115, 100, JoinMode::kLenient, JoinResult::kOverlapExtended, {400, 100}},
      {150, 100, JoinMode::kLenient, JoinResult::kOverlapKept, {200, 100}},
  };
  for (const auto& test : cases) {
    TextLineCurve first = Traced(100, 0, 200, 20), second = Traced(test.second_y, test.second_from, 400, 20);
    EXPECT_EQ(JoinCurves(first, second, test.mode), test.result) << &test - cases;
    EXPECT_EQ(first.points.back(), test.first_end) << &test - cases;
  }
}

TEST(TextLineCurve, SmoothingRemovesSignFlipsAndOutliers) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<double> y = {1, 1, -1, 1, 1, 9, 1, 1};
  SlopeSmoother().Smooth(x, y, 3);
  EXPECT_EQ(y, std::vector<double>(8, 1));
}

TEST(PageShape, StraightenedRowsFollowTheCurvedLines) {
  // A step of 7 gives spline points less than a pixel apart.
  for (const int step : {5, 7, 20}) {
    // The original is destroyed before the model is read, so the copy must not depend on its
    // lifetime.
    CTransform copy;
    {
      CTransform original;
      original.SetPSI(std::make_unique<CPageShapeInfo>(BookPage(step)));
      copy = original;
    }
    const CPageShapeInfo& model = *copy.GetPSI();
    ASSERT_EQ(model.textLineCurvesInvY.size(), 3u);
    // The slope of the sag reaches 0.08 at the right edge, which makes a line about one pixel
    // longer than the 1000 it spans.
    EXPECT_GT(model.straightLength, kPage.cx);
    ShapeRowMap map;
    PrepareInverseRow(model, map);
    // The step back from 790 to 200 checks that one map can be reused for rows out of order.
    for (const int row : {20, 100, 101, 102, 299, 300, 301, 790, 200}) {
      MapDestRow(model, row, map);
      ASSERT_EQ(std::ssize(map.x), model.straightLength);
      EXPECT_NEAR(map.x.back(), kPage.cx, 2);
      for (size_t s = 0; s < map.x.size(); s += 10) ASSERT_NEAR(map.y[s], row + Sag(map.x[s]), 0.1) << step;
    }
  }
}

TEST(PageShape, PointsSurviveMappingBothWays) {
  INT_THRESHOLD& inverse_only = *INT_THRESHOLD::find_by_name("img_3d_straightenline_calcinvtransformonly");
  INT_THRESHOLD& elongate = *INT_THRESHOLD::find_by_name("img_3d_straightenline_elongatelinestomaxlen");
  // The tunables outlive the test, and a failed ASSERT returns early, so the reset is tied to the
  // scope.
  const ScopeExit restore([&] { inverse_only = 1, elongate = 1; });
  ForwardRowMap forward;
  EXPECT_FALSE(PrepareForwardRow(BookPage(20), forward));

  inverse_only = 0;
  for (const int elongated : {0, 1}) {
    elongate = elongated;
    const CPageShapeInfo model = BookPage(20);
    ShapeRowMap inverse;
    PrepareInverseRow(model, inverse);
    ASSERT_TRUE(PrepareForwardRow(model, forward));
    for (const int row : {10, 100, 222, 650}) {
      MapDestRow(model, row, inverse);
      ASSERT_TRUE(MapSourceRow(model, row, forward));
      // Stopping short of the right edge keeps sample s + 1 within the inverse map. A position of
      // 12.25 mixes three quarters of sample 12 with one quarter of sample 13.
      for (int column = 0; column < kPage.cx - 5; column += 7) {
        const auto s = static_cast<size_t>(forward.s[column]);
        const double fraction = forward.s[column] - static_cast<double>(s);
        ASSERT_NEAR(std::lerp(inverse.x[s], inverse.x[s + 1], fraction), column, 0.01);
        ASSERT_NEAR(std::lerp(inverse.y[s], inverse.y[s + 1], fraction), forward.y[column], 0.01);
      }
    }
  }
}

// The line covers only 400 to 700, so both margins are extrapolated, and x must not turn back
// there.
TEST(PageShape, AWideMarginDoesNotFoldTheRow) {
  CPageShapeInfo model(kPage, {Traced(100, 400, 700, 20, Sag)}, false);
  model.BuildStraightening();
  EXPECT_TRUE(std::ranges::is_sorted(model.textLineCurvesInvX.at(0)));
}

// A trace of a single point gives no line to follow, so the map keeps the page width and the
// identity.
TEST(PageShape, WithoutLinesEveryRowMapsToItself) {
  CPageShapeInfo model(kPage, {Traced(100, 50, 50, 1)}, true);
  model.BuildStraightening();
  ShapeRowMap map;
  PrepareInverseRow(model, map);
  MapDestRow(model, 33, map);
  ASSERT_EQ(std::ssize(map.x), kPage.cx);
  EXPECT_EQ(map.x[999], 999);
  EXPECT_EQ(map.y[999], 33);
}

}  // namespace
}  // namespace velmora
