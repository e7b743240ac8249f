/*
 * Trains projects on generated texts and checks the outcome: hit rate, refusals, the logs of
 * classes and documents, single-class mode and the order in which classifier kinds are collected.
 * AddClass writes texts of one corpus kind to files and adds them to a new class, and the tests
 * then call Train and inspect the project. The class name is free of the kind, so a test can file
 * a text under the wrong class on purpose. Seeds for texts that are classified or misfiled start
 * far above those of the regular documents.
 */
#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <memory>

#include "classifier/project/project.h"
#include "classifier/train/train_progress.h"
#include "support/memory.h"
#include "support/text.h"
#include "tests/classifier/train/drawn_texts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using DC::DCClass;
using DC::DCDocument;
using DC::DCProject;
using DC::DocClassifier;

class Training : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(project_.Create(folder_.Path("project.dcproj")), REC_OK); }

  // Returns null when the class cannot be created, and the loop condition then skips the
  // documents. File names come from the class name, so two classes in one test need different
  // names. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  DCClass* AddClass(const char* name, int documents, int kind, int first_seed = 0) {
    DCClass* made = nullptr;
    EXPECT_EQ(project_.CreateClass(ToUtf16(name), &made), REC_OK);
    for (int i = 0; i < documents && made; ++i) {
      const std::string file = std::string(name) + std::to_string(i) + ".txt";
      folder_.Write(file, ToUtf8(corpus_.Text(kind, first_seed + i)));
      DCDocument* document = nullptr;
      EXPECT_EQ(made->AddDocument(folder_.Path(file), 0, false, &document, nullptr), REC_OK);
    }
    return made;
  }

  const test::StartedLibrary library_;
  test::TempFolder folder_;
  test::Corpus corpus_;
  DCProject project_;
};

TEST_F(Training, TextsOfThreeKindsAreTrainedAndClassified) {
  std::vector<DCClass*> classes;
  for (int kind = 0; kind < 3; ++kind) classes.push_back(AddClass(test::Corpus::kKinds[kind], 12, kind));
  ASSERT_LE(project_.Train(DocClassifier::Bayes), REC_OK);
  EXPECT_TRUE(project_.IsTrained(DocClassifier::Bayes));

  int right = 0;
  // Seeds 1000 to 1029 lie outside the trained 0 to 11, with ten texts for each kind.
  for (int i = 0; i < 30; ++i) {
    const int kind = i % 3;
    RECDCSTRUCT* result = nullptr;
    unsigned confidence = 0;
    CLASSIFY_INFO* info = nullptr;
    int count = 0;
    int accepted = 0;
    ASSERT_LE(project_.ClassifyText(0, DocClassifier::Bayes, corpus_.Text(kind, 1000 + i), nullptr, nullptr, &result,
                                    &confidence, &info, &count, &accepted),
              REC_OK);
    right += result == classes[kind];
    EXPECT_EQ(count, 3);
    D_RmFree(info);
  }
  RecordProperty("right", right);
  // Three misses in 30 are tolerated.
  EXPECT_GE(right, 27);

  // Every class has twelve documents, so none is warned about.
  for (DCClass* owner : classes) {
    std::u16string log;
    owner->GetLog(log);
    EXPECT_EQ(log, u"");
  }
}

TEST_F(Training, RefusesProjectsThatCannotBeTrained) {
  // The three refusals build on one project, so their order matters: first no class at all, then
  // one class with documents but no alien ones, then a second class without documents. The last
  // error also names the empty class.
  EXPECT_EQ(project_.Train(DocClassifier::Bayes), DC_VERSION_ERR);
  AddClass("Alone", 3, 0);
  EXPECT_EQ(project_.Train(DocClassifier::Bayes), DC_TRAINING_ERR);
  AddClass("Empty", 0, 1);
  EXPECT_EQ(project_.Train(DocClassifier::Bayes), DC_EMPTYCLASS_ERR);
  EXPECT_EQ(ThreadError().info, "Empty");
}

TEST_F(Training, SmallClassesAreWarnedAboutAndMisclassificationsNoted) {
  // Nine and ten documents sit on either side of the limit: nine draws the warning, ten does not.
  DCClass* few = AddClass("Few", 9, 0);
  DCClass* enough = AddClass("Enough", 10, 1);
  ASSERT_LE(project_.Train(DocClassifier::Bayes), REC_OK);
  std::u16string log;
  few->GetLog(log);
  EXPECT_EQ(log, u"The number of documents in the class is less than optimal.\n");
  // The string still holds the first class's warning, so an empty result also shows that GetLog
  // replaces the content instead of appending.
  enough->GetLog(log);
  EXPECT_EQ(log, u"");

  // A letter filed among the invoices is noted as misclassified when the training set is classified again.
  DCDocument* stray = nullptr;
  folder_.Write("stray.txt", ToUtf8(corpus_.Text(1, 500)));
  ASSERT_EQ(few->AddDocument(folder_.Path("stray.txt"), 0, false, &stray, nullptr), REC_OK);
  ASSERT_LE(project_.Train(DocClassifier::Bayes), REC_OK);
  // The stray is of kind 1, the kind of Enough, but was added to Few. Being part of the training
  // set under Few does not keep it from being classified as Enough.
  EXPECT_EQ(stray->GetLastResultClass(), enough);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check
  // that leaves the confidence value open.
  EXPECT_EQ(stray->GetLog().rfind(u"Misclassified, class: Enough, confidence: ", 0), 0u) << ToUtf8(stray->GetLog());
}

TEST_F(Training, InSingleClassModeEachAlienDocumentIsClassifiedAndNotedOnce) {
  // One ordinary class is enough here because the alien class has documents too; without them
  // Train refuses a lone class.
  DCClass* invoices = AddClass("Invoices", 10, 0);
  DCClass* alien = project_.GetAlienClass();
  ASSERT_NE(alien, nullptr);
  // Alien documents that look like invoices, so that the evaluation notes them as false positives.
  for (int i = 0; i < 4; ++i) {
    const std::string file = "alien" + std::to_string(i) + ".txt";
    folder_.Write(file, ToUtf8(corpus_.Text(0, 300 + i)));
    DCDocument* document = nullptr;
    ASSERT_EQ(alien->AddDocument(folder_.Path(file), 0, false, &document, nullptr), REC_OK);
  }
  ASSERT_LE(project_.Train(DocClassifier::Bayes), REC_OK);
  ASSERT_TRUE(project_.IsSingleClassMode());
  int noted = 0;
  for (const DCDocument* document : alien->Documents()) {
    const std::u16string& log = document->GetLog();
    const std::u16string line = u"False positive, class: Invoices";
    const size_t first = log.find(line);
    // An alien document may escape the note, so it is passed over here; the count after the loop
    // demands that at least one was noted.
    if (first == std::u16string::npos) continue;
    ++noted;
    // A second match after the first would mean that the document was evaluated twice in one
    // training.
    EXPECT_EQ(log.find(line, first + 1), std::u16string::npos) << ToUtf8(log);
  }
  EXPECT_GT(noted, 0);
  (void)invoices;
}

TEST_F(Training, KindsAreCollectedDependenciesFirst) {
  AddClass("A", 2, 0);
  std::vector<DocClassifier> collected;
  project_.CollectClassifiers(1, DocClassifier::Bayes, collected);
  EXPECT_EQ(collected, std::vector<DocClassifier>{DocClassifier::Bayes});
  const DC::DCBaseDocumentClassifier* super = project_.GetDocumentClassifier(DocClassifier::Super);
  // The skip leaves the test at this point, so the Bayes check above has still run in such a
  // build.
  if (!super) GTEST_SKIP() << "no boosting kind in this build";
  collected.clear();
  project_.CollectClassifiers(3, DocClassifier::Super, collected);
  ASSERT_FALSE(collected.empty());
  // Super comes last, after the kinds it depends on, so going through the list in order meets them
  // first.
  EXPECT_EQ(collected.back(), DocClassifier::Super);
  // Text documents admit only the text-based kinds.
  collected.clear();
  project_.CollectClassifiers(1, DocClassifier::Super, collected);
  for (const DocClassifier kind : collected) {
    // Super itself is exempt; the rule is checked on the other kinds collected with it.
    if (kind == DocClassifier::Super) continue;
    EXPECT_TRUE(project_.GetDocumentClassifier(kind)->UsesDocumentType(DC::DocType::Text));
  }
}

}  // namespace
}  // namespace velmora
