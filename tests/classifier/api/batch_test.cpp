// Whole jobs on drawn pages: a folder of class folders made into a trained project, and a list of files classified on
// the worker pool, which must agree with classifying them one by one.
#include <gtest/gtest.h>
#include <velmora/classifier.h>
#include <velmora/image_files.h>
#include <velmora/library.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "page/page.h"
#include "support/file.h"
#include "support/text.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/classifier/failing_allocator.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Files as a user without privileges sees them, on this thread: the folders' modes count also for the superuser.
class AsUnprivileged {
 public:
  AsUnprivileged() : before_(setfsuid(kNobody)) {}
  ~AsUnprivileged() { setfsuid(before_); }
  AsUnprivileged(const AsUnprivileged&) = delete;
  AsUnprivileged& operator=(const AsUnprivileged&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  int before_;
};

constexpr const char* kKinds[] = {"Invoice", "Letter", "Form"};
constexpr int kTrainingPages = 4;
constexpr int kLayoutKind = 2;  // run-length histograms: the page image alone, no recognition

// Appends a drawn page, or its held-out form, to a TIFF file.
void AppendPage(const std::string& path, test::DocumentKind kind, unsigned seed, bool heldOut) {
  const test::Picture drawn = test::DrawDocument(kind, seed).Pixels();
  const std::unique_ptr<CPage> page =
      test::PageWith(test::ToImage(heldOut ? test::HeldOut(drawn, 5 + static_cast<int>(seed % 4), 9) : drawn, 1, 150));
  ASSERT_EQ(kRecSaveImgFU8(0, path.c_str(), FF_TIFG4, page->Handle(), II_CURRENT, FileExists(path) ? 1 : 0), REC_OK);
}

struct Answer {
  RECERR result = REC_OK;
  HDCCLASS best = nullptr;
  unsigned confidence = 0;
  INTBOOL accepted = 0;
};

class Batch : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SetClassifier(kLayoutKind), REC_OK); }
  void TearDown() override { SetClassifier(9); }

  // The class folders of a library: four drawn pages of each kind.
  void DrawLibrary() {
    for (int kind = 0; kind < 3; ++kind) {
      std::filesystem::create_directories(library.Path(kKinds[kind]));
      for (int seed = 0; seed < kTrainingPages; ++seed) {
        AppendPage(library.Path(std::string(kKinds[kind]) + "/" + std::to_string(seed) + ".tif"),
                   test::kDocumentKinds[kind], seed, false);
      }
    }
  }

  // Held-out pages in `folder`: one file of two pages, an invoice then a letter, and one file of each kind.
  std::vector<std::pair<std::string, int>> DrawHeldOut(const test::TempFolder& folder) const {
    const std::string both = folder.Path("both.tif");
    AppendPage(both, test::DocumentKind::Invoice, 200, true);
    AppendPage(both, test::DocumentKind::Letter, 201, true);
    std::vector<std::pair<std::string, int>> items = {{both, 0}, {both, 1}};
    for (int kind = 0; kind < 3; ++kind) {
      const std::string single = folder.Path(std::string(kKinds[kind]) + ".tif");
      AppendPage(single, test::kDocumentKinds[kind], 300 + kind, true);
      items.emplace_back(single, 0);
    }
    return items;
  }

  std::string ClassName(HDCCLASS owner) const {
    char* name = nullptr;
    if (owner == nullptr || kRecGetDCClassNameU8(owner, &name) != REC_OK) return {};
    std::string text = name;
    kRecFree(name);
    return text;
  }

  const test::StartedLibrary started;
  const test::TempFolder library;
};

TEST_F(Batch, AFolderOfClassFoldersBecomesATrainedProjectAndOpensAgain) {
  DrawLibrary();
  ASSERT_EQ(AnalyseDCLibraryU8(library.Path().c_str()), 0);
  const std::string projectFile = library.Path("/project.dcproj");
  EXPECT_TRUE(std::filesystem::is_regular_file(projectFile));
  HDCPROJECT project = nullptr;
  ASSERT_EQ(kRecOpenDCProjectU8(0, projectFile.c_str(), &project), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetDCClassCount(project, &count), REC_OK);
  EXPECT_EQ(count, 3);
  INTBOOL trained = 0;
  EXPECT_EQ(kRecIsDCProjectTrained(project, &trained), REC_OK);
  EXPECT_EQ(trained, 1);
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
  // Run again, it opens the saved project, trains and saves it.
  EXPECT_EQ(AnalyseDCLibraryU8(library.Path().c_str()), 0);
  EXPECT_EQ(AnalyseDCLibraryU8(library.Path("missing").c_str()), 1);
}

TEST_F(Batch, FilesClassifiedTogetherEqualThemClassifiedOneByOne) {
  DrawLibrary();
  ASSERT_EQ(AnalyseDCLibraryU8(library.Path().c_str()), 0);
  HDCPROJECT project = nullptr;
  ASSERT_EQ(kRecOpenDCProjectU8(0, library.Path("/project.dcproj").c_str(), &project), REC_OK);

  const test::TempFolder serialFolder;
  const test::TempFolder jobFolder;
  const auto serialItems = DrawHeldOut(serialFolder);
  const auto jobItems = DrawHeldOut(jobFolder);

  std::vector<Answer> serial;
  for (const auto& [file, page] : serialItems) {
    Answer answer;
    CLASSIFY_INFO* info = nullptr;
    int count = 0;
    answer.result =
        ClassifyPage2U8(project, file.c_str(), page, &answer.best, &answer.confidence, &info, &count, &answer.accepted);
    EXPECT_EQ(count, 3);
    kRecFree(info);
    serial.push_back(answer);
  }

  std::vector<CLASSIFY_FILE_ITEM> items(jobItems.size());
  for (size_t i = 0; i < items.size(); ++i) items[i] = {jobItems[i].first.c_str(), jobItems[i].second};
  ASSERT_EQ(ClassifyFilesU8(project, items.data(), static_cast<int>(items.size())), REC_OK);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(serial[i].result, REC_OK) << i;
    EXPECT_EQ(items[i].hClass, serial[i].best) << i;
    EXPECT_EQ(items[i].confidence, serial[i].confidence) << i;
    EXPECT_EQ(items[i].accepted, serial[i].accepted) << i;
    EXPECT_NE(items[i].pInfo, nullptr);
    kRecFree(items[i].pInfo);
  }
  // The two pages of one file are kept apart beside it, each under its own name.
  EXPECT_TRUE(std::filesystem::is_regular_file(jobFolder.Path("both.qvl")));
  EXPECT_TRUE(std::filesystem::is_regular_file(jobFolder.Path("both.1.qvl")));
  EXPECT_EQ(ClassName(items[0].hClass), "Invoice");
  EXPECT_EQ(ClassName(items[1].hClass), "Letter");
  EXPECT_EQ(ClassifyFilesU8(project, items.data(), 0), REC_OK);

  // A second call classifies from the stored pages.
  Answer again;
  CLASSIFY_INFO* info = nullptr;
  int count = 0;
  ASSERT_EQ(ClassifyPage2U8(project, jobItems[1].first.c_str(), 1, &again.best, &again.confidence, &info, &count,
                            &again.accepted),
            REC_OK);
  kRecFree(info);
  EXPECT_EQ(again.best, items[1].hClass);
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
}

TEST_F(Batch, TheShortAnswerNamesTheBestClassAndItsConfidence) {
  DrawLibrary();
  ASSERT_EQ(AnalyseDCLibraryU8(library.Path().c_str()), 0);
  const test::TempFolder held;
  const auto items = DrawHeldOut(held);
  WCHAR answer[64] = {u'x'};
  const std::u16string folder = ToUtf16(library.Path());
  ASSERT_EQ(ClassifyPageTW(folder.c_str(), ToUtf16(items[2].first).c_str(), answer, 64), REC_OK);
  const std::string text = ToUtf8(answer);
  EXPECT_TRUE(text.starts_with("Invoice:")) << text;
  EXPECT_TRUE(text.ends_with(";")) << text;
  WCHAR small[4] = {u'x'};
  EXPECT_EQ(ClassifyPageTW(folder.c_str(), ToUtf16(items[2].first).c_str(), small, 4), REC_OK);
  EXPECT_EQ(std::u16string(small).size(), 3u);
  EXPECT_TRUE(Failed(ClassifyPageTW(ToUtf16(held.Path("none")).c_str(), u"x.tif", answer, 64)));
  EXPECT_EQ(answer[0], 0);
}

TEST_F(Batch, TheShortAnswerTurnsMemoryThatRunsOutIntoItsCode) {
  if (!test::kCountsRequests) GTEST_SKIP() << "no count of requests in this build";
  DrawLibrary();
  ASSERT_EQ(AnalyseDCLibraryU8(library.Path().c_str()), 0);
  const test::TempFolder held;
  const std::u16string folder = ToUtf16(library.Path());
  const std::u16string file = ToUtf16(DrawHeldOut(held)[2].first);
  // The first requests of the call, where it makes the names of the project and the page.
  for (long granted = 0; granted < 40; ++granted) {
    WCHAR answer[64] = {u'x'};
    RECERR result = REC_OK;
    {
      const test::GrantedRequests grant(granted);
      EXPECT_NO_THROW(result = ClassifyPageTW(folder.c_str(), file.c_str(), answer, 64)) << granted;
    }
    if (Failed(result)) {
      EXPECT_EQ(answer[0], 0) << granted;
    }
  }
  WCHAR answer[64] = {u'x'};
  EXPECT_EQ(ClassifyPageTW(folder.c_str(), file.c_str(), answer, 64), REC_OK);
  EXPECT_TRUE(ToUtf8(answer).starts_with("Invoice:"));
}

TEST_F(Batch, TheFolderJobsTurnMemoryThatRunsOutIntoTheirAnswers) {
  if (!test::kCountsRequests) GTEST_SKIP() << "no count of requests in this build";
  DrawLibrary();
  const std::string path = library.Path();
  const std::u16string folder = ToUtf16(path);
  // The first requests of the job, where it makes the project's paths and starts the import.
  for (long granted = 0; granted < 12; ++granted) {
    int analysed = 0;
    {
      const test::GrantedRequests grant(granted);
      EXPECT_NO_THROW(analysed = AnalyseDCLibraryU8(path.c_str())) << granted;
    }
    if (analysed != 0) {
      EXPECT_EQ(kRecGetLastErrorU8(nullptr, nullptr, 0), MEM_NOMEMORY_ERR) << granted;
    }
    {
      const test::GrantedRequests grant(granted);
      EXPECT_NO_THROW(analysed = AnalyseDCLibraryW(folder.c_str())) << granted;
    }
    if (analysed != 0) {
      EXPECT_EQ(kRecGetLastErrorU8(nullptr, nullptr, 0), MEM_NOMEMORY_ERR) << granted;
    }
  }
  ASSERT_EQ(AnalyseDCLibraryU8(library.Path().c_str()), 0);
  HDCPROJECT project = nullptr;
  ASSERT_EQ(kRecOpenDCProjectU8(0, library.Path("/project.dcproj").c_str(), &project), REC_OK);
  const test::TempFolder held;
  const auto heldOut = DrawHeldOut(held);
  CLASSIFY_FILE_ITEM item = {heldOut[2].first.c_str(), 0};
  for (long granted = 0; granted < 4; ++granted) {
    RECERR result = REC_OK;
    {
      const test::GrantedRequests grant(granted);
      EXPECT_NO_THROW(result = ClassifyFilesU8(project, &item, 1)) << granted;
    }
    if (Failed(result)) {
      EXPECT_EQ(result, MEM_NOMEMORY_ERR) << granted;
    }
    kRecFree(std::exchange(item.pInfo, nullptr));
  }
  EXPECT_EQ(ClassifyFilesU8(project, &item, 1), REC_OK);
  EXPECT_EQ(ClassName(item.hClass), "Invoice");
  kRecFree(item.pInfo);
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
}

// A folder that cannot be read fails the import with its file error: read as empty, it would give a project without
// that class, or a class without its samples, reported as made.
TEST_F(Batch, AFolderThatCannotBeReadFailsTheImport) {
  DrawLibrary();
  const std::string projectFile = library.Path("/project.dcproj");
  ASSERT_EQ(chmod(library.Path().c_str(), 0777), 0);
  for (const char* kind : kKinds) ASSERT_EQ(chmod(library.Path(kind).c_str(), 0777), 0);
  struct Case {
    const char* what;
    std::string folder;
    mode_t mode;
  };
  const Case cases[] = {
      {"a class folder", library.Path(kKinds[1]), 0},
      {"the project folder", library.Path(), 0333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(c.folder.c_str(), c.mode), 0);
    HDCPROJECT project = reinterpret_cast<HDCPROJECT>(&project);
    RECERR created = REC_OK;
    {
      const AsUnprivileged unprivileged;
      created = kRecCreateDCProjectU8(0, projectFile.c_str(), 3, &project);
    }
    ASSERT_EQ(chmod(c.folder.c_str(), 0777), 0);
    EXPECT_EQ(created, FILE_ACCESS_ERR);
    EXPECT_EQ(project, nullptr);
    if (project != nullptr) kRecCloseDCProject(project);
  }
  // Readable again, the same folder makes a project of every class.
  HDCPROJECT project = nullptr;
  ASSERT_EQ(kRecCreateDCProjectU8(0, projectFile.c_str(), 3, &project), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetDCClassCount(project, &count), REC_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
}

}  // namespace
}  // namespace velmora
