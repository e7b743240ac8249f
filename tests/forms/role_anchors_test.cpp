/*
 * Exercises the anchor searches that work by role, on a page whose letters are written line by
 * line. Make builds a collection with one template, Letters puts text on the page, and the search
 * then leaves its verdict in the collection or in the match lists. SelectorPass decides whether a
 * template stays in the running before it is matched; CheckAnchorSearch judges finished matches,
 * whose transforms must already exist because they place the search windows.
 */
#include "forms/match/role_anchors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "forms/match/anchor_search.h"
#include "forms/template/anchor_area.h"
#include "page/anchors/anchor_data.h"
#include "tests/forms/template_fixture.h"

namespace velmora {
namespace {

using testing_forms::AddLetterLine;
using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

using RoleAnchorTest = testing_forms::TemplateWithArea;

// A drift of -1 opens the window to the full page width. A drift of 50 widens 200..240 to
// 150..290. In the last call 10 - 20 would give -10, which is cut to 0.
TEST_F(RoleAnchorTest, WindowsFollowTheDriftAndStayOnThePage) {
  const RECT window = SearchWindow({100, 200, 300, 240}, {-1, 50}, {2480, 3508});
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.right, 2480);
  EXPECT_EQ(window.top, 150);
  EXPECT_EQ(window.bottom, 290);
  EXPECT_EQ(SearchWindow({10, 3500, 30, 3520}, {20, 20}, {2480, 3508}).left, 0);
}

TEST_F(RoleAnchorTest, ATemplateWithoutSelectorsStaysSelected) {
  Make(TemplateBuilder().Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice")));
  Letters(u"Invoice", 100, 100);
  EXPECT_EQ(SelectorPass(collection, 0), REC_OK);
  EXPECT_TRUE(Entry().select);
  EXPECT_FALSE(collection.nonMatches);
  // The fixture has no page at index 3, so the pass must refuse the index instead of judging a
  // template.
  EXPECT_EQ(SelectorPass(collection, 3), PAGE_HANDLE_ERR);
}

// One missing selector is enough to rule the template out, even though the other one is found 10
// pixels right and 5 down of its zone.
TEST_F(RoleAnchorTest, AMissingSelectorDeselectsTheTemplate) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice", AT_SELECTOR))
           .Add(TextAnchorZone({100, 300, 150, 320}, u"Total", AT_POSITIONAL))
           .Add(TextAnchorZone({100, 500, 190, 520}, u"Acme Corp", AT_SELECTOR)));
  Letters(u"Invoice", 110, 105);
  ASSERT_EQ(SelectorPass(collection, 0), REC_OK);
  EXPECT_FALSE(Entry().select);
  ASSERT_TRUE(collection.nonMatches);
  ASSERT_EQ(collection.nonMatches->size(), 1u);
  const CMatchTemplate& verdict = *collection.nonMatches->front();
  EXPECT_EQ(verdict.status, IMG_SELECTORANCHOR_ERR);
  EXPECT_EQ(verdict.confidence, 0);
  // Only the selector that was not found carries the error. The found selector and the positional
  // anchor are both marked as skipped.
  EXPECT_EQ(verdict.anchorStatus[0], IMG_ANCHORSKIPPED_WARN);
  EXPECT_EQ(verdict.anchorStatus[1], IMG_ANCHORSKIPPED_WARN);
  EXPECT_EQ(verdict.anchorStatus[2], IMG_SELECTORANCHOR_ERR);
  EXPECT_EQ(collection.selectorNonMatchCount, 1);
  EXPECT_TRUE(Entry().selectorPageWords.empty());
}

TEST_F(RoleAnchorTest, FoundSelectorsAreKeptFewestCandidatesFirst) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice", AT_SELECTOR))
           .Add(TextAnchorZone({100, 500, 190, 520}, u"Acme Corp", AT_SELECTOR)));
  Letters(u"Acme Carp", 100, 480);
  Letters(u"Acme Corp", 100, 500);
  Letters(u"Invoice", 100, 100);
  ASSERT_EQ(SelectorPass(collection, 0), REC_OK);
  EXPECT_TRUE(Entry().select);
  ASSERT_EQ(Entry().selectorCount, 2);
  EXPECT_EQ(Entry().selectorTemplateWords[0].index, 0);
  EXPECT_EQ(Entry().selectorPageWords[1].text, u"Acme Corp");
  EXPECT_DOUBLE_EQ(Entry().selectorPageWords[1].textQuality, 1.0);
}

TEST_F(RoleAnchorTest, AMatchThatMissesItsCheckAnchorBecomesANonMatch) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice", AT_POSITIONAL))
           .Add(TextAnchorZone({1000, 1000, 1050, 1020}, u"Total", AT_CHECK)));
  for (CZone* zone : Entry().anchorZones) zone->GetAnchorInfo()->SetDrift({20, 20}, {300, 300});
  Letters(u"Total", 1000, 1000);
  MatchList matches, non_matches;
  // With a shift of 600, the check zone at 1000..1050 is expected at 400..450 on the page. Even a
  // drift of 300 reaches only 750, so the word at 1000 is missed. With no shift the word lies
  // right in its zone.
  for (const double shift : {600.0, 0.0}) {
    auto result = std::make_unique<CMatchTemplate>(&collection, 0);
    result->CreateTransforms();
    result->m_pTransform->Shift(shift, shift);  // page to template: the template lies `shift` further on
    matches.push_back(std::move(result));
  }
  // The search takes the failed match out of the list, so the survivor is remembered by address:
  // moving a unique_ptr leaves its object where it is.
  CMatchTemplate* kept = matches[1].get();
  // Starts as true, so that the false expected below can only come from the search.
  bool all_found = true;
  ASSERT_EQ(CheckAnchorSearch(matches, non_matches, collection, 0, &all_found), REC_OK);
  EXPECT_FALSE(all_found);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].get(), kept);
  EXPECT_EQ(kept->checkCount, 1);
  EXPECT_EQ(kept->checkPageWords[0].index, 1);
  ASSERT_EQ(non_matches.size(), 1u);
  EXPECT_EQ(non_matches[0]->status, IMG_CHECKANCHOR_ERR);
  EXPECT_EQ(non_matches[0]->anchorStatus[1], IMG_CHECKANCHOR_ERR);
}

}  // namespace
}  // namespace velmora
