// The test tools end to end, through their console host in a process of its own: drawn pages whose text is known go
// in, and the host's text, tables and reports come out.
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/page_painter.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

std::string Squeezed(const std::string& text) {
  std::istringstream words(text);
  std::string result;
  for (std::string word; words >> word;) result += (result.empty() ? "" : " ") + word;
  return result;
}

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1), next = row;
  for (size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (size_t i = 0; i < a.size(); ++i, row.swap(next)) {
    next[0] = i + 1;
    for (size_t j = 0; j < b.size(); ++j)
      next[j + 1] = std::min({row[j] + (a[i] != b[j]), row[j + 1] + 1, next[j] + 1});
  }
  return row.back();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class ConsoleHost : public ::testing::Test {
 protected:
  // A page of prose, written as a TIFF by netpbm, so that the library reads a file it did not write itself.
  std::string DrawPage(const std::string& name, unsigned seed) {
    PagePainter painter(1700, 1100);
    painter.Paragraph({120, 120, 1580, 980}, Prose(120, seed));
    truths_.push_back(Squeezed(painter.Text()));
    folder_.Write(name + ".pgm", painter.Pixels().AsPgm());
    EXPECT_TRUE(RunProgram("pnmtotiff " + name + ".pgm > " + name + ".tif", folder_.Path()).Succeeded());
    return folder_.Path(name + ".tif");
  }

  ProgramResult Host(const std::string& arguments, const std::string& input = {}) {
    const std::string host = ProgramFolder() + "velmora-test";
    if (input.empty()) return RunProgram(host + " " + arguments, folder_.Path());
    folder_.Write("commands", input);
    return RunProgram(host + " " + arguments + " < commands", folder_.Path());
  }

  TempFolder folder_;
  std::vector<std::string> truths_;
};

TEST_F(ConsoleHost, TheShellReadsADrawnPage) {
  const std::string page = DrawPage("page", 3);
  const ProgramResult run = Host("shell", "source " + page + "\nrecognize read.txt\nquit\n");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("report")));
  const std::string read = Squeezed(folder_.Read("read.txt"));
  const std::string& truth = truths_.front();
  ASSERT_FALSE(truth.empty());
  EXPECT_LE(EditDistance(read, truth), truth.size() * 2 / 100) << read;
}

// The runner reads every page of a book and writes what it read as one document; its table adds up: each phase of a
// page (loading, preprocessing, zoning, the recognition calls and the export) is a part of the page's time, and the
// total is that of the pages.
TEST_F(ConsoleHost, TheRunnerPrintsAHeaderARowForEachPageAndATotal) {
  for (unsigned seed = 0; seed < 3; ++seed) DrawPage("page" + std::to_string(seed), seed);
  ASSERT_TRUE(RunProgram("tiffcp page0.tif page1.tif page2.tif book.tif", folder_.Path()).Succeeded());
  const ProgramResult run = Host(
      "pages -O 'page_number=-1 print_csv_times=1 output_format=\"Converters.Text.Text\" save_output=\"book.txt\"' "
      "book.tif");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  const std::vector<std::string> lines = Lines(run.output);
  EXPECT_THAT(
      lines, ElementsAre("FileName\tFullTime\tLoad\tPreProc\tZoning\tRecognition\tExport",
                         MatchesRegex("book\\.tif(\t[0-9]+){6}"), MatchesRegex("book\\.tif p1(\t[0-9]+){6}"),
                         MatchesRegex("book\\.tif p2(\t[0-9]+){6}"), MatchesRegex("Total time:\t[0-9]+\t[0-9]+\t{4}")));
  ASSERT_EQ(lines.size(), 5u);
  long pages_time = 0;
  for (size_t row = 1; row <= 3; ++row) {
    std::istringstream fields(lines[row].substr(lines[row].find('\t') + 1));
    long full = 0, load = 0, preprocessing = 0, zoning = 0, recognition = 0, exporting = 0;
    fields >> full >> load >> preprocessing >> zoning >> recognition >> exporting;
    EXPECT_GT(recognition, 0) << lines[row];
    EXPECT_LE(load + preprocessing + zoning + recognition + exporting, full) << lines[row];
    pages_time += full;
  }
  std::istringstream total(lines[4].substr(std::string("Total time:\t").size()));
  long run_time = 0, test_time = 0;
  total >> run_time >> test_time;
  EXPECT_EQ(test_time, pages_time);
  EXPECT_GE(run_time, test_time);

  std::string truth;
  for (const std::string& page : truths_) truth += (truth.empty() ? "" : " ") + page;
  const std::string written = Squeezed(folder_.Read("book.txt"));
  EXPECT_LE(EditDistance(written, truth), truth.size() * 2 / 100) << written;
}

TEST_F(ConsoleHost, TheRunnerPrintsTheTimesTreeAfterEachPage) {
  DrawPage("page", 4);
  const ProgramResult run = Host("pages -O \"print_sts_times=1 print_sts_max=1\" page.tif");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  const std::vector<std::string> lines = Lines(run.output);
  EXPECT_THAT(lines, Contains(MatchesRegex("Recognize = 0/[0-9]+ \\(\\+[0-9]+\\)")));
  EXPECT_THAT(lines, Contains(MatchesRegex("     Rec = 0/[0-9]+ \\(\\+[0-9]+\\)")));
  EXPECT_THAT(lines, Contains(MatchesRegex("Max time: +[0-9]+")));
}

TEST_F(ConsoleHost, AutoRotationNamesTheTurnThatRightsEachOrientation) {
  const std::string page = DrawPage("page", 5);
  const ProgramResult run = Host("shell", "sts coretest_testing=1\nsource " + page + "\nrecognize -\nquit\n");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  EXPECT_THAT(run.output, HasSubstr("BeforePreproc_UP_AfterPreproc_UP\n"
                                    "BeforePreproc_RIGHT_AfterPreproc_LEFT\n"
                                    "BeforePreproc_DOWN_AfterPreproc_DOWN\n"
                                    "BeforePreproc_LEFT_AfterPreproc_RIGHT\n"));
}

TEST_F(ConsoleHost, APageIsExportedThroughTheDocumentLibrary) {
  const std::string page = DrawPage("page", 7);
  const ProgramResult run =
      Host("shell", "sts output_format=\"Converters.Text.Text\"\nsource " + page + "\nrecognize export.txt\nquit\n");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  const std::string exported = Squeezed(folder_.Read("export.txt"));
  EXPECT_LE(EditDistance(exported, truths_.front()), truths_.front().size() * 2 / 100) << run.output;
}

// Text written apart from the recognition (use_dtxt 2) takes its coordinates from the current image, which every page
// keeps: a small page is read from an enlarged image, which recognition gives up once it is done.
TEST_F(ConsoleHost, TextWrittenApartTakesTheCoordinatesOfTheCurrentImage) {
  DrawPage("page", 8);
  ASSERT_TRUE(RunProgram("pnmscale 0.33 page.pgm > small.pgm", folder_.Path()).Succeeded());
  const ProgramResult run = Host("pages -o read.html -O 'use_dtxt=2 Kernel.DTxt.DirectTxtFormat=9' small.pgm");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("Error")));
  EXPECT_THAT(folder_.Read("read.html"), HasSubstr("bbox 0 0 561 363"));
}

TEST_F(ConsoleHost, ARecompressedPageReadsTheSame) {
  const std::string page = DrawPage("page", 6);
  // Group 4 after binarisation through a file, and the engine's MRC layers in memory.
  for (const char* recompression : {"sts recompress_format=5\nsts recompress_bps=1\n", "sts recompress_format=67\n"}) {
    const ProgramResult run = Host(
        "shell", std::string(recompression) + "source " + page + "\nrecognize read.txt\ngetinfo file_size\nquit\n");
    ASSERT_TRUE(run.Succeeded()) << run.output;
    EXPECT_THAT(run.output, MatchesRegex("(.|\n)*value: [1-9][0-9]*\n(.|\n)*")) << recompression;
    const std::string read = Squeezed(folder_.Read("read.txt"));
    EXPECT_LE(EditDistance(read, truths_.front()), truths_.front().size() * 2 / 100) << recompression << read;
  }
}

TEST_F(ConsoleHost, AStoredDocumentConvertsAgain) {
  const std::string page = DrawPage("page", 9);
  const std::string text = "sts output_format=\"Converters.Text.Text\"\n";
  const ProgramResult first =
      Host("shell", text + "sts save_logdoc=\"stored\"\nsource " + page + "\nrecognize first.txt\nquit\n");
  ASSERT_TRUE(first.Succeeded()) << first.output;
  const ProgramResult again =
      Host("shell", text + "sts load_logdoc=\"stored\"\nsource " + page + "\nrecognize again.txt\nquit\n");
  ASSERT_TRUE(again.Succeeded()) << again.output;
  EXPECT_FALSE(folder_.Read("first.txt").empty());
  EXPECT_EQ(folder_.Read("again.txt"), folder_.Read("first.txt"));
}

TEST_F(ConsoleHost, ImgInfoDescribesTheFile) {
  const std::string page = DrawPage("page", 1);
  const ProgramResult run = Host("shell", "sts coretest_testing=4\nsource " + page + "\nrecognize info.txt\nquit\n");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  EXPECT_THAT(folder_.Read("info.txt"), StartsWith("File: " + page +
                                                   "\nFormat: 0 FF_TIFNO\nSize: 1700 x 1100\nResolution: 300 x 300\n"
                                                   "BPP: 8 non-paletta\nBPL: "));
}

// Without recognition the OCR test only locates the zones, and writes them as a region file when asked to.
TEST_F(ConsoleHost, ZoningAloneWritesTheRegionFile) {
  const std::string page = DrawPage("page", 11);
  const ProgramResult run =
      Host("shell", "sts NO_OCR=1\nsts save_tndrgn=\"zones.rgn\"\nsource " + page + "\nrecognize -\nquit\n");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("report"))) << run.output;
  EXPECT_FALSE(folder_.Read("zones.rgn").empty());
}

// The page-parse test preprocesses the page as the OCR test does, and reports the time that took in the same value.
TEST_F(ConsoleHost, PageParseReportsItsPreprocessingTime) {
  const std::string page = DrawPage("page", 10);
  const ProgramResult run = Host("shell", "sts coretest_testing=2\nsts times_in_msec=1\nsource " + page +
                                              "\nrecognize -\ngetinfo RecPreprocTime\nquit\n");
  ASSERT_TRUE(run.Succeeded()) << run.output;
  EXPECT_THAT(run.output, MatchesRegex("(.|\n)*value: [1-9][0-9]*\n(.|\n)*")) << run.output;
}

TEST_F(ConsoleHost, MemoryLayoutsAreLoggedAtTheFixedPointsOfAPage) {
  const std::string page = DrawPage("page", 2);
  folder_.Write("commands", "source " + page + "\nrecognize out.txt\nquit\n");
  const ProgramResult run = RunProgram("VELMORA_LOG=log.txt VELMORA_LOG_LEVEL=1 " + ProgramFolder() +
                                           "velmora-test shell log_memory_layout=2 < commands",
                                       folder_.Path());
  ASSERT_TRUE(run.Succeeded()) << run.output;
  const std::string log = folder_.Read("log.txt");
  for (const char* label :
       {"memory Load heap", "memory Page heap", "memory Prep heap", "memory LocZ heap", "memory      heap"}) {
    EXPECT_THAT(log, HasSubstr(label));
  }
}

TEST_F(ConsoleHost, TheWatchdogEndsAPageThatTakesTooLong) {
  // The deskew test preprocesses a large page 21 times, which takes longer than one second of processor time.
  PagePainter painter(6000, 3300);
  painter.Paragraph({300, 300, 5700, 3000}, Prose(1500), {.points = 30});
  folder_.Write("large.pgm", painter.Pixels().AsPgm());
  const ProgramResult run =
      Host("shell", "sts coretest_testing=5\nsts Timeout=1\nsource large.pgm\nrecognize -\nquit\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.output, HasSubstr("report 8102: Timeout\n"));
}

TEST_F(ConsoleHost, ARecognitionWithoutAPageIsRefused) {
  const ProgramResult run = Host("shell", "recognize out.txt\nquit\n");
  EXPECT_THAT(run.output, StartsWith("report 1f9: \nresult 2\n"));
}

}  // namespace
}  // namespace velmora::test
