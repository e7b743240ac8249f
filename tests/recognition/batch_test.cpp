#include <dirent.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <velmora/velmora.h>

#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "core/tunables/by_name.h"
#include "page/page.h"
#include "support/file.h"
#include "support/log.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using ::testing::ContainsRegex;

using BatchCall = decltype(kRecProcessPagesU8);

// The writers' time stamps are the only bytes that may differ between two runs.
std::string WithoutTimeStamps(const std::string& document) {
  static const std::regex kTimeStamp(R"(\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}:\d{2}Z)?)");
  return std::regex_replace(document, kTimeStamp, "DATE");
}

int OpenFileDescriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  while (readdir(folder)) ++count;
  closedir(folder);
  return count;
}

class Batches : public ::testing::Test {
 protected:
  Batches() {
    for (const std::string word : {"first", "second", "third"}) {
      PagePainter painter(1400, 600);
      painter.Paragraph({150, 150, 1250, 500}, "This is the " + word + " page. " + Prose(25));
      files.push_back(folder.Path(word + ".pbm"));
      WritePnm(*ToImage(painter.Pixels()), files.back());
    }
  }
  RECERR Run(BatchCall batch, const std::string& document) const {
    std::vector<const char*> names;
    for (const std::string& file : files) names.push_back(file.c_str());
    names.push_back(nullptr);
    return batch(0, folder.Path(document).c_str(), names.data(), nullptr, nullptr, nullptr);
  }
  // The document of one run, which is then removed.
  std::string Document(BatchCall batch, RECERR expected = REC_OK) const {
    EXPECT_EQ(Run(batch, "document"), expected);
    std::string document = folder.Read("document");
    RemoveFile(folder.Path("document"));
    return WithoutTimeStamps(document);
  }
  static std::vector<std::string> ListedFiles() {
    RPPERRORS* errors = nullptr;
    EXPECT_EQ(kRecGetRPPErrorList(&errors), REC_OK);
    std::vector<std::string> listed;
    for (; errors; errors = errors->next) listed.push_back(ToUtf8(errors->file));
    return listed;
  }

  StartedLibrary library;
  TempFolder folder;
  std::vector<std::string> files;
};

TEST_F(Batches, BothFormsWriteTheSameBytesInEveryFormat) {
  kRecSetIntSettingU8(0, "Kernel.RPP.LoadThreadCount", 3);
  kRecSetIntSettingU8(0, "Kernel.RPP.PLen", 3);
  for (const DTXTOUTPUTFORMATS format :
       {DTXT_TXTS, DTXT_TXTCSV, DTXT_TXTF, DTXT_XMLCOORD, DTXT_BINARY, DTXT_ALTO, DTXT_HOCR, DTXT_GTXML}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(kRecSetDTXTFormat(0, format), REC_OK);
    const std::string plain = Document(kRecProcessPagesU8);
    std::string narrow = plain;  // some formats are in UTF-16
    std::erase(narrow, '\0');
    EXPECT_THAT(narrow, ContainsRegex("first.*second.*third"));
    EXPECT_EQ(Document(kRecProcessPagesExU8), plain);
  }
}

// Settings that once left the threaded batch without room or without threads.
TEST_F(Batches, EveryPipeAndThreadCountGivesTheSameDocument) {
  const std::string expected = Document(kRecProcessPagesU8);
  const struct {
    const char* key;
    int value;
  } cases[] = {{"Kernel.RPP.PLen", 0},
               {"Kernel.RPP.PLen", 1},
               {"Kernel.RPP.PLen", -7},
               {"Kernel.RPP.PLen", 30},
               {"Kernel.RPP.LoadThreadCount", 0},
               {"Kernel.RPP.LoadThreadCount", -5},
               {"Kernel.RPP.LoadThreadCount", 8},
               {"Kernel.RPP.RecThreadCount", 0},
               {"Kernel.RPP.RecThreadCount", -2},
               {"Kernel.RPP.RecThreadCount", 1000}};
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(std::string(key) + " " + std::to_string(value));
    kRecSetDefaults(0);
    ASSERT_EQ(kRecSetIntSettingU8(0, key, value), REC_OK);
    EXPECT_EQ(Document(kRecProcessPagesExU8), expected);
  }
  int slots = 0;
  kRecSetIntSettingU8(0, "Kernel.RPP.PLen", 30);
  Document(kRecProcessPagesExU8);
  kRecGetIntSettingU8(0, "Kernel.RPP.PLen", &slots);
  EXPECT_EQ(slots, 24);
}

// The pages of one PDF, which helpers render ahead of the threaded form's load thread, come out in their order and
// as the plain form reads them one after another.
TEST_F(Batches, RendersThePagesOfAPdfAheadInTheirOrder) {
  std::string pages;
  for (const std::string& file : files) {
    const std::string stem = file.substr(0, file.size() - 4);
    ASSERT_TRUE(RunProgram("pnmtotiff -g4 -xresolution 300 -yresolution 300 " + file + " > " + stem +
                           ".tif && tiff2pdf -o " + stem + ".pdf " + stem + ".tif")
                    .Succeeded());
    pages += " " + stem + ".pdf";
  }
  ASSERT_TRUE(RunProgram("qpdf --empty --pages" + pages + " -- " + folder.Path("pages.pdf")).Succeeded());
  files = {folder.Path("pages.pdf")};
  kRecSetDTXTFormat(0, DTXT_TXTS);
  const std::string expected = Document(kRecProcessPagesU8);
  EXPECT_THAT(expected, ContainsRegex("first.*second.*third"));
  // Every page counts as slow, so that the helpers render all pages after the second.
  ASSERT_TRUE(set_value("rpp_SlowPageMilliseconds", "0"));
  for (const auto& [key, value] : {std::pair{"Kernel.RPP.PLen", 1},
                                   {"Kernel.RPP.PLen", 12},
                                   {"Kernel.RPP.RecThreadCount", 1},
                                   {"Kernel.RPP.RecThreadCount", 8}}) {
    SCOPED_TRACE(std::string(key) + " " + std::to_string(value));
    kRecSetDefaults(0);
    kRecSetDTXTFormat(0, DTXT_TXTS);
    ASSERT_EQ(kRecSetIntSettingU8(0, key, value), REC_OK);
    EXPECT_EQ(Document(kRecProcessPagesExU8), expected);
  }
  set_value("rpp_SlowPageMilliseconds", "150");
}

TEST_F(Batches, ACorruptFileEndsOnlyThePlainForm) {
  ASSERT_EQ(ReplaceFile(files[1], BytesOf(std::string("no image"))), REC_OK);
  kRecSetIntSettingU8(0, "Kernel.RPP.LoadThreadCount", 2);
  EXPECT_EQ(Run(kRecProcessPagesExU8, "threaded"), API_ERRORSHAPPENED_WARN);
  EXPECT_THAT(folder.Read("threaded"), ContainsRegex("first page.*third page"));
  EXPECT_THAT(ListedFiles(), ::testing::ElementsAre(files[1]));

  EXPECT_TRUE(REC_FAILED(Run(kRecProcessPagesU8, "plain")));
  EXPECT_THAT(folder.Read("plain"), ContainsRegex("first page"));
  EXPECT_THAT(folder.Read("plain"), Not(ContainsRegex("third page")));
  EXPECT_THAT(ListedFiles(), ::testing::ElementsAre(files[1]));
}

// A name that stands for no file is passed over, as the other files are read, but the document lacks what the caller
// asked for: the name is listed, and the result tells that errors happened.
TEST_F(Batches, ANameOfNoFileIsListedAmongTheErrors) {
  const std::string gone = folder.Path("gone.pbm"), no_match = folder.Path("none-*.tif");
  files = {files[0], gone, files[1], no_match, files[2]};
  for (BatchCall* batch : {kRecProcessPagesU8, kRecProcessPagesExU8}) {
    ASSERT_TRUE(SetLogFile(folder.Path("log")));
    EXPECT_EQ(Run(batch, "document"), API_ERRORSHAPPENED_WARN);
    SetLogFile("");
    EXPECT_THAT(folder.Read("document"), ContainsRegex("first page.*third page"));
    EXPECT_THAT(ListedFiles(), ::testing::UnorderedElementsAre(gone, no_match));
    // The log tells how the listed errors made the result.
    EXPECT_THAT(folder.Read("log"), ContainsRegex("CombineErrors\\(0, 0x[0-9a-f]+\\)"));
    EXPECT_THAT(folder.Read("log"), ContainsRegex("err:1\\. [0-9]+/FILE_NOTFOUND_ERR .*gone\\.pbm"));
    EXPECT_THAT(folder.Read("log"), ContainsRegex("Combined: 312354/API_ERRORSHAPPENED_WARN"));
    RemoveFile(folder.Path("document"));
    RemoveFile(folder.Path("log"));
  }
}

// A multi-page file cut in half: the pages that it still holds are read, and the result tells that others are missing.
TEST_F(Batches, AFileCutShortFailsWithThePagesThatItStillHolds) {
  const std::string book = folder.Path("book.tif");
  for (int i = 0; i < 4; ++i) {
    HPAGE page = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, files[i % 3].c_str(), &page, 0), REC_OK);
    ASSERT_EQ(kRecSaveImgFU8(0, book.c_str(), FF_TIFG4, page, II_CURRENT, i > 0), REC_OK);
    kRecFreeImg(page);
  }
  const std::string whole = folder.Read("book.tif");
  ASSERT_EQ(ReplaceFile(book, BytesOf(whole.substr(0, whole.size() / 2))), REC_OK);
  files = {book};
  for (BatchCall* batch : {kRecProcessPagesU8, kRecProcessPagesExU8}) {
    EXPECT_EQ(Run(batch, "document"), DOC_PAGESMISSING_ERR);
    EXPECT_THAT(folder.Read("document"), ContainsRegex("first page.*second page"));
    EXPECT_THAT(ListedFiles(), ::testing::Contains(book));
    RemoveFile(folder.Path("document"));
  }
}

// A PDF that opens only with its user password is protected, not a file of no pages: both forms list it so, and read
// the files beside it.
TEST_F(Batches, APdfThatNeedsAPasswordIsListedAsProtected) {
  const std::string plain = folder.Path("plain.pdf"), locked = folder.Path("locked.pdf");
  ASSERT_TRUE(RunProgram("pnmtotiff -g4 -xresolution 300 -yresolution 300 " + files[1] + " > " +
                         folder.Path("second.tif") + " && tiff2pdf -o " + plain + " " + folder.Path("second.tif") +
                         " && qpdf --encrypt secret owner 256 -- " + plain + " " + locked)
                  .Succeeded());
  files = {files[0], locked, files[2]};
  for (BatchCall* batch : {kRecProcessPagesU8, kRecProcessPagesExU8}) {
    Run(batch, "document");
    RPPERRORS* errors = nullptr;
    ASSERT_EQ(kRecGetRPPErrorList(&errors), REC_OK);
    std::vector<std::pair<std::string, RECERR>> listed;
    for (; errors; errors = errors->next) listed.emplace_back(ToUtf8(errors->file), errors->code);
    EXPECT_THAT(listed, ::testing::ElementsAre(std::pair{locked, IMF_PROTECTED_ERR}));
    EXPECT_THAT(folder.Read("document"), ContainsRegex("first page"));
    RemoveFile(folder.Path("document"));
  }
}

// In the threaded form a page's record carries its place in its load thread's work, and recognition's result takes
// the place of the zones' one.
TEST_F(Batches, TheThreadedFormListsWhatBecameOfEachPage) {
  const std::string blank = folder.Path("blank.pbm");
  WritePnm(*ToImage(PagePainter(1400, 600).Pixels()), blank);
  files = {files[0], blank, blank};
  kRecSetIntSettingU8(0, "Kernel.RPP.LoadThreadCount", 1);
  const std::vector<const char*> names = {files[0].c_str(), blank.c_str(), blank.c_str(), nullptr};
  const RECERR result = kRecProcessPagesExU8(0, folder.Path("document").c_str(), names.data(), nullptr, nullptr,
                                             folder.Path("missing.zon").c_str());
  EXPECT_FALSE(REC_FAILED(result)) << std::hex << result;
  std::vector<std::pair<int, std::string>> listed;
  RPPERRORS* errors = nullptr;
  ASSERT_EQ(kRecGetRPPErrorList(&errors), REC_OK);
  for (; errors; errors = errors->next) {
    EXPECT_FALSE(REC_FAILED(errors->code)) << std::hex << errors->code;
    listed.emplace_back(errors->page, ToUtf8(errors->file));
  }
  EXPECT_THAT(listed, ::testing::UnorderedElementsAre(std::pair(2, blank), std::pair(3, blank)));
  EXPECT_THAT(folder.Read("document"), ContainsRegex("first page"));
}

// Without a list, only a step callback can bring pages: both forms refuse a batch that has neither, and the records
// of the batch before are gone all the same.
TEST_F(Batches, ANullListIsRefusedWithoutAScanner) {
  files = {files[0], folder.Path("gone.pbm")};
  for (BatchCall* batch : {kRecProcessPagesU8, kRecProcessPagesExU8}) {
    Run(batch, "listed");
    ASSERT_THAT(ListedFiles(), ::testing::ElementsAre(files[1]));
    EXPECT_EQ(batch(0, folder.Path("document").c_str(), nullptr, nullptr, nullptr, nullptr), API_MODULEMISSING_ERR);
    EXPECT_THAT(ListedFiles(), ::testing::IsEmpty());
  }
}

// A batch that the host stops after its first page has counted that page.
TEST_F(Batches, AStoppedBatchCountsThePagesThatItRead) {
  const auto stop = [](INTBOOL, void* asked, const char**) -> INTBOOL {
    ++*static_cast<int*>(asked);
    return false;
  };
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  names.push_back(nullptr);
  int asked = 0, processed = -1;
  EXPECT_EQ(kRecProcessPagesU8(0, folder.Path("document").c_str(), names.data(), stop, &asked, nullptr), REC_OK);
  EXPECT_EQ(asked, 1);
  kRecGetIntSettingU8(0, "Kernel.RPP.Stat.PageProcessed", &processed);
  EXPECT_EQ(processed, 1);
  EXPECT_THAT(folder.Read("document"), Not(ContainsRegex("second page")));
}

TEST_F(Batches, EachFileCanHaveItsOwnDocument) {
  kRecSetIntSettingU8(0, "Kernel.RPP.OutputFileName", 1);
  kRecSetDTXTFormat(0, DTXT_TXTCSV);
  files = {folder.Path("*d.pbm")};
  ASSERT_EQ(Run(kRecProcessPagesU8, "unused"), REC_OK);
  EXPECT_THAT(folder.Read("second.txt"), ContainsRegex("second"));
  EXPECT_THAT(folder.Read("third.txt"), ContainsRegex("third"));
  // The threaded form names comma-separated documents as such.
  ASSERT_EQ(Run(kRecProcessPagesExU8, "unused"), REC_OK);
  EXPECT_EQ(folder.Read("second.csv"), folder.Read("second.txt"));
  EXPECT_EQ(folder.Read("third.csv"), folder.Read("third.txt"));
  EXPECT_FALSE(FileExists(folder.Path("unused")));
}

TEST_F(Batches, TheStepCallbackSuppliesPages) {
  struct Supply {
    std::string file;
    STEPACTION without_page;
    int asked = 0;
  };
  const auto supply = [](INTBOOL, PROCPAGES_STEP step, void* context, HPAGE, void* data, int position) {
    Supply& supply = *static_cast<Supply*>(context);
    if (step == BEFORE_OPENIMGFILE) return SA_SKIP_STEP;
    if (step != BEFORE_LOADIMGPAGE) return SA_CONTINUE;
    ++supply.asked;
    if (position != 0) return supply.without_page;
    kRecLoadImgFU8(0, supply.file.c_str(), static_cast<HPAGE*>(data), 0);
    return SA_CONTINUE;
  };
  // Without a file, whatever the callback answers, a page that it does not give ends the file.
  for (const STEPACTION answer : {SA_FINISH, SA_CONTINUE, SA_SKIP_STEP, SA_SKIP_INPUT}) {
    SCOPED_TRACE(answer);
    Supply context{files[2], answer};
    const WCHAR* names[] = {u"callback", nullptr};
    ASSERT_EQ(kRecProcessPagesEx2W(0, ToUtf16(folder.Path("out")).c_str(), names, nullptr, supply, &context, nullptr),
              REC_OK);
    EXPECT_EQ(context.asked, 2);
    EXPECT_THAT(folder.Read("out"), ContainsRegex("third page"));
    RemoveFile(folder.Path("out"));
  }
}

// A page is loaded only once the pipe has room for it: while the writer is slow and the pipe full of read pages, no
// page waits with its pixels beside them. At most the pipe's pages and the one being written are alive then.
TEST_F(Batches, NoPageIsLoadedOnlyToWaitForRoom) {
  constexpr int kSlots = 3, kRoom = kSlots - 1;
  files = {files[0], files[1], files[2], files[0], files[1], files[2], files[0], files[1]};
  kRecSetIntSettingU8(0, "Kernel.RPP.PLen", kSlots);
  kRecSetIntSettingU8(0, "Kernel.RPP.LoadThreadCount", 1);
  struct Census {
    int pages_before = 0;
    std::atomic<int> most_alive = 0;
  } census{LivePageCount()};
  const auto count = [](INTBOOL, PROCPAGES_STEP step, void* context, HPAGE, void*, int) {
    Census& census = *static_cast<Census*>(context);
    if (step == BEFORE_LOADIMGPAGE) {
      census.most_alive = std::max(census.most_alive.load(), LivePageCount() - census.pages_before);
    } else if (step == BEFORE_ADDPAGE) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return SA_CONTINUE;
  };
  std::vector<std::u16string> wide;
  for (const std::string& file : files) wide.push_back(ToUtf16(file));
  std::vector<const WCHAR*> names;
  for (const std::u16string& name : wide) names.push_back(name.c_str());
  names.push_back(nullptr);
  ASSERT_EQ(
      kRecProcessPagesEx2W(0, ToUtf16(folder.Path("out")).c_str(), names.data(), nullptr, count, &census, nullptr),
      REC_OK);
  EXPECT_THAT(folder.Read("out"), ContainsRegex("first page(.|\\n)*third page"));
  EXPECT_GT(census.most_alive, 0);
  EXPECT_LE(census.most_alive, kRoom + 1);
}

// The log tells how full the pipe is at each page's steps through it, which is how a batch's memory is told from the
// pages that it had in work at once: every page enters, is taken up, is recognised and leaves once, the pages counted
// in each state add up to those in the pipe, and the pipe never holds more than its room.
TEST_F(Batches, TheLogTellsHowFullThePipeIs) {
  constexpr int kSlots = 3, kRoom = kSlots - 1;
  files = {files[0], files[1], files[2], files[0], files[1], files[2]};
  kRecSetIntSettingU8(0, "Kernel.RPP.PLen", kSlots);
  ASSERT_TRUE(SetLogFile(folder.Path("log"), LogLevel::kDetail));
  EXPECT_EQ(Run(kRecProcessPagesExU8, "document"), REC_OK);
  SetLogFile("");
  static const std::regex kPipe(R"(pipe (\w+): (\d+) pages, (\d+) waiting, (\d+) in recognition, (\d+) recognised)");
  const std::string log = folder.Read("log");
  std::map<std::string, int> events;
  int most = 0, last = -1;
  for (auto line = std::sregex_iterator(log.begin(), log.end(), kPipe); line != std::sregex_iterator(); ++line) {
    const std::smatch& found = *line;
    ++events[found[1]];
    const int pages = std::stoi(found[2]);
    EXPECT_EQ(pages, std::stoi(found[3]) + std::stoi(found[4]) + std::stoi(found[5])) << found[0];
    most = std::max(most, pages);
    last = pages;
  }
  const int count = static_cast<int>(files.size());
  EXPECT_EQ(events,
            (std::map<std::string, int>{{"entered", count}, {"left", count}, {"recognised", count}, {"taken", count}}))
      << log;
  EXPECT_EQ(most, kRoom);
  EXPECT_EQ(last, 0);
}

// The pixels of the pages in the pipe are bounded by as many pages as it holds, of the size that the batch's pages have
// had on average; a batch of like pages is bounded by their number alone. The writer waits for the pipe to fill, so
// that a bound by number alone would hold as many large pages as small ones.
TEST_F(Batches, LargePagesInARowShareThePipeByTheirPixels) {
  constexpr int kSlots = 5, kRoom = kSlots - 1;
  constexpr int kLargeWidth = 2800;
  const auto draw = [&](const std::string& name, int width, int height) {
    PagePainter painter(width, height);
    painter.Paragraph({50, 50, width - 50, height - 50}, "A page of " + name + ".");
    WritePnm(*ToImage(painter.Pixels()), folder.Path(name + ".pbm"));
    return folder.Path(name + ".pbm");
  };
  // 16 times the pixels of the small page.
  const std::string small = draw("small", kLargeWidth / 4, 300), large = draw("large", kLargeWidth, 1200);
  kRecSetIntSettingU8(0, "Kernel.RPP.PLen", kSlots);
  kRecSetIntSettingU8(0, "Kernel.RPP.LoadThreadCount", 1);
  struct Census {
    std::atomic<int> in_pipe = 0, large_in_pipe = 0, most = 0, most_large = 0;
  };
  const auto count = [](INTBOOL, PROCPAGES_STEP step, void* context, HPAGE page, void*, int) {
    Census& census = *static_cast<Census*>(context);
    IMG_INFO info;
    const bool is_large = kRecGetImgInfo(0, page, II_ORIGINAL, &info) == REC_OK && info.Size.cx == kLargeWidth;
    if (step == AFTER_LOADIMGPAGE) {
      census.most = std::max(census.most.load(), ++census.in_pipe);
      if (is_large) census.most_large = std::max(census.most_large.load(), ++census.large_in_pipe);
    } else if (step == BEFORE_ADDPAGE) {
      --census.in_pipe;
      if (is_large) --census.large_in_pipe;
      // Gives the pipe the time to fill again.
      for (int waited = 0; census.in_pipe < kRoom && waited < 50; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return SA_CONTINUE;
  };
  const auto run = [&](const std::vector<std::string>& inputs) {
    std::vector<std::u16string> wide;
    for (const std::string& file : inputs) wide.push_back(ToUtf16(file));
    std::vector<const WCHAR*> names;
    for (const std::u16string& name : wide) names.push_back(name.c_str());
    names.push_back(nullptr);
    Census census;
    EXPECT_EQ(
        kRecProcessPagesEx2W(0, ToUtf16(folder.Path("out")).c_str(), names.data(), nullptr, count, &census, nullptr),
        REC_OK);
    RemoveFile(folder.Path("out"));
    return std::pair(census.most.load(), census.most_large.load());
  };

  // Like pages fill the pipe (and one more may be counted while the writer takes it out).
  EXPECT_GE(run(std::vector(2 * kRoom, large)).first, kRoom);
  // After four small pages, four large ones: the mean of the pages so far lets in no more than two of them at once,
  // and one more may be counted while the writer takes it out.
  std::vector<std::string> mixed(kRoom, small);
  mixed.insert(mixed.end(), kRoom, large);
  const int most_large = run(mixed).second;
  EXPECT_GE(most_large, 1);
  EXPECT_LE(most_large, 3);
}

// The same small page over and over: every page and every file is given back.
TEST_F(Batches, FiveHundredPagesLeaveNothingBehind) {
  constexpr int kPages = 500;
  PagePainter painter(400, 120);
  painter.Paragraph({20, 20, 380, 100}, "Page");
  const std::string page = folder.Path("page.pbm");
  WritePnm(*ToImage(painter.Pixels()), page);
  files.assign(kPages, page);
  const int pages = LivePageCount(), descriptors = OpenFileDescriptors();
  EXPECT_EQ(Run(kRecProcessPagesExU8, "document"), REC_OK);
  int processed = 0;
  kRecGetIntSettingU8(0, "Kernel.RPP.Stat.PageProcessed", &processed);
  EXPECT_EQ(processed, kPages);
  EXPECT_EQ(LivePageCount(), pages);
  EXPECT_EQ(OpenFileDescriptors(), descriptors);
}

// Host threads that each read pages of their own, at once.
TEST_F(Batches, EightHostThreadsReadAtOnce) {
  constexpr int kThreads = 8;
  const auto read = [&](int thread) {
    std::string text;
    for (const std::string& file : files) {
      HPAGE page = nullptr;
      const std::string document = folder.Path("thread" + std::to_string(thread));
      if (kRecLoadImgFU8(0, file.c_str(), &page, 0) != REC_OK) return text;
      kRecPreprocessImg(0, page);
      kRecLocateZones(0, page);
      kRecRecognizeU8(0, page, nullptr);
      kRecConvert2DTXTU8(0, &page, 1, document.c_str());
      kRecFreeImg(page);
      text = folder.Read("thread" + std::to_string(thread));
    }
    return text;
  };
  const std::string alone = read(kThreads);
  ASSERT_THAT(alone, ContainsRegex("first page.*second page.*third page"));
  std::vector<std::string> texts(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { texts[i] = read(i); });
  }
  for (const std::string& text : texts) EXPECT_EQ(text, alone);
}

// A PDF document that a batch creates takes its pages one appended update at a time, and is written as one piece when
// the batch ends: one cross-reference section, which qpdf finds sound and from which pdftotext reads every page. A
// document that was there before the batch keeps its bytes, the batch's pages appended after them.
TEST_F(Batches, APdfThatTheBatchCreatesEndsAsOnePiece) {
  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_PDFIOT), REC_OK);
  const auto judge = [&](const std::string& command) {
    const ProgramResult result = RunProgram(command, folder.Path());
    EXPECT_TRUE(result.Succeeded()) << command;
    return result.output;
  };
  const auto sections = [](const std::string& document) {
    int count = 0;
    for (size_t at = document.find("startxref"); at != std::string::npos; at = document.find("startxref", at + 1)) {
      ++count;
    }
    return count;
  };
  const std::pair<const char*, BatchCall*> forms[] = {{"plain", kRecProcessPagesU8},
                                                      {"threaded", kRecProcessPagesExU8}};
  for (const auto& [name, batch] : forms) {
    SCOPED_TRACE(name);
    const std::string document = std::string(name) + ".pdf";
    ASSERT_EQ(Run(batch, document), REC_OK);
    const std::string created = folder.Read(document);
    EXPECT_EQ(sections(created), 1);
    EXPECT_EQ(created.find("/Prev"), std::string::npos);
    EXPECT_NE(judge("qpdf --check " + document).find("No syntax or stream encoding errors"), std::string::npos);
    const char* const words[] = {"first", "second", "third"};
    for (int page = 1; page <= 3; ++page) {
      EXPECT_THAT(judge("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + document + " -"),
                  ContainsRegex(std::string("This is the ") + words[page - 1] + " page"));
    }

    ASSERT_EQ(Run(batch, document), REC_OK);
    const std::string continued = folder.Read(document);
    EXPECT_TRUE(continued.starts_with(created));
    EXPECT_EQ(sections(continued), 1 + static_cast<int>(files.size()));
    EXPECT_EQ(judge("qpdf --show-npages " + document), "6\n");
  }
}

TEST_F(Batches, ASearchableDocumentIsTheInputWithItsText) {
  ASSERT_TRUE(RunProgram("pnmtotiff -g4 -xresolution 300 -yresolution 300 " + files[0] + " > " + folder.Path("in.tif") +
                         " && tiff2pdf -o " + folder.Path("in.pdf") + " " + folder.Path("in.tif"))
                  .Succeeded());
  files = {folder.Path("in.pdf")};
  const std::string input = folder.Read("in.pdf");
  ASSERT_EQ(kRecSetIntSettingU8(0, "Profiles.Intent", 12), REC_OK);
  const std::pair<const char*, BatchCall*> forms[] = {{"plain", kRecProcessPagesU8},
                                                      {"threaded", kRecProcessPagesExU8}};
  for (const auto& [name, batch] : forms) {
    SCOPED_TRACE(name);
    // A document of that name that was there, even a read-only one, is replaced.
    const std::string document = std::string(name) + ".pdf";
    folder.Write(document, "an older document");
    ASSERT_EQ(chmod(folder.Path(document).c_str(), 0444), 0);
    ASSERT_EQ(Run(batch, document), REC_OK);
    EXPECT_EQ(folder.Read("in.pdf"), input);
    const ProgramResult text = RunProgram("pdftotext " + folder.Path(document) + " -");
    EXPECT_TRUE(text.Succeeded());
    EXPECT_THAT(text.output, ContainsRegex("This is the first page"));
  }

  // A document that the step callback renames before the first page is written is the copy under the new name.
  const auto rename = [](INTBOOL, PROCPAGES_STEP step, void* context, HPAGE, void* data, int units) {
    if (step == BEFORE_EXPORT) CopyText(static_cast<WCHAR*>(data), units, *static_cast<std::u16string*>(context));
    return SA_CONTINUE;
  };
  std::u16string renamed = ToUtf16(folder.Path("renamed.pdf"));
  const std::u16string input_name = ToUtf16(files[0]);
  const WCHAR* names[] = {input_name.c_str(), nullptr};
  ASSERT_EQ(
      kRecProcessPagesEx2W(0, ToUtf16(folder.Path("first.pdf")).c_str(), names, nullptr, rename, &renamed, nullptr),
      REC_OK);
  EXPECT_FALSE(FileExists(folder.Path("first.pdf")));
  EXPECT_THAT(RunProgram("pdftotext " + folder.Path("renamed.pdf") + " -").output,
              ContainsRegex("This is the first page"));
}

}  // namespace
}  // namespace velmora::test
