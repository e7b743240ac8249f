// The image kinds in a real project: training on drawn invoices, letters and forms, classifying held-out pages that
// are shifted and speckled, and reading the trained files back.
#include <gtest/gtest.h>

#include "classifier/methods/image/layout_kind.h"
#include "classifier/methods/image/matrix_kind.h"
#include "classifier/methods/image/rlh_kind.h"
#include "classifier/project/project.h"
#include "support/text.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::DC {
namespace {

constexpr int kTrainingPages = 4;

// Gives null if the feature stored under the Matrix extractor is of another type.
DCMatFeature* MatrixOf(DCDocument& document) {
  return dynamic_cast<DCMatFeature*>(document.GetDocumentFeature(Extractor::Matrix));
}
constexpr int kHeldOutPages = 4;

// Gives each test a fresh project with three classes of four drawn pages and nothing trained yet,
// so a test must train a kind before asking it to classify. `classes` keeps the order of
// kDocumentKinds, and HeldOutAccuracy relies on that to know which class a page belongs to.
class ImageKinds : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(project.Create(folder.Path("pages.dcproj")), REC_OK);
    // The names stand in the order of kDocumentKinds, since one index picks both the name and the
    // drawing.
    const char16_t* names[] = {u"Invoice", u"Letter", u"Form"};
    for (int kind = 0; kind < 3; ++kind) {
      DCClass* created = nullptr;
      ASSERT_EQ(project.CreateClass(names[kind], &created), REC_OK);
      for (int seed = 0; seed < kTrainingPages; ++seed) {
        const std::unique_ptr<CPage> page = test::PageOf(test::DrawDocument(test::kDocumentKinds[kind], seed));
        DCDocument* added = nullptr;
        ASSERT_EQ(created->AddDocument(page->Handle(), &added), REC_OK);
      }
      classes.push_back(created);
    }
  }

  // The share of held-out pages that the kind puts in their own class.
  double HeldOutAccuracy(DCProject& trained, DocClassifier kind) {
    DCBaseDocumentClassifier* facade = trained.GetDocumentClassifier(kind);
    int right = 0, total = 0;
    for (int kindIndex = 0; kindIndex < 3; ++kindIndex) {
      for (int seed = 0; seed < kHeldOutPages; ++seed) {
        // Seeds from 100 on keep the held-out pages apart from the training pages, which use 0 to
        // 3.
        const test::Picture drawn = test::DrawDocument(test::kDocumentKinds[kindIndex], 100 + seed).Pixels();
        // The shift grows with the seed: 6, 9, 12 and 15 pixels to the right, and 10 down each
        // time. At 150 dpi that is about 1 to 2.5 mm across.
        const std::unique_ptr<CPage> page =
            test::PageWith(test::ToImage(test::HeldOut(drawn, 6 + 3 * seed, 10), 1, 150));
        DCDocument* document = nullptr;
        // Only EXPECT checks fit in here: a failing ASSERT returns without a value, which a
        // function returning double does not allow.
        EXPECT_EQ(trained.CreateDocFromPages(0, {page->Handle()}, "held-out", &document), REC_OK);
        // Classify gets one entry for each candidate class, so the vector is sized before the
        // call.
        std::vector<ClassProb> probs(trained.VisibleClasses().size());
        DCClass* best = nullptr;
        EXPECT_EQ(facade->Classify(document, trained.VisibleClasses(), best, probs), REC_OK);
        // No winner counts as wrong. Names are compared rather than pointers, so the check does
        // not depend on `trained` being the project that created `classes`.
        right += best != nullptr && best->Name() == classes[kindIndex]->Name();
        ++total;
        for (const ClassProb& entry : probs) {
          EXPECT_GE(entry.prob, 0.0);
          EXPECT_LE(entry.prob, 1.0);
        }
        // A document from CreateDocFromPages joins no class here, so the test deletes it; those
        // from AddDocument are left to their class.
        delete document;
      }
    }
    // Three kinds of four pages make 12, so a bound of 0.8 asks for at least 10 right: 9 of 12 is
    // only 0.75.
    return static_cast<double>(right) / total;
  }

  // Members are destroyed in reverse order, so the project goes before its folder, and the library
  // outlives both.
  const test::StartedLibrary library;
  test::TempFolder folder;
  DCProject project;
  std::vector<DCClass*> classes;
};

TEST_F(ImageKinds, RunHistogramsTellTheDrawnKindsApart) {
  DCBaseDocumentClassifier* facade = project.GetDocumentClassifier(DocClassifier::RLH);
  ASSERT_NE(facade, nullptr);
  ASSERT_EQ(facade->Train(0), REC_OK);
  EXPECT_TRUE(facade->IsTrained());
  for (DCClass* owner : classes) {
    const auto* feature = dynamic_cast<DCRLHClassFeature*>(owner->GetClassFeature(DocClassifier::RLH));
    ASSERT_NE(feature, nullptr);
    EXPECT_TRUE(feature->IsExtracted());
    EXPECT_GE(feature->spread, 0.0);
  }
  EXPECT_GE(HeldOutAccuracy(project, DocClassifier::RLH), 0.8);
}

TEST_F(ImageKinds, InkMatricesTellTheDrawnKindsApart) {
  DCBaseDocumentClassifier* facade = project.GetDocumentClassifier(DocClassifier::Matrix);
  ASSERT_NE(facade, nullptr);
  ASSERT_EQ(facade->Train(0), REC_OK);
  for (DCClass* owner : classes) {
    const auto* feature = dynamic_cast<DCMatClass*>(owner->GetClassFeature(DocClassifier::Matrix));
    ASSERT_NE(feature, nullptr);
    EXPECT_FALSE(feature->templates.empty());
    EXPECT_EQ(feature->trainingDocuments, kTrainingPages);
  }
  EXPECT_GE(HeldOutAccuracy(project, DocClassifier::Matrix), 0.8);
}

TEST_F(ImageKinds, LayoutWordsTellTheDrawnKindsApart) {
  // The cast to the concrete type is needed to reach wordAnalyser and pairFacade further down.
  auto* facade = dynamic_cast<DCStringDocumentClassifier*>(project.GetDocumentClassifier(DocClassifier::Layout));
  ASSERT_NE(facade, nullptr);
  ASSERT_EQ(facade->Train(0), REC_OK);
  const auto* words = dynamic_cast<DCMasterWords*>(project.GetProjectFeature(DocClassifier::Layout));
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(words->IsExtracted());
  EXPECT_FALSE(words->entries.empty());
  for (const WordEntry& entry : words->entries) EXPECT_EQ(entry.word.size(), 7u);
  EXPECT_EQ(facade->wordAnalyser.wordLimit, 150);  // fifty words for each of the three classes
  EXPECT_GE(HeldOutAccuracy(project, DocClassifier::Layout), 0.8);

  // The pair facade stores the pairs and does not classify.
  DCClass* best = nullptr;
  // A null document and no classes are enough here, because the call is expected to be refused
  // whatever it is given.
  std::vector<ClassProb> probs;
  EXPECT_EQ(facade->pairFacade.Classify(nullptr, {}, best, probs), API_NOTAVAILABLE_ERR);
  // The pairs are looked up under a kind of their own, Layout2, although only Layout was trained
  // here.
  EXPECT_NE(classes[0]->GetClassFeature(DocClassifier::Layout2), nullptr);
}

// Pages of one, two and three columns that hold the same words: only their layout tells them apart.
TEST(ImageKindsOnSameWords, TellTheColumnLayoutsApart) {
  // Declared first so that it is destroyed last, after the project and the folder.
  const test::StartedLibrary library;
  test::TempFolder folder;
  DCProject project;
  ASSERT_EQ(project.Create(folder.Path("columns.dcproj")), REC_OK);
  // The prose depends on the seed and not on the number of columns, so the three classes are drawn
  // from the same text for a given seed.
  const auto draw = [](int columns, unsigned seed) {
    test::PagePainter painter = test::PagePainter::A4(150);
    painter.Columns({110, 160, 1130, 1600}, columns, 40, test::Prose(500, seed));
    return painter.Pixels();
  };
  std::vector<DCClass*> classes;
  const char16_t* names[] = {u"One", u"Two", u"Three"};
  for (int columns = 1; columns <= 3; ++columns) {
    DCClass* created = nullptr;
    ASSERT_EQ(project.CreateClass(names[columns - 1], &created), REC_OK);
    classes.push_back(created);
    for (unsigned seed = 0; seed < 4; ++seed) {
      const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(draw(columns, seed), 1, 150));
      DCDocument* added = nullptr;
      ASSERT_EQ(created->AddDocument(page->Handle(), &added), REC_OK);
    }
  }
  // The three kinds are trained one after another in the same project, so each must work beside
  // the results of those before it.
  for (DocClassifier kind : {DocClassifier::RLH, DocClassifier::Matrix, DocClassifier::Layout}) {
    DCBaseDocumentClassifier* facade = project.GetDocumentClassifier(kind);
    ASSERT_EQ(facade->Train(0), REC_OK);
    int right = 0, total = 0;
    for (int columns = 1; columns <= 3; ++columns) {
      for (unsigned seed = 10; seed < 14; ++seed) {
        // Seeds 10 to 13 were not trained on, and they move the page 15 to 18 pixels right and 8
        // down.
        const test::Picture held = test::HeldOut(draw(columns, seed), 5 + static_cast<int>(seed), 8);
        const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(held, 1, 150));
        DCDocument* document = nullptr;
        ASSERT_EQ(project.CreateDocFromPages(0, {page->Handle()}, "held-out", &document), REC_OK);
        std::vector<ClassProb> probs(3);
        DCClass* best = nullptr;
        EXPECT_EQ(facade->Classify(document, project.VisibleClasses(), best, probs), REC_OK);
        // Pointers can be compared here, since the candidates come from the same project that
        // filled `classes`.
        right += best == classes[columns - 1];
        ++total;
        delete document;
      }
    }
    // The run histograms must do best here; every image kind does well.
    EXPECT_GE(right, (kind == DocClassifier::RLH ? 0.9 : 0.8) * total) << "kind " << static_cast<int>(kind);
  }
}

TEST(LayoutKind, PairsRaiseTheWinnerTheyConfirm) {
  // Each list holds one value per class, and class 0 is the Bayes winner in every row, which is
  // why only entry 0 is expected to change.
  struct Case {
    std::vector<double> bayes, pairs;
    double raised;  // the Bayes winner's probability afterwards
  };
  // The raised values fit one and a half times the Bayes value, held between 0.91 and 1: 0.5 gives
  // 0.75 and so 0.91, 0.62 gives 0.93, and 0.85 gives 1.275 and so 1. The second row leaves only
  // 1e-9 between the classes, so even the barest lead must count as winning.
  const Case cases[] = {
      {{0.85, 0.15}, {0.0, 0.1}, 1.0},         // sure enough: any pair score raises it, whichever class it favours
      {{0.5, 0.5 - 1e-9}, {0.25, 0.1}, 0.91},  // agreed, with a clear pair score
      {{0.5, 0.4}, {0.15, 0.1}, 0.5},          // agreed, but the pair score is too weak
      {{0.5, 0.4}, {0.1, 0.25}, 0.5},          // the pairs favour the other class
      {{0.9, 0.1}, {0.0, 0.0}, 0.9},           // no pair scores at all
      {{0.5, 0.4}, {0.25, 0.25}, 0.91},        // equal pair scores count for the Bayes winner
      {{0.62, 0.38}, {0.3, 0.1}, 0.93},        // raised by half
  };
  for (const Case& c : cases) {
    std::vector<ClassProb> bayes, pairs;
    for (double p : c.bayes) bayes.push_back({p});
    for (double p : c.pairs) pairs.push_back({p});
    RaiseConfirmedWinner(bayes, pairs, 80);
    EXPECT_NEAR(bayes[0].prob, c.raised, 1e-9) << c.bayes[0] << " " << c.pairs[0];
    // The other class must keep its exact value. The probabilities are therefore not scaled back
    // to a sum of 1: the sixth row ends with 0.91 and 0.4.
    EXPECT_EQ(bayes[1].prob, c.bayes[1]);
  }
}

TEST_F(ImageKinds, TrainedFilesReadBack) {
  for (DocClassifier kind : {DocClassifier::RLH, DocClassifier::Matrix})
    ASSERT_EQ(project.GetDocumentClassifier(kind)->Train(0), REC_OK);
  // Everything is saved before anything is loaded, so the loop below reads files written from the
  // trained state in memory.
  for (DCClass* owner : classes) {
    ASSERT_EQ(owner->GetClassFeature(DocClassifier::RLH)->Save(), REC_OK);
    ASSERT_EQ(owner->GetClassFeature(DocClassifier::Matrix)->Save(), REC_OK);
    for (DCDocument* document : owner->Documents())
      ASSERT_EQ(document->GetDocumentFeature(Extractor::RunLengths)->Save(), REC_OK);
  }
  for (DCClass* owner : classes) {
    auto* runs = dynamic_cast<DCRLHClassFeature*>(owner->GetClassFeature(DocClassifier::RLH));
    // A copy, because Clear and Load work on the same feature object and a reference would compare
    // the loaded values with themselves.
    const RunStatistics mean = runs->mean;
    runs->Clear();
    ASSERT_EQ(runs->Load(), REC_OK);
    // The tolerance is half a unit of the sixth decimal, which leaves room for rounding to six
    // decimals in the file.
    for (int i = 0; i < kRunStatistics; ++i) EXPECT_NEAR(runs->mean[i], mean[i], 5e-7);

    auto* templates = dynamic_cast<DCMatClass*>(owner->GetClassFeature(DocClassifier::Matrix));
    // There is no Clear before this Load, so the size check also catches templates that are added
    // to those in memory instead of replacing them.
    const std::vector<InkTemplate> stored = templates->templates;
    ASSERT_EQ(templates->Load(), REC_OK);
    ASSERT_EQ(templates->templates.size(), stored.size());
    for (int i = 0; i < kInkCells; ++i) EXPECT_NEAR(templates->templates[0].matrix[i], stored[0].matrix[i], 1e-4);

    DCDocument* document = owner->Documents().front();
    auto* feature = dynamic_cast<DCRLHDocumentFeature*>(document->GetDocumentFeature(Extractor::RunLengths));
    const RunFeatureVector values = feature->values;
    // Overwrites the values in memory, so that a Load which reads nothing cannot pass on the old
    // ones.
    feature->values.fill(-1);
    ASSERT_EQ(feature->Load(), REC_OK);
    EXPECT_NEAR(feature->values[1], values[1], 5e-7);
  }
  // The class templates in memory now come from their files, so this measures whether the stored
  // precision is still enough to classify by.
  EXPECT_GE(HeldOutAccuracy(project, DocClassifier::Matrix), 0.8);
}

TEST_F(ImageKinds, EmptyInputsLeaveTheProbabilitiesAlone) {
  for (DocClassifier kind : {DocClassifier::RLH, DocClassifier::Matrix}) {
    DCBaseDocumentClassifier* facade = project.GetDocumentClassifier(kind);
    ASSERT_EQ(facade->Train(0), REC_OK);
    // An A4 page at 150 dpi on which nothing is painted.
    const std::unique_ptr<CPage> blank = test::PageOf(test::PagePainter(1240, 1754, 150));
    DCDocument* document = nullptr;
    ASSERT_EQ(project.CreateDocFromPages(0, {blank->Handle()}, "blank", &document), REC_OK);
    // The starting values add up to 0.75, so setting them to zero or scaling them to a sum of 1
    // would both show: scaled, each would be a third.
    std::vector<ClassProb> probs(3, ClassProb{0.25});
    // Starts as a real class, so the null check below proves that Classify resets the winner even
    // when it finds none.
    DCClass* best = classes[0];
    const RECERR rc = facade->Classify(document, project.VisibleClasses(), best, probs);
    // A blank page gives no run along its rows, and no ink grid.
    EXPECT_EQ(rc, kind == DocClassifier::RLH ? REC_OK : DC_NOFEATURES_WARN);
    EXPECT_EQ(best, nullptr);
    for (const ClassProb& entry : probs) EXPECT_EQ(entry.prob, 0.25);

    // A training document classified again keeps a note of why it gave nothing.
    if (kind == DocClassifier::Matrix) {
      // The count is raised just for this one call and lowered again after it. Clearing the
      // extracted flag keeps the call from relying on an earlier extraction, and the log must then
      // end with the matrix kind's note.
      ++document->ClassificationCount();
      MatrixOf(*document)->SetExtracted(false);
      EXPECT_EQ(facade->Classify(document, project.VisibleClasses(), best, probs), DC_NOFEATURES_WARN);
      EXPECT_TRUE(document->GetLog().ends_with(u": MAT\n")) << ToUtf8(document->GetLog());
      --document->ClassificationCount();
    }

    // No candidate class: nothing to choose from, and nothing written.
    const std::unique_ptr<CPage> page = test::PageOf(test::DrawDocument(test::DocumentKind::Letter, 9));
    DCDocument* other = nullptr;
    ASSERT_EQ(project.CreateDocFromPages(0, {page->Handle()}, "other", &other), REC_OK);
    std::vector<ClassProb> none;
    // With an ordinary page and no candidates the result is REC_OK, not the warning that the
    // matrix kind gives for a blank page.
    EXPECT_EQ(facade->Classify(other, {}, best, none), REC_OK);
    EXPECT_EQ(best, nullptr);
    // Both documents belong to the test and are deleted in each round, while the project that made
    // them still exists.
    delete other;
    delete document;
  }
}

}  // namespace
}  // namespace velmora::DC
