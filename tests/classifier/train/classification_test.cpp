/*
 * Trains a project on generated texts of three kinds and checks what classification reports for
 * other texts: acceptance, the lines for the classes, trap classes, and the result left on a page
 * and in the debug stream. SetUp runs before every test, so each one starts from a newly trained
 * Bayes project. Classes are created in the order of the corpus kinds, and the tests depend on
 * that when they compare a result with classes_[kind]. Training uses seeds 0 to 9 and the tests
 * use seeds from 300 up, so the classified texts are drawn from other seeds than the trained ones.
 */
#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/letters.h>

#include <memory>

#include "classifier/project/project.h"
#include "page/images/new_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/memory.h"
#include "support/text.h"
#include "tests/classifier/train/drawn_texts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using DC::DCClass;
using DC::DCProject;
using DC::DocClassifier;

// A project of the three drawn kinds of text, trained for the Bayes kind.
class Classification : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(project_.Create(folder_.Path("project.dcproj")), REC_OK);
    for (int kind = 0; kind < 3; ++kind) {
      DCClass* made = nullptr;
      ASSERT_EQ(project_.CreateClass(ToUtf16(test::Corpus::kKinds[kind]), &made), REC_OK);
      for (int i = 0; i < 10; ++i) {
        const std::string file =
            folder_.Write(test::Corpus::kKinds[kind] + std::to_string(i) + ".txt", ToUtf8(corpus_.Text(kind, i)));
        DC::DCDocument* document = nullptr;
        ASSERT_EQ(made->AddDocument(file, 0, false, &document, nullptr), REC_OK);
      }
      classes_.push_back(made);
    }
    // ASSERT_LE also passes a code that sorts below REC_OK, while the steps above demand REC_OK
    // itself.
    ASSERT_LE(project_.Train(DocClassifier::Bayes), REC_OK);
  }

  struct Outcome {
    RECDCSTRUCT* result = nullptr;
    unsigned confidence = 0;
    int count = 0;
    int accepted = 0;
    std::vector<CLASSIFY_INFO> info;
  };

  Outcome ClassifyText(const std::u16string& text) {
    Outcome outcome;
    CLASSIFY_INFO* info = nullptr;
    EXPECT_LE(project_.ClassifyText(0, DocClassifier::Bayes, text, nullptr, nullptr, &outcome.result,
                                    &outcome.confidence, &info, &outcome.count, &outcome.accepted),
              REC_OK);
    // The lines are copied before their buffer is freed, so the returned Outcome stays readable
    // after D_RmFree.
    if (info) outcome.info.assign(info, info + outcome.count);
    D_RmFree(info);
    return outcome;
  }

  // Members are destroyed in reverse order: the project goes before the folder that holds its
  // files, and the library goes last.
  const test::StartedLibrary library_;
  test::TempFolder folder_;
  test::Corpus corpus_;
  DCProject project_;
  std::vector<DCClass*> classes_;
};

TEST_F(Classification, AcceptanceFollowsTheConfidenceLevel) {
  // The comparison includes equality: a confidence of 50 is accepted at levels 0 and 50 and
  // refused at 99 and 100. Level 0 accepts whatever comes, since a confidence is unsigned.
  for (const int level : {0, 50, 99, 100}) {
    project_.SetConfidenceLevel(level);
    for (int i = 0; i < 6; ++i) {
      const Outcome outcome = ClassifyText(corpus_.Text(i % 3, 300 + i));
      EXPECT_EQ(outcome.accepted, outcome.confidence >= static_cast<unsigned>(level)) << level << " " << i;
      ASSERT_EQ(outcome.info.size(), 3u);
      // The reported confidence has to be the highest among the lines, whether or not the level
      // accepted it.
      unsigned best = 0;
      for (const CLASSIFY_INFO& line : outcome.info) {
        const unsigned confidence = line.confidence;
        best = std::max(best, confidence);
      }
      EXPECT_EQ(outcome.confidence, best);
    }
  }
}

TEST_F(Classification, TrapClassesAreNeverHandedOut) {
  // The flag is set after training and has to work without another Train. The text is of the
  // trap's own kind, yet the call does not fall back to the next best class: it returns none, and
  // the trap is missing from the lines, which leaves two of the three.
  classes_[2]->SetTrap(true);
  const Outcome form = ClassifyText(corpus_.Text(2, 400));
  EXPECT_EQ(form.result, nullptr);
  ASSERT_EQ(form.count, 2);
  // The lines are packed: their fields are read by value.
  for (const CLASSIFY_INFO& line : form.info) {
    const HDCCLASS owner = line.hClass;
    EXPECT_NE(owner, classes_[2]);
  }
  EXPECT_EQ(ClassifyText(corpus_.Text(0, 401)).result, classes_[0]);
}

TEST_F(Classification, APageCarriesItsResultAndTheDebugStreamALine) {
  File debug = File::InMemory();
  project_.SetDebug(0, &debug);
  EXPECT_EQ(project_.GetDebug(0), &debug);
  EXPECT_EQ(project_.GetDebug(2), nullptr);

  // An invoice's words as the letters of a page.
  std::vector<LETTER> letters;
  int left = 10;
  for (const char16_t c : corpus_.Text(0, 500)) {
    LETTER letter{};
    // Letters stand 10 apart and wrap every 1500, each row 30 lower: left 1510 becomes column 10
    // with top 130. This keeps every letter inside the page width of 1700.
    letter.left = static_cast<uint16_t>(left % 1500), letter.top = static_cast<uint16_t>(100 + left / 1500 * 30);
    letter.width = 8, letter.height = 12, letter.language = LANG_ENG;
    letter.code = c == u'\n' ? u' ' : c;
    letters.push_back(letter);
    left += 10;
  }
  std::unique_ptr<CPage> page;
  ASSERT_EQ(ImgNewPage({1700, 2200}, {200, 200}, 1, &page), REC_OK);
  page->GetLetters().Attach(std::move(letters));

  RECDCSTRUCT* result = nullptr;
  unsigned confidence = 0;
  int count = 0;
  int accepted = 0;
  // The name is where the classified page's features are kept: inside the test's folder.
  const std::string name = folder_.Path("scan");
  ASSERT_LE(project_.ClassifyPages(0, DocClassifier::Bayes, {page->Handle()}, name.c_str(), &result, &confidence,
                                   nullptr, &count, &accepted),
            REC_OK);
  EXPECT_EQ(result, classes_[0]);
  EXPECT_EQ(page->GetDCConfidence(), 33u);
  ASSERT_EQ(page->GetDCClassNumber(), 3);
  // One record per visible class, in the project's order of classes.
  for (int i = 0; i < 3; ++i) {
    unsigned percent = 0;
    const std::u16string name(reinterpret_cast<const char16_t*>(page->GetDCClassInfo(i, &percent)));
    EXPECT_EQ(name, project_.VisibleClasses()[i]->Name());
    if (name == u"Invoices") {
      EXPECT_EQ(percent, confidence);
    }
  }
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(page->GetDCProject())), u"project");

  project_.Log2Csv(nullptr, {});
  // The stream is a local that dies before the fixture's project, so the project must let go of it
  // here.
  project_.SetDebug(0, nullptr);
  std::string lines(debug.Size(), '\0');
  debug.Seek(0);
  ASSERT_EQ(debug.Read(lines.data(), lines.size()), REC_OK);
  // The first line belongs to the classified page, the second to the Log2Csv call above, whose
  // null class is written as unclassified with confidence 0.
  EXPECT_EQ(lines, ",Invoices," + std::to_string(confidence) + "\n,unclassified,0\n");
}

}  // namespace
}  // namespace velmora
