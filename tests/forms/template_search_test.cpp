/*
 * Runs SearchTemplate on pages of placed letters and reads the outcome from the template's entry
 * in the collection. A test calls Make to register a template, then Letters to put words on the
 * page, then searches page 0. A result lands in the entry's matches or nonMatches while the call
 * returns REC_OK either way, so the tests look at the lists and at the result's own status.
 */
#include "forms/match/template_search.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/match/anchor_search.h"
#include "forms/match/match_template.h"
#include "forms/template/anchor_area.h"
#include "page/anchors/anchor_data.h"
#include "tests/forms/template_fixture.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using testing_forms::AddLetterLine;
using testing_forms::FieldZone;
using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

class SearchTest : public testing_forms::TemplateWithArea {
 protected:
  // Appends one field zone to the anchors of a test. The anchorStatus checks index the anchors in
  // the order the test adds them.
  void Make(TemplateBuilder builder) { TemplateWithArea::Make(builder.Add(FieldZone({300, 400, 1700, 2200}))); }

  static TemplateBuilder ThreeAnchors() {
    return std::move(TemplateBuilder()
                         .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice"))
                         .Add(TextAnchorZone({1500, 150, 1580, 170}, u"Customer"))
                         .Add(TextAnchorZone({200, 2500, 250, 2520}, u"Total")));
  }

  test::StartedLibrary library{1};
};

// The test writes no letters at all, yet the template matches: a selector as the only anchor
// leaves nothing to fit, hence the identity.
TEST_F(SearchTest, ASelectorOnlyTemplateMatchesWithTheIdentity) {
  Make(TemplateBuilder().Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice", AT_SELECTOR)));
  EXPECT_EQ(SearchTemplate(collection, 0), REC_OK);
  ASSERT_EQ(Entry().matches.size(), 1u);
  const CMatchTemplate& result = *Entry().matches[0];
  EXPECT_DOUBLE_EQ(result.confidence, 1.0);
  EXPECT_EQ(result.status, REC_OK);
  EXPECT_TRUE(result.m_pTransformTotal->IsIdentity());
}

TEST_F(SearchTest, NoAnchorFoundGivesOneNonMatch) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice"))
           .Add(TextAnchorZone({1500, 150, 1580, 170}, u"Customer"))
           .Add(TextAnchorZone({1000, 1000, 1050, 1020}, u"Check", AT_CHECK)));
  Letters(u"Nothing here", 600, 600);
  EXPECT_EQ(SearchTemplate(collection, 0), REC_OK);
  EXPECT_TRUE(Entry().matches.empty());
  ASSERT_EQ(Entry().nonMatches.size(), 1u);
  const CMatchTemplate& result = *Entry().nonMatches[0];
  EXPECT_EQ(result.status, IMG_ANCHORNOTFOUND_ERR);
  EXPECT_EQ(result.anchorStatus[0], IMG_ANCHORNOTFOUND_ERR);
  EXPECT_EQ(result.anchorStatus[1], IMG_ANCHORNOTFOUND_ERR);
  // The check anchor is marked as skipped, not as missing, when neither of the other two was
  // found.
  EXPECT_EQ(result.anchorStatus[2], IMG_ANCHORSKIPPED_WARN);
  EXPECT_EQ(SearchTemplate(collection, 1), PAGE_HANDLE_ERR);
}

TEST_F(SearchTest, AShiftedPageMatchesAndItsTransformPutsTheAnchorsBack) {
  Make(ThreeAnchors());
  Letters(u"Invoice", 130, 120);
  Letters(u"Customer", 1530, 170);
  Letters(u"Total", 230, 2520);
  EXPECT_EQ(SearchTemplate(collection, 0), REC_OK);
  ASSERT_EQ(Entry().matches.size(), 1u);
  const CMatchTemplate& result = *Entry().matches[0];
  EXPECT_GT(result.confidence, 0.9);
  // All three words lie 30 right of and 20 below their anchors. XY2UV goes from page to template,
  // so (230, 2520) must come back as (200, 2500), give or take a pixel.
  const CTPoint back = result.m_pTransformTotal->XY2UV(CTPoint(230, 2520));
  EXPECT_NEAR(back.x, 200, 1.0);
  EXPECT_NEAR(back.y, 2500, 1.0);
}

TEST_F(SearchTest, AnAnchorNotFoundCostsItsShareAndIsMarked) {
  Make(ThreeAnchors());
  Letters(u"Invoice", 130, 120);
  Letters(u"Total", 230, 2520);
  EXPECT_EQ(SearchTemplate(collection, 0), REC_OK);
  ASSERT_EQ(Entry().matches.size(), 1u);
  const CMatchTemplate& result = *Entry().matches[0];
  // Two of three anchors were found, so the transform's quality is scaled by 2/3: a quality of 0.9
  // would give 0.6.
  EXPECT_NEAR(result.confidence, result.transformQuality * 2 / 3, 1e-9);
  EXPECT_EQ(result.anchorStatus[1], IMG_ANCHORNOTFOUND_ERR);
  EXPECT_EQ(result.anchorStatus[0], REC_OK);
}

TEST_F(SearchTest, ADeselectedTemplateIsNotSearched) {
  Make(ThreeAnchors());
  Letters(u"Invoice", 130, 120);
  // Clearing the flag must keep even a non-match from being recorded.
  Entry().select = false;
  EXPECT_EQ(SearchTemplate(collection, 0), REC_OK);
  EXPECT_TRUE(Entry().matches.empty());
  EXPECT_TRUE(Entry().nonMatches.empty());
}

}  // namespace
}  // namespace velmora
