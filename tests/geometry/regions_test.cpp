/*
 * Tests the three region classes, which keep an area as sorted, disjoint rectangles, and the
 * outlines traced from two of them. Most tests draw random shapes from a fixed seed, apply an
 * operation to the region and the same operation to a bitmap of 24 by 24 pixels, and compare the
 * two through PixelsOf. The outline tests rest on independent judges: an even-odd fill for
 * circuits, a flood fill for parts and holes, and restated geometric rules for moved corners and
 * sides. Tables of small cases fix the exact rectangles, return values and changed areas that a
 * bitmap cannot show.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <random>

#include "geometry/regions/poly_shape.h"
#include "geometry/regions/polygon_shape.h"

namespace velmora {
namespace {

using Rects = std::vector<RECT>;

// The naive model: a bit for each pixel of a small square.
constexpr int kSide = 24;
using Pixels = std::bitset<kSide * kSide>;

// The rectangle is half-open and must lie within the square: an x of 24 would land in the next
// row, and an index past the last pixel makes set() throw. An empty or inverted rectangle gives no
// pixels.
Pixels PixelsOf(const RECT& r) {
  Pixels pixels;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) pixels.set(y * kSide + x);
  }
  return pixels;
}

// Also checks that the rectangles are sorted, disjoint and within the bound.
Pixels PixelsOf(const DROX_Shape& shape) {
  Pixels pixels;
  // These are EXPECT checks because ASSERT works only in functions that return void.
  EXPECT_TRUE(std::ranges::is_sorted(shape.GetRectArray(), std::less<>()));
  for (const RECT& r : shape.GetRectArray()) {
    EXPECT_TRUE((pixels & PixelsOf(r)).none());
    EXPECT_TRUE(Inside(shape.GetBoundRectangle(), r));
    pixels |= PixelsOf(r);
  }
  return pixels;
}

// Sizes run from 1 to 12 and origins from 0 to 23, so clipping to the square still leaves at least
// one pixel.
RECT RandomRect(std::mt19937& random) {
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  const RECT r = RectOfSize({1 + below(kSide / 2), 1 + below(kSide / 2)}, {below(kSide), below(kSide)});
  return Intersection(r, {0, 0, kSide, kSide});
}

DROX_Shape ShapeOf(const Rects& rects) {
  DROX_Shape shape;
  for (const RECT& r : rects) shape.Insert(r);
  return shape;
}

// Unlike PixelsOf, this shows how the area is divided, for tests that expect particular
// rectangles.
Rects RectsOf(const DROX_Shape& shape) { return shape.RectSet().rects; }

// The L has a narrow top resting on a wide foot, and the frame surrounds a hole of 3 by 3 pixels.
// Both are listed in the sorted order that regions keep.
const Rects kLShape = {{0, 0, 4, 5}, {0, 5, 10, 10}};
const Rects kFrame = {{0, 0, 9, 3}, {0, 3, 3, 6}, {6, 3, 9, 6}, {0, 6, 9, 9}};

// The same test body runs once for each region class, so edits must cover the same pixels whether
// or not the class also keeps an outline.
template <class Shape>
class AnyRegion : public testing::Test {};
using RegionClasses = testing::Types<DROX_Shape, DROX_PolyShape, DROX_PolygonShape>;
TYPED_TEST_SUITE(AnyRegion, RegionClasses);

TYPED_TEST(AnyRegion, RandomEditsCoverWhatABitmapCovers) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    TypeParam shape;
    Pixels model;
    for (int step = 0; step < 30; ++step) {
      const RECT r = RandomRect(random);
      const DROX_Shape other = ShapeOf({r, RandomRect(random), RandomRect(random)});
      const Pixels others = PixelsOf(other);
      // Both queries run before the edit, against the state left by the steps before it, so a
      // fault in an earlier step can also show up here.
      ASSERT_EQ(shape.IsContain(other), (others & ~model).none());
      ASSERT_EQ(shape.GetInterSectArea(other), static_cast<int>((others & model).count()));
      // Nine outcomes share seven branches: 6, 7 and 8 all insert, which keeps the region from
      // staying empty for long under the removals.
      switch (random() % 9) {
        case 0:
          shape.Remove(r);
          model &= ~PixelsOf(r);
          break;
        case 1:
          shape.Remove(other);
          model &= ~others;
          break;
        case 2:
          shape.Union(other);
          model |= others;
          break;
        case 3:
          shape.CreateSimmetricDifference(other);
          model ^= others;
          break;
        case 4:
          // An intersection with nothing in common returns false and leaves the region as it was,
          // so the model is narrowed only when pixels are shared.
          ASSERT_EQ(shape.InterSection(other), (model & others).any());
          if ((model & others).any()) model &= others;
          break;
        case 5:
          shape.Reduce(true);
          // Having an outline in place before the shape moves checks that later edits do not work
          // from a stale one. The two offsets cancel out, so the model does not change in this
          // branch.
          if constexpr (std::is_base_of_v<OutlinedShape, TypeParam>) shape.HasHole();  // traces the outline
          shape.Offset(3, -2);
          shape.Offset(-3, 2);
          break;
        default: shape.Insert(r); model |= PixelsOf(r);
      }
      ASSERT_EQ(PixelsOf(shape), model) << "round " << round << ", step " << step;
    }
  }
}

// Pieces are stacks that may touch each other, while parts are the separate areas of the region.
// Either list has to divide the whole region.
TEST(Region, PiecesAndPartsDivideTheRegion) {
  std::mt19937 random(2);
  for (int round = 0; round < 500; ++round) {
    DROX_PolyShape shape;
    for (int i = 0; i < 6; ++i) shape.Insert(RandomRect(random));
    shape.Remove(RandomRect(random));

    STL_EXT_SHAPE_LIST<DROX_Shape> pieces, parts;
    shape.ExtractShapes(pieces);
    shape.ExtractShapes2(parts);
    EXPECT_TRUE(std::ranges::all_of(pieces, &DROX_Shape::IsPizzaBox));
    EXPECT_EQ(parts.size() > 1, shape.HasSeveralParts());
    for (const auto& list : {pieces, parts}) {
      Pixels all;
      // With exclusive or, a pixel held by two pieces cancels out and the comparison fails, so
      // overlaps are caught as well as gaps.
      for (const DROX_Shape& piece : list) all ^= PixelsOf(piece);
      ASSERT_EQ(all, PixelsOf(shape));
    }
  }
}

// A stack, here called a pizza box, has one rectangle in each band, and each shares some width
// with the one above. Inserting in this mode may cover more than was asked for, to bridge a gap,
// but never less while the result is still a stack.
TEST(Region, PizzaModeKeepsOneStackOrSaysThatItDidNot) {
  std::mt19937 random(3);
  for (int round = 0; round < 1000; ++round) {
    DROX_Shape shape = ShapeOf({RandomRect(random), RandomRect(random)});
    for (int i = 0; i < 5; ++i) {
      const RECT r = RandomRect(random);
      const Pixels wanted = PixelsOf(shape) | PixelsOf(r);
      shape.Insert(r, true);
      // Once the region is no stack, the promise about covered pixels no longer holds, so the
      // round ends.
      if (!shape.IsPizzaBox()) break;
      ASSERT_TRUE((wanted & ~PixelsOf(shape)).none());

      // Both outlines give the stack back.
      DROX_PolyShape traced(shape);
      // One rebuild goes through nodes added singly, the other through a complete point list. Both
      // must give a stack with the same pixels.
      DROX_PolyShape by_nodes;
      for (const auto& node : traced.GetNodeArray()) by_nodes.AddNode(node);
      DROX_PolygonShape polygon, by_points;
      polygon.SetShape(shape);
      by_points.SetShape(polygon.GetPointArray());
      ASSERT_TRUE(by_nodes.IsPizzaBox() && by_points.IsPizzaBox());
      ASSERT_EQ(PixelsOf(by_nodes), PixelsOf(shape));
      ASSERT_EQ(PixelsOf(by_points), PixelsOf(shape));
    }
  }
}

// Ordinary insertion joins neighbours side by side but keeps touching bands apart, and a rectangle
// inside another still splits it at its bottom edge, here y 5. In pizza mode the gap between two
// rectangles is filled with the columns they share: 0 to 10 and 5 to 15 are bridged by 5 to 10. If
// they share none, the bridge has zero width, as in {9, 5, 9, 9}, and the result is no stack.
TEST(Region, InsertionGivesTheExpectedRectangles) {
  const struct {
    RECT first, second;
    bool pizza;
    Rects result;
    bool pizza_box = true;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {{0, 0, 20, 10}}},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {{0, 0, 10, 10}, {0, 10, 10, 20}}},
      {{0, 0, 10, 10}, {0, 5, 10, 20}, false, {{0, 0, 10, 20}}},
      {{0, 0, 10, 10}, {2, 2, 5, 5}, false, {{0, 0, 10, 5}, {0, 5, 10, 10}}},
      {{0, 0, 10, 10}, {0, 20, 10, 30}, true, {{0, 0, 10, 30}}},
      {{0, 0, 10, 10}, {5, 20, 15, 30}, true, {{0, 0, 10, 10}, {5, 10, 10, 20}, {5, 20, 15, 30}}},
      {{10, 0, 20, 10}, {0, 0, 40, 5}, true, {{0, 0, 40, 5}, {10, 5, 20, 10}}},
      {{9, 9, 16, 16}, {3, 1, 9, 5}, true, {{3, 1, 9, 5}, {9, 5, 9, 9}, {9, 9, 16, 16}}, false},
      {{0, 0, 5, 5}, {8, 5, 12, 9}, true, {{0, 0, 5, 5}, {8, 5, 12, 9}}, false},
  };
  // The braces around each case leave out the last member where the result is a stack, so its
  // default of true applies.
  for (const auto& c : cases) {
    DROX_Shape shape(c.first);
    shape.Insert(c.second, c.pizza);
    EXPECT_EQ(RectsOf(shape), c.result);
    EXPECT_EQ(shape.IsPizzaBox(), c.pizza_box);
  }
}

TEST(Region, InvertedRectanglesDoNoHarm) {
  std::mt19937 random(4);
  // The four coordinates are drawn independently, so left may exceed right, as in {7, 2, 3, 9}, or
  // equal it. No particular area is expected; the calls must finish and agree on whether anything
  // is left.
  const auto coordinate = [&] { return static_cast<int>(random() % 12); };
  for (int round = 0; round < 2000; ++round) {
    DROX_PolyShape shape;
    for (int i = 0; i < 6; ++i) shape.Insert({coordinate(), coordinate(), coordinate(), coordinate()}, i % 3 == 2);
    shape.Reduce(true);
    STL_EXT_SHAPE_LIST<DROX_Shape> parts;
    EXPECT_EQ(shape.ExtractShapes2(parts) == 0, shape.GetRectCount() == 0);
  }
}

// With the flag set, a removal that would break the stack returns false and changes nothing.
TEST(Region, RemovalCanRefuseToBreakTheStack) {
  DROX_Shape shape(RECT{0, 0, 4000, 4000});
  EXPECT_FALSE(shape.Remove(RECT{5, 5, 6, 6}, true));
  // The first rectangle alone would leave a stack, but the second cuts the region in two. The
  // unchanged area shows that the corner is not removed either.
  EXPECT_FALSE(shape.Remove(ShapeOf({{0, 0, 9, 9}, {0, 50, 4000, 60}}), true));
  EXPECT_EQ(shape.GetArea(), 4000 * 4000);
  // Without the flag the result is still false, but the pixel is gone.
  EXPECT_FALSE(shape.Remove(RECT{5, 5, 6, 6}));
  EXPECT_FALSE(shape.IsContain(RECT{0, 0, 4000, 4000})) << "one pixel is missing";
}

// A point or a segment of zero width may lie on the right or bottom edge, while extents follow the
// half-open rule.
TEST(Region, EdgesCountForPointsAndSegmentsOnly) {
  const DROX_Shape shape = ShapeOf(kLShape);
  float ratio;
  EXPECT_TRUE(shape.PtInShape({10, 10}));
  EXPECT_TRUE(shape.IsContain(RECT{0, 5, 10, 5}));
  // The segment at x 8 misses the narrow top and lies in the foot from y 5 to 10, so half its
  // length is contained.
  EXPECT_FALSE(shape.IsContain(RECT{8, 0, 8, 10}, ratio));
  EXPECT_EQ(ratio, 0.5f);

  int from = 0, to = 0;
  // Row 10 is already past the foot. Column 4 is past the top rectangle, which leaves only the
  // foot's span of 5 to 10.
  EXPECT_FALSE(shape.GetShapeExtent(10, from, to));
  EXPECT_TRUE(shape.GetShapeExtentVert(4, from, to));
  EXPECT_EQ(std::pair(from, to), std::pair(5, 10));
  POINT p{4, 2};
  // The nearest point may stay on the edge at x 4, but the horizontal search moves to the last
  // column inside, x 3.
  EXPECT_EQ(shape.GetNearestPoint(p), p);
  EXPECT_TRUE(shape.GetNearestPointHorz(p));
  EXPECT_EQ(p, (POINT{3, 2}));

  RECT left, right;
  // The foot reaches beyond the top only on the right, from column 4 to 10.
  EXPECT_EQ(shape.GetExtension(1, left, right, false), DROX_Shape::kExtendsRight);
  EXPECT_EQ(right, (RECT{4, 5, 10, 10}));
}

TEST(Region, SidesMove) {
  DROX_Shape shape = ShapeOf(kLShape);
  shape.IncTopSideTo(-2);
  // Moving the right side shifts the right end of both rectangles, 4 to 5 and 10 to 11, and not
  // just the outermost one.
  shape.IncRightSide(1);
  shape.IncBottomSide(-3);
  EXPECT_EQ(RectsOf(shape), (Rects{{0, -2, 5, 5}, {0, 5, 11, 7}}));
  // The bottom goes from 7 to -2, which is where the top now lies, so no height is left.
  shape.IncBottomSide(-9);
  EXPECT_TRUE(shape.IsShapeEmpty());
}

TEST(Outline, IsTracedClockwiseFromTheTopLeft) {
  const DROX_PolyShape shape(ShapeOf(kLShape));
  // The third number of a node is the index of the rectangle it belongs to: 0 for the top of the
  // L, 1 for the foot.
  const Circuit expected = {{0, 0, 0}, {4, 0, 0}, {4, 5, 0}, {10, 5, 1}, {10, 10, 1}, {0, 10, 1}};
  EXPECT_TRUE(std::ranges::equal(shape.GetNodeArray(), expected));
  EXPECT_EQ(shape.GetCornerPoint(DROX_PolyShape::TopRight)->Point(), (POINT{4, 0}));

  DROX_PolygonShape polygon;
  polygon.SetShape(shape);
  // The polygon starts at the same corner but runs the other way, down the left side first, and
  // stores steps between points. The six steps add up to zero because the outline is closed.
  EXPECT_EQ(polygon.GetVectArray(), (std::vector<POINT>{{0, 10}, {10, 0}, {0, -5}, {-6, 0}, {0, -5}, {-4, 0}}));
}

// The circuit built from nodes accepts the counterclockwise order, but the polygon built from
// points refuses a clockwise one and stays empty.
TEST(Outline, OnlyACircuitMayRunEitherWay) {
  DROX_PolyShape circuit;
  for (const POINT p : {POINT{0, 0}, {0, 10}, {10, 10}, {10, 0}}) circuit.AddNode({p.x, p.y});
  EXPECT_EQ(RectsOf(circuit), (Rects{{0, 0, 10, 10}}));

  DROX_PolygonShape polygon;
  polygon.SetShape(std::vector<POINT>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(polygon.IsShapeEmpty());
}

TEST(Outline, KnowsOfHolesAndOtherParts) {
  const DROX_PolyShape frame(ShapeOf(kFrame));
  EXPECT_TRUE(frame.HasHole());
  EXPECT_FALSE(frame.HasSeveralParts() || frame.IsPizzaBox());

  STL_EXT_SHAPE_LIST<DROX_Shape> parts;
  DROX_PolyShape(ShapeOf({{0, 0, 5, 5}, {10, 0, 15, 5}, {20, 0, 25, 5}})).ExtractShapes2(parts);
  std::vector<int> lefts;
  for (const DROX_Shape& part : parts) lefts.push_back(part.GetBoundRectangle().left);
  // The order of the extracted parts is checked too: the middle one comes first, then the left and
  // the right.
  EXPECT_EQ(lefts, (std::vector{10, 0, 20}));
}

// The even-odd rule at pixel centres, the naive judge of a rectilinear circuit.
Pixels PixelsInside(const std::vector<POINT>& circuit) {
  Pixels pixels;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      bool inside = false;
      for (size_t i = 0; i < circuit.size(); ++i) {
        const POINT a = circuit[i], b = circuit[(i + 1) % circuit.size()];
        if (a.x != b.x) continue;
        // Doubling the coordinates puts pixel centres on odd numbers and edges on even ones, so a
        // ray never meets a corner. For pixel (3, 4) in a square from 0 to 10, only the edge at x
        // 10 lies to the right, 20 against 7, and one crossing means inside.
        const bool crosses = 2 * y + 1 > 2 * std::min(a.y, b.y) && 2 * y + 1 < 2 * std::max(a.y, b.y);
        if (crosses && 2 * a.x > 2 * x + 1) inside = !inside;
      }
      if (inside) pixels.set(y * kSide + x);
    }
  }
  return pixels;
}

// A skyline of columns on a common floor, traced either way round, covers the pixels inside it; its traced outline
// builds the same region again.
TEST(Outline, ARandomCircuitCoversWhatIsInsideIt) {
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    const int floor = kSide - 1 - static_cast<int>(random() % 4);
    std::vector<POINT> circuit = {{1, floor}};
    int x = 1, height = -1;
    while (x < kSide - 4) {
      int top;
      // A column of the same height as the last would put points in the middle of a straight side.
      // Drawing again keeps each point a real corner.
      do top = static_cast<int>(random() % (floor - 1));
      while (top == height);
      circuit.push_back({x, top});
      // The loop ends once x reaches 20, and a column is at most 4 wide, so x stays at 23 or
      // below.
      x += 1 + static_cast<int>(random() % 4);
      circuit.push_back({x, top});
      height = top;
    }
    circuit.push_back({x, floor});
    if (round % 2) std::ranges::reverse(circuit);

    DROX_PolyShape shape;
    for (const POINT p : circuit) shape.AddNode({p.x, p.y});
    const Pixels inside = PixelsInside(circuit);
    ASSERT_EQ(PixelsOf(shape), inside) << "round " << round;

    // Going through the bare rectangles drops the outline that the added nodes left behind, so
    // this one has to be traced afresh.
    const DROX_PolyShape traced(ShapeOf(RectsOf(shape)));
    DROX_PolyShape rebuilt;
    std::vector<POINT> nodes;
    for (const auto& node : traced.GetNodeArray()) {
      rebuilt.AddNode(node);
      nodes.push_back(node.Point());
    }
    ASSERT_EQ(PixelsInside(nodes), inside) << "round " << round;
    ASSERT_EQ(PixelsOf(rebuilt), inside) << "round " << round;
  }
}

// The naive judge of parts and holes: pixels joined through their sides, and the background pixels that no path
// through the background joins to the border.
struct PixelParts {
  std::vector<Pixels> parts;  // in the order of their first pixels, row by row
  Pixels holes;               // of all parts
  bool pinched = false;       // two pixels meet at a corner only, where tracing may go either way

  explicit PixelParts(const Pixels& region) {
    const auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide && region[y * kSide + x]; };
    for (int y = -1; y < kSide; ++y) {
      for (int x = -1; x < kSide; ++x) {
        // The window of two by two pixels is a pinch when exactly one diagonal is filled.
        const bool a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
        pinched |= (a && d && !b && !c) || (b && c && !a && !d);
      }
    }
    Pixels seen;
    for (int i = 0; i < kSide * kSide; ++i) {
      if (region[i] && !seen[i]) parts.push_back(Flood(region, i, seen));
    }
    Pixels outside;
    for (int i = 0; i < kSide; ++i) {
      // Background that reaches none of the four borders is enclosed, and that is what makes it a
      // hole.
      for (const int border : {i, i * kSide, (kSide - 1) * kSide + i, i * kSide + kSide - 1}) {
        if (!region[border] && !outside[border]) outside |= Flood(~region, border, seen);
      }
    }
    holes = ~region & ~outside;
  }

  // Collects the pixels of the set that are joined to the first one through their sides; diagonal
  // neighbours do not count. `seen` gathers the pixels of successive calls, so a caller can find
  // the next unvisited start.
  static Pixels Flood(const Pixels& set, int first, Pixels& seen) {
    Pixels part;
    std::vector<int> stack = {first};
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      // A pixel can be pushed by several neighbours before it is taken from the stack, so repeats
      // are dropped here.
      if (part[i]) continue;
      part.set(i);
      seen.set(i);
      const int x = i % kSide, y = i / kSide;
      for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
        if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && set[ny * kSide + nx]) stack.push_back(ny * kSide + nx);
      }
    }
    return part;
  }

  // A part with its holes filled.
  Pixels Filled(const Pixels& part) const {
    Pixels filled = part;
    Pixels seen;
    for (int i = 0; i < kSide * kSide; ++i) {
      if (holes[i] && !seen[i]) {
        const Pixels hole = Flood(holes, i, seen);
        // Shifting by 1 or by a row length gives the four neighbours. The shift cannot wrap into
        // another row, because background pixels in the border columns are never holes.
        const Pixels grown = hole | (hole << 1) | (hole >> 1) | (hole << kSide) | (hole >> kSide);
        if ((grown & part).any()) filled |= hole;
      }
    }
    return filled;
  }
};

// The outline traced from random rectangles encloses the part that holds the region's first pixel, with its holes,
// and the region reports its holes and its other parts as the pixels show them. The first set is drawn: a frame with
// a second part beside it on the rows of its hole, whose corners lie left of all the frame's sides on those rows.
TEST(Outline, TracingFindsThePartsAndHolesThatPixelsShow) {
  std::mt19937 random(11);
  int judged = 0;
  for (int round = 0; round < 3000; ++round) {
    Rects rects;
    // The frame is moved 4 to the right, so its hole covers columns 7 to 10 on rows 3 to 6, the
    // same rows as the second part at columns 0 to 2.
    if (round == 0) {
      for (const RECT& r : kFrame) rects.push_back(Offset(r, 4, 0));
      rects.push_back({0, 3, 2, 6});
    }
    for (int n = round == 0 ? 0 : 1 + static_cast<int>(random() % 6); n > 0; --n) rects.push_back(RandomRect(random));
    const DROX_PolyShape shape(ShapeOf(rects));
    const Pixels region = PixelsOf(shape);
    const PixelParts pixels(region);
    // Where two pixels meet only at a corner, the pixels do not settle how the outline runs, so
    // such shapes are not judged.
    if (pixels.pinched || pixels.parts.empty()) continue;
    ++judged;

    std::vector<POINT> nodes;
    for (const auto& node : shape.GetNodeArray()) nodes.push_back(node.Point());
    const Pixels& first = pixels.parts.front();
    ASSERT_EQ(PixelsInside(nodes), pixels.Filled(first)) << "round " << round;
    ASSERT_EQ(shape.HasHole(), (pixels.Filled(first) & ~first).any()) << "round " << round;
    ASSERT_EQ(shape.HasSeveralParts(), pixels.parts.size() > 1) << "round " << round;

    STL_EXT_SHAPE_LIST<DROX_Shape> parts;
    ASSERT_EQ(shape.ExtractShapes2(parts), std::ssize(pixels.parts)) << "round " << round;
    for (const DROX_Shape& part : parts) {
      // Equal counts alone would accept a wrong division, so each extracted part must also match
      // one flooded part exactly.
      ASSERT_TRUE(std::ranges::count(pixels.parts, PixelsOf(part)) == 1) << "round " << round;
    }
  }
  // Guards against a test that passes because nearly all rounds were skipped.
  EXPECT_GT(judged, 1000);
}

TEST(Outline, CornersMove) {
  const Rects square = {{0, 0, 10, 10}};
  const Rects dumbbell = {{0, 0, 3, 1}, {7, 0, 10, 1}, {0, 1, 10, 2}, {0, 2, 3, 3}, {7, 2, 10, 3}};
  const struct {
    Rects before;
    int node;
    POINT shift;
    int snap;
    bool with_rect;
    Rects after;
    RECT changed;
  } cases[] = {
      {square, 1, {5, 0}, 0, false, {{0, 0, 15, 10}}, {10, 0, 15, 10}},
      {square, 1, {-4, 0}, 0, false, {{0, 0, 6, 10}}, {6, 0, 10, 10}},
      {square, 2, {5, 5}, 0, false, {{0, 0, 15, 15}}, {0, 0, 15, 15}},
      {kLShape, 1, {6, 4}, 2, false, {{0, 5, 10, 10}}, {0, 0, 10, 5}},
      {dumbbell, 2, {0, 1}, 0, false, dumbbell, {3, 1, 7, 2}},
      {kLShape, 1, {2, 0}, 0, true, {{0, 0, 6, 5}, {0, 5, 10, 10}}, {4, 0, 6, 5}},
      {kLShape, 1, {-5, 0}, 0, true, {{0, 5, 10, 10}}, {0, 0, 4, 5}},
      {kLShape, 4, {2, 3}, 0, true, {{0, 0, 4, 5}, {0, 5, 12, 13}}, {0, 5, 12, 13}},
  };
  for (const auto& c : cases) {
    DROX_PolyShape circuit(ShapeOf(c.before));
    DROX_PolygonShape polygon;
    polygon.SetShape(circuit);
    // The polygon runs the other way round, so its vector i ends at node count - 1 - i. In the
    // square, node 1 at (10, 0) is the end of vector 2.
    const int vector = circuit.GetNodeCount() - 1 - c.node;
    const auto [dx, dy] = c.shift;
    RECT changed[2];
    EXPECT_EQ(c.with_rect ? circuit.MoveNodeWithRect(c.node, dx, dy, &changed[0])
                          : circuit.MoveNode(c.node, dx, dy, &changed[0], c.snap),
              c.before != c.after);
    EXPECT_EQ(c.with_rect ? polygon.MovePointWithRect(vector, dx, dy, &changed[1])
                          : polygon.MovePoint(vector, dx, dy, &changed[1], c.snap),
              c.before != c.after);
    EXPECT_EQ(PixelsOf(circuit), PixelsOf(ShapeOf(c.after)));
    EXPECT_EQ(PixelsOf(polygon), PixelsOf(circuit));
    EXPECT_TRUE(changed[0] == c.changed && changed[1] == c.changed);
  }
}

// A corner moved by the rules on pixels: the strips swept by its two sides are cut away where they overlap the region
// and added where they do not, one that is added losing what the other, cut away, covers across it; a move that would
// leave a hole or a second part is taken back. The regions are drawn at random within a margin to move into.
TEST(Outline, RandomCornerMovesFollowThePixelRules) {
  std::mt19937 random(29);
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  const auto pixels_of = [](const RECT& r) { return IsEmpty(r) ? Pixels() : PixelsOf(r); };
  // The box of what `cut` leaves of `r` when it reaches right across it, else `r` as it is.
  const auto box_of_difference = [&](const RECT& r, const RECT& cut) {
    const Pixels rest = pixels_of(r) & ~pixels_of(cut);
    const bool across = (cut.left <= r.left && cut.right >= r.right) || (cut.top <= r.top && cut.bottom >= r.bottom);
    if (rest.none()) return RECT{};
    if (!across || !IsOverlapRects(r, cut)) return r;
    RECT box = kInvertedRect;
    for (int i = 0; i < kSide * kSide; ++i) {
      if (rest[i]) box = BoundingBox(box, RECT{i % kSide, i / kSide, i % kSide + 1, i / kSide + 1});
    }
    return box;
  };
  int judged = 0, refused = 0;
  for (int round = 0; round < 4000; ++round) {
    DROX_Shape drawn;
    // Corners fall between 5 and 20, so a shift of up to 4 keeps the strips between 1 and 24,
    // inside the bitmap.
    for (int n = between(1, 4); n > 0; --n)
      drawn.Insert(RectOfSize({between(1, 8), between(1, 8)}, {between(5, 12), between(5, 12)}));
    DROX_PolyShape shape(drawn);
    const Pixels before = PixelsOf(shape);
    // The rules are judged only from a single part without holes, so any hole or second part found
    // afterwards comes from the move.
    if (const PixelParts parts(before); parts.pinched || parts.parts.size() != 1 || parts.holes.any()) continue;
    std::vector<POINT> nodes;
    for (const auto& node : shape.GetNodeArray()) nodes.push_back(node.Point());
    // A snap of 0 turns snapping off, because no distance is less than 0.
    const int index = between(0, static_cast<int>(nodes.size()) - 1), snap = between(0, 1) * 3;
    POINT shift = {between(-4, 4), between(-4, 4)};
    if (shift.x == 0 && shift.y == 0) continue;

    const POINT corner = nodes[index];
    const POINT previous = nodes[(index + nodes.size() - 1) % nodes.size()], next = nodes[(index + 1) % nodes.size()];
    int nearest = -1, least = INT_MAX;
    for (int j = 0; j < std::ssize(nodes); ++j) {
      const int dx = std::abs(nodes[j].x - corner.x - shift.x), dy = std::abs(nodes[j].y - corner.y - shift.y);
      // The corner itself is left out, and with equal distances the earlier node wins because the
      // comparison is strict.
      if (j != index && dx < snap && dy < snap && dx + dy < least) least = dx + dy, nearest = j;
    }
    if (nearest >= 0) shift = {nodes[nearest].x - corner.x, nodes[nearest].y - corner.y};
    // These are the far ends of the vertical and the horizontal side that meet at the corner,
    // whichever of the two neighbours lies on each.
    const int far_y = previous.x == corner.x ? previous.y : next.y,
              far_x = previous.y == corner.y ? previous.x : next.x;
    // When the corner moves toward the far end of a side, the strip still reaches back to the old
    // corner; otherwise it extends to the new one. With the corner at (10, 10) and far_y at 0, the
    // shift (2, -3) sweeps {10, 0, 12, 10}, and (2, 3) sweeps {10, 0, 12, 13}.
    const bool toward_y = (shift.y < 0 && far_y < corner.y) || (shift.y > 0 && far_y >= corner.y);
    const bool toward_x = (shift.x < 0 && far_x < corner.x) || (shift.x > 0 && far_x >= corner.x);
    const int yy = toward_y ? corner.y : corner.y + shift.y, xx = toward_x ? corner.x : corner.x + shift.x;
    RECT strips[2] = {{std::min(corner.x, corner.x + shift.x), std::min(far_y, yy),
                       std::max(corner.x, corner.x + shift.x), std::max(far_y, yy)},
                      {std::min(far_x, xx), std::min(corner.y, corner.y + shift.y), std::max(far_x, xx),
                       std::max(corner.y, corner.y + shift.y)}};
    bool inside[2];
    for (int i = 0; i < 2; ++i) inside[i] = (pixels_of(strips[i]) & before).any();
    // Only an added strip is trimmed, and only when the other one is cut away. The two conditions
    // exclude each other, so the second never sees a strip altered by the first.
    if (inside[1] && !inside[0]) strips[0] = box_of_difference(strips[0], strips[1]);
    if (inside[0] && !inside[1]) strips[1] = box_of_difference(strips[1], strips[0]);
    Pixels after = before;
    RECT changed = kInvertedRect;
    for (int i = 0; i < 2; ++i) {
      // A shift along one axis leaves the other strip without width or height.
      if (IsEmpty(strips[i])) continue;
      after = inside[i] ? after & ~pixels_of(strips[i]) : after | pixels_of(strips[i]);
      changed = BoundingBox(changed, strips[i]);
    }
    const PixelParts parts(after);
    if (parts.pinched) continue;
    // A region that vanishes has no parts and counts as kept; only a second part or a hole undoes
    // the move.
    const bool kept = parts.parts.size() <= 1 && parts.holes.none();

    RECT reported;
    // The changed area is compared for refused moves as well, since it describes the attempt and
    // not the result.
    ASSERT_EQ(shape.MoveNode(index, shift.x, shift.y, &reported, snap), kept) << "round " << round;
    ASSERT_EQ(PixelsOf(shape), kept ? after : before) << "round " << round;
    if (!IsEmpty(changed)) {
      ASSERT_TRUE(reported == changed) << "round " << round;
    }
    ++judged;
    refused += !kept;
  }
  EXPECT_GT(judged, 1500);
  EXPECT_GT(refused, 30);
}

// The sides through a traced node moved by the rules on the rectangles: the run of sides on the node's line, the
// clamps by the run's own rectangles and by the first side in the way, the move, then the emptied and the isolated
// rectangles dropped.
TEST(Outline, RandomSideMovesFollowTheRectangleRules) {
  std::mt19937 random(37);
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  const auto overlap = [](int a0, int a1, int b0, int b1) { return std::max(a0, b0) < std::min(a1, b1); };
  // Across the vertical line `x`, or with `rows` false the horizontal line `x`; returns the swept area.
  const auto move_run = [&](Rects& rects, int first, int x, int dx, bool rows) {
    // These accessors swap the axes, so the same steps serve vertical and horizontal sides. The
    // first two return references because the move writes through them.
    const auto low = [&](RECT& r) -> int& { return rows ? r.left : r.top; };
    const auto high = [&](RECT& r) -> int& { return rows ? r.right : r.bottom; };
    const auto along_low = [&](const RECT& r) { return rows ? r.top : r.left; };
    const auto along_high = [&](const RECT& r) { return rows ? r.bottom : r.right; };
    int top = along_low(rects[first]), bottom = along_high(rects[first]);
    std::vector<bool> member(rects.size());
    // Each rectangle that joins may lengthen the run, which can bring in one that was passed over
    // before, so the scan repeats until nothing is added.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < rects.size(); ++i) {
        RECT& r = rects[i];
        if (member[i] || (low(r) != x && high(r) != x) || !overlap(along_low(r), along_high(r), top, bottom)) continue;
        member[i] = grew = true;
        top = std::min(top, along_low(r)), bottom = std::max(bottom, along_high(r));
      }
    }
    for (size_t i = 0; i < rects.size(); ++i) {
      RECT& r = rects[i];
      if (!member[i]) continue;
      // No side may pass the opposite side of its own rectangle. A rectangle from 0 to 4 whose
      // right side is to move by -5 gets -4 and ends up empty.
      if (low(r) == x && dx > 0) dx = std::min(dx, high(r) - x);
      if (high(r) == x && dx < 0) dx = std::max(dx, low(r) - x);
    }
    for (RECT& r : rects) {
      if (!overlap(along_low(r), along_high(r), top, bottom)) continue;
      // The run also stops at the first facing side strictly between its old and new position, so
      // it can touch another rectangle but not enter it.
      if (dx < 0 && high(r) > x + dx && high(r) < x) dx = high(r) - x;
      if (dx > 0 && low(r) > x && low(r) < x + dx) dx = low(r) - x;
    }
    if (dx == 0) return RECT{};
    for (RECT& r : rects) {
      if ((low(r) != x && high(r) != x) || !overlap(along_low(r), along_high(r), top, bottom)) continue;
      (low(r) == x ? low(r) : high(r)) += dx;
    }
    const RECT swept{std::min(x, x + dx), top, std::max(x, x + dx), bottom};
    return rows ? swept : Transposed(swept);
  };
  int judged = 0;
  for (int round = 0; round < 4000; ++round) {
    DROX_Shape drawn;
    for (int n = between(1, 4); n > 0; --n) {
      drawn.Insert(RectOfSize({between(1, 8), between(1, 8)}, {between(5, 10), between(5, 10)}));
    }
    DROX_PolyShape shape(drawn);
    const auto nodes = shape.GetNodeArray();
    const int index = between(0, static_cast<int>(nodes.size()) - 1);
    const auto node = nodes[index];
    const int dx = between(-5, 5), dy = between(-5, 5);
    if ((dx == 0 && dy == 0) || node.rect < 0) continue;

    Rects rects(shape.GetRectArray().begin(), shape.GetRectArray().end());
    // The horizontal move works on the rectangles as the vertical one left them. Empty ones stay
    // in the list until both are done, because node.rect is an index into it.
    RECT changed = velmora::Union(move_run(rects, node.rect, node.x, dx, true), RECT{});
    changed = velmora::Union(changed, move_run(rects, node.rect, node.y, dy, false));
    if (std::erase_if(rects, IsEmpty) > 0) std::ranges::sort(rects);
    const auto shares_a_side = [&](const RECT& a, const RECT& b) {
      // Touching at a corner is not enough, since the overlap has to have a positive length.
      return ((a.right == b.left || a.left == b.right) && overlap(a.top, a.bottom, b.top, b.bottom)) ||
             ((a.bottom == b.top || a.top == b.bottom) && overlap(a.left, a.right, b.left, b.right));
    };
    // The last rectangle is kept even though it has no neighbour. After an erasure the index
    // stays, because the next rectangle has moved into its place.
    for (size_t i = 0; i < rects.size() && rects.size() > 1;) {
      if (std::ranges::any_of(rects, [&](const RECT& other) { return shares_a_side(rects[i], other); })) {
        ++i;
      } else {
        changed = velmora::Union(changed, rects[i]);
        rects.erase(rects.begin() + i);
      }
    }

    RECT reported;
    // The call must return true even when the clamps leave nothing to move.
    ASSERT_TRUE(shape.MoveNodeWithRect(index, dx, dy, &reported)) << "round " << round;
    ASSERT_EQ(PixelsOf(shape), PixelsOf(ShapeOf(rects))) << "round " << round;
    if (!IsEmpty(changed)) {
      ASSERT_TRUE(reported == changed) << "round " << round;
    }
    ++judged;
  }
  EXPECT_GT(judged, 2500);
}

TEST(Outline, GrowsAndShrinks) {
  DROX_PolyShape shape(RECT{5, 5, 15, 15});
  shape.InflateShape(1, 2);
  // The first number widens left and right, the second top and bottom: 5 to 15 becomes 4 to 16
  // across and 3 to 17 down.
  EXPECT_EQ(PixelsOf(shape), PixelsOf(RECT{4, 3, 16, 17}));
  shape.DeflateShape(2, 2);
  EXPECT_EQ(PixelsOf(shape), PixelsOf(RECT{6, 5, 14, 15}));

  // Any outline: the band along each of its edges, as the edges were before, is added or cut away.
  std::mt19937 random(43);
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  for (int round = 0; round < 500; ++round) {
    DROX_Shape drawn;
    for (int n = between(1, 4); n > 0; --n) {
      drawn.Insert(RectOfSize({between(1, 8), between(1, 8)}, {between(4, 11), between(4, 11)}));
    }
    DROX_PolyShape grown(drawn);
    const int dx = between(0, 3), dy = between(0, 3);
    Pixels bands;
    // The nodes are copied before the shape grows, because the bands belong to the old edges.
    const auto nodes = grown.GetNodeArray();
    for (size_t i = 0; i < nodes.size(); ++i) {
      const POINT a = nodes[i].Point(), b = nodes[(i + 1) % nodes.size()].Point();
      const RECT band{std::min(a.x, b.x) - dx, std::min(a.y, b.y) - dy, std::max(a.x, b.x) + dx,
                      std::max(a.y, b.y) + dy};
      // A vertical edge has an empty band when dx is 0, and a horizontal one when dy is 0.
      if (!IsEmpty(band)) bands |= PixelsOf(band);
    }
    const Pixels before = PixelsOf(grown);
    DROX_PolyShape shrunk(grown);
    grown.InflateShape(dx, dy);
    shrunk.DeflateShape(dx, dy);
    ASSERT_EQ(PixelsOf(grown), before | bands) << "round " << round;
    // Growing adds the bands and shrinking removes them, so both results come from one set of
    // pixels.
    ASSERT_EQ(PixelsOf(shrunk), before & ~bands) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora
