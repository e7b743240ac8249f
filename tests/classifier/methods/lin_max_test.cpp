/*
 * Checks how LinMaxModel merges the class percentages of several classifier kinds into one score
 * per class, and how the weights of the kinds are trained, saved and loaded. A feature vector is
 * laid out in blocks, one block per kind with one percentage per class, and Classify() divides the
 * weighted sums per class by what the kinds could reach together before it may raise or damp them.
 * The expected values are spelled as arithmetic so that these steps stay visible. The last test
 * covers the softmax over class probabilities and the pick of the highest one.
 */
#include "classifier/methods/boost/lin_max.h"

#include "classifier/methods/boost/super_tunables.h"
#include "classifier/train/class_probs.h"
#include "tests/support/tunable_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velmora::DC {
namespace {

using test::TunableScope;

// Sets a tunable for the scope of a test.
LinMaxModel Uniform(int kinds, int classes) {
  LinMaxModel model;
  model.SetUniform(kinds, classes, 1.0);
  return model;
}

// kinds is the number the model is set up for; the number handed to Classify() follows from the
// length of feature, so a case can pass fewer kinds than that.
struct CombinationCase {
  const char* what;
  int kinds, classes;
  std::vector<double> weights;
  KindPercentages feature;
  std::vector<double> expected;
};

// In the raised cases the winner is multiplied by 1.3: sums of 220 and 180 over 400 become 286/400
// and 180/400. With 190 and 10 over 200 the winner would reach 1.235, so both classes are divided
// by that, which gives 1 and 0.05/1.235.
TEST(LinMax, AgreementRaisesTheWinnerAndDisagreementDampsEveryone) {
  const CombinationCase cases[] = {
      {"three kinds, three winners, a clear lead: divided by 3",
       3,
       3,
       {1, 1, 1},
       {90, 0, 0, 0, 40, 0, 0, 0, 30},
       {0.3 / 3, 40.0 / 300 / 3, 0.1 / 3}},
      {"three kinds, three winners, a narrow lead: divided by 9",
       3,
       3,
       {1, 1, 1},
       {60, 0, 0, 0, 40, 0, 0, 0, 30},
       {0.2 / 9, 40.0 / 300 / 9, 0.1 / 9}},
      {"two kinds disagree and the first is undecided: sums divided by 10",
       2,
       2,
       {1, 1},
       {55, 45, 0, 100},
       {5.5 / 200, 14.5 / 200}},
      {"two kinds agree, a clear first kind, a sure second: the winner becomes 1",
       2,
       2,
       {1, 1},
       {90, 10, 100, 0},
       {1.0, 0.05 / (247.0 / 200)}},
      {"three of four kinds agree on two classes: raised, not damped",
       4,
       2,
       {1, 1, 1, 1},
       {80, 20, 70, 30, 60, 40, 10, 90},
       {286.0 / 400, 180.0 / 400}},
      {"weights that sum to 0 count alike", 2, 2, {0, 0}, {90, 10, 100, 0}, {1.0, 0.05 / (247.0 / 200)}},
      {"one kind fewer than trained uses the first weights",
       3,
       2,
       {1, 1, 1},
       {55, 45, 0, 100},
       {5.5 / 200, 14.5 / 200}},
  };
  for (const CombinationCase& test : cases) {
    SCOPED_TRACE(test.what);
    LinMaxModel model = Uniform(test.kinds, test.classes);
    model.weights = test.weights;
    const int kinds = static_cast<int>(test.feature.size()) / test.classes;
    // The -1 shows up in the comparison if Classify() leaves a class unwritten.
    std::vector<double> output(test.classes, -1.0);
    ASSERT_EQ(model.Classify(test.feature, kinds, output), REC_OK);
    for (int c = 0; c < test.classes; ++c) EXPECT_NEAR(output[c], test.expected[c], 1e-12) << c;
  }
}

TEST(LinMax, TwoCyclesWithoutAWinnerNeitherDampNorRescale) {
  TunableScope twoCycles(docclfr_super_onecycle, 0);
  LinMaxModel model = Uniform(2, 2);
  model.firstWeights = {0.0, 0.0};
  std::vector<double> output(2);
  ASSERT_EQ(model.Classify({90, 10, 100, 0}, 2, output), REC_OK);
  // 190/200 and 10/200 just take a factor of 0.9 here, while the same input ends at 1 and
  // 0.05/1.235 in the combination cases above.
  EXPECT_NEAR(output[0], 190 * 0.9 / 200, 1e-12);
  EXPECT_NEAR(output[1], 10 * 0.9 / 200, 1e-12);
}

TEST(LinMax, RefusesFeaturesThatDoNotFitAndLeavesTheOutput) {
  LinMaxModel untrained;
  std::vector<double> output = {7.0, 7.0};
  EXPECT_EQ(untrained.Classify({1, 2, 3, 4}, 2, output), API_INTERNAL_ERR);
  LinMaxModel model = Uniform(2, 2);
  EXPECT_EQ(model.Classify({1, 2, 3, 4, 5, 6}, 3, output), API_INTERNAL_ERR);  // longer than trained
  EXPECT_EQ(model.Classify({1, 2, 3}, 2, output), API_INTERNAL_ERR);           // not whole blocks
  EXPECT_EQ(output, (std::vector<double>{7.0, 7.0}));
}

// Two classes, 100 documents: kind 0 is right on 80 of them, kind 1 on all.
TEST(LinMax, TrainingWeighsKindsByHowOftenTheyAreRightAlone) {
  std::vector<KindPercentages> features;
  std::vector<int> labels;
  for (int d = 0; d < 100; ++d) {
    const int label = d % 2;
    const bool firstRight = d < 80;
    // Document 81 has label 1 but firstTop 0, which makes its feature {90, 10, 10, 90}: kind 0
    // names class 0 and kind 1 names class 1.
    const int firstTop = firstRight ? label : 1 - label;
    KindPercentages feature(4, 10);
    feature[firstTop] = 90;
    feature[2 + label] = 90;
    features.push_back(feature);
    labels.push_back(label);
  }
  LinMaxModel model;
  ASSERT_EQ(model.Train(features, labels, 2, 50), REC_OK);
  EXPECT_EQ(model.feaNum, 4);
  EXPECT_EQ(model.classCount, 2);
  // The bar starts at 0.866 of the documents; kind 0 falls below it, so it drops to 0.466 for both: excesses 33 and
  // 53, whose mean is 43.
  ASSERT_EQ(model.weights.size(), 2u);
  // Division by the mean makes the two weights add up to 2, the number of kinds.
  EXPECT_NEAR(model.weights[0], 33.0 / 43, 1e-12);
  EXPECT_NEAR(model.weights[1], 53.0 / 43, 1e-12);
}

// Label 0 is among the tied classes in every document, yet a tie earns kinds 0 and 1 nothing.
TEST(LinMax, ATopPercentageSharedByTwoClassesIsNeverRight) {
  std::vector<KindPercentages> features;
  std::vector<int> labels;
  for (int d = 0; d < 10; ++d) {
    features.push_back({50, 50, 50, 50, 90, 10});  // kinds 0 and 1 tie, kind 2 names class 0
    labels.push_back(0);
  }
  LinMaxModel model;
  ASSERT_EQ(model.Train(features, labels, 2, 50), REC_OK);
  // Right counts 0, 0, 10; the bar of two classes drops at once, so only kind 2 has an excess.
  ASSERT_EQ(model.weights.size(), 3u);
  EXPECT_EQ(model.weights[0], 0.0);
  EXPECT_EQ(model.weights[1], 0.0);
  EXPECT_GT(model.weights[2], 0.0);
}

TEST(LinMax, ItsBlockReadsBackAndHoldsTwoWeightVectorsWithTwoCycles) {
  LinMaxModel model = Uniform(3, 2);
  model.weights = {0.1234567891, 1.5, 0.0};
  LinMaxModel read;
  std::string text = model.Save();
  LineReader lines(text);
  ASSERT_EQ(read.Load(lines), REC_OK);
  ASSERT_EQ(read.weights.size(), 3u);
  EXPECT_NEAR(read.weights[0], 0.1234567891, 1e-10);
  EXPECT_EQ(read.feaNum, 6);

  TunableScope twoCycles(docclfr_super_onecycle, 0);
  model.firstWeights = {1, 2, 3};
  text = model.Save();
  // Seven line ends fit one header line and one line per weight, three from firstWeights and three
  // from weights.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * 3);

  LinMaxModel untrained;
  untrained.feaNum = 6;  // cleared models keep their dimensions but have no class count
  EXPECT_EQ(untrained.Save(), "6 0\n");
}

TEST(Softmax, RaisesTheWinnerAndLeavesZeroSumsScaled) {
  std::vector<ClassProb> probs(2);
  probs[0].prob = -1;
  probs[1].prob = -2;
  SoftmaxClassProbs(probs, 1.0);
  // The softmax of -1 and -2 is 0.731 and 0.269; the winner gets 0.01 on top, so the two add up to
  // 1.01.
  EXPECT_NEAR(probs[0].prob, 1 / (1 + std::exp(-1.0)) + 0.01, 1e-12);
  EXPECT_NEAR(probs[1].prob, 1 - 1 / (1 + std::exp(-1.0)), 1e-12);

  std::vector<ClassProb> zeros(2);
  SoftmaxClassProbs(zeros, 0.04);
  EXPECT_EQ(zeros[0].prob, 0.0);
  EXPECT_EQ(zeros[1].prob, 0.0);

  std::vector<ClassProb> sure(1);
  sure[0].prob = -5;
  SoftmaxClassProbs(sure, 1.0);
  EXPECT_EQ(sure[0].prob, 1.0);  // capped

  std::vector<ClassProb> ties(3);
  ties[1].prob = ties[2].prob = 4;
  EXPECT_EQ(GetMaxProbIndex(ties), 1);
  // An empty vector answers 0 too, so a caller has to check for entries before using the index.
  EXPECT_EQ(GetMaxProbIndex({}), 0);
}

}  // namespace
}  // namespace velmora::DC
