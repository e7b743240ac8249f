/*
 * Checks the records behind template matching on small values made by hand, without reading a
 * page. Found anchors are numbered and paired with template words to form a match result; results
 * then get a status for each missing anchor, lose confidence for page words they share with a
 * better match, and are sorted. The fixture supplies one template of three text anchors for the
 * tests that need a collection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "forms/match/match_anchor.h"
#include "forms/match/match_template.h"
#include "tests/forms/template_fixture.h"

namespace velmora {
namespace {

using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

CMatchAnchor Anchor(std::u16string text) {
  return CMatchAnchor(std::move(text), {0, 0, 10, 10}, 0, CRecWord::kNoIndex, 0, 0.0, 1.0, nullptr, nullptr, {5, 5},
                      nullptr);
}

// One blank goes at most, and the leading one is tried first: with a blank at both ends the
// trailing one stays. Inner blanks are not touched.
TEST(MatchAnchor, LosesOneLeadingBlankOrElseOneTrailingBlank) {
  EXPECT_EQ(Anchor(u" Name").text, u"Name");
  EXPECT_EQ(Anchor(u"Name ").text, u"Name");
  EXPECT_EQ(Anchor(u" Name ").text, u"Name ");
  EXPECT_EQ(Anchor(u"Na me").text, u"Na me");
}

// A word that has a rectangle grows to the union instead: {0, 0, 20, 4} with {5, 6, 7, 8} keeps
// its right edge at 20 and moves its bottom to 8.
TEST(MatchAnchor, MergeTakesTheOtherRectangleWhenItHasNone) {
  CRecWord empty, word(u"x", 0, 0, {5, 6, 7, 8}, 1.0, 0, 1.0);
  empty.Merge(word);
  EXPECT_EQ(empty.rect.left, 5);
  EXPECT_EQ(empty.rect.bottom, 8);
  CRecWord wide(u"y", 0, 0, {0, 0, 20, 4}, 0.5, 3, 1.0);
  wide.Merge(word);
  EXPECT_EQ(wide.text, u"x");
  EXPECT_EQ(wide.rect.right, 20);
  EXPECT_EQ(wide.rect.bottom, 8);
}

// The 7 is a marker. It survives at the anchor without candidates, while the other two are
// numbered 0 and 1 without a gap.
TEST(MatchAnchor, RenumberFoundCountsOnlyAnchorsWithCandidates) {
  std::vector<CMatchAnchor> anchors(3);
  const int counts[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) anchors[i].candidateCount = counts[i], anchors[i].anchorIndex = 7;
  RenumberFound(anchors);
  EXPECT_EQ(anchors[0].anchorIndex, 0);
  EXPECT_EQ(anchors[1].anchorIndex, 7);
  EXPECT_EQ(anchors[2].anchorIndex, 1);
}

class MatchResult : public ::testing::Test {
 protected:
  // The tests reach the template by its index 0 in the collection, since tmpl itself ends with
  // this method.
  void SetUp() override {
    const CFormTemplate tmpl = TemplateBuilder()
                                   .Add(TextAnchorZone({0, 0, 100, 20}, u"First"))
                                   .Add(TextAnchorZone({0, 100, 100, 120}, u"Second"))
                                   .Add(TextAnchorZone({0, 200, 100, 220}, u"Third"))
                                   .Build();
    collection.AddTemplate(&tmpl, true);
  }

  CFormTemplateCollection collection;
};

// The record's anchorIndex picks the template word, while its place in the list picks the page
// word: record 0 joins template anchor 1 to page word 0.
TEST_F(MatchResult, PairsEachTemplateAnchorWithItsOwnRecord) {
  std::vector<CMatchAnchor> found(1);
  found[0].anchorIndex = 1;
  found[0].text = u"Second";
  const std::vector<CRecWord> page = {CRecWord(u"Second", 0, 0, {3, 4, 5, 6}, 1.0, 0, 1.0)};
  const CMatchTemplate result(&collection, &found, page, 0, 0.8);
  ASSERT_EQ(result.templateWords.size(), 1u);
  EXPECT_EQ(result.templateWords[0].index, 1);
  EXPECT_EQ(result.pageWords[0].rect.left, 3);
  EXPECT_EQ(result.anchorsUsed, 1);
  EXPECT_EQ(result.anchorCount, 3);
  EXPECT_EQ(result.ConfidencePercent(), 80);
}

TEST_F(MatchResult, MarksPositionalAnchorsThatNoRecordStandsFor) {
  MatchList results;
  results.push_back(std::make_unique<CMatchTemplate>(&collection, 0));
  results[0]->anchorStatus[2] = IMG_CHECKANCHOR_ERR;
  std::vector<CMatchAnchor> found(1);
  found[0].anchorIndex = 1;
  EXPECT_EQ(MarkMissingAnchors(found, results, collection, 0), REC_OK);
  EXPECT_EQ(results[0]->anchorStatus[0], IMG_ANCHORNOTFOUND_ERR);
  EXPECT_EQ(results[0]->anchorStatus[1], REC_OK);
  EXPECT_EQ(results[0]->anchorStatus[2], IMG_CHECKANCHOR_ERR);  // a code already there stays
  // Both the collection and the result list hold a single entry, at 0, so index 5 is refused.
  EXPECT_EQ(MarkMissingAnchors(found, results, collection, 5), PAGE_HANDLE_ERR);
}

TEST_F(MatchResult, SharedPageWordsCostTheLessConfidentMatch) {
  struct Case {
    int shared;
    double threshold;
    double second;
  };
  // At a threshold of 0.6, one shared word out of two costs 0.15 and two cost 0.3, so 0.8 falls to
  // 0.65 or 0.5. At 0.75, one shared word costs nothing.
  const Case cases[] = {{1, 0.6, 0.65}, {2, 0.6, 0.5}, {1, 0.75, 0.8}, {0, 0.6, 0.8}};
  for (const Case& test : cases) {
    SCOPED_TRACE(&test - cases);
    MatchList results;
    for (const double confidence : {0.9, 0.8}) {
      auto result = std::make_unique<CMatchTemplate>(&collection, 0, confidence);
      result->anchorsUsed = 2;
      for (int k = 0; k < 2; ++k) {
        // All words have the text w, so the rectangle alone tells them apart. An unshared word of
        // the weaker match is moved 1000 pixels to the right.
        const int offset = confidence > 0.85 || k < test.shared ? 0 : 1000;
        result->pageWords.emplace_back(u"w", 0, 0, RECT{offset + k * 10, 0, offset + k * 10 + 5, 5}, 1.0, 0, 1.0);
      }
      results.push_back(std::move(result));
    }
    ASSERT_EQ(PenaliseSharedWords(results, collection, 0, test.threshold), REC_OK);
    EXPECT_DOUBLE_EQ(results[0]->confidence, 0.9);
    EXPECT_NEAR(results[1]->confidence, test.second, 1e-12);
  }
}

// Two anchors of the weaker match may stand on one page word; that word is still shared once.
TEST_F(MatchResult, APageWordSharedTwiceByTheWeakerMatchCostsOnce) {
  MatchList results;
  for (const double confidence : {0.9, 0.8}) {
    auto result = std::make_unique<CMatchTemplate>(&collection, 0, confidence);
    result->anchorsUsed = 2;
    result->pageWords.emplace_back(u"w", 0, 0, RECT{0, 0, 5, 5}, 1.0, 0, 1.0);
    const RECT second = confidence > 0.85 ? RECT{500, 0, 505, 5} : RECT{0, 0, 5, 5};
    result->pageWords.emplace_back(u"w", 0, 0, second, 1.0, 0, 1.0);
    results.push_back(std::move(result));
  }
  ASSERT_EQ(PenaliseSharedWords(results, collection, 0, 0.6), REC_OK);
  // Counting the word once for each anchor would give 0.5, as for two shared words.
  EXPECT_NEAR(results[1]->confidence, 0.65, 1e-12);
}

TEST(MatchResultOrder, PrefersConfidenceThenMoreAnchors) {
  CMatchTemplate a(nullptr, 0, 0.7), b(nullptr, 0, 0.7), c(nullptr, 0, 0.9);
  a.anchorCount = 2;
  b.anchorCount = 5;
  std::vector<CMatchTemplate*> list = {&a, &b, &c};
  std::ranges::sort(list, BetterMatch);
  EXPECT_EQ(list[0], &c);
  EXPECT_EQ(list[1], &b);
  EXPECT_EQ(list[2], &a);
}

TEST(MatchResultHandle, OnlyALiveResultPasses) {
  auto result = std::make_unique<CMatchTemplate>();
  EXPECT_EQ(CMatchTemplate::CheckHandle(result.get()), result.get());
  // The address is kept because reset() clears the pointer. CheckHandle must answer for it
  // although no object is there any more.
  const void* stale = result.get();
  result.reset();
  EXPECT_EQ(CMatchTemplate::CheckHandle(stale), nullptr);
  CFormTemplate tmpl;
  EXPECT_EQ(CMatchTemplate::CheckHandle(&tmpl), nullptr);
}

}  // namespace
}  // namespace velmora
