// The test shell's commands, in the process of the test: what each word runs, and what it reports and returns.
#include <gmock/gmock.h>
#include <velmora/test_tools.h>
#include <velmora/velmora.h>

#include <string>
#include <vector>

#include "core/tunables/by_name.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"
#include "testtools/shell.h"
#include "testtools/test_session.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

std::vector<std::pair<int, std::string>>& Reports() {
  static std::vector<std::pair<int, std::string>> reports;
  return reports;
}

int Capture(int code, const char* text) {
  Reports().emplace_back(code, text ? text : "");
  return code;
}

// The shell starts the library and a watchdog that is never joined. Its tunables and settings outlive a quit, as a
// host's next start expects: each test returns them to their defaults before it quits.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(StartupWystV2(nullptr, "", Capture), 0); }
  void TearDown() override {
    ExecuteWystCommand("defaultsts", "");
    ExecuteWystCommand("quit", "");
  }

  int Run(const char* command, const char* argument = "") {
    Reports().clear();
    return ExecuteWystCommand(command, argument);
  }
  std::string Value(const char* name) {
    Run("getsts", name);
    return Reports().empty() ? "" : Reports().back().second;
  }
  // A page of one line of text, written into `folder`.
  static std::string DrawnPage(const TempFolder& folder, const char* text) {
    PagePainter painter(600, 300);
    painter.Line(50, 150, text);
    return folder.Write("page.pgm", painter.Pixels().AsPgm());
  }
};

TEST_F(Shell, CommandWordsAreMatchedByPrefixInTableOrder) {
  struct Case {
    const char* word;
    const char* argument;
    int result;
  };
  const Case cases[] = {
      {"sou", "page.tif", 0}, {"s", ".", 0},          {"$", "page_number=2", 0}, {"st", "page_number=3", 0},
      {"defaults", "", 0},    {"recognizex", "a", 5}, {"image", "page.tif", 5},  {"recognize", ".", 5},
      {"source", "", 5},      {"frobnicate", "", 5},
  };
  for (const Case& test : cases) EXPECT_EQ(Run(test.word, test.argument), test.result) << test.word;
  Run("recognizex", "a");
  EXPECT_THAT(Reports(), ElementsAre(Pair(0x205, "recognizex")));
}

TEST_F(Shell, SourceKeepsItsFileForADot) {
  ASSERT_EQ(Run("source", "first.tif"), 0);
  ASSERT_EQ(Run("source", "."), 0);
  EXPECT_EQ(Value("ImageFilename"), "\"first.tif\"");
  EXPECT_EQ(Value("ImageSource"), "File");
}

TEST_F(Shell, StsTakesBlanksAroundTheEqualsSign) {
  ASSERT_EQ(Run("sts", "page_number \t= \t7"), 0);
  EXPECT_EQ(Value("page_number"), "7");
  ASSERT_EQ(Run("sts", "Kernel.Img.Binarization.Threshold = 90"), 0);
  EXPECT_EQ(Value("Kernel.Img.Binarization.Threshold"), "90");
  EXPECT_EQ(Run("sts", "no_such_tunable=1"), 5);
}

TEST_F(Shell, AnInnerNodeOfTheSettingsTreeIsResetWhateverTheValue) {
  ASSERT_EQ(Run("sts", "Kernel.Img.Binarization.Threshold=90"), 0);
  ASSERT_EQ(Run("sts", "Kernel.Img.Binarization=anything"), 0);
  EXPECT_EQ(Value("Kernel.Img.Binarization.Threshold"), "128");
}

TEST_F(Shell, MissingValuesAreReportedByName) {
  EXPECT_EQ(Run("getsts", "no_such_tunable"), 0x8105);
  EXPECT_THAT(Reports(), ElementsAre(Pair(0x8105, "no_such_tunable")));
  EXPECT_EQ(Run("getinfo", "InitTime"), 0);
  EXPECT_THAT(Reports(), ElementsAre(Pair(0, "0")));
}

// Tunables of every kind that the library declares, global ones among them, are set and read by the name that the
// tunables list shows; the leading underscore of a declaration is not part of it.
TEST_F(Shell, TunablesOfEveryKindAreReachedByName) {
  const struct {
    const char* assignment;
    const char* name;
    const char* shown;
  } cases[] = {
      {"decomp_rod_enable=0", "decomp_rod_enable", "0"},
      {"Info_bk_time=1.5", "Info_bk_time", "1.50000"},
      {"QTM_CheckAnchorsError=0.25", "QTM_CheckAnchorsError", "0.250000"},
      {"load_lcs1OT=\"first.lcs\"", "load_lcs1OT", "\"first.lcs\""},
      {"FilterPlus=L\"xy\"", "FilterPlus", "L\"xy\""},
      {"cut_image_area=1, 2", "cut_image_area", "1, 2, 0, 0"},
  };
  for (const auto& [assignment, name, shown] : cases) {
    EXPECT_EQ(Run("sts", assignment), 0) << assignment;
    EXPECT_EQ(Value(name), shown) << assignment;
  }
  EXPECT_EQ(Run("sts", "_load_lcs1OT=\"second.lcs\""), 5);
  EXPECT_EQ(Value("load_lcs1OT"), "\"first.lcs\"");

  // A settings file takes its own quotes off a value before the tunable reads it.
  const TempFolder folder;
  const std::string file = folder.Write("tunables.sts",
                                        "tunable load_lcs1OT = \"\\\"third.lcs\\\"\"\n"
                                        "tunable cut_image_area = 5, 6, 7, 8\n"
                                        "tunable QTM_CheckAnchorsError = 0.5\n");
  ASSERT_EQ(kRecLoadSettingsU8(0, file.c_str()), REC_OK);
  EXPECT_EQ(Value("load_lcs1OT"), "\"third.lcs\"");
  EXPECT_EQ(Value("cut_image_area"), "5, 6, 7, 8");
  EXPECT_EQ(Value("QTM_CheckAnchorsError"), "0.500000");
}

TEST_F(Shell, ListsAreWalkedOneElementAtATime) {
  EXPECT_EQ(Run("nextsts"), 5);
  EXPECT_THAT(Reports(), ElementsAre(Pair(0x205, "nextsts")));
  Run("firststs", "Window");
  EXPECT_THAT(Reports(), ElementsAre(Pair(0x8106, "")));
  EXPECT_EQ(Run("nextsts"), 5);

  ASSERT_EQ(Run("sts", "Window=1, 2, 3, 4, 49, 0, 0"), 0);
  ASSERT_EQ(Run("sts", "Window=5, 6, 7, 8, 49, 1, 0"), 0);
  EXPECT_EQ(Run("firststs", "Window"), 0);
  EXPECT_EQ(Run("nextsts"), 0);
  Run("nextsts");
  EXPECT_THAT(Reports(), ElementsAre(Pair(0x8106, "")));
  EXPECT_EQ(Run("nextsts"), 5);
}

TEST_F(Shell, ThresholdFilesAreWrittenAndReadBack) {
  TempFolder folder;
  const std::string path = folder.Path("tunables.txt");
  ASSERT_EQ(Run("sts", "page_number=4"), 0);
  ASSERT_EQ(Run("writests", path.c_str()), 0);
  ASSERT_EQ(Run("sts", "page_number=0"), 0);
  ASSERT_EQ(Run("readsts", path.c_str()), 0) << (Reports().empty() ? "" : Reports().back().second);
  EXPECT_EQ(Value("page_number"), "4");
  EXPECT_EQ(Run("readsts", folder.Path("missing.txt").c_str()), 1);
  const std::string bad = folder.Write("bad.txt", "no_such_tunable = 3\n");
  EXPECT_EQ(Run("readsts", bad.c_str()), 5);
}

TEST_F(Shell, ThreeBrightnessesReportTheirFirstFailure) {
  // A brightness far outside its range fails the first of the three recognitions.
  TempFolder folder;
  const std::string page = DrawnPage(folder, "Three brightnesses");
  ASSERT_EQ(Run("sts", "diff_brightness=1000"), 0);
  ASSERT_EQ(Run("source", page.c_str()), 0);
  EXPECT_EQ(Run("recognize", folder.Path("out.txt").c_str()), 6);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().front().first, 0xFF);
}

// A letter file that cannot be read fails the page test, also when the page's zones leave nothing to locate.
TEST_F(Shell, ALetterFileThatCannotBeReadFailsThePage) {
  TempFolder folder;
  const std::string page = DrawnPage(folder, "Letters from a file");
  const std::string zones = folder.Write("zones.txt", "20 100 560 100\n");
  ASSERT_EQ(Run("sts", ("arg_z=\"" + zones + "\"").c_str()), 0);
  ASSERT_EQ(Run("sts", ("load_lcsfinal=\"" + folder.Path("missing.lcs") + "\"").c_str()), 0);
  ASSERT_EQ(Run("source", page.c_str()), 0);
  EXPECT_EQ(Run("recognize", folder.Path("out.txt").c_str()), 6);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().first, 0xFF);
}

// An image step that fails still takes in the changed settings, for the image and the recognize command alike: the
// next step does not apply them again.
TEST_F(Shell, AFailedImageStepClearsTheChangedSettings) {
  TempFolder folder;
  ASSERT_EQ(Run("source", folder.Path("missing.pgm").c_str()), 0);
  for (const char* command : {"image", "recognize"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(Run("sts", ""), 0);
    ASSERT_TRUE(testtools::Session().settings_changed);
    EXPECT_NE(Run(command, std::string(command) == "image" ? "." : folder.Path("out.txt").c_str()), 0);
    EXPECT_FALSE(testtools::Session().settings_changed);
  }
}

// A detection step that does not exist fails the test, and the test still writes what it knows: no language.
TEST_F(Shell, AnUnknownLanguageStepWritesNoLanguageAndFails) {
  TempFolder folder;
  const std::string page = DrawnPage(folder, "Which language");
  ASSERT_EQ(Run("sts", "coretest_testing=3"), 0);
  ASSERT_EQ(Run("sts", "coretest_langdetect_testfunc=9"), 0);
  ASSERT_EQ(Run("source", page.c_str()), 0);
  EXPECT_EQ(Run("recognize", folder.Path("out.txt").c_str()), 6);
  EXPECT_EQ(folder.Read("out.txt"), "No, AUTO\n");
}

}  // namespace
}  // namespace velmora::test
