#include "classifier/methods/boost/super_classifier.h"
#include "classifier/methods/words/bayes.h"
#include "classifier/methods/words/two_gram.h"
#include "classifier/methods/words/winnow.h"
#include "classifier/project/project.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {
namespace {

TEST(Winnow, TheThresholdGrowsWithTheVocabulary) {
  const std::pair<size_t, int> cases[] = {{0, 200}, {199, 200}, {600, 400}, {999, 400}, {1000, 600}};
  for (const auto& [vocabulary, threshold] : cases) EXPECT_EQ(WinnowThreshold(vocabulary), threshold) << vocabulary;
}

TEST(Winnow, WeightFilesReadBackAndMustHoldTheirCount) {
  DCWinnowClass feature;
  feature.threshold = 412.7;
  feature.weighted = {{u"alpha", 1.23456, 0}, {u"beta", 0.5, 2}};
  DCWinnowClass read;
  ASSERT_EQ(read.ParseWeights(feature.FormatWeights(nullptr)), REC_OK);
  EXPECT_EQ(read.threshold, 412.0);  // stored as a whole number
  ASSERT_EQ(read.weighted.size(), 2u);
  EXPECT_NEAR(read.weighted[0].weight, 1.2346, 1e-12);
  EXPECT_EQ(read.weighted[1].wordIndex, 2);
  EXPECT_FALSE(read.wordsResolved);

  // Exported through a map that drops word 2, its entry keeps its place with the index -1.
  const std::vector<int> map = {0, -1, -1};
  EXPECT_EQ(ToUtf8(feature.FormatWeights(&map)), "412 2\n0 1.2346\n-1 0.5000\n");

  EXPECT_EQ(read.ParseWeights(u"200 3\n0 1.0\n1 1.0\n"), API_FILEFORMAT_ERR);
  EXPECT_EQ(read.ParseWeights(u""), API_FILEFORMAT_ERR);
  EXPECT_EQ(read.ParseWeights(u"200 1\n0 heavy\n"), API_FILEFORMAT_ERR);
}

TEST(WordPairs, PairsFileReadsBackAndRemapsOnlyKnownWords) {
  DC2Grams pairs(DocClassifier::Bayes, "class2gram.lst");
  ASSERT_EQ(pairs.Parse("3 4 2\n1 2 5\n1 0 1\n"), REC_OK);
  ASSERT_EQ(pairs.pairs.size(), 3u);
  EXPECT_EQ(pairs.pairs[0], (WordPair{1, 0, 1}));  // sorted by first, then second word
  EXPECT_EQ(FindFirstPair(pairs.pairs, 1), 0);
  EXPECT_EQ(FindFirstPair(pairs.pairs, 3), 2);
  EXPECT_EQ(FindFirstPair(pairs.pairs, 2), -1);
  EXPECT_EQ(pairs.Format(nullptr), "1 0 1\n1 2 5\n3 4 2\n");
  const std::vector<int> map = {0, 1, 2, 3, 4};
  EXPECT_EQ(pairs.Format(&map), "1 0 1\n1 2 5\n3 4 2\n");
  EXPECT_EQ(pairs.Remap("*pairs", {0, 1}), API_FILEFORMAT_ERR);  // word 4 is beyond the map
  EXPECT_EQ(pairs.Parse("1 2\n"), API_FILEFORMAT_ERR);
}

// A project whose word list and class features are filled by hand.
class HandTrained : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(project_.Create(folder_.Path("hand.dcproj")), REC_OK);
    for (const char16_t* name : {u"First", u"Second"}) {
      DCClass* made = nullptr;
      ASSERT_EQ(project_.CreateClass(name, &made), REC_OK);
      classes_.push_back(made);
    }
    auto* list = dynamic_cast<DCMasterWords*>(project_.GetProjectFeature(DocClassifier::Bayes));
    ASSERT_NE(list, nullptr);
    for (const char16_t* word : {u"alpha", u"beta", u"gamma", u"delta"}) list->entries.push_back({word, true, 0, 1});
    std::sort(list->entries.begin(), list->entries.end(),
              [](const WordEntry& a, const WordEntry& b) { return a.word < b.word; });
    list->wordCount = 4;
    list_ = list;
  }

  std::unique_ptr<DCTextFeature> Words(std::vector<std::u16string> words) {
    auto feature = std::make_unique<DCTextFeature>();
    feature->words.assign(words.begin(), words.end());
    return feature;
  }

  const test::StartedLibrary library_;
  test::TempFolder folder_;
  DCProject project_;
  std::vector<DCClass*> classes_;
  DCMasterWords* list_ = nullptr;
};

TEST_F(HandTrained, WordPairsKeepWhatMostTrainingDocumentsShare) {
  // alpha < beta < delta < gamma: indexes 0 to 3.
  std::vector<std::unique_ptr<DCTextFeature>> documents;
  documents.push_back(Words({u"alpha", u"^x^", u"beta", u"gamma", u"delta"}));
  documents.push_back(Words({u"alpha", u"beta", u"unknown", u"gamma"}));
  documents.push_back(Words({u"alpha", u"beta"}));
  DC2Grams feature(DocClassifier::Bayes, "class2gram.lst");
  ProjectFeatureTree tree;
  tree.projectFeature = list_;
  tree.classes.push_back({nullptr, &feature, {documents[0].get(), documents[1].get(), documents[2].get()}});
  DC2GramAnalyser analyser;
  ASSERT_EQ(analyser.SetProject(&project_), REC_OK);
  ASSERT_EQ(analyser.TrainFromTree(tree), REC_OK);
  // Counted: alpha-beta in three documents (a token between them does not part them), beta-gamma in two (nor does
  // an unknown word), gamma-delta in one. Kept: those in more than two thirds of the three.
  ASSERT_EQ(feature.pairs.size(), 1u);
  EXPECT_EQ(feature.pairs[0], (WordPair{0, 1, 3}));
  EXPECT_TRUE(feature.IsExtracted());

  // Scoring: the share of the class's pairs that the document holds, if it has more pairs than the minimum.
  DC2GramClassificator classificator;
  std::vector<ClassProb> probs(1);
  int best = 0;
  ASSERT_EQ(classificator.ClassifyTree(Words({u"alpha", u"beta", u"alpha", u"beta"}).get(), tree, best, probs), REC_OK);
  EXPECT_EQ(probs[0].prob, 0.0);  // two pairs are no more than the minimum of two
  EXPECT_FALSE(probs[0].valid);
  EXPECT_EQ(best, -1);
  feature.pairs.push_back({1, 3, 2});
  feature.pairs.push_back({3, 2, 1});
  ASSERT_EQ(classificator.ClassifyTree(Words({u"alpha", u"beta", u"alpha", u"beta"}).get(), tree, best, probs), REC_OK);
  EXPECT_DOUBLE_EQ(probs[0].prob, 1.0 / 3);
  EXPECT_EQ(best, 0);
  feature.pairs.push_back({9, 0, 1});
  EXPECT_EQ(classificator.ClassifyTree(Words({u"alpha"}).get(), tree, best, probs), API_FILEFORMAT_ERR);
}

TEST_F(HandTrained, WinnowRefusesWeightsWhoseWordsTheListDoesNotHold) {
  auto* winnowList = dynamic_cast<DCMasterWords*>(project_.GetProjectFeature(DocClassifier::Winnow));
  ASSERT_NE(winnowList, nullptr);
  winnowList->entries = list_->entries;
  auto* first = dynamic_cast<DCWinnowClass*>(classes_[0]->GetClassFeature(DocClassifier::Winnow));
  auto* second = dynamic_cast<DCWinnowClass*>(classes_[1]->GetClassFeature(DocClassifier::Winnow));
  ASSERT_TRUE(first && second);
  first->weighted = {{u"", 300.0, 0}, {u"", 1.0, 7}};
  second->weighted = {{u"", 1.0, 0}, {u"", 1.0, 1}};
  DCWinnowClassificator classificator;
  ASSERT_EQ(classificator.SetProject(&project_), REC_OK);
  DCClass* best = nullptr;
  std::vector<ClassProb> probs(2);
  EXPECT_EQ(classificator.Classify(Words({u"alpha"}).get(), classes_, DocClassifier::Winnow, best, probs),
            DC_DATABASE_ERR);

  first->weighted[1].wordIndex = 1;
  ASSERT_EQ(classificator.Classify(Words({u"alpha"}).get(), classes_, DocClassifier::Winnow, best, probs), REC_OK);
  // Only the first class is above its threshold of 200: its vote is unique.
  EXPECT_EQ(best, classes_[0]);
  EXPECT_EQ(probs[0].prob, 100.0);
  EXPECT_NEAR(probs[1].prob, 100.0 / 300, 1e-12);
  EXPECT_EQ(classificator.Classify(Words({}).get(), classes_, DocClassifier::Winnow, best, probs), NO_TXT_WARN);
}

TEST_F(HandTrained, TheFacadeSharesTrainingAndExport) {
  // Three documents per class at a rate of 0.666 train on one each.
  for (DCClass* owner : classes_) {
    for (int i = 0; i < 3; ++i) {
      const std::string file = ToUtf8(owner->Name()) + std::to_string(i) + ".txt";
      folder_.Write(file, ToUtf8(owner->Name()) + " words of document " + std::to_string(i));
      DCDocument* document = nullptr;
      ASSERT_EQ(owner->AddDocument(folder_.Path(file), 0, false, &document, nullptr), REC_OK);
    }
  }
  project_.SetTrainRate(0.666);
  DCBaseDocumentClassifier* bayes = project_.GetDocumentClassifier(DocClassifier::Bayes);
  ASSERT_NE(bayes, nullptr);
  ASSERT_FALSE(Failed(bayes->Train(0)));
  EXPECT_EQ(list_->documentsSeen, 2u);
  EXPECT_TRUE(bayes->IsTrained());
  list_->SetExtracted(false);
  EXPECT_FALSE(bayes->IsTrained());  // the trained flag alone is not enough

  // An export needs every feature of the kind trained.
  DCBaseDocumentClassifier* winnow = project_.GetDocumentClassifier(DocClassifier::Winnow);
  EXPECT_EQ(winnow->DCBaseDocumentClassifier::SaveFeatures(), DC_NOTTRAINED_ERR);

  // A kind's facade over no classes has nothing to combine.
  DCBaseDocumentClassifier* super = project_.GetDocumentClassifier(DocClassifier::Super);
  ASSERT_NE(super, nullptr);
  DCClass* best = nullptr;
  std::vector<ClassProb> probs;
  DCDocument* document = classes_[0]->Documents().front();
  EXPECT_EQ(super->Classify(document, {}, best, probs), API_INTERNAL_ERR);
}

}  // namespace
}  // namespace velmora::DC
