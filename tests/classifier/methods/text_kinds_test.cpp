/*
 * Trains the text classifier kinds on a small generated corpus and checks their learned data,
 * decisions, scaling, error reports and logs. A shared fixture builds a project with three classes
 * of twelve texts; the tests train what they need themselves, since the setup trains nothing, and
 * classify either fresh texts or documents of the project. Lower bounds on the number of right
 * answers stand for quality, while exact numbers come from hand-set weights or from a separate
 * Python model. Tunables are changed through scopes that restrict the change to a test or a single
 * case.
 */
#include "classifier/methods/boost/super_feature.h"
#include "classifier/methods/boost/super_tunables.h"
#include "classifier/methods/words/two_gram.h"
#include "classifier/methods/words/winnow.h"
#include "classifier/project/project.h"
#include "classifier/project/text_files.h"
#include "classifier/train/train_progress.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text.h"
#include "support/thread_state.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::DC {
namespace {

using test::TunableScope;

// Orders, reports and contracts: each kind writes mostly in its own words, in phrases of two, and partly in words that
// every kind uses. The truth of every text is the kind it was drawn from.
constexpr const char* kKindNames[] = {"Orders", "Reports", "Contracts"};
// Neighbours belong together: entries 0 and 1, 2 and 3 and so on are drawn as one phrase, so the
// number of words per kind has to stay even and match the ranges in DrawText().
constexpr const char* kOwnWords[][10] = {
    {"purchase", "order", "supplier", "delivery", "quantity", "unit", "shipping", "warehouse", "invoice", "item"},
    {"quarterly", "report", "revenue", "growth", "figures", "analysis", "market", "results", "forecast", "summary"},
    {"agreement", "party", "clause", "hereby", "obligations", "termination", "liability", "signed", "terms",
     "witness"}};
constexpr const char* kCommonWords[] = {"company", "date", "page", "total", "name", "office", "year", "number"};

std::u16string DrawText(int kind, int seed) {
  // The same kind and seed give the same text again, so training and held-out texts of a kind
  // differ just by their seeds. The standard fixes the numbers of mt19937 but not how a
  // distribution maps them, so another standard library may draw other texts.
  std::mt19937 random(static_cast<unsigned>(seed * 7919 + kind * 104729));
  std::uniform_int_distribution<int> own(0, 4);
  std::uniform_int_distribution<int> common(0, 7);
  std::uniform_int_distribution<int> share(0, 9);
  std::string text;
  for (int i = 0; i < 24; ++i) {
    // share is below 3 for three of its ten values, so about 7 of the 24 draws are common words
    // and the rest are phrases.
    if (share(random) < 3) {
      text += kCommonWords[common(random)];
    } else {
      const int pair = own(random) * 2;
      text += std::string(kOwnWords[kind][pair]) + " " + kOwnWords[kind][pair + 1];
    }
    // Lines break after draws 5, 11, 17 and 23, so a text has four lines of six draws and ends
    // with a line break.
    text += i % 6 == 5 ? "\n" : " ";
  }
  return ToUtf16(text);
}

class TextKinds : public testing::Test {
 protected:
  // Class i is created from kind i, so classes_[0], [1] and [2] are Orders, Reports and Contracts;
  // the tests index by that. Seeds 0 to 11 are used up here. A fatal failure in SetUp() keeps the
  // test body from running.
  void SetUp() override {
    ASSERT_EQ(project_.Create(folder_.Path("project.dcproj")), REC_OK);
    project_.SetLanguages();  // the recognition languages of the settings: English
    for (int kind = 0; kind < 3; ++kind) {
      DCClass* made = nullptr;
      ASSERT_EQ(project_.CreateClass(ToUtf16(kKindNames[kind]), &made), REC_OK);
      for (int i = 0; i < 12; ++i) {
        const std::string file = std::string(kKindNames[kind]) + std::to_string(i) + ".txt";
        folder_.Write(file, ToUtf8(DrawText(kind, i)));
        DCDocument* document = nullptr;
        ASSERT_EQ(made->AddDocument(folder_.Path(file), 0, false, &document, nullptr), REC_OK);
      }
      classes_.push_back(made);
    }
  }

  // How many of 30 held-out texts the kind puts in their own class, and whether every confidence is a percentage.
  int RightOfThirty(DocClassifier kind, bool* proper = nullptr) {
    int right = 0;
    // Ten texts per class, with seeds 500 to 529 that SetUp() does not use.
    for (int i = 0; i < 30; ++i) {
      const int truth = i % 3;
      RECDCSTRUCT* result = nullptr;
      unsigned confidence = 0;
      CLASSIFY_INFO* info = nullptr;
      int count = 0, accepted = 0;
      const RECERR code = project_.ClassifyText(0, kind, DrawText(truth, 500 + i), nullptr, nullptr, &result,
                                                &confidence, &info, &count, &accepted);
      // EXPECT is used since the ASSERT macros need a function that returns void. result starts at
      // null in each round, so a call that sets nothing counts as a wrong answer.
      EXPECT_FALSE(Failed(code)) << std::hex << code;
      right += result == classes_[truth] ? 1 : 0;
      // The flag can be lowered here but not raised, so the caller has to start it at true.
      if (proper) *proper = *proper && confidence <= 100;
      D_RmFree(info);
    }
    return right;
  }

  // Contracts may not speak of a purchase order; the selector then rules by that phrase.
  void ProhibitPurchaseOrdersInContracts() {
    // The phrase ends in "form", a word that DrawText() never draws, so no generated text holds
    // the whole phrase; a test that wants the ruling has to write its own text.
    const std::u16string phrases =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ClassNgrams>\n"
        u"<ClassNgram words=\"purchase order form\" value=\"po\" weight=\"0\"/>\n</ClassNgrams>\n";
    ASSERT_EQ(project_.SetClassNGramsFromXml(LANG_ENG, classes_[2], phrases), REC_OK);
    project_.Enable(DocClassifier::Selector);
  }

  // Members are destroyed from the last to the first: the project goes before the folder that
  // holds its files, and both before the library.
  const test::StartedLibrary library_;
  test::TempFolder folder_;
  DCProject project_;
  std::vector<DCClass*> classes_;
};

TEST_F(TextKinds, WinnowLearnsThresholdsThatSeparateTheKinds) {
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Winnow)));
  EXPECT_TRUE(project_.IsTrained(DocClassifier::Winnow));
  EXPECT_GE(RightOfThirty(DocClassifier::Winnow), 27);
  const auto* weights = dynamic_cast<const DCWinnowClass*>(classes_[0]->GetClassFeature(DocClassifier::Winnow));
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(weights->threshold, 200.0);  // a small vocabulary keeps the starting threshold
  EXPECT_EQ(weights->weighted.size(), weights->wordCount);
}

// Two classes weigh one word; the votes, then the sums, decide, and the probabilities scale as the decision says.
TEST_F(TextKinds, WinnowDecidesByVotesThenBySums) {
  DCBaseDocumentClassifier* winnow = project_.GetDocumentClassifier(DocClassifier::Winnow);
  ASSERT_NE(winnow, nullptr);
  const std::vector<DCClass*> candidates = {classes_[0], classes_[1]};
  // Writes the weights directly, so a test case knows the sums: the document holds "a" once and
  // "b" not at all, which leaves each class with its weight of "a" as its sum.
  auto weigh = [&](DCClass* owner, double weight) {
    auto* feature = dynamic_cast<DCWinnowClass*>(owner->GetClassFeature(DocClassifier::Winnow));
    ASSERT_NE(feature, nullptr);
    feature->weighted = {{u"a", weight, 0}, {u"b", 1.0, 1}};
    feature->wordCount = 2;
    feature->threshold = 200.0;
    feature->wordsResolved = true;
  };
  DCTextFeature document;
  document.words = {u"a"};
  struct Case {
    double first, second;  // the two classes' weights of the document's word
    int adaboost;
    int best;
    double firstProb, secondProb;  // after the facade's division by 100
  };
  const Case cases[] = {
      {300, 50, 0, 0, 1.0, 50.0 / 300},                // only the first is above its threshold: a unique vote
      {600, 300, 0, 0, 0.55, 0.27},                    // both above, a clear lead: scaled to 54, the winner 1 more
      {350, 300, 0, 0, 0.11, 10 * 300.0 / 350 / 100},  // both above, a narrow lead: scaled to 10
      {350, 300, 1, 0, 0.21, 20 * 300.0 / 350 / 100},  // the same for the boosted ensemble: scaled to 20
      {100, 150, 0, 1, 0.10 * 100 / 150, 0.11},        // both below: each votes for the other, the sums decide
  };
  for (const Case& c : cases) {
    const TunableScope adaboost(docclfr_super_adaboost, c.adaboost);
    weigh(classes_[0], c.first);
    weigh(classes_[1], c.second);
    DCClass* best = nullptr;
    std::vector<ClassProb> probs(2);
    ASSERT_EQ(winnow->GetClassificator()->Classify(&document, candidates, DocClassifier::Winnow, best, probs), REC_OK);
    EXPECT_EQ(best, candidates[c.best]) << c.first << " " << c.second;
    // The classificator answers on a scale of 100 and is called without the facade, hence the
    // division here. For 350 and 300 the first sum is scaled to 10 and gets 1 more as the winner,
    // 11 / 100 = 0.11; the second becomes 10 * 300 / 350 = 8.57, or 0.0857.
    EXPECT_NEAR(probs[0].prob / 100, c.firstProb, 1e-9) << c.first << " " << c.second;
    EXPECT_NEAR(probs[1].prob / 100, c.secondProb, 1e-9) << c.first << " " << c.second;
  }
}

// The outside judge: a naive model of the Bayes scores and the Winnow decisions, written apart from the library, given
// the words that the text processing found in every document. Each class's last three texts are held out.
TEST_F(TextKinds, WordKindsScoreAsANaiveModelOfTheirFormulas) {
  // 0.75 of twelve documents is nine, the same nine that the loop below hands to the judge as
  // training texts; the two numbers have to change together.
  project_.SetTrainRate(0.75);
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Bayes)));
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Winnow)));
  DCBaseDocumentClassifier* bayes = project_.GetDocumentClassifier(DocClassifier::Bayes);
  DCBaseDocumentClassifier* winnow = project_.GetDocumentClassifier(DocClassifier::Winnow);
  ASSERT_NE(bayes, nullptr);
  ASSERT_NE(winnow, nullptr);
  auto join = [](const auto& words, auto wordOf) {
    std::string joined;
    for (const auto& word : words) joined += " " + ToUtf8(wordOf(word));
    return joined;
  };
  auto plain = [](const std::u16string& word) { return word; };
  // The judge reads plain text: "class" opens a class, "doc" lines carry a training text as words,
  // "||" and tokens, and "test" lines carry the words to score. The order of the test lines is the
  // order of its answers.
  std::string input = "laplace 1\nlimit -1\n";
  std::vector<const DCTextFeature*> tests;
  for (DCClass* owner : classes_) {
    input += "class\n";
    size_t position = 0;
    for (DCDocument* document : owner->Documents()) {
      ASSERT_EQ(winnow->ExtractDocument(document), REC_OK);
      const auto* words = dynamic_cast<const DCTextFeature*>(document->GetDocumentFeature(Extractor::TextWords));
      ASSERT_NE(words, nullptr);
      if (position++ < 9) {
        input += "doc" + join(words->words, plain) + " ||" +
                 join(words->tokens, [](const WordResult& token) { return token.word; }) + "\n";
      }
      tests.push_back(words);
    }
  }
  // Texts that mix two kinds bring the classes' sums close together.
  std::vector<std::unique_ptr<DCTextFeature>> mixed;
  // A step of 13 from t reaches the next class, since each class has twelve texts: t runs through
  // 0, 5, 10, 15 and 20 and, for example, pairs text 10 of Orders with text 11 of Reports. This
  // adds five texts without a single truth.
  for (size_t t = 0; t + 13 < tests.size(); t += 5) {
    auto& words = mixed.emplace_back(std::make_unique<DCTextFeature>());
    for (const DCTextFeature* half : {tests[t], tests[t + 13]}) {
      words->words.insert(words->words.end(), half->words.begin(),
                          std::next(half->words.begin(), static_cast<long>(half->words.size() / 2)));
    }
  }
  const size_t ownTexts = tests.size();
  for (const auto& words : mixed) tests.push_back(words.get());
  for (const DCTextFeature* words : tests) input += "test" + join(words->words, plain) + "\n";
  folder_.Write("corpus", input);
  const test::ProgramResult judged = test::RunProgram(
      "/usr/bin/python3 " + test::SourceFolder() + "tests/classifier/methods/word_kinds_judge.py < corpus",
      folder_.Path());
  ASSERT_TRUE(judged.Succeeded());
  // For each test the judge writes "bayes" and a score per class, then "winnow", the index of the
  // best class and a probability per class. The label checks end the test as soon as the reading
  // falls out of step.
  std::istringstream expected(judged.output);
  int heldOutRight = 0;
  for (size_t t = 0; t < tests.size(); ++t) {
    SCOPED_TRACE(t);
    auto* feature = const_cast<DCTextFeature*>(tests[t]);
    std::string label;
    expected >> label;
    ASSERT_EQ(label, "bayes");
    DCClass* best = nullptr;
    std::vector<ClassProb> probs(classes_.size());
    ASSERT_EQ(bayes->GetClassificator()->Classify(feature, classes_, DocClassifier::Bayes, best, probs), REC_OK);
    for (const ClassProb& entry : probs) {
      double score = 0;
      expected >> score;
      // The tolerance is relative, because it is multiplied by the size of the score; a score of
      // exactly 0 asks for an exact match.
      EXPECT_NEAR(entry.prob, score, 1e-9 * std::abs(score));
    }
    expected >> label;
    ASSERT_EQ(label, "winnow");
    int judgedBest = -1;
    expected >> judgedBest;
    // Clears the Bayes scores so that they cannot pass for Winnow results.
    probs.assign(classes_.size(), {});
    ASSERT_EQ(winnow->GetClassificator()->Classify(feature, classes_, DocClassifier::Winnow, best, probs), REC_OK);
    ASSERT_GE(judgedBest, 0);
    EXPECT_EQ(best, classes_[judgedBest]);
    for (const ClassProb& entry : probs) {
      double prob = 0;
      expected >> prob;
      EXPECT_NEAR(entry.prob, prob, 1e-9);
    }
    // Texts lie in blocks of twelve per class: t = 22 is class 1, text 10, and texts 9 to 11 of a
    // block were held out. best is Winnow's answer by now, and the mixed texts past ownTexts do
    // not count.
    if (t < ownTexts && t % 12 >= 9 && best == classes_[t / 12]) ++heldOutRight;
  }
  EXPECT_GE(heldOutRight, 8);  // of the nine held-out texts
}

TEST_F(TextKinds, WordKindsExtractAgainTheWordsThatTheirFileCannotGiveBack) {
  for (const DocClassifier kind : {DocClassifier::Bayes, DocClassifier::Winnow}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ASSERT_FALSE(Failed(project_.Train(kind)));
    DCBaseDocumentClassifier* classifier = project_.GetDocumentClassifier(kind);
    ASSERT_NE(classifier, nullptr);
    DCDocument* document = classes_[1]->Documents().front();
    DCDocumentFeature* words = document->GetDocumentFeature(Extractor::TextWords);
    ASSERT_NE(words, nullptr);
    // A folder where the word file should be: the file is there but cannot be read.
    std::filesystem::remove(words->GetFileName());
    // The old file has to go first, because a directory cannot be created over it;
    // create_directories() returns true just when it made one.
    ASSERT_TRUE(std::filesystem::create_directories(words->GetFileName()));
    words->SetThirdFlag(false);
    // With the extracted flag cleared, Classify() has to get the words again, and the right class
    // at the end shows that it had them despite the unreadable file.
    words->SetExtracted(false);
    DCClass* best = nullptr;
    std::vector<ClassProb> probs(classes_.size());
    EXPECT_EQ(classifier->Classify(document, project_.VisibleClasses(), best, probs), REC_OK);
    EXPECT_EQ(best, classes_[1]);
    // Both kinds share this document's word file, so the directory must be gone before the second
    // round trains.
    std::filesystem::remove(words->GetFileName());
  }
}

TEST_F(TextKinds, AnUntrainedWinnowNotesTheSymbolOfItsErrorOnATrainingDocument) {
  DCBaseDocumentClassifier* winnow = project_.GetDocumentClassifier(DocClassifier::Winnow);
  ASSERT_NE(winnow, nullptr);
  DCDocument* document = classes_[0]->Documents().front();
  DCClass* best = nullptr;
  std::vector<ClassProb> probs(classes_.size());
  // The count is raised just around the call and lowered again whatever the call returns, since
  // EXPECT does not leave the test.
  ++document->ClassificationCount();
  EXPECT_EQ(winnow->Classify(document, project_.VisibleClasses(), best, probs), DC_NODATA_ERR);
  --document->ClassificationCount();
  EXPECT_EQ(best, nullptr);
  EXPECT_TRUE(document->GetLog().ends_with(u"DC_NODATA_ERR: WIN\n")) << ToUtf8(document->GetLog());
}

TEST_F(TextKinds, TheSelectorTracesItsDocumentAndItsResult) {
  ProhibitPurchaseOrdersInContracts();
  DCBaseDocumentClassifier* selector = project_.GetDocumentClassifier(DocClassifier::Selector);
  ASSERT_NE(selector, nullptr);
  DCDocument* document = classes_[1]->Documents().front();
  DCClass* best = nullptr;
  std::vector<ClassProb> probs(classes_.size());
  folder_.Write("log", "");
  SetLogFile(folder_.Path("log"));
  const RECERR code = selector->Classify(document, project_.VisibleClasses(), best, probs);
  SetLogFile("");
  EXPECT_EQ(code, REC_OK);
  const std::string log = folder_.Read("log");
  const std::string sid = "[" + std::to_string(RmGetSID4Log()) + "]";
  EXPECT_NE(log.find(sid + ">SelectorDocumentClassifier(Document=" + document->GetPath() + ");"), std::string::npos)
      << log;
  EXPECT_NE(log.find(sid + " SelectorDocumentClassifier Return 0x0"), std::string::npos) << log;
}

// A host that asks to stop at every report.
struct StoppingHost {
  int reports = 0;
  static RECERR Callback(PROGRESSMONITOR*, void* context) {
    ++static_cast<StoppingHost*>(context)->reports;
    return API_USERABORT_ERR;
  }
};

TEST_F(TextKinds, WinnowRoundsRunToTheEndAndAnswerWithTheLastReport) {
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Winnow)));
  DCBaseDocumentClassifier* winnow = project_.GetDocumentClassifier(DocClassifier::Winnow);
  ASSERT_NE(winnow, nullptr);
  // Empty weights to begin with mean that the checks at the end can pass just if this second run
  // learned something.
  for (DCClass* owner : classes_) owner->GetClassFeature(DocClassifier::Winnow)->Clear();

  StoppingHost host;
  auto progress = std::make_shared<DCTrainProgress>();
  progress->Reset();
  progress->SetCallback(StoppingHost::Callback, &host);
  project_.SetTrainProgress(progress);
  EXPECT_EQ(winnow->GetAnalyser()->Train(winnow), API_USERABORT_ERR);
  // The project outlives host, which the callback points to, so it has to let go of the progress
  // before the test ends.
  project_.SetTrainProgress(nullptr);
  // Three classes train for up to 10 rounds; they need more than one, and every round reports.
  EXPECT_GT(host.reports, 1);
  EXPECT_LE(host.reports, 10);
  for (DCClass* owner : classes_) {
    const auto* weights = dynamic_cast<const DCWinnowClass*>(owner->GetClassFeature(DocClassifier::Winnow));
    ASSERT_NE(weights, nullptr);
    EXPECT_FALSE(weights->weighted.empty());
    EXPECT_TRUE(weights->IsExtracted());
  }
}

TEST_F(TextKinds, WordPairsComeFromTheBayesVocabulary) {
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::TwoGram)));
  EXPECT_TRUE(project_.IsTrained(DocClassifier::Bayes));  // trained first, as its dependency
  const auto* pairs = dynamic_cast<const DC2Grams*>(classes_[1]->GetClassFeature(DocClassifier::TwoGram));
  ASSERT_NE(pairs, nullptr);
  EXPECT_FALSE(pairs->pairs.empty());
  EXPECT_GE(RightOfThirty(DocClassifier::TwoGram), 24);
}

TEST_F(TextKinds, TheBoostingKindCombinesTheTextKinds) {
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Super)));
  EXPECT_TRUE(project_.IsTrained(DocClassifier::Super));
  bool proper = true;
  EXPECT_GE(RightOfThirty(DocClassifier::Super, &proper), 27);
  EXPECT_TRUE(proper);
}

TEST_F(TextKinds, TheBoostingKindLogsEachKindsPercentagesPerClass) {
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Super)));
  DCBaseDocumentClassifier* super = project_.GetDocumentClassifier(DocClassifier::Super);
  DCDocument* document = classes_[1]->Documents().front();
  DCClass* best = nullptr;
  std::vector<ClassProb> probs(3);
  ASSERT_FALSE(Failed(super->Classify(document, project_.VisibleClasses(), best, probs)));
  EXPECT_EQ(best, classes_[1]);
  std::u16string log;
  ASSERT_EQ(ReadTextFile(document->GetPath() + ".log", log), REC_OK);
  const std::string text = ToUtf8(log);
  // Kind names are right-aligned in columns of ten, so BYS and WNW have seven spaces before them;
  // in the row of Reports, 7 letters and 13 spaces fill the name column, and "100" is padded the
  // same way as the kind names.
  EXPECT_TRUE(text.starts_with(std::string(20, ' ') + "       BYS       WNW")) << text;
  // The name fills 20 columns, each kind 10.
  EXPECT_NE(text.find("\nReports" + std::string(13 + 7, ' ') + "100" + std::string(7, ' ') + "100"), std::string::npos)
      << text;
  EXPECT_NE(text.find("       N/A"), std::string::npos) << text;  // the selector found no phrase to rule by
}

TEST_F(TextKinds, TheFilterKindsKeepTheirBestClassThroughTheBoostedKinds) {
  ASSERT_NO_FATAL_FAILURE(ProhibitPurchaseOrdersInContracts());
  // The phrase is set and the selector enabled before training, so that the boosting kind trains
  // with the selector switched on.
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Super)));
  ASSERT_NE(docclfr_super_strong, 0);

  // A contract without the phrase: only Contracts has key phrases, so the selector names it alone.
  DCDocument* document = classes_[2]->Documents().front();
  DCClass* best = nullptr;
  std::vector<ClassProb> probs(3);
  ASSERT_FALSE(Failed(project_.GetDocumentClassifier(DocClassifier::Super)
                          ->Classify(document, project_.VisibleClasses(), best, probs)));
  EXPECT_EQ(best, classes_[2]);
  // Result() gives the answer of a single kind, so a difference shows which of the kinds let go of
  // Contracts.
  EXPECT_EQ(document->Result(DocClassifier::Selector).best, classes_[2]);
  EXPECT_EQ(document->Result(DocClassifier::TwoGram).best, classes_[2]);
  EXPECT_EQ(document->Result(DocClassifier::Super).best, classes_[2]);
}

TEST_F(TextKinds, TheBoostedEnsembleGivesFiniteConfidences) {
  TunableScope ensemble(docclfr_super_adaboost, 1);
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Super)));
  const auto* model = dynamic_cast<const DCSuperProjectFeature*>(project_.GetProjectFeature(DocClassifier::Super));
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->ensemble.members.empty());
  bool proper = true;
  EXPECT_GE(RightOfThirty(DocClassifier::Super, &proper), 24);
  EXPECT_TRUE(proper);
}

TEST_F(TextKinds, AProhibitedPhraseRulesItsClassOutEvenMisspelt) {
  // The text misspells the prohibited phrase by one letter.
  ASSERT_NO_FATAL_FAILURE(ProhibitPurchaseOrdersInContracts());
  ASSERT_FALSE(Failed(project_.Train(DocClassifier::Super)));

  // Eight words come from the Contracts list and "purchase" alone from Orders, so by its words the
  // text belongs to Contracts; the misspelt phrase is what has to keep it out.
  const std::u16string text = u"agreement party clause hereby terms signed purchase ordr form witness liability";
  RECDCSTRUCT* result = nullptr;
  unsigned confidence = 0;
  CLASSIFY_INFO* info = nullptr;
  int count = 0, accepted = 0;
  ASSERT_FALSE(Failed(project_.ClassifyText(0, DocClassifier::Super, text, nullptr, nullptr, &result, &confidence,
                                            &info, &count, &accepted)));
  ASSERT_EQ(count, 3);
  // Without seen, a list that lacks Contracts would pass the loop unchecked.
  bool seen = false;
  for (int c = 0; c < count; ++c) {
    if (info[c].hClass != classes_[2]) continue;
    seen = true;
    EXPECT_EQ(info[c].confidence, 0u);
  }
  EXPECT_TRUE(seen);
  EXPECT_NE(result, classes_[2]);
  D_RmFree(info);
}

}  // namespace
}  // namespace velmora::DC
