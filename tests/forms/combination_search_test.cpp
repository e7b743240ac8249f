#include "forms/match/combination_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "forms/match/match_template.h"
#include "tests/forms/template_fixture.h"

namespace velmora {
namespace {

using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

class CombinationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CFormTemplate tmpl =
        TemplateBuilder()
            .Add(TextAnchorZone({100, 100, 200, 120}, u"Name", AT_POSITIONAL, RefPointRule::kTopLeft))
            .Add(TextAnchorZone({1100, 100, 1200, 120}, u"Date", AT_POSITIONAL, RefPointRule::kTopLeft))
            .Build();
    collection.AddTemplate(&tmpl, true);
    anchors.resize(2);
    anchors[0].rect = {100, 100, 200, 120};
    anchors[1].rect = {1100, 100, 1200, 120};
    anchors[1].anchorIndex = 1;
  }

  static CRecWord Candidate(int left, int top, double text_quality) {
    return CRecWord(u"w", 0, 0, {left, top, left + 100, top + 20}, text_quality, 0, 1.0);
  }

  void Give(int anchor, std::vector<CRecWord> candidates) {
    anchors[anchor].candidates = std::move(candidates);
    anchors[anchor].candidateCount = static_cast<int>(anchors[anchor].candidates.size());
  }

  std::vector<std::unique_ptr<CMatchTemplate>> Run(double quality) {
    std::vector<CTVector> expected, offsets;
    BuildExpectedOffsets(anchors, expected, offsets, collection, 0);
    std::vector<std::unique_ptr<CMatchTemplate>> results;
    for (const CRecWord& start : anchors[0].candidates) {
      std::vector<CRecWord> path = {start};
      SearchCombinations(anchors, expected, start, 1, path, results, 0, 1.0, quality, 0, collection);
    }
    return results;
  }

  CFormTemplateCollection collection;
  std::vector<CMatchAnchor> anchors;
};

TEST_F(CombinationTest, OnlyTheCandidateInTheExpectedDirectionIsCombined) {
  Give(0, {Candidate(150, 130, 1.0)});
  Give(1, {Candidate(150, 900, 1.0), Candidate(1150, 135, 1.0), Candidate(-500, 130, 1.0)});
  const auto results = Run(1.0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->pageWords[1].rect.left, 1150);
  EXPECT_EQ(results[0]->templateWords[1].index, 1);
  // Every candidate keeps what it was rated, combined or not.
  EXPECT_LT(anchors[1].candidates[0].locationQuality, 0.65);
  EXPECT_GT(anchors[1].candidates[1].locationQuality, 0.95);
  EXPECT_NEAR(anchors[1].candidates[2].locationQuality, 0.0, 1e-12);
}

TEST_F(CombinationTest, TheCombinedQualityCutsABranch) {
  // An offset turned so that the angle-only location quality is 0.7.
  const double angle = (1 - std::pow(0.7, 0.1)) * std::numbers::pi;
  const int dx = static_cast<int>(std::lround(1000 * std::cos(angle))),
            dy = static_cast<int>(std::lround(1000 * std::sin(angle)));
  Give(0, {Candidate(100, 100, 1.0)});
  Give(1, {Candidate(100 + dx, 100 + dy, 1.0)});
  EXPECT_EQ(Run(0.9).size(), 1u);
  EXPECT_NEAR(anchors[1].candidates[0].locationQuality, 0.7, 1e-3);
  EXPECT_EQ(Run(0.85).size(), 0u);
}

TEST_F(CombinationTest, ASingleAnchorMakesOneResultPerCandidate) {
  anchors.resize(1);
  Give(0, {Candidate(100, 100, 1.0), Candidate(400, 400, 0.9)});
  EXPECT_EQ(Run(1.0).size(), 2u);
}

}  // namespace
}  // namespace velmora
