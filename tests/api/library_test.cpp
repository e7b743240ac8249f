#include "tests/support/library.h"

#include <gmock/gmock.h>
#include <velmora/image_compression.h>
#include <velmora/image_conversion.h>
#include <velmora/image_editing.h>

#include "support/error.h"
#include "support/file.h"
#include "support/log.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

TEST(Library, ReportsItsModulesAfterAPartialStart) {
  const test::StartedLibrary library(INIT_SETTINGS);
  KRECMODULEINFO* modules;
  size_t count;
  ASSERT_EQ(kRecGetModulesInfo(&modules, &count), REC_OK);
  EXPECT_EQ(count, 26u);
  EXPECT_EQ(modules[INFO_API].Version, 2210);
  EXPECT_EQ(modules[INFO_ZEM].InitError, API_MODULENOTINIT_ERR);
}

// Some calls trace under a name or with an argument list of their own, which log readers look for as they stand.
TEST(Library, TracesCallsUnderTheirOwnTexts) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  MRCSAVEFORMATS colour, bilevel;
  kRecGetMrcFormats(0, &colour, &bilevel);
  kRecSetMRCJPGQualityNew(0, -1, -1);
  kRecCopyImgArea(0, nullptr, nullptr, nullptr, nullptr);
  kRecMergeImgArea(0, nullptr, nullptr, nullptr, nullptr, 0);
  kRecConvertImg2BW(0, nullptr, CNV_SET, 50, 128, RE_NO, nullptr);
  SetLogFile("");
  using testing::HasSubstr;
  using testing::Not;
  EXPECT_THAT(folder.Read("log"), AllOf(HasSubstr(">kRecGetMrcFormats(sid=0, pcolor="), Not(HasSubstr(", pbw=")),
                                        HasSubstr(">kRecSetMRCJPGQuality(sid=0, nBGJQ=-1, nFGJQ=-1,);"),
                                        HasSubstr(">RecCopyImgArea(sid=0, "), HasSubstr(">RecMergeImgArea(sid=0, "),
                                        HasSubstr("resolenh=0, phPageOut=0););")));
}

TEST(Library, ListsErrorsAsWellFormedXml) {
  SetError(FILE_READ_ERR, "a<\"&\n");
  HMODULE module;
  EXPECT_EQ(kRecLoadInternalModule("absent", &module), API_MODULELOAD_ERR);
  char *info, *xml;
  EXPECT_EQ(kRecGetLastErrorExU8(nullptr, &info, &xml), API_MODULELOAD_ERR);
  EXPECT_THAT(info, testing::EndsWith("/lib/absent.dll"));
  const test::TempFolder folder;
  EXPECT_TRUE(test::RunProgram("xmllint --noout " + folder.Write("errors.xml", xml)).Succeeded());
  kRecFree(info);
  kRecFree(xml);
}

TEST(Library, SizesAndCutsErrorTexts) {
  int size = 0;
  kRecGetErrorUITextU8(305, 0, nullptr, nullptr, &size);
  EXPECT_EQ(size, static_cast<int>(sizeof "305 (0x131)"));
  WCHAR text[6];
  size = std::size(text);
  kRecGetErrorUITextW(305, 0, u"more", text, &size);
  EXPECT_EQ(std::u16string(text), u"305 (");
}

TEST(Library, FindsItsOwnEntriesByALayersName) {
  void* entry;
  ASSERT_EQ(kRecGetAddr("IMG.DLL", "kRecGetVersion", &entry), REC_OK);
  EXPECT_EQ(reinterpret_cast<int (*)()>(entry)(), 2210);
  EXPECT_EQ(kRecGetAddr("img.dll", "absent", &entry), API_MODULEENTRY_ERR);
  EXPECT_EQ(kRecGetAddr("absent.dll", "kRecGetVersion", &entry), API_MODULEMISSING_ERR);
  EXPECT_EQ(kRecPeekLastError(nullptr, nullptr, 0), API_MODULEMISSING_ERR);

  // Asking whether a module is loaded leaves the last error alone.
  kRecResetErrors();
  HMODULE module = nullptr;
  EXPECT_EQ(kRecGetModuleHandle("absent.dll", &module), API_MODULEMISSING_ERR);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(kRecPeekLastError(nullptr, nullptr, 0), REC_OK);
}

TEST(Library, HandsOutOnlyTemporaryNamesThatItReserved) {
  char name[512] = "";
  EXPECT_EQ(kRecGetTmpFileNameU8("/no/such/folder", "a", ".b", name, sizeof name), FILE_NOTFOUND_ERR);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(kRecGetTmpFileNameU8(nullptr, "a", ".b", name, sizeof name), REC_OK);
  EXPECT_THAT(name, testing::ContainsRegex("/a[0-9]+\\.b$"));
  EXPECT_TRUE(FileExists(name));
}

}  // namespace
}  // namespace velmora
