/*
 * Checks how per-kind classification percentages are combined into one document class, from the
 * smallest part upward: a single threshold test, the boosted ensemble trained from a pool of weak
 * classifiers, the text form that stores ensemble and combiner, and the merging of one kind's
 * results into the class entries. The inputs are mostly small hand-made vectors in which every
 * kind owns a block of one percentage per class, so a vector's length is kinds times classes. The
 * last test gets such vectors from a real project instead: documents are added, one kind is
 * trained on them, and its percentages are then collected. The tests share helpers but no state.
 */
#include "classifier/methods/boost/ada_boost.h"
#include "classifier/methods/boost/super_classifier.h"
#include "classifier/methods/boost/super_feature.h"
#include "classifier/methods/boost/super_tunables.h"
#include "classifier/project/project.h"
#include "page/page.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::DC {
namespace {

using test::TunableScope;

// Builds one untrained weak classifier for every ordered pair of kinds, equal pairs included, so
// two kinds give four: (0,0), (0,1), (1,0) and (1,1). The class and kind counts must agree with
// the feature vectors used later: PoolOf(2, 3) goes with vectors of 6 values.
std::vector<std::unique_ptr<weakDocClassifier>> PoolOf(int kinds, int classes) {
  std::vector<std::unique_ptr<weakDocClassifier>> pool;
  for (int i = 0; i < kinds; ++i) {
    for (int j = 0; j < kinds; ++j) pool.push_back(std::make_unique<weakDocClassifier>(classes, kinds, i, j));
  }
  return pool;
}

// With one value shared by all samples no cut can part the labels, so the stump can only call
// everything one class. The expected threshold of 20 is half of the shared 40, and the error is
// the weight of the single negative sample, 1/3.
TEST(DecisionStump, EqualValuesKeepTheStartingThreshold) {
  decisionStump stump{0, 1, 0, 0, 0, 1, 0.0};
  const std::vector<KindPercentages> features = {{40}, {40}, {40}};
  const std::vector<int> labels = {1, -1, 1};
  const std::vector<double> weights = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  std::vector<StumpSample> work;
  EXPECT_EQ(stump.Train(features, labels, weights, work), 20);
  EXPECT_EQ(stump.polarity, -1);  // the positive documents weigh more: everything is called positive
  EXPECT_NEAR(stump.error, 1.0 / 3, 1e-12);
}

// The classes meet between 20 and 60, so the cut lands at (20 + 60) / 2 = 40. Polarity 1 makes
// values below the cut positive: 10 and 20 predict 1, 60 and 80 predict -1, which leaves no
// weighted error.
TEST(DecisionStump, SplitsMidwayBetweenTheClassesAndReadsBackItsSide) {
  decisionStump stump{0, 1, 0, 0, 0, 1, 0.0};
  const std::vector<KindPercentages> features = {{10}, {20}, {60}, {80}};
  const std::vector<int> labels = {1, 1, -1, -1};
  const std::vector<double> weights(4, 0.25);
  std::vector<StumpSample> work;
  EXPECT_EQ(stump.Train(features, labels, weights, work), 40);
  EXPECT_EQ(stump.polarity, 1);
  EXPECT_EQ(stump.error, 0.0);
  for (size_t s = 0; s < features.size(); ++s) EXPECT_EQ(stump.Predict(features[s], 1.0), labels[s]);

  // Flipped by hand so that the round trip covers the negative side, which the text form writes as
  // a final 0 rather than -1. The threshold of 40 is still the one found by training above.
  stump.polarity = -1;
  decisionStump read;
  ASSERT_EQ(read.Load(stump.Save(), 1), REC_OK);
  EXPECT_TRUE(read.Equals(stump));
  EXPECT_EQ(stump.Save(), "0 1 0 0 40 0\n");
  EXPECT_EQ(read.Load("0 1 5 0 40 1", 1), API_FILEFORMAT_ERR);  // a feature beyond the vector
}

// Kind 0 names every document's class; kind 1 is noise.
void SeparableSet(std::vector<KindPercentages>& features, std::vector<int>& labels) {
  // The noise slot moves on only after a full round of the three labels, so it occurs equally
  // often with each class and tells nothing about it. Document 4, for example, has label 1 and the
  // vector {0, 95, 0, 0, 50, 0}.
  for (int d = 0; d < 12; ++d) {
    const int label = d % 3;
    KindPercentages feature(6, 0);
    feature[label] = 95;
    feature[3 + (d / 3) % 3] = 50;
    features.push_back(feature);
    labels.push_back(label);
  }
}

TEST(AdaBoost, APerfectMemberEndsTrainingAndTheOutputsAreProperScores) {
  std::vector<KindPercentages> features;
  std::vector<int> labels;
  SeparableSet(features, labels);
  auto pool = PoolOf(2, 3);
  AdaBoostModel model(20);
  ASSERT_EQ(model.Train(features, labels, 3, pool), REC_OK);
  ASSERT_FALSE(model.members.empty());
  // Equal weights are the visible sign that no member was weighted by a differing error; with a
  // kind that separates the classes completely, there is none to tell members apart.
  for (const auto& member : model.members) EXPECT_DOUBLE_EQ(member.weight, model.members.front().weight);

  int right = 0;
  for (size_t d = 0; d < features.size(); ++d) {
    // Filled with -1 so that a slot Classify leaves untouched fails the range check below.
    std::vector<double> output(3, -1.0);
    const int best = model.Classify(1.0, features[d], output);
    for (double value : output) {
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_GE(value, 0.0);
      EXPECT_LE(value, 1.0);
    }
    right += best == labels[d] ? 1 : 0;
  }
  EXPECT_EQ(right, static_cast<int>(features.size()));
}

// Each refused call has its own defect: no documents, a single class, two labels for one document,
// a label outside 0 to 1, and an empty pool. The vectors hold 4 values because the pool was built
// for two kinds and two classes.
TEST(AdaBoost, RefusesUnusableInputAndGivesZerosWithoutMembers) {
  auto pool = PoolOf(2, 2);
  AdaBoostModel model(20);
  EXPECT_EQ(model.Train({}, {}, 2, pool), API_PARAMETER_ERR);
  EXPECT_EQ(model.Train({{1, 2, 3, 4}}, {0}, 1, pool), API_PARAMETER_ERR);
  EXPECT_EQ(model.Train({{1, 2, 3, 4}}, {0, 1}, 2, pool), API_PARAMETER_ERR);
  EXPECT_EQ(model.Train({{1, 2, 3, 4}}, {5}, 2, pool), API_PARAMETER_ERR);
  std::vector<std::unique_ptr<weakDocClassifier>> none;
  EXPECT_EQ(model.Train({{1, 2, 3, 4}}, {0}, 2, none), API_PARAMETER_ERR);

  // Sets the dimensions by hand, since no training succeeded, so that Classify accepts a vector of
  // 4 values and gets as far as having no members to ask. It then answers class 0 with all outputs
  // overwritten by zeros, whereas a vector of the wrong length gives -1.
  model.feaNum = 4;
  model.classCount = 2;
  std::vector<double> output(2, -1.0);
  EXPECT_EQ(model.Classify(1.0, {10, 20, 30, 40}, output), 0);
  EXPECT_EQ(output, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(model.Classify(1.0, {10, 20}, output), -1);
}

TEST(SuperFeature, ItsFileReadsBackTheModels) {
  std::vector<KindPercentages> features;
  std::vector<int> labels;
  SeparableSet(features, labels);
  auto pool = PoolOf(2, 3);
  DCSuperProjectFeature feature;
  ASSERT_EQ(feature.ensemble.Train(features, labels, 3, pool), REC_OK);
  feature.combiner.SetUniform(2, 3, 1.0);
  // One weight per kind, not per class. Fractions that do not end show how many digits the text
  // form keeps, which is why the checks below compare within a tolerance.
  feature.combiner.weights = {0.3333333333, 1.6666666667};

  DCSuperProjectFeature read;
  ASSERT_EQ(read.Parse(feature.Format(), 2, nullptr), REC_OK);
  // Comparing the two texts covers every stored field at once, and shows that writing a model that
  // was read back loses no further digits.
  EXPECT_EQ(read.Format(), feature.Format());
  ASSERT_EQ(read.ensemble.members.size(), feature.ensemble.members.size());
  EXPECT_NEAR(read.ensemble.members[0].weight, feature.ensemble.members[0].weight, 1e-6);
  EXPECT_NEAR(read.combiner.weights[1], 1.6666666667, 1e-10);
}

TEST(SuperFeature, OlderFilesBeginWithTheEnabledKinds) {
  // An ensemble block without members, then a combiner block: vector length 2, two classes, and so
  // a single weight for the one kind.
  const std::string blocks = "0 0 0\n2 2\n 1\n";
  DCSuperProjectFeature feature;
  std::vector<int> kinds;
  EXPECT_EQ(feature.Parse("3\n0 1 7\n" + blocks, 1, &kinds), REC_OK);
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 7}));

  kinds.clear();
  // The count of 11 is refused before any kind is stored, so the list stays empty. In the next
  // call the count is fine and the kind 10 is what fails, after 0 was already appended.
  EXPECT_EQ(feature.Parse("11\n0 1 2 3 4 5 6 7 8 9 9\n" + blocks, 1, &kinds), API_PARAMETER_ERR);
  EXPECT_TRUE(kinds.empty());
  EXPECT_EQ(feature.Parse("2\n0 10\n" + blocks, 0, &kinds), API_PARAMETER_ERR);
  EXPECT_EQ(kinds, (std::vector<int>{0}));  // those read before the bad one stay
}

TEST(SuperFeature, DamagedFilesClearTheModels) {
  // A full text reads: vector length, classes and member count; per member its classes, kinds and
  // pair of kinds, one stump line per class, and its weight; then the combiner's vector length and
  // classes, with one weight line per kind. The third number of a stump line is its feature index,
  // which for a length of 4 must lie in 0 to 3.
  const char* damaged[] = {
      "",                                                                 // nothing at all
      "4 2 10001\n",                                                      // too many members
      "4 2 -1\n",                                                         // a negative count
      "4 2 1\n2 2 0 1\n0 1 2 1 50 1\n",                                   // cut short inside a member
      "4 2 1\n2 2 0 1\n0 1 9 1 50 1\n0 1 2 1 50 0\n 1.0\n4 2\n 1\n 1\n",  // a feature index beyond the vector
      "4 2 1\n2 5 0 1\n0 1 2 1 50 1\n1 1 3 1 50 0\n 1.0\n4 2\n 1\n 1\n",  // more kinds than the vector holds
      "0 0 0\n4 2\n 1.0\n",                                               // a combiner block cut short
      "0 0 0\n4 2\n 1.0\n x\n",                                           // a weight that is no number
      "0 0 0\n0 0\n",                                                     // a combiner without classes
      "0 0 0\n5 2\n 1\n 1\n",                                             // a feature vector of broken blocks
      "0 0 0\n20 2\n 1\n 1\n 1\n 1\n 1\n 1\n 1\n 1\n 1\n 1\n",            // more kinds than there are
      "0 0 0\n4 2\n 1e308\n 1\n",                                         // sums that would overflow
      "0 0 0\n4 2\n -1\n 1\n",                                            // a weight below 0
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    DCSuperProjectFeature feature;
    // Gives the combiner content beforehand, because on a fresh object the checks for emptiness
    // would hold even if a failed Parse cleared nothing.
    feature.combiner.SetUniform(2, 2, 1.0);
    EXPECT_EQ(feature.Parse(text, 2, nullptr), API_FILEFORMAT_ERR);
    EXPECT_TRUE(feature.ensemble.members.empty());
    EXPECT_EQ(feature.ensemble.feaNum, 0);
    EXPECT_TRUE(feature.combiner.weights.empty());
    EXPECT_EQ(feature.combiner.feaNum, 0);
  }
  DCSuperProjectFeature feature;
  // The intact counterpart of the member cases above, showing that they are refused for their
  // damage and not for their layout.
  EXPECT_EQ(feature.Parse("4 2 1\n2 2 0 1\n0 1 2 1 50 1\n1 1 3 1 50 0\n 1.0\n4 2\n 1\n 1\n", 2, nullptr), REC_OK);
  EXPECT_EQ(feature.ensemble.members.size(), 1u);
}

TEST(SuperFeature, AnUntrainedCombinerHasNoWeightLines) {
  DCSuperProjectFeature feature;
  // This same text is among the damaged ones above: a feature without classes can be written, but
  // Parse refuses it.
  EXPECT_EQ(feature.Format(), "0 0 0\n0 0\n");
  // Must be in force for both Format and Parse, as the test expects the second set of weights to
  // be written and read under this setting.
  TunableScope twoCycles(docclfr_super_onecycle, 0);
  feature.combiner.SetUniform(2, 2, 1.0);
  feature.combiner.firstWeights = {1.0, 1.0};
  DCSuperProjectFeature read;
  ASSERT_EQ(read.Parse(feature.Format(), 2, nullptr), REC_OK);
  EXPECT_EQ(read.combiner.firstWeights.size(), 2u);
}

// A filter kind's results for the candidates merged into the entries of every class.
TEST(SuperFilter, ResultsMergeIntoTheCandidatesAndOnlyDocumentCodesMarkEveryClass) {
  // Class 1 was no candidate; class 0's result is valid, class 2's is not and drops the class.
  const std::vector<ClassProb> in = {{0.0, ClassProbStatus::Processed, true, true},
                                     {0.7, ClassProbStatus::Excluded, false, true},
                                     {0.3, ClassProbStatus::Processed, true, true}};
  // Holds one result per candidate, not per class, so the second entry belongs to class 2. The
  // statuses here are all Invalid, yet class 0 ends as Processed: the merge does not copy them.
  const std::vector<ClassProb> found = {{0.9, ClassProbStatus::Invalid, true, true},
                                        {0.1, ClassProbStatus::Invalid, false, false}};
  const struct {
    RECERR code;
    std::optional<ClassProbStatus> every;  // none: the statuses of the merge stand
  } cases[] = {
      {REC_OK, std::nullopt},
      {IMG_NOMORE_WARN, std::nullopt},  // a warning that says nothing of the document
      {NO_TXT_WARN, ClassProbStatus::NoTxt},
      {DC_NOFEATURES_WARN, ClassProbStatus::NoInfo},
      {API_INTERNAL_ERR, ClassProbStatus::Error},
  };
  // Probabilities and candidate flags are expected to be the same for every code, errors included;
  // only the statuses depend on it. A document code overrides even the Excluded status of class 1.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.code);
    std::vector<ClassProb> out;
    MergeFilterResults(in, found, test.code, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].prob, 0.9);
    EXPECT_EQ(out[1].prob, 0.7);
    EXPECT_FALSE(out[1].candidate);
    EXPECT_EQ(out[2].prob, 0.3);  // an invalid result keeps the entry's value and takes the candidate flag
    EXPECT_TRUE(out[2].valid);
    EXPECT_FALSE(out[2].candidate);
    const ClassProbStatus expected[] = {ClassProbStatus::Processed, ClassProbStatus::Excluded,
                                        ClassProbStatus::NotApplicable};
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(out[c].status, test.every.value_or(expected[c])) << c;
    }
  }
}

// Two classes of drawn pages and texts, combined from the run-length kind alone, which reads only page images.
TEST(SuperTraining, AKindThatDoesNotRunOnADocumentGivesItZeros) {
  // Declared first and therefore destroyed last, after the project and the folder.
  const test::StartedLibrary library;
  test::TempFolder folder;
  DCProject project;
  ASSERT_EQ(project.Create(folder.Path("mixed.dcproj")), REC_OK);
  const test::DocumentKind kinds[] = {test::DocumentKind::Invoice, test::DocumentKind::Letter};
  for (int c = 0; c < 2; ++c) {
    DCClass* created = nullptr;
    ASSERT_EQ(project.CreateClass(c == 0 ? u"Invoice" : u"Letter", &created), REC_OK);
    // Pages first, so that each text follows a page that the kind did score.
    for (unsigned seed = 0; seed < 2; ++seed) {
      // The page is freed at the end of each pass, so the training below runs when none of these
      // page objects exist any more.
      const std::unique_ptr<CPage> page = test::PageOf(test::DrawDocument(kinds[c], seed));
      DCDocument* added = nullptr;
      ASSERT_EQ(created->AddDocument(page->Handle(), &added), REC_OK);
    }
    const std::string text = folder.Write("text" + std::to_string(c) + ".txt", "total amount due");
    DCDocument* added = nullptr;
    ASSERT_EQ(created->AddDocument(text, 0, false, &added, nullptr), REC_OK);
  }
  DCBaseDocumentClassifier* rlh = project.GetDocumentClassifier(DocClassifier::RLH);
  ASSERT_NE(rlh, nullptr);
  // The zeros expected below mean something only if this kind really skips text documents.
  ASSERT_FALSE(rlh->UsesDocumentType(DocType::Text));
  ASSERT_EQ(rlh->Train(0), REC_OK);

  std::vector<KindPercentages> features;
  std::vector<int> labels;
  ASSERT_EQ(CollectBoostedPercentages(project, {DocClassifier::RLH}, "SUP", 0, features, labels), REC_OK);
  ASSERT_EQ(labels, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  for (size_t d = 0; d < features.size(); ++d) {
    SCOPED_TRACE(d);
    ASSERT_EQ(features[d].size(), 2u);
    // Every class added two pages and then its text, so documents 2 and 5 are the texts.
    // Percentages left over from the page before would show up here as values other than 0.
    const bool text = d % 3 == 2;
    if (text) {
      EXPECT_EQ(features[d], (KindPercentages{0, 0}));
    } else {
      EXPECT_GT(features[d][0] + features[d][1], 0);
    }
  }
}

}  // namespace
}  // namespace velmora::DC
