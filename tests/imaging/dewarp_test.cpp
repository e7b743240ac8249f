/*
 * Runs the stages of page dewarping one by one on small synthetic input whose answer can be worked
 * out by hand: text direction, frame fitting, strokes, base lines, vanishing points, base points
 * and strip models. A Cimg3d carries the state between many of the calls: a test fills in the
 * fields a stage reads, calls it, and checks what it left behind. The model points to images and
 * transforms that the test owns, so those have to outlive it. A stage that runs without error but
 * has no answer reports that through noResult, apart from its return code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image/image.h"
#include "imaging/dewarp/base_lines.h"
#include "imaging/dewarp/frame_fit.h"
#include "imaging/dewarp/gradient_model.h"
#include "imaging/dewarp/straightening.h"
#include "imaging/dewarp/strokes.h"
#include "imaging/dewarp/text_model.h"
#include "imaging/warp/warp.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr double kPi = std::numbers::pi;

// CollectComponent returns true for the rejected sizes too, so whether a box was taken shows only
// in the size of model.comps. Size gives three outcomes: left out, stored but dropped, or stored
// and kept. At height 3, a width of 3 is stored as dropped and a width of 8 as kept; at height 10,
// the upper limit on width lies between 130 and 140.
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
    if (c.collected) {
      EXPECT_EQ(model.comps[0].state, c.state);
    }
  }
}

TEST(TextDirection, CollectsTheComponentsOfARectangleOrOfTheWholeImage) {
  Picture picture(200, 60);
  const int lefts[] = {10, 50, 110, 150};
  for (int left : lefts) {
    for (int y = 20; y < 32; ++y) {
      for (int x = left; x < left + 10; ++x) picture.At(x, y) = 0;
    }
  }
  const ImagePtr image = ToImage(picture, 1);
  const auto collectedLefts = [&](const RECT* rect) {
    Cimg3d model;
    model.image = image.get();
    EXPECT_EQ(CollectComponents(&model, rect), REC_OK);
    EXPECT_EQ(model.noResult, 0);
    std::vector<int> found;
    for (const IMG3DCOMP& c : model.comps) found.push_back(c.box.left);
    // Sorted so that the comparison does not depend on the order in which components are found.
    std::sort(found.begin(), found.end());
    return found;
  };
  const RECT leftHalf = {0, 0, 100, 60};
  EXPECT_EQ(collectedLefts(&leftHalf), (std::vector<int>{10, 50}));
  EXPECT_EQ(collectedLefts(nullptr), (std::vector<int>(std::begin(lefts), std::end(lefts))));
  // Columns 60 to 99 lie in the gap between two squares: the one at 50 ends with column 59 and the
  // next begins at 110. Finding no component is still REC_OK; the caller learns of it from
  // noResult.
  const RECT empty = {60, 0, 100, 60};
  Cimg3d model;
  model.image = image.get();
  ASSERT_EQ(CollectComponents(&model, &empty), REC_OK);
  EXPECT_EQ(model.noResult, 1);
}

// Link angles have no sense of direction, so 0.05 and 0.05 + pi are the same line. With 3.10 and
// 3.12 in the majority, 0.05 counts as 3.1916 and the mean is about 3.1372. A plain mean of the
// three numbers would give 2.09, far from every one of them.
TEST(TextDirection, ClustersLinkAnglesAcrossTheHalfTurn) {
  std::vector<IMG3DCOMP> comps(3);
  comps[0].linkAngle = 0.05, comps[1].linkAngle = 3.10, comps[2].linkAngle = 3.12;
  double angle = DominantLinkAngle(comps);
  EXPECT_NEAR(angle, (2 * 3.11 + 0.05 + kPi) / 3, 1e-9);
  // The angle goes in as the first estimate and comes out refined. Here the two large angles are
  // brought down by pi instead, giving about -0.0044, which is the same line as 3.1372 half a turn
  // away.
  ASSERT_EQ(RefineLinkAngle(comps, &angle, 0.349), 0);
  EXPECT_NEAR(angle, (0.05 + (3.10 - kPi) + (3.12 - kPi)) / 3, 1e-9);
}

// Two boxes of 20 by 30 pixels with 5 pixels between them are each other's nearest neighbour. The
// link is seen from both ends, so one angle is pi and the other 0, which is why later steps have
// to treat angles a half turn apart as equal.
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
    // Starts as true, so the check below passes only if the fit itself writes false. The size is
    // likewise passed in as the source size and read back as the output size.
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
      // Turned about the centre of the 1000 x 600 page. The cosine of 90 degrees comes out near
      // 6e-17 and not as 0, so the fit has to recognise a quarter turn in spite of rounding.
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

// The contour holds 40 points, 10 to a side, each with the step that leads to the next. The walk
// ends at (0, 1), one step short of the start, so the start is not repeated. Of the 40 points only
// the 4 corners remain, and a contour of a single point stays as it is.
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
    // The strokes cross the height 1000 at x = 200, 400 and so on to 1600, so they are spread
    // widely and differ in position only, not in angle.
    const double x = 200 + 200 * i;
    stroke.line = LineThroughPoint({std::sin(0.05), std::cos(0.05)}, CTPoint(x, 1000));
    model.strokes.push_back(stroke);
  }
  FitVerticalPerspective(&model);
  EXPECT_EQ(model.noResult, 0);
  EXPECT_TRUE(model.vvp.AtInfinity());
  // A point at infinity still has to hold usable coordinates; dividing by a zero weight would
  // leave an infinity or a NaN here.
  EXPECT_TRUE(std::isfinite(model.vvp.x) && std::isfinite(model.vvp.y));
}

// A page drawn with its lines turned by a known angle: the text direction and the base lines come out of its
// components, and the rotation that BaseLines hands back levels them.
TEST(BaseLines, FindTheLinesOfADrawnPage) {
  PagePainter painter(1700, 1400);
  painter.Paragraph({150, 150, 1550, 1250}, Prose(500), {});
  constexpr double kDegrees = 2;
  const ImagePtr image = ToImage(Skewed(painter.Pixels(), kDegrees), 1);
  Cimg3d model;
  CTransform map;
  // Both image fields refer to the same skewed page, and the rotation found is written through the
  // transform pointer into map, which is read at the end of the test.
  model.image = image.get();
  model.srcImage = image.get();
  model.transform = &map;
  model.center = CTPoint(850, 700);
  ASSERT_EQ(FindHorizontalModel(&model, true), REC_OK);
  ASSERT_EQ(model.noResult, 0);
  EXPECT_NEAR(model.angle, kDegrees * kPi / 180, 0.002);
  int lines = 0;
  // Line numbers of drawn words start at 0, hence the + 1 to get a count.
  for (const DrawnWord& word : painter.Words()) lines = std::max(lines, word.line + 1);
  int heads = 0;
  for (const IMG3DOBJ& o : model.objects) heads += (o.flags & kLineHead) != 0;
  // One head is expected for each line, with a tenth allowed to be missed. The division is in
  // integers, so 23 lines would ask for 20 heads.
  EXPECT_GE(heads, lines * 9 / 10);
  EXPECT_GT(model.xHeight, 15);
  EXPECT_GT(model.lineUnit, 20);
  double u = 0, v = 0, u2 = 0, v2 = 0;
  map.UV2XY(200, 700, u, v);
  // The second point lies on the same skewed baseline as the first: 1300 pixels to the right at 2
  // degrees is 45.4 pixels lower. Once mapped, both must have the same height to within 2 pixels.
  map.UV2XY(1500, 700 + 1300 * std::tan(kDegrees * kPi / 180), u2, v2);
  EXPECT_NEAR(v2 - v, 0, 2) << "a skewed baseline comes out level";
}

TEST(BaseLines, AnObjectOnePixelHighHasNoBandFits) {
  CBaseLineModel model(false);
  IMG3DOBJ o;
  const std::vector<HullPoint> flat = {{0, 5, -1}, {10, 5, -1}, {10, 6, -1}, {0, 6, -1}};
  // The chain is a handle into the points owned by the model, so it has meaning only together with
  // that model. ChainHull is run on it before any band is fitted.
  o.chain = model.points.NewChain(flat);
  ChainHull(model.points, o.chain);
  EXPECT_TRUE(model.FitBand(o, Band::kTop)) << "the top edge of a box fits";
  EXPECT_DOUBLE_EQ(o.topSeg.y0, 5);
  EXPECT_DOUBLE_EQ(o.topSeg.y1, 5);
  IMG3DOBJ line;
  // All three points share the height 5, so the hull has no area and neither band can be fitted.
  // The box above is one unit high, from 5 to 6, and that is enough.
  const std::vector<HullPoint> one_line = {{0, 5, -1}, {10, 5, -1}, {20, 5, -1}};
  line.chain = model.points.NewChain(one_line);
  ChainHull(model.points, line.chain);
  EXPECT_FALSE(model.FitBand(line, Band::kTop));
  EXPECT_FALSE(model.FitBand(line, Band::kBottom));
}

TEST(GradientModel, GivesABoundaryItsEdgeDirection) {
  struct Case {
    bool vertical;
    F4COORD dir;
  };
  for (const Case& c : {Case{true, {0, 1}}, Case{false, {1, 0}}}) {
    Picture picture(48, 48);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) picture.At(x, y) = (c.vertical ? x < 20 : y < 20) ? 0 : 255;
    }
    const ImagePtr image = ToImage(picture, 8);
    // Six blocks over 48 pixels make each block 8 pixels wide. The edge at 20 falls inside block
    // 2, which covers 16 to 23, while block 1 covers 8 to 15 and sees a single shade. The
    // direction stored runs along the edge, not across it: (0, 1) for a vertical boundary.
    BlockGrid grid{6, 6, std::vector<IMG3DBLOCK>(36)};
    BlockGradientGray(*image, grid);
    const IMG3DBLOCK& block = grid.At(2, 2);
    EXPECT_EQ(block.flags, BLK_VALID);
    EXPECT_NEAR(block.dir.x, c.dir.x, 1e-6);
    EXPECT_NEAR(block.dir.y, c.dir.y, 1e-6);
    EXPECT_EQ(grid.At(1, 1).flags, 0) << "a uniform block";
  }
}

// A ruled grid seen from below: its verticals meet far above the page, its horizontals stay parallel.
TEST(GradientModel, FindsTheVanishingPointOfARuledGrid) {
  PagePainter painter(1600, 2000);
  painter.Grid({100, 100, 1500, 1900}, 12, 10, 4);
  const double w = 1600, h = 2000, d = 80;
  // In the photo the top side is 1440 pixels wide and the bottom 1600, so the sides close in by
  // 160 pixels over a height of 2000. The remaining 1440 take nine times that height, which puts
  // the meeting point 18000 above the top, midway at x = 800.
  const std::array<CTPoint, 4> photo = {CTPoint(d, 0), CTPoint(w - d, 0), CTPoint(0, h), CTPoint(w, h)};
  const std::array<CTPoint, 4> flat = {CTPoint(0, 0), CTPoint(w, 0), CTPoint(0, h), CTPoint(w, h)};
  CTransform keystone;
  keystone.SetAnchorCoords(photo, flat);
  const ImagePtr source = ToImage(painter.Pixels(), 8);
  CImage seen;
  ASSERT_TRUE(seen.CreateWhite(source->GetSize(), source->GetResolution(), 8));
  ASSERT_TRUE(Image3DTransform(*source, seen, nullptr, POINT{0, 0}, keystone));
  CTPoint vvp, hvp;
  bool hvp_found = false;
  ASSERT_TRUE(GradientModel({0, 0}, &seen, &vvp, &hvp, &hvp_found));
  ASSERT_FALSE(vvp.AtInfinity());
  // The sides run from (80, 0) to (0, 2000) and from (1520, 0) to (1600, 2000): they meet at (800, -18000).
  EXPECT_NEAR(vvp.x, 800, 100);
  EXPECT_NEAR(vvp.y, -18000, 1000);
}

// A small ruled grid has edges enough for both directions but spans too little of the page to place a vanishing
// point: the model finds nothing and leaves the vanishing point as it was handed in, for the strokes' answer to stand.
TEST(GradientModel, LeavesTheVanishingPointAsGivenWhenItFindsNone) {
  PagePainter painter(1600, 2000);
  // The grid is 400 x 400 pixels, a twentieth of the page's area.
  painter.Grid({600, 800, 1000, 1200}, 8, 8, 4);
  const ImagePtr page = ToImage(painter.Pixels(), 8);
  const CTPoint given(800, -50000);
  // The vanishing point is both input and output. The comparisons below are exact because it must
  // come back untouched, not merely close, with its weight w included.
  CTPoint vvp = given, hvp;
  bool hvp_found = false;
  ASSERT_FALSE(GradientModel({0, 0}, page.get(), &vvp, &hvp, &hvp_found));
  EXPECT_EQ(vvp.x, given.x);
  EXPECT_EQ(vvp.y, given.y);
  EXPECT_EQ(vvp.w, given.w);
  EXPECT_FALSE(hvp_found);
}

// A line of objects 20 pixels high whose bottoms lie at the given heights, 50 pixels apart.
Cimg3d LineOfObjects(std::span<const double> bottoms, CTransform& map, CTransform& measured) {
  // The returned model keeps pointers to the caller's two transforms, so they must live as long as
  // it does. Objects are chained by index through next, with -1 after the last, and only the first
  // one is marked as the line's head.
  Cimg3d model;
  model.transform = &map;
  model.transform2 = &measured;
  for (size_t i = 0; i < bottoms.size(); ++i) {
    IMG3DOBJ o;
    o.minY = bottoms[i] - 20, o.maxY = bottoms[i];
    o.bottomSeg = {50.0 * i, bottoms[i], 50.0 * i + 30, bottoms[i]};
    o.next = i + 1 < bottoms.size() ? static_cast<int>(i + 1) : -1;
    o.flags = i == 0 ? kLineHead : 0;
    model.objects.push_back(o);
  }
  return model;
}

TEST(BasePoints, FollowTheBottomsOfALine) {
  struct Case {
    std::vector<double> bottoms;
    std::vector<bool> base_points;
    std::vector<bool> baselines;
  };
  // A base point is an object whose bottom fits the line so far; a baseline is recorded only on an
  // object that has enough base points behind it. In these cases that is the fourth base point:
  // index 3 for four level bottoms, but index 4 when the bottom at 104 is passed over.
  const std::vector<Case> cases = {
      {{100, 100}, {true, true}, {false, false}},
      {{100, 100, 100, 100}, {true, true, true, true}, {false, false, false, true}},
      {{100, 100, 100, 104, 100}, {true, true, true, false, true}, {false, false, false, false, true}},
      // 3.9 pixels off is taken, and tilts the window so much that the next level bottom is not.
      {{100, 100, 100, 103.9, 100}, {true, true, true, true, false}, {false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bottoms));
    CTransform map, measured;
    Cimg3d model = LineOfObjects(c.bottoms, map, measured);
    BasePointSearchV1(&model);
    for (size_t i = 0; i < c.bottoms.size(); ++i) {
      EXPECT_EQ((model.objects[i].flags & kBasePoint) != 0, c.base_points[i]) << i;
      EXPECT_EQ(model.objects[i].upperPoint[0] != kAbsent3D, c.baselines[i]) << i;
    }
  }
  CTransform map, measured;
  const std::vector<double> level = {100, 100, 100, 100};
  Cimg3d model = LineOfObjects(level, map, measured);
  BasePointSearchV1(&model);
  // The first bottom segment runs from x = 0 to 30, so its middle is 15. The value is stored on
  // the fourth object, where the baseline is.
  EXPECT_DOUBLE_EQ(model.objects[3].lowerPoint[0], 15) << "the first object's base point is the reference";
}

// Strips of 64 pixels across a page 2560 pixels wide; in the first `curved` strips the baselines bend, in the others
// they are level. `empty` strips get no baseline at all.
bool StraightensWith(int curved, std::vector<int> empty = {}) {
  CImage source;
  source.CreateWhite({2560, 2000}, {300, 300}, 1);
  Cimg3d model;
  model.srcImage = &source;
  model.outSize = {2560, 2000};
  // 2560 / 64 gives 40 strips across, and 2000 / 64 = 31.25 is rounded up to 32 down the page. The
  // strips vector holds one entry for each strip across.
  model.nStripsX = 40, model.nStripsY = 32;
  model.strips.resize(40);
  for (int s = 0; s < 40; ++s) {
    if (std::find(empty.begin(), empty.end(), s) != empty.end()) continue;
    for (int y = 200; y <= 1800; y += 200) {
      IMG3DOBJ o;
      o.flags = kBasePoint;
      // The slope grows with the distance from the height 1000: -0.08 at 200, 0 at 1000 and +0.08
      // at 1800, so baselines fan out as on a bent page.
      const double middle = 64.0 * s + 32, slope = s < curved ? 0.0001 * (y - 1000) : 0;
      // The pair is slope and intercept of y = slope * x + intercept. Subtracting slope * middle
      // makes the line pass through height y at the middle of its strip, whatever its slope.
      o.upperPoint = {slope, y - slope * middle};
      o.lowerPoint = {64.0 * s + 4, static_cast<double>(y)};
      o.bottomSeg = {64.0 * s + 40, 0, 64.0 * s + 40, 0};
      o.maxY = y;
      model.objects.push_back(o);
    }
  }
  FitStripSlopeModels(&model);
  // Once the page is to be straightened, each strip needs a model, including those that got no
  // baselines of their own.
  for (const STRIP3D& strip : model.strips) EXPECT_TRUE(!model.straighten || strip.HasModel());
  return model.straighten;
}

// The decision turns between 4 and 6 curved strips of 40. Empty strips, at the edge (0 and 1) or
// in a run inside the page (10 to 12), do not prevent straightening while the other 35 are curved,
// but a page with no baselines at all is left as it is.
TEST(StripModels, StraightenOnlyAPageCurvedEnough) {
  EXPECT_FALSE(StraightensWith(0));
  EXPECT_FALSE(StraightensWith(4)) << "4 of 40 curved strips";
  EXPECT_TRUE(StraightensWith(6)) << "6 of 40";
  EXPECT_TRUE(StraightensWith(40, {0, 1, 10, 11, 12}));
  EXPECT_FALSE(StraightensWith(40, [] {
    std::vector<int> all(40);
    for (int i = 0; i < 40; ++i) all[static_cast<size_t>(i)] = i;
    return all;
  }()));
}

}  // namespace
}  // namespace velmora::test
