// The classifier kinds through the exported calls: a project of three classes of drawn pages, ten of each, trained for
// one kind and asked about held-out pages that are shifted and speckled. Three sets of pages: three document layouts;
// the same words in three column layouts, which only the look of a page tells apart; and one layout whose classes
// differ only in their words, which only reading tells apart.
#include <gtest/gtest.h>
#include <velmora/batch.h>
#include <velmora/classifier.h>
#include <velmora/image_files.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
constexpr int kClasses = 3;
constexpr int kFirstHeldOutSeed = 200;

enum class PageSet {
  Layouts,    // an invoice, a letter and a form
  SameWords,  // one, two and three columns of the same prose
  SameLayout  // one paragraph of the same prose, with words of money, of travel or of health
};

// Words of three subjects, all of seven letters, so that pages of them look alike.
constexpr int kSubjectWordCount = 6;
constexpr const char* kSubjectWords[kClasses][kSubjectWordCount] = {
    {"payment", "invoice", "account", "balance", "receipt", "charges"},
    {"journey", "airport", "station", "luggage", "holiday", "tickets"},
    {"patient", "surgery", "therapy", "vaccine", "symptom", "clinics"}};
// One word in this many of a page is of its subject; the others are prose that pages of every class share.
constexpr int kProseWordsPerSubjectWord = 9;

// Prose whose start the seed chooses, with a word of the subject after every ninth word.
std::string SubjectProse(int subject, int count, unsigned seed) {
  std::istringstream prose(test::Prose(count, seed));
  std::string text;
  int index = 0;
  for (std::string word; prose >> word; ++index) {
    text += (index ? " " : "") + word;
    if (index % kProseWordsPerSubjectWord == kProseWordsPerSubjectWord - 1)
      text += std::string(" ") + kSubjectWords[subject][(seed + index) % kSubjectWordCount];
  }
  return text;
}

test::Picture DrawPage(PageSet set, int classIndex, unsigned seed) {
  switch (set) {
    case PageSet::Layouts: return test::DrawDocument(test::kDocumentKinds[classIndex], seed).Pixels();
    case PageSet::SameWords: {
      test::PagePainter painter = test::PagePainter::A4(150);
      painter.Columns({110, 160, 1130, 1600}, classIndex + 1, 40, test::Prose(500, seed));
      return painter.Pixels();
    }
    case PageSet::SameLayout: {
      test::PagePainter painter = test::PagePainter::A4(150);
      painter.Paragraph({150, 150, 1090, 900}, SubjectProse(classIndex, 108, seed), {.points = 14});
      return painter.Pixels();
    }
  }
  return test::Picture(1, 1);
}

constexpr const char* kClassNames[kClasses] = {"First", "Second", "Third"};

// The drawn pages of a set as G4 TIFF files, made once for the whole suite.
struct DrawnPages {
  test::TempFolder folder;
  std::vector<std::string> training[kClasses];
  std::vector<std::string> heldOut[kClasses];
};

std::string SavePage(const test::Picture& picture, const std::string& path) {
  const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(picture, 1, 150));
  EXPECT_EQ(kRecSaveImgFU8(0, path.c_str(), FF_TIFG4, page->Handle(), II_CURRENT, false), REC_OK);
  return path;
}

const DrawnPages& PagesOf(PageSet set) {
  static std::map<PageSet, std::unique_ptr<DrawnPages>> drawn;
  std::unique_ptr<DrawnPages>& pages = drawn[set];
  if (pages) return *pages;
  pages = std::make_unique<DrawnPages>();
  for (int classIndex = 0; classIndex < kClasses; ++classIndex) {
    const std::string prefix = pages->folder.Path(kClassNames[classIndex]);
    for (int seed = 0; seed < kTrainingPages; ++seed) {
      pages->training[classIndex].push_back(
          SavePage(DrawPage(set, classIndex, seed), prefix + std::to_string(seed) + ".tif"));
    }
    for (int seed = 0; seed < kHeldOutPages; ++seed) {
      const test::Picture held =
          test::HeldOut(DrawPage(set, classIndex, kFirstHeldOutSeed + seed), 4 + 3 * seed, 12 - seed);
      pages->heldOut[classIndex].push_back(SavePage(held, prefix + "-held-out" + std::to_string(seed) + ".tif"));
    }
  }
  return *pages;
}

// A kind on a set of pages, the share of held-out pages that it must put in their class at least, and the share that
// it must not reach: a kind that cannot see what tells the classes apart does no better than chance.
struct KindCase {
  PageSet set;
  int kind;
  DOCCLASSIFIER mode = DC_LAYOUT;
  double least = 0.8;
  double below = 1.01;
  bool ensemble = false;  // the boosting kind combines through its ensemble in place of its linear model
};

class ImageClassification : public testing::TestWithParam<KindCase> {
 protected:
  void TearDown() override {
    if (project) kRecCloseDCProject(project);
    SetClassifier(saved);
    DC::docclfr_super_adaboost = 0;
  }

  // The class of each held-out page, by name, and its confidence.
  std::vector<std::pair<std::string, unsigned>> ClassifyHeldOut(const DrawnPages& pages) {
    std::vector<std::pair<std::string, unsigned>> results;
    for (const std::vector<std::string>& held : pages.heldOut) {
      for (const std::string& path : held) {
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
    }
    return results;
  }

  const test::StartedLibrary library;
  test::TempFolder folder;
  HDCPROJECT project = nullptr;
  int saved = 9;  // the kind that the library starts with
};

TEST_P(ImageClassification, HeldOutPagesFindTheirClass) {
  const KindCase& param = GetParam();
  const DrawnPages& pages = PagesOf(param.set);
  DC::docclfr_super_adaboost = param.ensemble ? 1 : 0;
  ASSERT_EQ(SetClassifier(param.kind), REC_OK);
  const std::string projectPath = folder.Path("pages/pages.dcproj");
  ASSERT_EQ(kRecCreateDCProjectU8(0, projectPath.c_str(), 0, &project), REC_OK);
  ASSERT_EQ(kRecSetDCClassifier(project, param.mode), REC_OK);
  for (int classIndex = 0; classIndex < kClasses; ++classIndex) {
    HDCCLASS added = nullptr;
    ASSERT_EQ(kRecAddDCClassU8(project, kClassNames[classIndex], &added), REC_OK);
    for (const std::string& path : pages.training[classIndex]) {
      HDCDOCUMENT document = nullptr;
      ASSERT_EQ(kRecAddDCDocumentU8(0, added, path.c_str(), 0, &document), REC_OK);
    }
  }
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);

  const auto results = ClassifyHeldOut(pages);
  int right = 0;
  for (size_t i = 0; i < results.size(); ++i) right += results[i].first == kClassNames[i / kHeldOutPages];
  RecordProperty("right", right);
  const double total = kClasses * kHeldOutPages;
  EXPECT_GE(right, param.least * total) << "kind " << param.kind;
  EXPECT_LT(right, param.below * total) << "kind " << param.kind;

  // Saved and opened again, the project decides alike from its stored features.
  ASSERT_EQ(kRecSaveDCProject(0, project), REC_OK);
  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;
  ASSERT_EQ(kRecOpenDCProjectU8(0, projectPath.c_str(), &project), REC_OK);
  const auto reopened = ClassifyHeldOut(pages);
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(reopened[i].first, results[i].first) << i;
    EXPECT_NEAR(reopened[i].second, results[i].second, 1.0) << i;
  }
}

// The name of a case: its set of pages, its kind, and how the project classifies.
std::string CaseName(const testing::TestParamInfo<KindCase>& info) {
  const KindCase& param = info.param;
  constexpr const char* kSetNames[] = {"Layouts", "SameWords", "SameLayout"};
  std::string name = std::string(kSetNames[static_cast<int>(param.set)]) + "Kind" + std::to_string(param.kind);
  if (param.mode == DC_TEXT) name += "Text";
  if (param.mode == DC_COMBINED) name += "Combined";
  if (param.ensemble) name += "Ensemble";
  return name;
}

// Every kind on the three layouts: the word kinds read the recognised pages. Then the look of a page against its
// words: the run histograms tell the column layouts of the same words apart, and cannot tell apart pages that differ
// only in what they say, which the Winnow kind reads.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageClassification,
                         testing::Values(KindCase{PageSet::Layouts, 0, DC_TEXT}, KindCase{PageSet::Layouts, 1, DC_TEXT},
                                         KindCase{PageSet::Layouts, 2}, KindCase{PageSet::Layouts, 3},
                                         KindCase{PageSet::Layouts, 4}, KindCase{PageSet::Layouts, 9, DC_LAYOUT, 0.9},
                                         KindCase{PageSet::Layouts, 9, DC_LAYOUT, 0.8, 1.01, true},
                                         KindCase{PageSet::Layouts, 9, DC_COMBINED, 0.9},
                                         KindCase{PageSet::SameWords, 2, DC_LAYOUT, 0.9},
                                         KindCase{PageSet::SameLayout, 1, DC_TEXT, 0.9},
                                         KindCase{PageSet::SameLayout, 2, DC_LAYOUT, 0.0, 0.6}),
                         CaseName);

}  // namespace
}  // namespace velmora
