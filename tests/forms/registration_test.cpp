// The parts of a registration that can be judged on small cases: the transform step and its zone limits, the anchor
// check's angle measure, the registration of a matched template, and the texts of letter anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "core/settings/keys/form_registration.h"
#include "forms/match/match_template.h"
#include "forms/register/anchor_text_alignment.h"
#include "forms/register/form_registration.h"
#include "forms/register/match_registration.h"
#include "forms/register/registration_fixups.h"
#include "forms/register/registration_step.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "image/image.h"
#include "layout/position/form_zone_position.h"
#include "page/images/new_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"
#include "tests/support/tunable_scope.h"

namespace velmora {
namespace {

constexpr SIZE kA4 = {2480, 3508};
constexpr SIZE kDpi = {300, 300};

class Registration : public testing::Test {
 protected:
  Registration() { EXPECT_EQ(ImgNewPage(kA4, kDpi, 1, &page_), REC_OK); }

  int AddZone(const RECT& rect, ZONETYPE type = ZT_FLOW) {
    CZone zone;
    zone.type = type;
    zone.rect = rect;
    EXPECT_TRUE(page_->InsertUserZone(page_->UserZoneCount(), zone));
    return page_->UserZoneCount() - 1;
  }

  // Three pairs whose page points lie (dx, dy) from their template points.
  RECERR Register(int dx, int dy) {
    std::vector<CTPoint> template_points = {{300, 300}, {2000, 400}, {600, 3000}, {}};
    std::vector<CTPoint> page_points;
    for (const CTPoint& point : template_points) page_points.emplace_back(point.x + dx, point.y + dy);
    return ApplyRegistration(*page_, 3, page_points, template_points, true, false);
  }

  test::StartedLibrary library_;
  std::unique_ptr<CPage> page_;
};

TEST_F(Registration, TheZonesFollowTheAnchorsUnlessTheMethodForbidsIt) {
  const int zone = AddZone({400, 500, 900, 600});
  sts_FormApplyFormTemplateMethod = 2;
  ASSERT_EQ(Register(30, -20), REC_OK);
  EXPECT_EQ(page_->UserZone(zone)->rect, (RECT{430, 480, 930, 580}));

  sts_FormApplyFormTemplateMethod = 0;
  EXPECT_EQ(Register(30, -20), API_PARAMETER_ERR);
  EXPECT_EQ(page_->UserZone(zone)->rect, (RECT{430, 480, 930, 580}));
}

// A quarter inch (75 pixels at 300 dpi) may stick out and is cut off; more is a zone off the page.
TEST_F(Registration, AZoneMovedOffTheImageFailsTheStep) {
  sts_FormApplyFormTemplateMethod = 2;
  const int zone = AddZone({2300, 500, 2460, 600});
  ASSERT_EQ(Register(40, 0), REC_OK);
  EXPECT_EQ(page_->UserZone(zone)->rect.right, kA4.cx);
  EXPECT_EQ(Register(100, 0), IMG_ANCHORNOTFOUND_ERR);
}

TEST_F(Registration, TheStepJoinsTheRectanglesOfAZoneAgain) {
  sts_FormApplyFormTemplateMethod = 2;
  CZone zone;
  zone.type = ZT_FLOW;
  const RECT parts[] = {{400, 500, 900, 600}, {400, 604, 700, 700}};
  zone.AssignRects(parts);
  ASSERT_TRUE(page_->InsertUserZone(0, zone));
  ASSERT_EQ(Register(10, 10), REC_OK);
  const auto rects = page_->UserZone(0)->Rects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].bottom, 612);
  EXPECT_EQ(rects[1].top, 612);
}

// Pairs whose fit would turn the page too far for shears: the step says so, with three pairs or with four, and
// leaves the zones where they were.
TEST_F(Registration, ATransformTooTurnedForShearsIsReported) {
  sts_FormApplyFormTemplateMethod = 3;
  const RECT where = {400, 500, 900, 600};
  const int zone = AddZone(where);
  for (const int pairs : {3, 4}) {
    SCOPED_TRACE(pairs);
    std::vector<CTPoint> template_points = {{1800, 2400}, {300, 300}, {2000, 400}, {600, 3000}, {}};
    std::vector<CTPoint> page_points;
    for (const CTPoint& point : template_points) page_points.emplace_back(point.x + 30, point.y - 20);
    page_points[0] = CTPoint(2400, 1500);
    // The premise: the pairs together give a transform whose turn and shear differ by more than shears can undo.
    CTransform all;
    ASSERT_TRUE(all.SetAnchorCoords(CTransform::kAffine, std::span(page_points.data(), pairs),
                                    std::span(template_points.data(), pairs)));
    const double* m = all.GetMatrix();
    EXPECT_GT(std::abs(-m[3] / m[4] - m[1] / m[0]), 0.04);
    EXPECT_EQ(ApplyRegistration(*page_, pairs, page_points, template_points, true, false), IMG_TRANSFORM_ERR);
    EXPECT_EQ(page_->UserZone(zone)->rect, where);
  }
}

// When the image itself was moved, the page's letters move with its pixels.
TEST_F(Registration, ThePagesLettersFollowATransformedImage) {
  LETTER letter = {};
  letter.left = 100, letter.top = 200, letter.width = 20, letter.height = 30;
  letter.code = u'x';
  page_->GetLetters().AddLetter(letter);
  CTransform shift;
  shift.Shift(15, -25);
  TransformEnvLetters(*page_, shift, true);
  const LETTER& moved = page_->GetLetters()[0];
  EXPECT_EQ(moved.left, 115);
  EXPECT_EQ(moved.top, 175);
  EXPECT_EQ(moved.width, 20);
}

TEST_F(Registration, TriangleAnglesIgnoreShiftScaleAndMirror) {
  const CTPoint a0(100, 100), a1(900, 150), a2(300, 1200);
  auto moved = [](const CTPoint& p, double scale, double mirror) {
    return CTPoint(mirror * p.x * scale + 40, p.y * scale - 70);
  };
  EXPECT_NEAR(TriangleAngleError(a0, a1, a2, moved(a0, 1.3, 1), moved(a1, 1.3, 1), moved(a2, 1.3, 1)), 0, 1e-9);
  EXPECT_NEAR(TriangleAngleError(a0, a1, a2, moved(a0, 0.7, -1), moved(a1, 0.7, -1), moved(a2, 0.7, -1)), 0, 1e-9);
  EXPECT_GT(TriangleAngleError(a0, a1, a2, a0, a1, CTPoint(600, 1200)), 0.25);
}

TEST_F(Registration, ATemplateWithoutAnchors) {
  CPageAnchorMng none;
  EXPECT_EQ(RegisterFormApi(*page_, none), ZONE_NOTFOUND_WARN);
  ASSERT_EQ(page_->UserZoneCount(), 1);
  EXPECT_EQ(page_->UserZone(0)->type, ZT_IGNORE);
  EXPECT_EQ(page_->UserZone(0)->rect, (RECT{0, 0, kA4.cx, kA4.cy}));
  EXPECT_EQ(RegisterFormApi(*page_, none), IMG_ANCHORNOTFOUND_ERR);
  EXPECT_EQ(page_->UserZoneCount(), 1);
}

// A matched template registered through its transforms: the page takes the zones of the template moved by them.
class MatchRegistration : public Registration {
 protected:
  void Match(const std::vector<RECT>& zones, int anchors_used, int dx, int dy) {
    CFormTemplate made;
    for (const RECT& rect : zones) {
      auto zone = std::make_unique<CZone>();
      zone->type = ZT_FLOW;
      zone->rect = rect;
      made.zones.push_back(std::move(zone));
    }
    made.resolution = kDpi;
    collection_ = std::make_unique<CFormTemplateCollection>(page_.get());
    ASSERT_EQ(collection_->AddTemplate(&made, true), REC_OK);
    ASSERT_EQ(collection_->Template(0)->CopyZonesToPage(page_.get()), REC_OK);
    match_ = std::make_unique<CMatchTemplate>(collection_.get(), 0);
    match_->CreateTransforms();
    match_->anchorsUsed = anchors_used;
    match_->m_pTransformZone->Shift(-dx, -dy);
  }

  std::unique_ptr<CFormTemplateCollection> collection_;
  std::unique_ptr<CMatchTemplate> match_;
};

TEST_F(MatchRegistration, TheResultTellsWhatTheRegistrationRestsOn) {
  const test::TunableScope no_positioning(form_apply_formzoneposition, 0);
  const test::TunableScope no_fitting(form_apply_adjustzones, 0);
  struct Case {
    int anchors;
    std::vector<RECT> zones;
    RECERR expected;
  };
  const Case cases[] = {
      {0, {{400, 500, 900, 600}}, IMG_NOANCHORS_ERR},
      {2, {{400, 500, 900, 600}}, REC_OK},
      {1, {{400, 500, 900, 600}}, IMG_TOOFEWANCHORS_WARN},
      // A zone off the image is an error, also when few anchors were used.
      {1, {{400, 500, 900, 600}, {2300, 500, 2470, 600}}, ZONE_OUTOFTHEIMAGE_ERR},
  };
  for (const Case& test : cases) {
    page_->FreeUserZoneBuffer();
    ASSERT_NO_FATAL_FAILURE(Match(test.zones, test.anchors, 120, 40));
    EXPECT_EQ(RegisterFormMatch(*page_, *match_), test.expected) << test.anchors << " anchors";
    if (test.expected == REC_OK) {
      EXPECT_EQ(page_->UserZone(0)->rect, (RECT{520, 540, 1020, 640}));
    }
    if (test.expected == ZONE_OUTOFTHEIMAGE_ERR) {
      EXPECT_EQ(page_->UserZone(1)->rect, (RECT{0, 0, 1, 1}));
    }
  }
}

// A registration that failed before the hand-print zones are looked for stays failed, whether they are looked for or
// not: here the drop-out colour cannot be measured on a black-and-white page.
TEST_F(MatchRegistration, AnEarlierFailureOutlastsTheHandPrintDetection) {
  const test::TunableScope no_fitting(form_apply_adjustzones, 0);
  RECERR failures[2] = {};
  for (const int hand_print : {0, 1}) {
    const test::TunableScope detect(form_page_handwr, hand_print);
    page_->FreeUserZoneBuffer();
    ASSERT_NO_FATAL_FAILURE(Match({{400, 500, 900, 600}}, 2, 0, 0));
    match_->registrationValue = 0;
    failures[hand_print] = RegisterFormMatch(*page_, *match_);
  }
  EXPECT_TRUE(Failed(failures[0])) << std::hex << failures[0];
  EXPECT_EQ(failures[1], failures[0]) << std::hex << failures[1];
}

// The rule lines that the clean-ups take out come back once, and lines still there are not doubled.
TEST_F(MatchRegistration, RuleLinesComeBackOnce) {
  const test::TunableScope no_fitting(form_apply_adjustzones, 0);
  RLINE line = {};
  line.x1 = 100, line.y1 = 1000, line.x2 = 2000, line.y2 = 1000, line.width = 3;
  ASSERT_TRUE(page_->InsertLine(0, line));
  ASSERT_NO_FATAL_FAILURE(Match({{400, 500, 900, 600}}, 2, 0, 0));
  ASSERT_EQ(RegisterFormMatch(*page_, *match_), REC_OK);
  EXPECT_EQ(page_->LineCount(), 1);
}

// On a page with a background layer the form zones are positioned on the foreground alone, and the page's own
// black-and-white image comes back afterwards.
TEST_F(Registration, ZonePositioningLeavesTheBlackAndWhiteImageOfALayeredPage) {
  CImage* black_and_white = page_->CreateImage(II_BW);
  ASSERT_NE(black_and_white, nullptr);
  const RECT mark = {100, 100, 300, 140};
  black_and_white->nsW32_SetRect(&mark);
  auto layer = std::make_unique<CImage>();
  ASSERT_TRUE(layer->Create(kA4, kDpi, 1));
  layer->ClearRect(nullptr);
  ASSERT_EQ(page_->AttachBgImg(std::move(layer)), REC_OK);
  const IMG_RESENH enhancement = page_->GetResEnh();

  EXPECT_EQ(ImgFormZonePosition(*page_), REC_OK);
  const CImage* after = page_->GetImage(II_BW);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetPixel(150, 120), 1u);
  EXPECT_EQ(page_->GetPreprocFlags(Preproc::kBackgroundHidden), 0u);
  EXPECT_EQ(page_->GetResEnh(), enhancement);
}

TEST(AnchorText, LinesCollapseBlanksAndEndAtTheLineEnd) {
  std::vector<LETTER> letters(5);
  const char16_t codes[] = {u'A', u' ', u' ', u'B', u'C'};
  for (int i = 0; i < 5; ++i) letters[i].code = codes[i];
  letters[3].layout = POS_LINE_END;
  std::u16string text;
  EXPECT_EQ(LettersToText(letters, 0, text), 4);
  EXPECT_EQ(text, u"A B");
  EXPECT_EQ(LettersToText(letters, 4, text), 6);
  EXPECT_EQ(text, u"C");
  EXPECT_EQ(LettersToText(letters, 5, text), 6);
  EXPECT_EQ(text, u"");
}

TEST(AnchorText, AlignmentFindsTheAnchorInTheLine) {
  const auto found = AlignAnchorText(u"Total amount: Customer Account 42", u"Customer Account");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->matches, 16);
  EXPECT_EQ(found->runLength, 16);
  EXPECT_EQ(found->runPageStart, 14);
  EXPECT_EQ(found->runAnchorStart, 0);
  EXPECT_FALSE(AlignAnchorText(u"x", u"Customer"));
}

TEST(AnchorText, EqualCandidatesAreOrderedByTheirDistance) {
  AnchorCandidate near, far;
  near.alignment.matches = far.alignment.matches = 8;
  near.pageX = 105, far.pageX = 140;
  near.templateX = far.templateX = 100;
  EXPECT_EQ(CompareCandidates(near, far, false), 0);
  EXPECT_EQ(CompareCandidates(near, far, true), 1);
  EXPECT_EQ(CompareCandidates(far, near, true), -1);
  EXPECT_EQ(CompareCandidates(near, near, true), 1);
  far.alignment.matches = 9;
  EXPECT_EQ(CompareCandidates(near, far, true), -1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A printed stroke standing above a field and reaching a few pixels into its top band.
class StrokeRemovalTest : public Registration {
 protected:
  void SetUp() override {
    image_ = page_->CreateImage(II_BW);
    ASSERT_NE(image_, nullptr);
    const RECT stroke = {300, 400, 306, 503};
    image_->nsW32_SetRect(&stroke);
    ASSERT_TRUE(work_.Create(kA4, kDpi, 1));
    work_.ClearRect(nullptr);
    zone_.type = ZT_FLOW;
    zone_.rect = {200, 500, 900, 600};
  }

  LETTER Letter(int top, int bottom) const {
    LETTER letter = {};
    letter.left = 290, letter.width = 30;
    letter.top = static_cast<uint16_t>(top), letter.height = static_cast<uint16_t>(bottom - top);
    letter.code = u'l';
    return letter;
  }

  CImage* image_ = nullptr;
  CImage work_;
  CZone zone_;
};

TEST_F(StrokeRemovalTest, OnlyThePartInsideTheZonesTopBandGoes) {
  StrokeRemoval context;
  RemoveStrokesAboveZone(context, *page_, zone_, Letter(400, 503), work_);
  EXPECT_EQ(context.pointCount, 1);
  for (int y = 500; y < 503; ++y) EXPECT_EQ(image_->GetPixel(303, y), 0u) << y;
  EXPECT_EQ(image_->GetPixel(303, 499), 1u);
  EXPECT_EQ(image_->GetPixel(303, 420), 1u);
}

TEST_F(StrokeRemovalTest, ALetterMostlyInsideTheZoneOrEndingFarBelowItsTopStays) {
  for (const LETTER& letter : {Letter(480, 560), Letter(400, 520)}) {
    StrokeRemoval context;
    RemoveStrokesAboveZone(context, *page_, zone_, letter, work_);
    EXPECT_EQ(context.pointCount, 0);
    EXPECT_EQ(image_->GetPixel(303, 501), 1u);
  }
}

}  // namespace
}  // namespace velmora
