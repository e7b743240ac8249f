/*
 * Checks how the reference anchors of a template are searched once its positional anchors have
 * been tried. The fixture builds a template with one ordinary anchor and two reference anchors,
 * and each test places page words as letters, adds matches or positional candidates as needed and
 * then runs the search. The search changes the match lists in place: it fills in the reference
 * words, moves failures to the other list or makes a match where there was none.
 */
#include "forms/match/reference_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/settings/keys/form.h"
#include "forms/match/anchor_search.h"
#include "forms/template/anchor_area.h"
#include "page/anchors/anchor_data.h"
#include "tests/forms/template_fixture.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using testing_forms::AddLetterLine;
using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

constexpr SIZE kPage = {2480, 3508};

// The limit is the squared diagonal divided by 200: 11840000 / 200 = 59200. Word a is 300 pixels
// away and b 200, so index 1 wins. If no candidate is near enough, the last argument comes back
// unchanged, here 7 for a word 250 pixels away.
TEST(PickNearestCandidate, TakesTheNearestWithinAboutSevenPercentOfTheDiagonal) {
  const std::vector<CRecWord> candidates = {CRecWord(u"a", 0, 0, {300, 0, 320, 20}, 1.0, 0, 1.0),
                                            CRecWord(u"b", 0, 0, {0, 200, 20, 220}, 1.0, 0, 1.0)};
  const RECT origin = {0, 0, 20, 20};
  // 2000 × 2800 pixels: within √59200 ≈ 243 pixels.
  EXPECT_EQ(PickNearestCandidate(origin, candidates, {2000, 2800}, -1), 1);
  const std::vector<CRecWord> far = {CRecWord(u"c", 0, 0, {0, 250, 20, 270}, 1.0, 0, 1.0)};
  EXPECT_EQ(PickNearestCandidate(origin, far, {2000, 2800}, 7), 7);
}

// Zone 0 of the template is the ordinary anchor, zones 1 and 2 are the references Amount and
// Total. The tests rely on these numbers in tag, index and anchorStatus.
class ReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CFormTemplate tmpl = TemplateBuilder()
                                   .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice"))
                                   .Add(TextAnchorZone({100, 1000, 160, 1020}, u"Amount", AT_REFERENCE))
                                   .Add(TextAnchorZone({1000, 2000, 1050, 2020}, u"Total", AT_REFERENCE))
                                   .Build();
    collection.AddTemplate(&tmpl, true);
    collection.bwSize = kPage;
    collection.bwResolution = {300, 300};
    collection.areas.push_back(std::make_unique<AnchorOcrArea>());
    // All anchors share the single area, so the letters a test adds there are seen by the search
    // for each of them.
    for (CZone* zone : collection.Template(0)->anchorZones) zone->GetAnchorInfo()->data->areaIndex = 0;
  }
  // The runs are built from the letters and must be built again after every change to them.
  void Letters(std::u16string_view text, int x, int y) {
    AnchorOcrArea& area = *collection.areas[0];
    AddLetterLine(area.letters, text, x, y);
    area.runs = BuildLetterRuns(area.letters, false);
  }
  // The confidence starts below 1 so that a test can tell an unchanged value from a reduced or a
  // newly made one.
  void AddMatches(int count) {
    for (int k = 0; k < count; ++k) {
      auto result = std::make_unique<CMatchTemplate>(&collection, 0);
      result->CreateTransforms();
      result->confidence = 0.8;
      matches.push_back(std::move(result));
    }
  }
  RECERR Search() { return ReferenceAnchorSearch(collection, 0, matches, non_matches, positional, kPage); }

  test::StartedLibrary library{1};
  CFormTemplateCollection collection;
  MatchList matches, non_matches;
  std::vector<CMatchAnchor> positional;
};

// Both words lie 10 pixels from their places in the template, one sideways and one downwards.
// Finding them leaves the confidence as it was.
TEST_F(ReferenceTest, EachMatchKeepsTheReferenceWordsItFound) {
  Letters(u"Amount", 110, 1000);
  Letters(u"Total", 1000, 2010);
  AddMatches(1);
  EXPECT_EQ(Search(), REC_OK);
  ASSERT_EQ(matches.size(), 1u);
  const CMatchTemplate& result = *matches[0];
  EXPECT_EQ(result.altCount, 2);
  ASSERT_EQ(result.altPageWords.size(), 2u);
  EXPECT_EQ(result.altPageWords[0].flag, 1);
  EXPECT_EQ(result.altPageWords[0].tag, 1);  // the zone of the anchor
  EXPECT_EQ(result.altPageWords[1].tag, 2);
  EXPECT_EQ(result.altPageWords[1].index, 2);
  EXPECT_DOUBLE_EQ(result.confidence, 0.8);
  EXPECT_DOUBLE_EQ(result.altScore, 1.0);
}

// Total is never put on the page. The two passes share the fixture, so the lists are emptied and
// filled again for each.
TEST_F(ReferenceTest, AMissingReferenceFailsItsMatchesUnlessSubstitutesAreAllowed) {
  Letters(u"Amount", 110, 1000);
  for (const bool substitutes : {false, true}) {
    SCOPED_TRACE(substitutes);
    sts_FormContinueOnMissingRefAnchors = substitutes;
    matches.clear();
    non_matches.clear();
    AddMatches(2);
    EXPECT_EQ(Search(), substitutes ? REC_OK : IMG_REFERENCEANCHOR_ERR);
    if (!substitutes) {
      EXPECT_TRUE(matches.empty());
      // Two matches of the same template fail, but one entry is kept for them.
      ASSERT_EQ(non_matches.size(), 1u);
      EXPECT_EQ(non_matches[0]->confidence, 0);
      EXPECT_EQ(non_matches[0]->status, IMG_REFERENCEANCHOR_ERR);
      EXPECT_EQ(non_matches[0]->anchorStatus[2], IMG_REFERENCEANCHOR_ERR);
      continue;
    }
    ASSERT_EQ(matches.size(), 2u);
    for (const auto& result : matches) {
      // The substitute is an empty word with a text quality of 0.9, which lowers the confidence to
      // 0.8 * 0.9 = 0.72.
      EXPECT_NEAR(result->confidence, 0.8 * 0.9, 1e-6);
      EXPECT_EQ(result->anchorStatus[2], IMG_REFERENCEANCHOR_ERR);
      ASSERT_EQ(result->altPageWords.size(), 2u);
      EXPECT_TRUE(result->altPageWords[1].text.empty());
      EXPECT_EQ(result->altPageWords[1].flag, 0);
      EXPECT_NEAR(result->altPageWords[1].textQuality, 0.9, 1e-12);
    }
  }
  // The setting is global and outlives the fixture, so it is put back for the tests that follow.
  sts_FormContinueOnMissingRefAnchors = false;
}

// The words lie exactly where the template has them, so the match made from them needs no shift.
TEST_F(ReferenceTest, WithoutAMatchTheReferencesMakeOneOfTheirOwn) {
  Letters(u"Amount", 100, 1000);
  Letters(u"Total", 1000, 2000);
  EXPECT_EQ(Search(), REC_OK);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_DOUBLE_EQ(matches[0]->confidence, 1.0);
  EXPECT_TRUE(matches[0]->m_pTransform->IsIdentity());
}

TEST_F(ReferenceTest, OnePositionalAnchorShiftsTheReferenceSearch) {
  // The page lies 400 pixels lower than the template: beyond the references' drift of an inch. The page word reads
  // 20 pixels wider and taller; the shift joins the points that the anchor's own rule puts on the two words, whatever
  // the rule of the template's other anchor zones.
  const struct {
    // By top left corners, (100, 500) falls on (100, 100), a shift of 400 downwards. By centres,
    // (145, 520) falls on (135, 110), a shift of 10 sideways and 410 downwards.
    RefPointRule own, reference;
    CTPoint page, expected;
  } cases[] = {{RefPointRule::kTopLeft, RefPointRule::kCentre, {100, 500}, {100, 100}},
               {RefPointRule::kCentre, RefPointRule::kTopLeft, {145, 520}, {135, 110}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.own));
    collection.Template(0)->anchorZones[0]->GetAnchorInfo()->refPoint = test.own;
    collection.Template(0)->anchorZones[1]->GetAnchorInfo()->refPoint = test.reference;
    // Letters adds to what is there, so the words of the previous case are removed first.
    collection.areas[0]->letters.clear();
    Letters(u"Amount", 100, 1400);
    Letters(u"Total", 1000, 2400);
    matches.clear();
    positional.clear();
    CMatchAnchor& only = positional.emplace_back();
    only.rect = {100, 100, 170, 120};
    only.anchorIndex = 0;
    only.candidates = {CRecWord(u"Invoice", 0, 0, {100, 500, 190, 540}, 1.0, 0, 1.0)};
    only.candidateCount = 1;
    EXPECT_EQ(Search(), REC_OK);
    ASSERT_EQ(matches.size(), 1u);
    // XY2UV leads from the page to the template, hence the page point goes in and the template
    // point is expected.
    const CTPoint moved = matches[0]->m_pTransform->XY2UV(test.page);
    EXPECT_NEAR(moved.x, test.expected.x, 1e-6);
    EXPECT_NEAR(moved.y, test.expected.y, 1e-6);
    // The word found keeps its page position, 2400, and is not moved back to the 2000 of the
    // template.
    EXPECT_EQ(matches[0]->altPageWords[1].rect.top, 2400);
  }
}

}  // namespace
}  // namespace velmora
