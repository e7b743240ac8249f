#include "forms/match/transform_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/forms/matching_tunables.h"
#include "forms/match/match_template.h"
#include "page/page.h"
#include "tests/forms/template_fixture.h"

namespace velmora {
namespace {

using testing_forms::FieldZone;
using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

constexpr SIZE kPage = {2000, 2800};

class FitTest : public ::testing::Test {
 protected:
  void Make(TemplateBuilder builder) {
    const CFormTemplate tmpl = builder.Build();
    collection.AddTemplate(&tmpl, true);
  }
  CFormTemplateMatching& Entry() { return *collection.Template(0); }

  // A result whose page words are the template words moved by (dx, dy).
  std::unique_ptr<CMatchTemplate> Shifted(int dx, int dy, std::initializer_list<int> anchors) {
    auto result = std::make_unique<CMatchTemplate>(&collection, 0);
    for (const int anchor : anchors) {
      const RECT& r = Entry().anchorZones[anchor]->rect;
      result->templateWords.emplace_back(u"t", 0, -1, r, 1.0, anchor, 1.0);
      result->pageWords.emplace_back(u"t", 0, 0, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, 1.0, 0,
                                     1.0);
    }
    result->anchorsUsed = static_cast<int>(result->templateWords.size());
    return result;
  }

  FitPage Page() const { return {.size = kPage}; }

  CFormTemplateCollection collection;
};

TEST_F(FitTest, AShiftedPageMapsBackExactlyWithFullQuality) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 400, 150}, u"Invoice"))
           .Add(TextAnchorZone({1500, 120, 1800, 170}, u"Number"))
           .Add(TextAnchorZone({200, 2500, 600, 2550}, u"Total"))
           .Add(FieldZone({300, 400, 1700, 2000})));
  auto result = Shifted(40, -25, {0, 1, 2});
  ASSERT_EQ(FitTransform(*result, Entry(), Page()), REC_OK);
  const CTPoint mapped = result->m_pTransformTotal->XY2UV(CTPoint(140, 75));
  EXPECT_NEAR(mapped.x, 100, 1e-6);
  EXPECT_NEAR(mapped.y, 100, 1e-6);
  EXPECT_NEAR(result->transformQuality, 1.0, 1e-9);
  EXPECT_NEAR(result->transformAspect, 1.0, 1e-9);
  EXPECT_EQ(result->status, REC_OK);
  // The split keeps the first page point fixed, and its two factors make the whole.
  const CTPoint fixed = result->m_pTransform->XY2UV(CTPoint(140, 75));
  EXPECT_NEAR(fixed.x, 140, 1e-6);
  EXPECT_NEAR(fixed.y, 75, 1e-6);
  const CTPoint whole = (*result->m_pTransformZone * *result->m_pTransform).XY2UV(CTPoint(900, 1300));
  const CTPoint direct = result->m_pTransformTotal->XY2UV(CTPoint(900, 1300));
  EXPECT_NEAR(whole.x, direct.x, 1e-6);
  EXPECT_NEAR(whole.y, direct.y, 1e-6);
}

TEST_F(FitTest, EachPairTakesTheReferenceRuleOfItsOwnAnchor) {
  // Anchor 0 is never paired; anchor 1 places by its bottom right corner and anchor 2 by its top left.
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 400, 150}, u"Unused", AT_POSITIONAL, RefPointRule::kTopLeft))
           .Add(TextAnchorZone({1500, 120, 1800, 170}, u"Number", AT_POSITIONAL, RefPointRule::kBottomRight))
           .Add(TextAnchorZone({200, 2500, 600, 2550}, u"Total", AT_POSITIONAL, RefPointRule::kTopLeft)));
  auto result = Shifted(10, 10, {1, 2});
  // The page word of anchor 1 is wider on the page: only its right edge, which the rule reads, is where expected.
  result->pageWords[0].rect.left -= 200;
  result->pageWords[0].rect.top -= 30;
  ASSERT_EQ(FitTransform(*result, Entry(), Page()), REC_OK);
  const CTPoint corner = result->m_pTransformTotal->XY2UV(CTPoint(1810, 180));
  EXPECT_NEAR(corner.x, 1800, 1e-6);
  EXPECT_NEAR(corner.y, 170, 1e-6);
}

TEST_F(FitTest, APageOfUnknownSlopeIsFittedByTheTurnItsAnchorsShow) {
  // Four anchors near the corners, as forms have them. Each page word's top left corner is turned about the page's
  // top left corner; one word also lies two pixels low, as a word read again may.
  Make(TemplateBuilder()
           .Add(TextAnchorZone({150, 200, 700, 260}, u"Invoice"))
           .Add(TextAnchorZone({1300, 200, 1800, 250}, u"Account"))
           .Add(TextAnchorZone({150, 2500, 600, 2550}, u"Printed"))
           .Add(TextAnchorZone({1300, 2500, 1750, 2550}, u"Copy")));
  struct Case {
    double degrees;
    bool turned;  // whether the fit must carry the turn
  };
  for (const Case& c : {Case{0.0, false}, Case{0.05, false}, Case{1.0, true}, Case{-1.5, true}}) {
    auto result = Shifted(30, -20, {0, 1, 2, 3});
    const double turn = c.degrees * std::numbers::pi / 180;
    for (CRecWord& word : result->pageWords) {
      const double x = word.rect.left, y = word.rect.top;
      const int dx = static_cast<int>(std::lround(x * std::cos(turn) - y * std::sin(turn) - x));
      const int dy = static_cast<int>(std::lround(x * std::sin(turn) + y * std::cos(turn) - y));
      word.rect = {word.rect.left + dx, word.rect.top + dy, word.rect.right + dx, word.rect.bottom + dy};
    }
    result->pageWords[3].rect.top += 2;
    result->pageWords[3].rect.bottom += 2;
    ASSERT_EQ(FitTransform(*result, Entry(), {.slope = kSlopeNotMeasured, .size = kPage}), REC_OK);
    const double* m = result->m_pTransformTotal->GetMatrix();
    if (c.turned) {
      EXPECT_NEAR(std::abs(m[3]), std::abs(std::sin(turn)), 0.002) << c.degrees;
    } else {
      // Shift and scale alone: no turn, no shear and no perspective for the noise of one word to make.
      EXPECT_EQ(m[1], 0) << c.degrees;
      EXPECT_EQ(m[3], 0) << c.degrees;
      EXPECT_EQ(m[6], 0) << c.degrees;
      EXPECT_EQ(m[7], 0) << c.degrees;
    }
    // Every anchor maps back onto its template place to within the noise.
    for (size_t k = 0; k < result->pageWords.size(); ++k) {
      const CTPoint back =
          result->m_pTransformTotal->XY2UV(CTPoint(result->pageWords[k].rect.left, result->pageWords[k].rect.top));
      EXPECT_NEAR(back.x, result->templateWords[k].rect.left, 2.5) << c.degrees << " anchor " << k;
      EXPECT_NEAR(back.y, result->templateWords[k].rect.top, 2.5) << c.degrees << " anchor " << k;
    }
  }
}

TEST_F(FitTest, AResultWithoutPairsKeepsTheIdentity) {
  Make(TemplateBuilder().Add(TextAnchorZone({100, 100, 400, 150}, u"Alone")));
  CMatchTemplate result(&collection, 0);
  EXPECT_EQ(FitTransform(result, Entry(), Page()), REC_OK);
  ASSERT_TRUE(result.m_pTransformTotal);
  EXPECT_TRUE(result.m_pTransformTotal->IsIdentity());
  EXPECT_TRUE(result.m_pTransformZone->IsIdentity());
}

TEST_F(FitTest, ZonesMayStandTenPixelsOffThePage) {
  for (const int shift : {10, 11}) {
    SCOPED_TRACE(shift);
    collection.templates.clear();
    Make(TemplateBuilder()
             .Add(TextAnchorZone({100, 100, 400, 150}, u"Invoice"))
             .Add(TextAnchorZone({1500, 120, 1800, 170}, u"Number"))
             .Add(TextAnchorZone({200, 2500, 600, 2550}, u"Total"))
             .Add(FieldZone({0, 400, 1700, 2000})));
    // The page lies `shift` pixels to the left of the template, so the field at x = 0 lands at -shift.
    auto result = Shifted(-shift, 0, {0, 1, 2});
    ASSERT_EQ(FitTransform(*result, Entry(), Page()), REC_OK);
    EXPECT_EQ(result->status, shift > 10 ? ZONE_OUTOFTHEIMAGE_ERR : REC_OK);
  }
}

TEST_F(FitTest, OnePairOnACameraPageTakesTheScaleFromTheWordWidths) {
  Make(TemplateBuilder().Add(TextAnchorZone({100, 100, 400, 150}, u"Invoice")));
  auto result = Shifted(50, 50, {0});
  result->pageWords[0].rect.right = result->pageWords[0].rect.left + 150;  // half as wide on the page
  FitPage camera = Page();
  camera.cameraImage = true;
  ASSERT_EQ(FitTransform(*result, Entry(), camera), REC_OK);
  const CTPoint left = result->m_pTransformTotal->XY2UV(CTPoint(150, 150));
  const CTPoint right = result->m_pTransformTotal->XY2UV(CTPoint(300, 150));
  EXPECT_NEAR(left.x, 100, 1e-6);
  EXPECT_NEAR(right.x - left.x, 300, 1e-6);
}

TEST(MergeCollinearPoints, TheMiddleOfThreePointsOnALineJoinsItsNearestNeighbour) {
  std::vector<CTPoint> tmpl = {{0, 0}, {100, 0}, {300, 0}}, page = {{5, 5}, {105, 5}, {305, 5}};
  EXPECT_EQ(MergeCollinearPoints(tmpl, page, 3), 2);
  ASSERT_EQ(tmpl.size(), 2u);
  // 100 is averaged with its nearest, 0, whose slot leaves.
  EXPECT_EQ(tmpl[0], CTPoint(50, 0));
  EXPECT_EQ(tmpl[1], CTPoint(300, 0));
  EXPECT_EQ(page[0], CTPoint(55, 5));

  std::vector<CTPoint> triangle = {{0, 0}, {100, 0}, {0, 100}}, partners = triangle;
  EXPECT_EQ(MergeCollinearPoints(triangle, partners, 3), 3);
}

TEST(TransformQuality, WithoutFieldZonesTheMiddleOfThePageIsRated) {
  CFormTemplate bare = TemplateBuilder().Add(TextAnchorZone({0, 0, 10, 10}, u"Edge")).Build();
  bare.zones.clear();
  bare.anchorZones.clear();
  CTransform turned;
  turned.Rot2D(std::cos(0.05), std::sin(0.05), CTPoint(1000, 1400));
  const FitPage page = {.size = kPage};
  const TransformRating straight = TransformQuality(page, CTransform(), bare, 3, false, 0);
  EXPECT_NEAR(straight.quality, 1.0, 1e-12);
  const TransformRating rated = TransformQuality(page, turned, bare, 3, false, 0);
  EXPECT_LT(rated.quality, 0.9);
  EXPECT_GT(rated.quality, 0.5);
  // A residual of a twentieth of the box's diagonal takes everything.
  const double diagonal = std::hypot(1000.0, 1400.0);
  EXPECT_NEAR(TransformQuality(page, CTransform(), bare, 3, false, diagonal / 40).quality, 0.5, 1e-9);
  EXPECT_EQ(TransformQuality(page, CTransform(), bare, 3, false, diagonal / 20).quality, 0);
}

}  // namespace
}  // namespace velmora
