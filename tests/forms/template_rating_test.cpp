/*
 * Checks how sets of anchor candidates are rated, filtered and retried, without any image or
 * recognition. SetUp builds a collection with one template of four anchors and a field, and
 * Anchors makes the found words by moving the template's own rectangles, so the right placement is
 * known beforehand. The tests pass these to the rating calls and read the match lists that come
 * back, where the best result stands first.
 */
#include "forms/match/template_rating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/rect.h"
#include "tests/forms/template_fixture.h"

namespace velmora {
namespace {

using testing_forms::FieldZone;
using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

// The position in this array is the anchor's index in the template, so it ties together SetUp,
// Anchors and the expected places.
constexpr RECT kAnchorRects[] = {
    {100, 100, 300, 140}, {1500, 150, 1800, 190}, {150, 2500, 400, 2540}, {1400, 2550, 1700, 2590}};

class RatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TemplateBuilder builder;
    // The anchors go in first and in array order, which makes anchorIndex `u` mean
    // kAnchorRects[u].
    for (const RECT& rect : kAnchorRects) builder.Add(TextAnchorZone(rect, u"Anchor"));
    builder.Add(FieldZone({300, 400, 1700, 2200}));
    const CFormTemplate tmpl = builder.Build();
    collection.AddTemplate(&tmpl, true);
    collection.bwSize = {2000, 2800};
  }

  // The anchors of `indexes`, each with candidates at the template place moved by the given shifts.
  std::vector<CMatchAnchor> Anchors(std::initializer_list<int> indexes, std::vector<POINT> shifts = {{30, 20}}) {
    std::vector<CMatchAnchor> anchors;
    for (const int u : indexes) {
      CMatchAnchor& anchor = anchors.emplace_back();
      anchor.rect = kAnchorRects[u];
      anchor.anchorIndex = u;
      for (const POINT shift : shifts) {
        const RECT& r = kAnchorRects[u];
        // With the default shift of 30, 20, anchor 0 at {100, 100, 300, 140} gets a candidate at
        // {130, 120, 330, 160}.
        anchor.candidates.emplace_back(u"Anchor", 0, 0,
                                       RECT{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y},
                                       1.0, 0, 1.0);
      }
      // The count is a separate field and has to be set again whenever the candidates change.
      anchor.candidateCount = static_cast<int>(anchor.candidates.size());
    }
    return anchors;
  }

  CFormTemplateCollection collection;
};

TEST_F(RatingTest, ConfidenceIsTheTransformQualityTimesTheShareFound) {
  std::vector<CMatchAnchor> anchors = Anchors({0, 1});
  MatchList results;
  RateCombinations(collection, 0, anchors, 3, results);
  // One candidate for each anchor leaves a single combination to rate.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_GT(results[0]->transformQuality, 0.95);
  // Two anchors were found and the call was told to expect 3, so the confidence cannot pass two
  // thirds however well they fit.
  EXPECT_NEAR(results[0]->confidence, results[0]->transformQuality * 2 / 3, 1e-12);
}

// Four anchors with twenty look-alikes each: the right place of the first anchor is its weakest candidate, and the
// others' are their best. Far more combinations exist than are rated, yet every candidate takes part, and the best
// result is the one that puts every anchor in its place.
TEST_F(RatingTest, EveryLookAlikeCandidateIsRatedWithinTheBound) {
  std::vector<POINT> look_alikes;
  // Each shift is at least 60 both ways, so no look-alike lies at the template place: k = 0 gives
  // 60, 60 and k = 1 gives 157, 121. The horizontal shifts do not repeat, so a rectangle
  // identifies its candidate.
  for (int k = 0; k < CMatchAnchor::kMaxCandidates; ++k)
    look_alikes.push_back({(97 * k) % 500 + 60, (61 * k) % 400 + 60});
  std::vector<CMatchAnchor> anchors = Anchors({0, 1, 2, 3}, look_alikes);
  for (size_t a = 0; a < anchors.size(); ++a) {
    CRecWord& right = a == 0 ? anchors[a].candidates.back() : anchors[a].candidates.front();
    right.rect = kAnchorRects[anchors[a].anchorIndex];
  }
  MatchList results;
  RateCombinations(collection, 0, anchors, 4, results);
  ASSERT_FALSE(results.empty());
  // Four anchors with twenty candidates each would make 160000 combinations, so the bound is
  // really put to use.
  EXPECT_LE(results.size(), kMaxCombinations);
  for (const CMatchAnchor& anchor : anchors) {
    for (const CRecWord& candidate : anchor.candidates) {
      const bool rated = std::ranges::any_of(results, [&](const auto& result) {
        return std::ranges::any_of(result->pageWords,
                                   [&](const CRecWord& word) { return word.rect == candidate.rect; });
      });
      EXPECT_TRUE(rated) << "anchor " << anchor.anchorIndex << " at " << candidate.rect.left;
    }
  }
  ASSERT_EQ(results[0]->pageWords.size(), anchors.size());
  // The words of a result stand in the order of the anchors passed in, here the same as the order
  // of kAnchorRects.
  for (size_t a = 0; a < anchors.size(); ++a) EXPECT_EQ(results[0]->pageWords[a].rect, kAnchorRects[a]) << a;
  EXPECT_GT(results[0]->transformQuality, 0.95);
}

TEST_F(RatingTest, TheOlderRatingStartsLowerForEachMissingAnchor) {
  std::vector<CMatchAnchor> anchors = Anchors({0, 1, 2});
  MatchList results;
  SearchCombinationsClassic(collection, 0, anchors, 4, results, 1.0);
  ASSERT_EQ(results.size(), 1u);
  // All three candidates share one shift, so the drop to 0.85 comes from the one missing anchor.
  // The share rule of RateCombinations would give at most 0.75 here.
  EXPECT_NEAR(results[0]->confidence, 0.85, 1e-6);
}

TEST_F(RatingTest, OnlyTheBestOfTheWeakStaysAsANonMatch) {
  MatchList matches, non_matches;
  for (int k = 0; k < 3; ++k) matches.push_back(std::make_unique<CMatchTemplate>(&collection, 0));
  // All three lie under the limit of 0.65 and the best is not the first, so the filter has to
  // compare them instead of taking the front one.
  matches[0]->confidence = 0.5;
  matches[1]->confidence = 0.6;
  matches[2]->confidence = 0.3;
  const std::vector<CMatchAnchor> anchors = Anchors({0, 1});
  FilterMatchesByConfidence(collection, 0, anchors, matches, non_matches, 0.65);
  EXPECT_TRUE(matches.empty());
  ASSERT_EQ(non_matches.size(), 1u);
  EXPECT_DOUBLE_EQ(non_matches[0]->confidence, 0.6);
  EXPECT_EQ(non_matches[0]->status, IMG_LOWCONFIDENCE_ERR);
  EXPECT_EQ(non_matches[0]->anchorStatus[2], IMG_ANCHORNOTFOUND_ERR);  // not among the anchors found
  EXPECT_EQ(non_matches[0]->anchorStatus[0], REC_OK);
}

TEST_F(RatingTest, ResultsWithAStatusLeaveAndOneStaysOnlyWhenNothingUsableIsLeft) {
  for (const bool usable_first : {true, false}) {
    SCOPED_TRACE(usable_first);
    MatchList matches, non_matches;
    matches.push_back(std::make_unique<CMatchTemplate>(&collection, 0));
    matches.push_back(std::make_unique<CMatchTemplate>(&collection, 0));
    matches[0]->confidence = 0.9;
    matches[1]->confidence = 0.8;
    matches[1]->status = ZONE_OUTOFTHEIMAGE_ERR;
    // In the second round both results carry a status, so none is usable and the one with 0.9 is
    // kept as the non-match. In the first round the result with 0.8 is dropped from both lists.
    if (!usable_first) matches[0]->status = ZONE_OUTOFTHEIMAGE_ERR;
    FilterMatchesByConfidence(collection, 0, Anchors({0}), matches, non_matches, 0.65);
    EXPECT_EQ(matches.size(), usable_first ? 1u : 0u);
    EXPECT_EQ(non_matches.size(), usable_first ? 0u : 1u);
    if (!usable_first) {
      EXPECT_DOUBLE_EQ(non_matches[0]->confidence, 0.9);
    }
  }
}

TEST_F(RatingTest, AStrayOutermostAnchorIsLeftOutByTheRetry) {
  // All four start with the shift 30, 20, which would put anchor 3 at {1430, 2570, 1730, 2610}.
  // The rectangle given to it below has the same size, so only its position is wrong.
  std::vector<CMatchAnchor> anchors = Anchors({0, 1, 2, 3});
  // The bottommost anchor was found far from where the others put it.
  for (CRecWord& candidate : anchors[3].candidates) candidate.rect = {100, 1200, 400, 1240};
  MatchList matches;
  RateCombinations(collection, 0, anchors, -1, matches);
  ASSERT_EQ(matches.size(), 1u);
  // The rating with all four must fail the limit first, or the retry would have nothing to
  // improve.
  ASSERT_LT(matches[0]->confidence, 0.65);
  // Emptied so that the single match counted next can only come from the retry.
  matches.clear();
  RetryWithThreeAnchors(collection, 0, anchors, matches, 0.65);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_GT(matches[0]->confidence, 0.65);
  EXPECT_EQ(matches[0]->anchorsUsed, 3);
}

}  // namespace
}  // namespace velmora
