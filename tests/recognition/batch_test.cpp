#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include "support/file.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using ::testing::ContainsRegex;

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
  RECERR Run(decltype(kRecProcessPagesU8) batch, const std::string& document) const {
    std::vector<const char*> names;
    for (const std::string& file : files) names.push_back(file.c_str());
    names.push_back(nullptr);
    return batch(0, folder.Path(document).c_str(), names.data(), nullptr, nullptr, nullptr);
  }

  StartedLibrary library;
  TempFolder folder;
  std::vector<std::string> files;
};

TEST_F(Batches, BothFormsWriteEveryPageInOrder) {
  kRecSetIntSettingU8(0, "Kernel.RPP.LoadThreadCount", 3);
  for (const auto& [format, slots] : {std::pair{DTXT_TXTS, 12}, {DTXT_HOCR, 0}}) {
    kRecSetDTXTFormat(0, format);
    kRecSetIntSettingU8(0, "Kernel.RPP.PLen", slots);
    ASSERT_EQ(Run(kRecProcessPagesU8, "document"), REC_OK);
    const std::string plain = folder.Read("document");
    EXPECT_THAT(plain, ContainsRegex("first.*second.*third"));
    RemoveFile(folder.Path("document"));
    ASSERT_EQ(Run(kRecProcessPagesExU8, "document"), REC_OK);
    EXPECT_EQ(folder.Read("document"), plain);
    RemoveFile(folder.Path("document"));
  }
}

TEST_F(Batches, ACorruptFileEndsOnlyThePlainForm) {
  ASSERT_EQ(ReplaceFile(files[1], BytesOf(std::string("no image"))), REC_OK);
  EXPECT_EQ(Run(kRecProcessPagesExU8, "threaded"), API_ERRORSHAPPENED_WARN);
  EXPECT_THAT(folder.Read("threaded"), ContainsRegex("first.*third"));
  RPPERRORS* errors = nullptr;
  ASSERT_EQ(kRecGetRPPErrorList(&errors), REC_OK);
  ASSERT_TRUE(errors && !errors->next);
  EXPECT_EQ(ToUtf8(errors->file), files[1]);

  EXPECT_TRUE(REC_FAILED(Run(kRecProcessPagesU8, "plain")));
  EXPECT_THAT(folder.Read("plain"), Not(ContainsRegex("third page")));
}

TEST_F(Batches, EachFileCanHaveItsOwnDocument) {
  kRecSetIntSettingU8(0, "Kernel.RPP.OutputFileName", 1);
  files = {folder.Path("*d.pbm")};
  ASSERT_EQ(Run(kRecProcessPagesU8, "unused"), REC_OK);
  EXPECT_THAT(folder.Read("second.txt"), ContainsRegex("second page"));
  EXPECT_THAT(folder.Read("third.txt"), ContainsRegex("third page"));
}

TEST_F(Batches, TheStepCallbackSuppliesPages) {
  const auto supply = [](INTBOOL, PROCPAGES_STEP step, void* file, HPAGE, void* data, int position) {
    if (step == BEFORE_LOADIMGPAGE && position == 0)
      kRecLoadImgFU8(0, static_cast<char*>(file), static_cast<HPAGE*>(data), 0);
    return step == BEFORE_OPENIMGFILE ? SA_SKIP_STEP : SA_CONTINUE;
  };
  const WCHAR* names[] = {u"callback", nullptr};
  ASSERT_EQ(
      kRecProcessPagesEx2W(0, ToUtf16(folder.Path("out")).c_str(), names, nullptr, supply, files[2].data(), nullptr),
      REC_OK);
  EXPECT_THAT(folder.Read("out"), ContainsRegex("third page"));
}

}  // namespace
}  // namespace velmora::test
