#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "image/image.h"
#include "imaging/dewarp/frame_fit.h"
#include "imaging/dewarp/strokes.h"
#include "imaging/dewarp/text_model.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(TextDirection, CollectsComponentsBySize) {
  struct Case {
    int width, height;
    bool collected;
    int state;
  };
  for (const Case& c : {Case{3, 2, false, 0}, Case{3, 3, true, kCompDropped}, Case{8, 3, true, kCompKept},
                        Case{201, 10, false, 0}, Case{140, 10, false, 0}, Case{130, 10, true, kCompKept}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    Cimg3d model;
    ASSERT_TRUE(CollectComponent({10, 20, 10 + c.width, 20 + c.height}, 10, 20, 40, model));
    ASSERT_EQ(model.comps.size(), c.collected ? 1u : 0u);
    if (c.collected) EXPECT_EQ(model.comps[0].state, c.state);
  }
}

TEST(TextDirection, ClustersLinkAnglesAcrossTheHalfTurn) {
  std::vector<IMG3DCOMP> comps(3);
  comps[0].linkAngle = 0.05, comps[1].linkAngle = 3.10, comps[2].linkAngle = 3.12;
  double angle = DominantLinkAngle(comps);
  EXPECT_NEAR(angle, (2 * 3.11 + 0.05 + kPi) / 3, 1e-9);
  ASSERT_EQ(RefineLinkAngle(comps, &angle, 0.349), 0);
  EXPECT_NEAR(angle, (0.05 + (3.10 - kPi) + (3.12 - kPi)) / 3, 1e-9);
}

TEST(TextDirection, LinksLettersSideBySide) {
  Cimg3d model;
  ASSERT_TRUE(CollectComponent({100, 100, 120, 130}, 100, 100, 100, model));
  ASSERT_TRUE(CollectComponent({125, 100, 145, 130}, 125, 100, 100, model));
  LinkNeighbours(model);
  ComputeLinkAngles(model.comps);
  EXPECT_EQ(model.comps[0].nearest, 1);
  EXPECT_EQ(model.comps[1].nearest, 0);
  EXPECT_DOUBLE_EQ(model.comps[0].linkAngle, kPi);
  EXPECT_DOUBLE_EQ(model.comps[1].linkAngle, 0);
}

TEST(FrameFit, AnIdentityStaysAnIdentity) {
  CImage source;
  ASSERT_TRUE(source.CreateWhite({1000, 800}, {300, 300}, 1));
  for (const bool anchors : {true, false}) {
    CTransform map;
    SIZE size = source.GetSize();
    bool quarter_turn = true;
    anchors ? FitOutputFrameAnchors(source, size, map, quarter_turn, 0, 0)
            : FitOutputFrameShifts(source, size, map, quarter_turn);
    EXPECT_FALSE(quarter_turn);
    EXPECT_EQ(size.cx, 1000);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(map.a[i], kIdentityMatrix[i], 1e-9) << i;
  }
}

// A half turn keeps the page's width and height; only a quarter turn exchanges them.
TEST(FrameFit, ExchangesTheSidesOnlyForAQuarterTurn) {
  CImage source;
  ASSERT_TRUE(source.CreateWhite({1000, 600}, {300, 300}, 1));
  struct Case {
    double degrees;
    bool exchanged;
  };
  for (const Case& c : {Case{0, false}, Case{90, true}, Case{180, false}, Case{270, true}}) {
    SCOPED_TRACE(c.degrees);
    for (const bool anchors : {true, false}) {
      CTransform map;
      const double a = c.degrees * kPi / 180;
      map.Rot2D(std::cos(a), std::sin(a), CTPoint(500, 300));
      SIZE size = source.GetSize();
      bool quarter_turn = false;
      anchors ? FitOutputFrameAnchors(source, size, map, quarter_turn, 0, 0)
              : FitOutputFrameShifts(source, size, map, quarter_turn);
      EXPECT_EQ(quarter_turn, c.exchanged);
      EXPECT_EQ(size.cx, c.exchanged ? 600 : 1000);
    }
  }
}

TEST(Strokes, SimplifiesASquareToItsCorners) {
  std::vector<IMG3DVERTEX> v;
  const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  int x = 0, y = 0;
  for (const auto& step : steps) {
    for (int i = 0; i < 10; ++i) {
      v.push_back({x, y, step[0], step[1], 0});
      x += step[0], y += step[1];
    }
  }
  EXPECT_EQ(SimplifyContour(v, static_cast<int>(v.size()), 8.0), 4);
  std::vector<IMG3DVERTEX> one = {{0, 0, 1, 0, 0}};
  EXPECT_EQ(SimplifyContour(one, 1, 8.0), 1);
}

// Exactly parallel strokes spread across the page have no finite vanishing point: the vertical is a direction.
TEST(Strokes, ParallelStrokesGiveADirection) {
  Cimg3d model;
  model.center = CTPoint(1000, 1000);
  model.vertAngle = 0.05;
  for (int i = 0; i < 8; ++i) {
    IMG3DSTROKE stroke;
    stroke.weight = 3;
    stroke.angle = 0.05;
    const double x = 200 + 200 * i;
    stroke.line = LineThroughPoint({std::sin(0.05), std::cos(0.05)}, CTPoint(x, 1000));
    model.strokes.push_back(stroke);
  }
  FitVerticalPerspective(&model);
  EXPECT_EQ(model.noResult, 0);
  EXPECT_TRUE(model.vvp.AtInfinity());
  EXPECT_TRUE(std::isfinite(model.vvp.x) && std::isfinite(model.vvp.y));
}

}  // namespace
}  // namespace velmora::test
