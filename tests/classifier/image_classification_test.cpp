// The image kinds through the exported calls: a project of three drawn layouts of ten pages each, trained for one kind
// and asked about held-out pages that are shifted and speckled.
#include <gtest/gtest.h>
#include <velmora/batch.h>
#include <velmora/classifier.h>
#include <velmora/image_files.h>

#include <memory>
#include <string>

#include "classifier/methods/boost/super_tunables.h"
#include "page/page.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr int kTrainingPages = 10;
constexpr int kHeldOutPages = 5;
constexpr const char* kClassNames[] = {"Invoice", "Letter", "Form"};

// A kind, and whether the boosting kind combines through its ensemble in place of its linear model.
struct KindCase {
  int kind;
  bool ensemble = false;
};

class ImageClassification : public testing::TestWithParam<KindCase> {
 protected:
  // A drawn page as a G4 TIFF file of the folder.
  std::string SavePage(const test::Picture& picture, const std::string& name) {
    const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(picture, 1, 150));
    const std::string path = folder.Path(name + ".tif");
    EXPECT_EQ(kRecSaveImgFU8(0, path.c_str(), FF_TIFG4, page->Handle(), II_CURRENT, false), REC_OK);
    return path;
  }

  void TearDown() override {
    if (project) kRecCloseDCProject(project);
    SetClassifier(saved);
    DC::docclfr_super_adaboost = 0;
  }

  const test::StartedLibrary library;
  test::TempFolder folder;
  HDCPROJECT project = nullptr;
  int saved = 9;  // the kind that the library starts with
};

TEST_P(ImageClassification, HeldOutPagesFindTheirLayout) {
  const int kind = GetParam().kind;
  DC::docclfr_super_adaboost = GetParam().ensemble ? 1 : 0;
  ASSERT_EQ(SetClassifier(kind), REC_OK);
  ASSERT_EQ(kRecCreateDCProjectU8(0, folder.Path("layouts/layouts.dcproj").c_str(), 0, &project), REC_OK);
  ASSERT_EQ(kRecSetDCClassifier(project, DC_LAYOUT), REC_OK);
  for (int layout = 0; layout < 3; ++layout) {
    HDCCLASS added = nullptr;
    ASSERT_EQ(kRecAddDCClassU8(project, kClassNames[layout], &added), REC_OK);
    for (int seed = 0; seed < kTrainingPages; ++seed) {
      const std::string path = SavePage(test::DrawDocument(test::kDocumentKinds[layout], seed).Pixels(),
                                        kClassNames[layout] + std::to_string(seed));
      HDCDOCUMENT document = nullptr;
      ASSERT_EQ(kRecAddDCDocumentU8(0, added, path.c_str(), 0, &document), REC_OK);
    }
  }
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);

  std::vector<std::string> heldOut;
  for (int layout = 0; layout < 3; ++layout) {
    for (int seed = 0; seed < kHeldOutPages; ++seed) {
      const test::Picture drawn = test::DrawDocument(test::kDocumentKinds[layout], 200 + seed).Pixels();
      heldOut.push_back(
          SavePage(test::HeldOut(drawn, 4 + 3 * seed, 12 - seed), "held-out" + std::to_string(heldOut.size())));
    }
  }
  // The class of each held-out page, by name, and its confidence.
  const auto classify = [&] {
    std::vector<std::pair<std::string, unsigned>> results;
    for (const std::string& path : heldOut) {
      HDCCLASS best = nullptr;
      unsigned confidence = 0;
      CLASSIFY_INFO* info = nullptr;
      int count = 0;
      INTBOOL accepted = false;
      EXPECT_EQ(kRecClassifyDocumentU8(0, project, path.c_str(), 0, &best, &confidence, &info, &count, &accepted),
                REC_OK);
      EXPECT_LE(confidence, 100u);
      for (int i = 0; i < count; ++i) EXPECT_LE(info[i].confidence, 100u);
      kRecFree(info);
      char* name = nullptr;
      if (best) kRecGetDCClassNameU8(best, &name);
      results.emplace_back(name ? name : "", confidence);
      kRecFree(name);
    }
    return results;
  };
  const auto results = classify();
  int right = 0;
  for (size_t i = 0; i < results.size(); ++i) right += results[i].first == kClassNames[i / kHeldOutPages];
  RecordProperty("right", right);
  EXPECT_GE(right, 0.8 * 3 * kHeldOutPages) << "kind " << kind;

  // Saved and opened again, the project decides alike from its stored features.
  ASSERT_EQ(kRecSaveDCProject(0, project), REC_OK);
  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;
  ASSERT_EQ(kRecOpenDCProjectU8(0, folder.Path("layouts/layouts.dcproj").c_str(), &project), REC_OK);
  const auto reopened = classify();
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(reopened[i].first, results[i].first) << i;
    EXPECT_NEAR(reopened[i].second, results[i].second, 1.0) << i;
  }
}

// Run-length histograms, ink matrices, layout words, and the boosting kind over the three, with either combiner.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageClassification,
                         testing::Values(KindCase{2}, KindCase{3}, KindCase{4}, KindCase{9}, KindCase{9, true}));

}  // namespace
}  // namespace velmora
