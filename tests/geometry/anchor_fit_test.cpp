/*
 * Takes known maps, pushes page points through them and checks that the anchor fits of CTransform
 * find those maps again. A test draws points from PagePoints, carries them through a true matrix
 * with Mapped, hands both lists to a fit and measures with Error how far the result strays from
 * the truth. The fits differ in their signatures, so small adapters such as Exact and BestTwo
 * bring them to the one shape of Fit, which lets a table of cases run them in one loop. Other
 * tests spoil the pairs with outliers, repeated points or points on a line, and check which
 * anchors are kept or that the fit is refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "geometry/transform/transform.h"
#include "support/log.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using PointList = std::vector<CTPoint>;
using Fit = std::function<bool(CTransform&, const PointList&, const PointList&)>;

constexpr double kTolerance = 0.01;  // pixels
// The first three numbers give the image x and the next three the image y, each as a factor of x,
// a factor of y and an offset: (200, 240) becomes (217.5, 200). The last two are the projective
// terms, 0 in the maps that keep parallels parallel.
constexpr TransformMatrix kShift = {1, 0, 17.5, 0, 1, -40, 0, 0};
constexpr TransformMatrix kAxes = {1.5, 0, 17, 0, 0.75, -40, 0, 0};
// A similarity needs equal factors on the diagonal and opposite ones beside it, here 1.2 and 1.2,
// 0.1 and -0.1. Changing one of the four alone would make it a general affine map, which a fit
// from two pairs cannot recover.
constexpr TransformMatrix kSimilar = {1.2, 0.1, 30, -0.1, 1.2, -12, 0, 0};
constexpr TransformMatrix kAffine = {1.1, 0.08, 30, -0.05, 0.93, -12, 0, 0};
constexpr TransformMatrix kProjective = {1.1, 0.08, 30, -0.05, 0.93, -12, 4e-5, -7e-5};

// Cuts the list to its first points, so the order matters: the first three do not lie on one line
// and can fix an affine map. A count above 7 would pad the list with default points.
PointList PagePoints(size_t count) {
  PointList points = {{200, 240}, {2300, 3200}, {2200, 180}, {160, 3300}, {1300, 900}, {700, 2000}, {1900, 1500}};
  points.resize(count);
  return points;
}

PointList Mapped(const TransformMatrix& matrix, PointList points) {
  for (CTPoint& p : points) p = MapPoint(matrix.data(), p);
  return points;
}

// The casts drop fractions. Under kAxes nothing is lost, because the x values of PagePoints are
// even and the y values multiples of 4: (200, 240) maps to exactly (317, 140). New points or
// another map could add rounding errors larger than kTolerance.
std::vector<POINT> Pixels(const PointList& points) {
  std::vector<POINT> pixels;
  for (const CTPoint& p : points) pixels.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
  return pixels;
}

// The largest error, in either direction, at the corners of a page.
double Error(const CTransform& fit, const TransformMatrix& truth) {
  // Both directions are measured, so a fit whose forward map is right but whose inverse is stale
  // or wrong still fails. The corners lie outside the anchors, where an error in scale or angle
  // shows up enlarged.
  double error = 0;
  for (const CTPoint p : {CTPoint(0, 0), CTPoint(2480, 0), CTPoint(0, 3508), CTPoint(2480, 3508)}) {
    const CTPoint image = MapPoint(truth.data(), p);
    error = std::max({PointDistance(fit.XY2UV(p), image), PointDistance(fit.UV2XY(image), p), error});
  }
  return error;
}

// Fills the anchor arrays of the transform directly, past any choice among the pairs. Nothing here
// checks the lengths, so the lists must fit those arrays; the tests pass four pairs at most.
bool Exact(CTransform& transform, const PointList& object, const PointList& image) {
  std::ranges::copy(object, transform.xy.begin());
  std::ranges::copy(image, transform.uv.begin());
  transform.nAnchors = static_cast<int>(object.size());
  return transform.SetAnchorCoords();
}

// The count that Choose returns must be stored before the fit, since SetAnchorCoords without
// arguments is given no other count.
bool Chosen(CTransform& transform, const PointList& object, const PointList& image) {
  transform.nAnchors = transform.Choose(object, image);
  return transform.SetAnchorCoords();
}

bool General(CTransform& t, const PointList& from, const PointList& to) { return t.SetAnchorCoords(from, to); }
bool Robust(CTransform& t, const PointList& from, const PointList& to) {
  return t.SetAnchorCoordsR(from, to, nullptr, nullptr);
}
// Only bare pointers are passed, so the fit cannot see how long the lists are; each must hold at
// least two points.
bool TwoPairs(CTransform& t, const PointList& from, const PointList& to) {
  return t.SetAnchorCoords2s(from.data(), to.data());
}
bool BestTwo(CTransform& t, const PointList& from, const PointList& to) {
  return t.SetAnchorCoords2(Pixels(from), Pixels(to));
}

struct Recovery {
  Fit fit;
  TransformMatrix truth;
  size_t pairs;
};

TEST(AnchorFit, EachFitRecoversAMapOfItsKind) {
  // The number of pairs goes with the richest map they can fix: one a shift, two a similarity,
  // three an affine map, four a projective one. The cases with 7 pairs give a fit more than it
  // needs, all in agreement.
  const Recovery cases[] = {
      {Exact, kShift, 1},
      {Exact, kSimilar, 2},
      {Exact, kAffine, 3},
      {Exact, kProjective, 4},
      {&CTransform::SetAnchorCoordsM2, kSimilar, 7},
      {&CTransform::SetAnchorCoordsM3, kAffine, 7},
      {&CTransform::SetAnchorCoordsM4, kProjective, 7},
      {General, kShift, 1},
      {General, kSimilar, 2},
      {General, kAffine, 3},
      {General, kProjective, 4},
      {Chosen, kAffine, 3},
      {Robust, kAffine, 3},
      {TwoPairs, kAxes, 2},
      {BestTwo, kAxes, 3},
      {&CTransform::SetAnchorCoordsShiftAndScale, kAxes, 7},
      {&CTransform::SetAnchorCoordsP, kAxes, 7},
  };
  for (const Recovery& test : cases) {
    SCOPED_TRACE(&test - cases);
    CTransform transform;
    EXPECT_TRUE(test.fit(transform, PagePoints(test.pairs), Mapped(test.truth, PagePoints(test.pairs))));
    EXPECT_LT(Error(transform, test.truth), kTolerance);
  }
}

// Log readers follow a fit under its own name, with its pairs in single precision and the anchors that it chose.
TEST(AnchorFit, TheFitIsLoggedUnderItsName) {
  const test::TempFolder folder;
  // Near this value single-precision numbers are 0.125 apart, so 1234567.89 is logged as
  // 1234567.875, and its image 1234585.39 as 1234585.375.
  const PointList object = {{1234567.89, 2}};
  const std::vector<POINT> pixels = {{1, 2}, {3, 4}};
  CTransform fit;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_TRUE(fit.SetAnchorCoords(3, object, Mapped(kShift, object)));
  EXPECT_TRUE(fit.SetAnchorCoords(2, pixels, pixels));
  SetLogFile("");
  const std::string log = folder.Read("log");
  EXPECT_THAT(log, testing::HasSubstr(">CTransform::SetAnchorCoords(r=3, n=1, pObjectPoints="));
  EXPECT_THAT(log, testing::HasSubstr(">CTransform::SetAnchorCoords(r=2, n=2, pObjectPoints="));
  const std::string pair =
      "CTransform::SetAnchorCoords: xy0(1,1234567.875000,2.000000),uv0(1,1234585.375000,-38.000000)";
  // Once as given and once as chosen.
  EXPECT_THAT(log, testing::HasSubstr(pair));
  // Different first and last positions prove that the line occurs at least twice.
  EXPECT_NE(log.find(pair), log.rfind(pair));
  EXPECT_THAT(log, testing::HasSubstr("CTransform::SetAnchorCoords: xy0(0,3,4),uv0(0,3,4)"));
  EXPECT_THAT(log, testing::HasSubstr("CTransform::SetAnchorCoords Return 0x0"));
  // The least-squares fit through both pairs says, in a line of its own name, that it succeeded.
  EXPECT_THAT(log, testing::ContainsRegex("\\[[0-9]+\\] CTransform::SetAnchorCoordsM2: Return TRUE"));
}

TEST(AnchorFit, RobustFitsIgnoreAnOutlier) {
  const Recovery cases[] = {{Robust, kSimilar, 7}, {Chosen, kProjective, 7}, {BestTwo, kAxes, 5}};
  for (const Recovery& test : cases) {
    // Each pair takes its turn as the outlier, so a fit cannot pass by favouring or ignoring a
    // fixed position in the list.
    for (size_t outlier = 0; outlier < test.pairs; ++outlier) {
      SCOPED_TRACE(testing::Message() << &test - cases << ", " << outlier);
      PointList image = Mapped(test.truth, PagePoints(test.pairs));
      // The shift moves the image point about 322 pixels, far beyond kTolerance, so even a small
      // share of it in the fit would show.
      image[outlier] = image[outlier] + CTVector{260, -190};
      CTransform transform;
      EXPECT_TRUE(test.fit(transform, PagePoints(test.pairs), image));
      EXPECT_LT(Error(transform, test.truth), kTolerance);
    }
  }
}

// Three pairs on one line in the object say nothing across it, and their fit is no map to score, however near to a
// similarity it comes: with an outlier among them it would explain no other pair.
TEST(AnchorFit, RobustFitsLookPastAnOutlierOnALine) {
  PointList object = PagePoints(7);
  // The added point (1250, 1720) is the middle of the first two, which makes one triple of the
  // eight points collinear. The outliers tried are one end of that triple and its middle.
  object.push_back({(object[0].x + object[1].x) / 2, (object[0].y + object[1].y) / 2});
  for (const size_t outlier : {size_t{0}, object.size() - 1}) {
    SCOPED_TRACE(outlier);
    PointList image = Mapped(kSimilar, object);
    image[outlier] = image[outlier] + CTVector{260, -190};
    CTransform transform;
    int triple[3] = {};
    EXPECT_TRUE(transform.SetAnchorCoordsR(object, image, triple, nullptr));
    EXPECT_LT(Error(transform, kSimilar), kTolerance);
    EXPECT_THAT(triple, testing::Not(testing::Contains(static_cast<int>(outlier))));
  }

  // Anchors that all lie on one line still fix a similarity.
  PointList line;
  for (int i = 0; i < 5; ++i) line.push_back({300.0 + 400 * i, 200.0 + 550 * i});
  CTransform transform;
  EXPECT_TRUE(transform.SetAnchorCoordsR(line, Mapped(kSimilar, line), nullptr, nullptr));
  EXPECT_LT(Error(transform, kSimilar), kTolerance);
}

// The robust fit scores its triple by how near the map comes to a similarity: the cube of the scale ratio times the
// fourth power of one less the axes' cosine. Scales of 1.5 and 0.75 on perpendicular axes give 0.5 cubed.
TEST(AnchorFit, RobustQualityScoresTheChosenTriple) {
  const struct {
    TransformMatrix truth;
    size_t pairs;
    // With exactly three pairs the expected quality is 1 even for kAxes, which scores 0.125 with
    // six: there is then only one triple to take.
    double quality;
  } cases[] = {{kSimilar, 6, 1}, {kAxes, 6, 0.125}, {kAxes, 3, 1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    CTransform transform;
    double quality = -1;
    int triple[3] = {};
    EXPECT_TRUE(transform.SetAnchorCoordsR(PagePoints(test.pairs), Mapped(test.truth, PagePoints(test.pairs)), triple,
                                           &quality));
    EXPECT_NEAR(quality, test.quality, 1e-9);
    EXPECT_LT(Error(transform, test.truth), kTolerance);
  }
}

TEST(AnchorFit, TheModelLimitAndThePointsCapTheFit) {
  const PointList object = PagePoints(5);
  CTransform transform;
  // The pairs come from a projective map, so an affine fit cannot match them and no error is
  // measured; only the absence of projective terms is checked.
  ASSERT_TRUE(transform.SetAnchorCoords(CTransform::kAffine, object, Mapped(kProjective, object)));
  EXPECT_TRUE(transform.Is2D());

  const PointList on_a_line = {{0, 0}, {100, 50}, {300, 150}, {900, 450}};
  EXPECT_EQ(AnchorRank(on_a_line), 2);
  // Neither limit decides the result here: points on one line have rank 2, and the similarity is
  // expected back under the lowest limit as under the highest.
  for (const int limit : {CTransform::kShift, CTransform::kProjective}) {
    ASSERT_TRUE(transform.SetAnchorCoords(limit, on_a_line, Mapped(kSimilar, on_a_line)));
    EXPECT_LT(Error(transform, kSimilar), kTolerance);
  }
}

TEST(AnchorFit, DirectionsServeAsAnchors) {
  const CTPoint across = CTPoint::Direction(1, 0), down = CTPoint::Direction(0, 1), p(300, 400), q(1500, 2500);
  // A similarity keeps directions at infinity, while kProjective brings them to ordinary points:
  // (1, 0) lands at 1.1 / 4e-5 = 27500 and -0.05 / 4e-5 = -1250. Both kinds of image anchor are
  // thus covered.
  for (const TransformMatrix& truth : {kSimilar, kProjective}) {
    for (const PointList& object : {PointList{p, across}, {p, q, across}, {p, across, down}, {p, across, q, down}}) {
      SCOPED_TRACE(testing::Message() << object.size() << " anchors, " << truth[6]);
      const PointList image = Mapped(truth, object);
      CTransform transform;
      ASSERT_TRUE(transform.SetAnchorCoords(object, image));
      EXPECT_EQ(transform.nAnchors, std::ssize(object));
      // Seen from p, each anchor lies in the right direction; ordinary ones lie in the right place.
      for (size_t i = 1; i < object.size(); ++i) {
        double cosine, sine;
        AngleBetween(&cosine, &sine, VectorBetween(transform.XY2UV(object[i]), image[0]),
                     VectorBetween(image[i], image[0]));
        // A sine of 0 accepts vectors that point the same way or opposite ways, which for a point
        // at infinity mean the same point.
        EXPECT_NEAR(sine, 0, 1e-6);
        if (image[i].AtInfinity()) continue;
        EXPECT_LT(PointDistance(transform.XY2UV(object[i]), image[i]), kTolerance);
      }
      EXPECT_LT(PointDistance(transform.XY2UV(p), image[0]), kTolerance);
    }
  }
}

TEST(AnchorFit, DegenerateInputIsRefusedAndLeavesTheIdentity) {
  // The collinear points follow y = 3x, but decimals such as 0.1 are not exact in binary, so a fit
  // must refuse them even where rounding leaves a tiny determinant.
  const PointList repeated(4, {10.1, 20.3}), on_a_line = {{0.1, 0.3}, {10.1, 30.3}, {20.1, 60.3}, {70.1, 210.3}};
  const PointList in_a_column = {{0.7, 1}, {0.7, 5}, {0.7, 9}};
  const std::pair<Fit, PointList> cases[] = {
      {&CTransform::SetAnchorCoordsM2, repeated},
      {&CTransform::SetAnchorCoordsM2, PagePoints(1)},
      {&CTransform::SetAnchorCoordsM2, {}},
      {&CTransform::SetAnchorCoordsM3, on_a_line},
      {&CTransform::SetAnchorCoordsM3, PagePoints(2)},
      {&CTransform::SetAnchorCoordsM4, on_a_line},
      {&CTransform::SetAnchorCoordsM4, repeated},
      {&CTransform::SetAnchorCoordsM4, PagePoints(3)},
      {Exact, {on_a_line.begin(), on_a_line.end() - 1}},
      {Exact, on_a_line},
      {Exact, repeated},
      {TwoPairs, repeated},
      {BestTwo, repeated},
      {BestTwo, PagePoints(1)},
      {&CTransform::SetAnchorCoordsShiftAndScale, in_a_column},
      {Robust, PointList(4, CTPoint::Direction(1, 0))},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    CTransform transform;
    // The image points are distinct and well spread, so a refusal comes from the object points or
    // from too few pairs.
    EXPECT_FALSE(test.first(transform, test.second, PagePoints(test.second.size())));
    EXPECT_TRUE(transform.IsIdentity());
    EXPECT_EQ(transform.b, kIdentityMatrix);
  }
  EXPECT_EQ(CTransform().Choose(PointList(217), PointList(217)), 0);

  // More than three pairs, but no triple of them can be fitted: no fit, the identity and a quality of 0.
  CTransform robust;
  double quality = -1;
  int triple[3] = {};
  const PointList far(5, CTPoint::Direction(1, 0));
  EXPECT_FALSE(robust.SetAnchorCoordsR(far, PagePoints(far.size()), triple, &quality));
  EXPECT_EQ(quality, 0);
  EXPECT_TRUE(robust.IsIdentity());

  CTransform crossed;
  // The last two image corners are swapped, so the outline crosses itself. A projective map
  // through these pairs would send a line across the square to infinity.
  EXPECT_FALSE(Exact(crossed, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 1}, {2, 9}, {12, 11}}));
}

TEST(AnchorFit, ResultsStayFiniteOnCrowdedRandomPoints) {
  std::mt19937 random(7);
  const auto crowded = [&](size_t count) {
    // Nine places for up to six points make repeated and collinear anchors common, and a round
    // divisible by 7 gives empty lists.
    PointList points;
    while (points.size() < count) points.emplace_back(random() % 3 * 0.1, random() % 3 * 0.1, random() % 8 != 0);
    return points;
  };
  for (int round = 0; round < 600; ++round) {
    const PointList object = crowded(round % 7), image = crowded(round % 7);
    for (const Fit& fit : {Fit(General), Fit(Robust), Fit(Chosen), Fit(&CTransform::SetAnchorCoordsP)}) {
      CTransform transform;
      // The result is ignored because many of these inputs are rightly refused; the numbers must
      // be finite either way.
      fit(transform, object, image);
      for (int i = 0; i < 8; ++i) ASSERT_TRUE(std::isfinite(transform.a[i] + transform.b[i])) << round;
    }
  }
}

TEST(AnchorFit, ChoiceDropsDuplicatesAndPutsTheSpreadFirst) {
  const PointList nearly_twice = {{0, 0}, {500, 0}, {501, 1}};
  // The last two points are about 1.4 pixels apart and count as one anchor, which leaves 2.
  EXPECT_EQ(CTransform().Choose(nearly_twice, nearly_twice), 2);

  PointList object = {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, image = object;
  std::array order = {0, 1, 2, 3};
  EXPECT_EQ(SortAnchors4(object.data(), image.data(), order.data()), 3);
  // The first three points share a line, so the one off it moves to third place. The leading three
  // then span the plane, and the displaced point adds no fourth rank.
  EXPECT_EQ(order, (std::array{0, 1, 3, 2}));

  const PointList with_midpoint = {{5, 0}, {0, 0}, {10, 0}, {5, 9}, {9, 7}};
  std::array five = {0, 1, 2, 3, 4};
  EXPECT_EQ(CTransform::Choose1(with_midpoint, with_midpoint, five), 4);
  // Point 0 lies midway between points 1 and 2, so it goes last, and the other four have no three
  // on a line.
  EXPECT_EQ(five.back(), 0);
}

TEST(AnchorFit, ANarrowAxisBorrowsTheScaleOfTheOther) {
  const PointList object = {{0, 0}, {200, 0}}, image = {{10, 20}, {410, 20}};
  for (const Fit& fit : {Fit(TwoPairs), Fit(&CTransform::SetAnchorCoordsP)}) {
    CTransform transform;
    ASSERT_TRUE(fit(transform, object, image));
    // The x axis gives a scale of 400 / 200 = 2 and an offset of 10. The points have no extent in
    // y, so y takes the same scale of 2 with its own offset of 20.
    EXPECT_LT(Error(transform, {2, 0, 10, 0, 2, 20, 0, 0}), kTolerance);
  }
}

}  // namespace
}  // namespace velmora
