/*
 * Tests convex hulls, the circle finder and some small image routines on shapes small enough to
 * check by hand or by a naive rule. The hull tests feed points, or chain codes that trace an
 * outline, through the hull code and pass the result to one judge, which relies on the sign of a
 * cross product with y pointing down. The circle tests paint discs and rings into a picture,
 * convert it to an image and look for candidates near the painted centres. Random input comes from
 * fixed seeds, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "image/contour/chain_code.h"
#include "image/contour/object_at.h"
#include "image/image.h"
#include "imaging/circles/circle_finder.h"
#include "imaging/circles/hole_standards.h"
#include "imaging/hull/model_utilities.h"
#include "imaging/hull/point_pool.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

// Positive for a clockwise turn as seen on the page, since y grows downward: (0,0), (3,0), (3,1)
// goes right, then down, and gives 3 * 1 - 0 * 0 = 3. Zero means that the three points lie on one
// line.
double Cross(const HullPoint& a, const HullPoint& b, const HullPoint& c) {
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// A naive judge: the hull turns clockwise at every corner and leaves no point outside.
void ExpectHullOf(const std::vector<HullPoint>& hull, const std::vector<HullPoint>& points) {
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_GE(hull.size(), 3u);
  for (size_t i = 0; i < hull.size(); ++i) {
    const HullPoint& a = hull[i];
    const HullPoint& b = hull[(i + 1) % hull.size()];
    // Strictly greater, so a repeated corner or one in the middle of a straight edge fails too.
    EXPECT_GT(Cross(a, b, hull[(i + 2) % hull.size()]), 0) << "corner " << i;
    // Points on an edge give zero and must pass; the small tolerance absorbs rounding.
    for (const HullPoint& p : points) EXPECT_GE(Cross(a, b, p), -1e-9) << p.x << "," << p.y << " lies outside";
  }
}

TEST(ConvexHull, KeepsTheCornersOfASquareFromTheTopLeft) {
  std::vector<HullPoint> points = {{10, 10}, {0, 0}, {20, 20}, {5, 5}, {20, 0}, {0, 20}};
  ConvexHull(points);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].y, 0);
  // The input is spelled out again because ConvexHull has replaced the contents of `points` with
  // the hull.
  ExpectHullOf(points, {{10, 10}, {0, 0}, {20, 20}, {5, 5}, {20, 0}, {0, 20}});

  std::vector<HullPoint> none;
  ConvexHull(none);
  EXPECT_TRUE(none.empty());
}

TEST(ConvexHull, OfRandomCloudsLeavesNothingOutside) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::normal_distribution<double> spread(0, 40);
    std::vector<HullPoint> points(200);
    // Rounding to whole coordinates makes duplicates and points in line likely, the awkward cases
    // for a hull.
    for (HullPoint& p : points) p = {std::round(spread(random)), std::round(spread(random))};
    std::vector<HullPoint> hull = points;
    ConvexHull(hull);
    ExpectHullOf(hull, points);
  }
}

TEST(ChainHull, OfAnOutlineKeepsItsCornersAndAFlatOneItsEnds) {
  PointPool pool;
  // A closed outline of a 3 x 2 block with a notch, clockwise from the top left.
  const std::vector<ChainCode> codes = {ChainCode::Right, ChainCode::Right, ChainCode::Right, ChainCode::Down,
                                        ChainCode::Left,  ChainCode::Down,  ChainCode::Left,  ChainCode::Left,
                                        ChainCode::Up,    ChainCode::Up};
  // The outline starts at (0, 0) and takes in the whole code list.
  std::vector<OutlineObject> objects = {{0, 0, 0, static_cast<int>(codes.size())}};
  ASSERT_TRUE(Img3dObjectModel(pool, objects, codes));
  std::vector<HullPoint> hull;
  for (const int node : pool.ChainNodes(objects[0].chain)) hull.push_back(pool[node]);
  // The outline turns at six corners; the notch at (2,1) lies inside the edge from (3,1) to (2,2),
  // which leaves five.
  EXPECT_EQ(hull.size(), 5u);
  ExpectHullOf(hull, {{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {0, 2}});

  // Points on one line, out of order: the hull shrinks to the ends at x = 0 and x = 9. Their sum
  // is checked so that either may come first.
  const std::vector<HullPoint> line = {{0, 5}, {4, 5}, {9, 5}, {2, 5}};
  int head = pool.NewChain(line);
  ChainHull(pool, head);
  const std::vector<int> ends = pool.ChainNodes(head);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(pool[ends[0]].x + pool[ends[1]].x, 9);
}

// The outlines of random blots, as the contour tracer gives them: each hull keeps every outline corner inside.
TEST(ChainHull, OfRandomBlotsLeavesNoCornerOutside) {
  std::mt19937 random(11);
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    constexpr int kSide = 24;
    Picture picture(kSide, kSide);
    std::uniform_int_distribution<int> step(0, 3), cells(3, 40);
    int x = kSide / 2, y = kSide / 2;
    // A random walk that blackens a pixel before each step to a side neighbour, so the blot is one
    // connected piece. The clamp keeps it within 2 to 21, away from the picture's border.
    for (int n = cells(random); n > 0; --n) {
      picture.At(x, y) = 0;
      const int d = step(random);
      x = std::clamp(x + (d == 0) - (d == 1), 2, kSide - 3);
      y = std::clamp(y + (d == 2) - (d == 3), 2, kSide - 3);
    }
    POINT start = {-1, -1};
    // Finds the leftmost black pixel of the topmost inked row; setting start.x ends both loops.
    for (int row = 0; row < kSide && start.x < 0; ++row) {
      for (int column = 0; column < kSide && start.x < 0; ++column)
        if (picture.At(column, row) == 0) start = {column, row};
    }
    const ImagePtr image = ToImage(picture, 1);
    // Four codes per pixel, 2304 in all, is room enough for an outline that runs along pixel
    // sides.
    std::vector<ChainCode> codes(4 * kSide * kSide);
    const RECT all = {0, 0, kSide, kSide};
    const int count = ImageContur(image.get(), start, codes, &all);
    ASSERT_GT(count, 0);
    std::vector<HullPoint> corners = {{static_cast<double>(start.x), static_cast<double>(start.y)}};
    POINT corner = start;
    // Replays the codes from the start to get each point of the outline, independently of the hull
    // code.
    for (int i = 0; i < count; ++i) {
      corner = Moved(corner, codes[static_cast<size_t>(i)]);
      corners.push_back({static_cast<double>(corner.x), static_cast<double>(corner.y)});
    }
    PointPool pool;
    std::vector<OutlineObject> objects = {{start.x, start.y, 0, count}};
    ASSERT_TRUE(Img3dObjectModel(pool, objects, codes));
    std::vector<HullPoint> hull;
    for (const int node : pool.ChainNodes(objects[0].chain)) hull.push_back(pool[node]);
    // The judge needs three corners; the count after the loop makes sure that such skips stay
    // rare.
    if (hull.size() < 3) continue;
    ++checked;
    SCOPED_TRACE(round);
    ExpectHullOf(hull, corners);
    // Stops at the first bad blot instead of repeating the failure for the rest.
    if (HasFailure()) break;
  }
  EXPECT_GT(checked, 300);
}

Picture Blank(int width, int height) { return Picture(width, height); }

// Measures from pixel centres, hence the 0.5. It overwrites what is there, so a second call with
// 255 cuts a hole.
void Disc(Picture& picture, double cx, double cy, double r, uint8_t gray = 0) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) picture.At(x, y) = gray;
    }
  }
}

// A ring one pixel wide; `gap` degrees are left out at the right and at the left.
void Ring(Picture& picture, double cx, double cy, double r, double gap = 0) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // The absolute angle runs from 0 at the right to 180 at the left for both halves of the
      // ring. A gap of 20 therefore keeps 10 to 170 degrees above and below, two separate arcs.
      const double angle = std::abs(std::atan2(y + 0.5 - cy, x + 0.5 - cx)) * 180 / 3.14159265358979;
      if (std::abs(d - r) <= 0.6 && angle > gap / 2 && angle < 180 - gap / 2) picture.At(x, y) = 0;
    }
  }
}

const CircleFinderParams kHoleParams = {0.17, 0.35, 0.12, 0.4, ProfileVariant::kHole, 0};

std::vector<CircleCandidate> Candidates(const Picture& picture, int min_radius, int max_radius) {
  const ImagePtr image = ToImage(picture, 1);
  std::vector<CircleCandidate> kept;
  std::vector<RECT> found;
  EXPECT_EQ(ImgFindCircles(
                *image, nullptr, min_radius, max_radius, kHoleParams,
                [&](CircleFinder& finder) { kept = finder.candidates; }, found),
            REC_OK);
  return kept;
}

TEST(CircleFinder, TellsDiscsFromRingsAndJoinsBrokenRings) {
  Picture picture = Blank(700, 200);
  Disc(picture, 80, 100, 30);
  Disc(picture, 250, 100, 30);
  Disc(picture, 250, 100, 22, 255);  // a large hole: no disc
  Ring(picture, 420, 100, 30);
  Ring(picture, 590, 100, 30, 20);  // two half arcs
  const std::vector<CircleCandidate> candidates = Candidates(picture, 20, 60);

  // Finds a candidate with a nonzero status within 3 pixels of the given centre on the row y =
  // 100, or null, which is why the ASSERTs come before the dereferences.
  const auto at = [&](double x) -> const CircleCandidate* {
    for (const CircleCandidate& c : candidates) {
      if (c.status && std::abs(c.circle.x - x) < 3 && std::abs(c.circle.y - 100) < 3) return &c;
    }
    return nullptr;
  };
  ASSERT_TRUE(at(80));
  EXPECT_TRUE(at(80)->status & kCircleSolid);
  EXPECT_NEAR(at(80)->circle.r, 30, 1.5);
  // Either outcome will do: no candidate here, or one that is not marked solid.
  EXPECT_TRUE(!at(250) || !(at(250)->status & kCircleSolid));
  ASSERT_TRUE(at(420));
  EXPECT_TRUE(at(420)->status & kCircleOutline);
  ASSERT_TRUE(at(590));
  EXPECT_TRUE(at(590)->Good());
  EXPECT_NEAR(at(590)->circle.r, 30, 2);
}

TEST(CircleFinder, RefusesDeepImagesAndFindsNothingInSpecks) {
  // Starts with an entry, so that the check below shows the list is emptied even when the image is
  // refused.
  std::vector<RECT> found = {{1, 2, 3, 4}};
  const ImagePtr gray = ToImage(Blank(50, 50), 8);
  EXPECT_EQ(ImgFindCircles(
                *gray, nullptr, 0, 0, kHoleParams, [](CircleFinder&) {}, found),
            IMG_BITSPERPIXEL_ERR);
  EXPECT_TRUE(found.empty());

  Picture specks = Blank(100, 100);
  // Fourteen specks of two pixels side by side, down the diagonal.
  for (int i = 10; i < 90; i += 6) specks.At(i, i) = 0, specks.At(i + 1, i) = 0;
  const ImagePtr image = ToImage(specks, 1);
  bool matched = false;
  EXPECT_EQ(ImgFindCircles(
                *image, nullptr, 0, 0, kHoleParams, [&](CircleFinder&) { matched = true; }, found),
            REC_OK);
  EXPECT_FALSE(matched);
  EXPECT_TRUE(found.empty());
}

TEST(FillCircle, TakesTheToneAroundTheDisc) {
  Picture picture(60, 60, 180);
  Disc(picture, 30, 30, 12, 0);
  const ImagePtr gray = ToImage(picture, 8);
  FillCircle(*gray, 30, 30, 14);
  const Picture filled = ToPicture(*gray);
  EXPECT_EQ(filled.At(30, 30), 180);
  // This pixel is about 9.5 from the centre, so it was black before the fill.
  EXPECT_EQ(filled.At(20, 30), 180);
}

TEST(OutlineModel, SmallServices) {
  EXPECT_EQ(ImgPageAWBPostProcess(nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(ColorDistance(0x123456, 0x123456, 24), 0u);
  EXPECT_EQ(ColorDistance(0, 0xFFFFFF, 24), 1275u);
  EXPECT_EQ(ColorDistance(0, 0xFFFFFF, 8), 5u * 441);

  std::vector<unsigned> histogram(256);
  unsigned threshold = 77, spread = 0;
  IterativeThreshold(histogram, &threshold, &spread, 50);
  // An empty histogram sets the threshold to 0 rather than leaving the 77.
  EXPECT_EQ(threshold, 0u);
  histogram[50] = 1000, histogram[200] = 1000;
  threshold = 100;
  IterativeThreshold(histogram, &threshold, &spread, 50);
  // Halfway between the two grays: (50 + 200) / 2.
  EXPECT_EQ(threshold, 125u);
  EXPECT_EQ(spread, 5625u);  // (200 - 50)² · 1000 / 2000, times the upper half

  const uint8_t rows[] = {1, 3, 1, 3, 3, 9};
  std::vector<int> extrema(256);
  ExtremaHistogram(rows, 6, {6, 1}, extrema, true);
  // Peaks count down and valleys up, at the entry of their gray value. The closing run 3, 3, 9
  // rises without a turn and adds nothing to entry 3.
  EXPECT_EQ(extrema[3], -1);  // the peak at 3
  EXPECT_EQ(extrema[1], 1);   // the valley at 1

  std::vector<OutlineObject> objects;
  OutlineModelView model = {{0, 0, 500, 500}, objects};
  // The return value is 1 whether or not a component is kept, so only the size of `objects` tells
  // them apart: of these four calls, the first alone adds an entry.
  EXPECT_EQ(CollectModelComponent({10, 10, 30, 40}, 12, 10, 80, model), 1);
  EXPECT_EQ(CollectModelComponent({0, 10, 30, 40}, 0, 10, 80, model), 1);      // at the edge
  EXPECT_EQ(CollectModelComponent({10, 10, 12, 12}, 10, 10, 8, model), 1);     // a speck
  EXPECT_EQ(CollectModelComponent({10, 10, 230, 40}, 10, 10, 500, model), 1);  // too long
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].code_offset, 80);
  // The collected outline has no hull chain yet; in the tests above, Img3dObjectModel comes before
  // the chain is read.
  EXPECT_EQ(objects[0].chain, kNoChain);
}

}  // namespace
}  // namespace velmora::test
