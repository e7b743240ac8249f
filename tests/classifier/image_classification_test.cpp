// The image kinds through the exported calls: a project of three drawn layouts of ten pages each, trained for one kind
// and asked about held-out pages that are shifted and speckled.
#include <gtest/gtest.h>
#include <velmora/batch.h>
#include <velmora/classifier.h>
#include <velmora/image_files.h>

#include <memory>
#include <string>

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

class ImageClassification : public testing::TestWithParam<int> {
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
  }

  const test::StartedLibrary library;
  test::TempFolder folder;
  HDCPROJECT project = nullptr;
  int saved = 9;  // the kind that the library starts with
};

TEST_P(ImageClassification, HeldOutPagesFindTheirLayout) {
  const int kind = GetParam();
  ASSERT_EQ(SetClassifier(kind), REC_OK);
  ASSERT_EQ(kRecCreateDCProjectU8(0, folder.Path("layouts/layouts.dcproj").c_str(), 0, &project), REC_OK);
  ASSERT_EQ(kRecSetDCClassifier(project, DC_LAYOUT), REC_OK);
  std::vector<HDCCLASS> classes;
  for (int layout = 0; layout < 3; ++layout) {
    HDCCLASS added = nullptr;
    ASSERT_EQ(kRecAddDCClassU8(project, kClassNames[layout], &added), REC_OK);
    classes.push_back(added);
    for (int seed = 0; seed < kTrainingPages; ++seed) {
      const std::string path = SavePage(test::DrawDocument(test::kDocumentKinds[layout], seed).Pixels(),
                                        kClassNames[layout] + std::to_string(seed));
      HDCDOCUMENT document = nullptr;
      ASSERT_EQ(kRecAddDCDocumentU8(0, added, path.c_str(), 0, &document), REC_OK);
    }
  }
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);

  int right = 0;
  for (int layout = 0; layout < 3; ++layout) {
    for (int seed = 0; seed < kHeldOutPages; ++seed) {
      const test::Picture drawn = test::DrawDocument(test::kDocumentKinds[layout], 200 + seed).Pixels();
      const std::string path = SavePage(test::HeldOut(drawn, 4 + 3 * seed, 12 - seed), "held-out");
      HDCCLASS best = nullptr;
      unsigned confidence = 0;
      CLASSIFY_INFO* info = nullptr;
      int count = 0;
      INTBOOL accepted = false;
      ASSERT_EQ(kRecClassifyDocumentU8(0, project, path.c_str(), 0, &best, &confidence, &info, &count, &accepted),
                REC_OK);
      right += best == classes[layout];
      EXPECT_LE(confidence, 100u);
      kRecFree(info);
    }
  }
  RecordProperty("right", right);
  EXPECT_GE(right, 0.8 * 3 * kHeldOutPages) << "kind " << kind;
}

// Run-length histograms, ink matrices, layout words, and the boosting kind over the three.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageClassification, testing::Values(2, 3, 4, 9));

}  // namespace
}  // namespace velmora
