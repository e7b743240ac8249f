#include "tests/support/library.h"

#include <gmock/gmock.h>
#include <velmora/characters.h>
#include <velmora/code_pages.h>
#include <velmora/engines.h>
#include <velmora/geometry.h>
#include <velmora/image_compression.h>
#include <velmora/image_conversion.h>
#include <velmora/image_editing.h>
#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/letters.h>
#include <velmora/lines.h>
#include <velmora/output.h>
#include <velmora/page_images.h>
#include <velmora/page_source.h>
#include <velmora/pdf.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>
#include <velmora/settings.h>
#include <velmora/zone_calls.h>
#include <velmora/zoning.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>

#include "page/images/new_page.h"
#include "page/page.h"
#include "support/error.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/settings/tree.h"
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

// A name that cannot be a folder is refused before it is stored, with a line in the kernel's log.
TEST(Library, RefusesNamesThatCannotBeFolders) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecInitU8("Com:pany", nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(kRecInitU8(nullptr, "Pro/duct"), API_PARAMETER_ERR);
  SetLogFile("");
  EXPECT_EQ(kRecGetInitCount(), 0);
  EXPECT_THAT(RmGetAppName(), testing::Not(testing::HasSubstr("/")));
  EXPECT_THAT(folder.Read("log"), AllOf(testing::HasSubstr("Invalid CompanyName (\\:*?<>|)"),
                                        testing::HasSubstr("Invalid ProductName (\\:*?<>|)")));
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
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  kRecTransformImgByMatrix(0, nullptr, nullptr, identity);
  kRecFree(nullptr);
  LANGUAGE_DESCRIPTION german;
  kRecGetLanguageInfo(LANG_GER, &german);
  LANG_ENA found = {}, twice = {};
  kRecFindLanguages(&german, found);
  twice[LANG_ENG] = 2;
  kRecSetLanguages(0, twice);
  kRecSetLanguagesPlus(0, nullptr);
  WCHAR plus[8];
  kRecGetLanguagesPlus(0, plus, sizeof plus);
  SetLogFile("");
  using testing::HasSubstr;
  using testing::Not;
  EXPECT_THAT(folder.Read("log"), AllOf(HasSubstr(">kRecGetMrcFormats(sid=0, pcolor="), Not(HasSubstr(", pbw=")),
                                        HasSubstr(">kRecSetMRCJPGQuality(sid=0, nBGJQ=-1, nFGJQ=-1,);"),
                                        HasSubstr(">RecCopyImgArea(sid=0, "), HasSubstr(">RecMergeImgArea(sid=0, "),
                                        HasSubstr("resolenh=0, phPageOut=0););"), HasSubstr(">kRecFree(pArray=0);"),
                                        HasSubstr("kRecGetLanguageInfo:LANG_GER\n"),
                                        HasSubstr("kRecFindLanguages:pInfo: iLangGroup=0x2, iContinent=0x"),
                                        HasSubstr(", Name: E=German, B=de-DE, I=GER, 1=de, 2=ger, 3=deu, W="),
                                        HasSubstr("kRecSetLanguages:pOcrLanguages is not valid"),
                                        HasSubstr("kRecSetLanguagesPlus:kRecSetLanguagesPlus: pOcrLplus is not valid"),
                                        HasSubstr("kRecGetLanguagesPlus:pOcrLplus="),
                                        HasSubstr("newsize=0, matrix=1.000000e+00,0.000000e+00,0.000000e+00,"
                                                  "0.000000e+00,1.000000e+00,0.000000e+00,0.000000e+00,0.000000e+00,"
                                                  "1.000000e+00);")));
}

// A conversion of coordinates shows the first point it gave, and a document written to memory says so in the
// kernel's log.
TEST(Library, PathReadersTraceWhatTheyHandOut) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  char path[4096];
  WCHAR wide[4096];
  ASSERT_EQ(kRecGetDllPathU8(path, sizeof path), REC_OK);
  const std::string library_path = path;
  ASSERT_EQ(kRecGetDataPathU8(path, sizeof path), REC_OK);
  const std::string data_path = path;
  ASSERT_EQ(kRecGetAppName(path, sizeof path), REC_OK);
  const std::string app_name = path;
  ASSERT_EQ(kRecGetTmpPathW(wide, std::size(wide)), REC_OK);
  ASSERT_EQ(kRecGetTmpPathU8(path, sizeof path), REC_OK);
  SetLogFile("");
  const std::string log = folder.Read("log");
  for (const std::string& line : {":pDllPath:" + library_path, ":pDataPath:" + data_path, ":AppName=" + app_name}) {
    EXPECT_THAT(log, testing::HasSubstr(line + "\n"));
  }
  const std::string temporary = ":TmpPath=" + std::string(path) + "\n";
  EXPECT_NE(log.find(temporary, log.find(temporary) + 1), std::string::npos) << log;  // both forms
}

TEST(Library, ConversionsTraceWhatTheyWorkOn) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  std::unique_ptr<CPage> page;
  ASSERT_EQ(ImgNewPage({100, 100}, {300, 300}, 1, &page), REC_OK);
  const HPAGE handle = page.get();
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  POINT point = {5, 7};
  EXPECT_EQ(kRecTransformCoordinates(handle, II_CURRENT, II_CURRENT, 1, &point), REC_OK);
  kRecConvert2DTXTU8(0, &handle, 1, ".");
  EXPECT_EQ(kRecMakePagesSearchableU8(0, "x.pdf", 0, &handle, 1, II_SIZE), API_PARAMETER_ERR);
  SetLogFile("");
  const std::string log = folder.Read("log");
  EXPECT_THAT(log, testing::AllOf(testing::HasSubstr("kRecTransformCoordinates:Point={5,7}\n"),
                                  testing::HasSubstr(" Mem file\n"),
                                  testing::HasSubstr(">kRecMakePagesSearchableU8(sid=0, pFilename=x.pdf"),
                                  testing::HasSubstr(" kRecMakePagesSearchableU8 Return 0x8004c414")));
}

// A call before the start, a call on a page that is gone and a call that returns nothing trace their entry and no
// return line; a refusal thrown from deep in a call is its result, not an exception.
TEST(Library, CallsAnsweredAtOnceWriteNoReturnLine) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  IMG_INFO info;
  INTBOOL flag;
  EXPECT_EQ(kRecGetImgFlags(nullptr, IMG_FLAGS_CAMERAIMAGE, &flag), API_NOTINIT_ERR);
  EXPECT_EQ(kRecPutImgArea(0, &info, nullptr, nullptr, 0, 0, nullptr), API_NOTINIT_ERR);
  const test::StartedLibrary library;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
  EXPECT_EQ(kRecGetPreprocessInfo(page, nullptr), API_PARAMETER_ERR);
  ASSERT_EQ(kRecFreeImg(page), REC_OK);
  SetError(FILE_READ_ERR);
  EXPECT_EQ(kRecSetImgResolution(page, {300, 300}), PAGE_HANDLE_ERR);
  EXPECT_EQ(LastError(), PAGE_HANDLE_ERR);
  ZONE zone;
  kRecInitZone(&zone);
  kRecInitZone(nullptr);
  constexpr int kNoCopy = 7;
  kRecVornInit(0, kNoCopy, nullptr);
  kRecVornPassarg(0, kNoCopy, "/dpi=300");
  kRecVornQuit(0, kNoCopy);
  SetLogFile("");
  using testing::HasSubstr;
  using testing::Not;
  const std::string log = folder.Read("log");
  EXPECT_THAT(
      log, AllOf(HasSubstr(">kRecGetImgFlags(hPage=0"), HasSubstr(">kRecSetImgResolution(hPage="),
                 HasSubstr(">kRecInitZone(pZone="), HasSubstr(">kRecVornInit(sid=0 miid=7"),
                 HasSubstr(">kRecVornPassarg(sid=0 miid=7 arg=/dpi=300);"), HasSubstr(">kRecVornQuit(sid=0 miid=7);"),
                 HasSubstr("kRecGetPreprocessInfo Return 0x8004c414"), Not(HasSubstr("exception"))));
  // A write of pixels is traced only once it has an image to write into.
  EXPECT_THAT(log, Not(HasSubstr(">kRecPutImgArea(")));
  for (const char* name :
       {"kRecGetImgFlags", "kRecSetImgResolution", "kRecInitZone", "kRecVornInit", "kRecVornPassarg", "kRecVornQuit"}) {
    EXPECT_THAT(log, Not(HasSubstr(std::string(name) + " Return"))) << name;
  }
}

// A language of the system that the library does not know leaves its texts in English, and the host can read why.
TEST(Library, AnUnknownSystemLanguageIsRecordedAndEnglishTaken) {
  const test::StartedLibrary library;
  const char* before = std::getenv("LC_ALL");
  const std::string saved = before ? before : "";
  setenv("LC_ALL", "xq_QX.UTF-8", 1);
  // The setting is made again, from the system's language, once it is gone.
  const CStsTreeNode* setting = StsManRoot().SearchChildNode("Global.UILanguage");
  ASSERT_NE(setting, nullptr);
  ASSERT_TRUE(setting->GetParentNode()->DeleteChildNode(setting));
  char code[8] = {};
  EXPECT_EQ(kRecGetUILang(code, sizeof code), REC_OK);
  EXPECT_STREQ(code, "eng");
  int extended = 0;
  char info[16] = {};
  EXPECT_EQ(kRecGetLastErrorU8(&extended, info, sizeof info), CHR_NOLANGUAGE_ERR);
  EXPECT_STREQ(info, "xq");
  if (saved.empty()) {
    unsetenv("LC_ALL");
  } else {
    setenv("LC_ALL", saved.c_str(), 1);
  }
}

// The image calls that readers of the image work follow trace in the kernel's log, their refusals in the API's.
TEST(Library, ImageCallsTraceInTheKernelLog) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 24, &page), REC_OK);
  const RECT area = {0, 0, 8, 8};
  EXPECT_EQ(kRecFillRect(0, page, II_CURRENT, &area, 1, 2, 3, 1), REC_OK);
  // A colour is worked out for an id that names no collection.
  const unsigned colour = kRecModifyRGBbyHLS(99, 0x808080, 0, 0, 0);
  EXPECT_EQ(kRecCropImg(0, page, nullptr, II_CURRENT), API_PARAMETER_ERR);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
  SetLogFile("");
  using testing::HasSubstr;
  EXPECT_THAT(
      folder.Read("log"),
      AllOf(HasSubstr("kernel/6 "), HasSubstr("[0]>kRecFillRect(sid=0, hPage="),
            HasSubstr("[0] kRecFillRect Return 0x0"),
            HasSubstr(">kRecModifyRGBbyHLS(sid=99, rgb=0x808080, hue=0, saturation=0, lightness=0,);"),
            HasSubstr(Format("kRecModifyRGBbyHLS Return 0x%x\n", colour)), HasSubstr("kRecCropImg Return 0x8004c414")));
  for (const std::string line : {">kRecFillRect(", "kRecFillRect Return", ">kRecModifyRGBbyHLS(", ">kRecCropImg(",
                                 "kRecCropImg Return", ">kRecCreateImg("}) {
    const std::string log = folder.Read("log");
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    const std::string start = log.substr(log.rfind('\n', at) + 1, at - log.rfind('\n', at) - 1);
    const bool in_kernel = line != "kRecCropImg Return" && line != ">kRecCreateImg(";
    EXPECT_THAT(start, HasSubstr(in_kernel ? " kernel/" : " api/")) << line;
  }
}

// The drop-out weights are read without a trace; the preprocessing information, the core engine's parameters and
// setting its fax flag leave their success as the latest answer.
TEST(Library, QuietReadsOfImageSettings) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
  ASSERT_EQ(kRecSetDropoutColorWeights(0, 1, 1, 2), REC_OK);
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  int red = 0, green = 0, blue = 0;
  EXPECT_EQ(kRecGetDropoutColorWeights(0, &red, &green, &blue), REC_OK);
  EXPECT_EQ(kRecGetDropoutColorWeights(99, &red, &green, &blue), API_COLLECTION_ERR);
  SetLogFile("");
  EXPECT_EQ(folder.Read("log"), "");
  EXPECT_EQ(std::tuple(red, green, blue), std::tuple(64, 64, 128));
  SetError(FILE_READ_ERR);
  PREPROC_INFO info;
  EXPECT_EQ(kRecGetPreprocessInfo(page, &info), REC_OK);
  EXPECT_EQ(kRecPeekLatestError(), REC_OK);
  EXPECT_EQ(LastError(), FILE_READ_ERR);
  // So do the readers of the core engine's parameters.
  INTBOOL faxed;
  int x, y;
  for (const auto& read : std::vector<std::function<RECERR()>>{[&] { return kRecGetZemFaxed(0, &faxed); },
                                                               [&] { return kRecGetTextSizes(0, &x, &y); },
                                                               [&] { return kRecSetZemFaxed(0, faxed); }}) {
    SetError(FILE_READ_ERR);
    EXPECT_EQ(read(), REC_OK);
    EXPECT_EQ(kRecPeekLatestError(), REC_OK);
  }
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// A started library, a gray page and the log of the calls made on it.
class LoggedPage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
    ASSERT_TRUE(SetLogFile(folder_.Path("log")));
  }
  void TearDown() override {
    SetLogFile("");
    EXPECT_EQ(kRecFreeImg(page), REC_OK);
  }
  std::string Log() {
    SetLogFile("");
    return folder_.Read("log");
  }

  const test::StartedLibrary library_;
  const test::TempFolder folder_;
  HPAGE page = nullptr;
};

// The small zone calls that hosts make for every zone, and the storing of letters into a page, write no trace lines,
// though they answer as any call does.
TEST_F(LoggedPage, SmallZoneCallsAreNotTraced) {
  int id = 0;
  POINT* nodes = nullptr;
  int count = 0;
  EXPECT_EQ(kRecCreateZoneId(page, &id), REC_OK);
  EXPECT_EQ(kRecSetZoneId(page, 0, id), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(kRecGetZoneId(page, 0, &id), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(kRecGetOCRZoneId(page, 0, &id), ZONE_NOTFOUND_ERR);
  EXPECT_TRUE(REC_FAILED(kRecGetZoneNodeArray(page, II_CURRENT, &nodes, &count, 0)));
  EXPECT_TRUE(REC_FAILED(kRecGetOCRZoneNodeArray(page, II_CURRENT, &nodes, &count, 0)));
  EXPECT_EQ(kRecSetLetters(LTS_MEDIUM, page, II_CURRENT, nullptr, 0), REC_OK);
  const std::string log = Log();
  for (const char* name : {"kRecCreateZoneId", "kRecSetZoneId", "kRecGetZoneId", "kRecGetOCRZoneId",
                           "kRecGetZoneNodeArray", "kRecGetOCRZoneNodeArray", "kRecSetLetters"}) {
    EXPECT_THAT(log, testing::Not(testing::HasSubstr(std::string("[0]>") + name + "("))) << name;
    EXPECT_THAT(log, testing::Not(testing::HasSubstr(std::string(" ") + name + " Return"))) << name;
  }
}

// Inverting an area traces the area as given and once more as the inversion takes it.
TEST_F(LoggedPage, InvertingTracesItsAreaTwice) {
  const RECT area{1, 2, 30, 40};
  EXPECT_EQ(kRecInvertImgArea(0, page, &area), REC_OK);
  const std::string log = Log();
  const size_t given = log.find("\tleft=1,top=2,right=30,bottom=40\n");
  ASSERT_NE(given, std::string::npos) << log;
  EXPECT_NE(log.find(":left=1,top=2,right=30,bottom=40\n", given), std::string::npos) << log;
}

// A question about a language, and a zone's parameters asked of a zone that is none, answer without a return line.
TEST_F(LoggedPage, QuestionsAnsweredWithoutAReturnLine) {
  char params[16];
  SetError(FILE_READ_ERR);
  EXPECT_EQ(kRecGetEngineSpecZoneParams(0, page, 5, params, 16), API_PARAMETER_ERR);
  EXPECT_EQ(LastError(), FILE_READ_ERR);
  EXPECT_EQ(kRecManageLanguages(0, SET_LANG, LANG_ENG), REC_OK);
  EXPECT_EQ(kRecManageLanguages(0, IS_LANG_ENABLED, LANG_ENG), REC_OK);
  EXPECT_EQ(kRecManageLanguages(0, IS_LANG_ENABLED, LANG_GER), CHR_LANGUAGEDISABLED_WARN);
  const std::string log = Log();
  using testing::HasSubstr;
  using testing::Not;
  EXPECT_THAT(log,
              AllOf(HasSubstr(">kRecGetEngineSpecZoneParams("), Not(HasSubstr("kRecGetEngineSpecZoneParams Return")),
                    HasSubstr(", action=4, OcrLanguage=1);"), HasSubstr("kRecSetLanguages Return 0x0")));
  // Only the change of languages returns with a line.
  size_t returns = 0;
  for (size_t at = log.find("kRecManageLanguages Return"); at != std::string::npos;
       at = log.find("kRecManageLanguages Return", at + 1)) {
    ++returns;
  }
  EXPECT_EQ(returns, 1u);
}

// Readers whose output a host may leave out answer without it.
TEST(Library, ReadersWithOptionalOutputs) {
  const test::StartedLibrary library;
  EXPECT_EQ(kRecGetDefaultFilter(0, nullptr), REC_OK);
  EXPECT_EQ(kRecGetHnrMethod(0, nullptr), REC_OK);
  CHR_FILTER filter = FILTER_DEFAULT;
  EXPECT_EQ(kRecGetDefaultFilter(0, &filter), REC_OK);
  EXPECT_NE(filter, FILTER_DEFAULT);
}

// A copy or merge looks at its pages alone: before the start it finds none, and it says so on record and in a return
// line; a duplicate, the image description, the data-stream calls and a free find none either.
TEST(Library, CopiesAndDuplicatesLookAtTheirPagesAlone) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  const RECT area = {0, 0, 8, 8};
  int foreign = 0;
  HPAGE copy = reinterpret_cast<HPAGE>(&foreign);
  const std::vector<std::pair<const char*, std::function<RECERR()>>> calls = {
      {"RecCopyImgArea", [&] { return kRecCopyImgArea(0, copy, &area, copy, &area); }},
      {"RecMergeImgArea", [&] { return kRecMergeImgArea(0, copy, &area, copy, &area, 0); }},
      {"kRecDuplicateImg", [&] { return kRecDuplicateImg(0, copy, &copy); }},
      {"kRecGetImgInfo", [&] { return kRecGetImgInfo(0, copy, II_CURRENT, nullptr); }},
      {"kRecDecompressImgDataStream", [&] { return kRecDecompressImgDataStream(0, copy); }},
      {"kRecFreeImgDataStream", [&] { return kRecFreeImgDataStream(0, copy); }},
      {"kRecFreeImg", [&] { return kRecFreeImg(copy); }},
  };
  for (const auto& [name, call] : calls) {
    SetError(FILE_READ_ERR);
    EXPECT_EQ(call(), PAGE_HANDLE_ERR) << name;
    EXPECT_EQ(LastError(), PAGE_HANDLE_ERR) << name;
  }
  EXPECT_EQ(copy, nullptr);
  SetLogFile("");
  using testing::HasSubstr;
  using testing::Not;
  EXPECT_THAT(folder.Read("log"),
              AllOf(HasSubstr("RecCopyImgArea Return 0x8004c802"), HasSubstr("RecMergeImgArea Return 0x8004c802"),
                    Not(HasSubstr("kRecDuplicateImg Return")), Not(HasSubstr("kRecFreeImg Return"))));
}

// Some refusals are answered to the host and leave the error of an earlier call on record.
TEST(Library, SomeRefusalsLeaveTheRecordAsItWas) {
  const test::StartedLibrary library;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
  const unsigned char nothing[1] = {};
  size_t length = 0;
  WCHAR character = 0;
  unsigned char bytes[4] = {};
  char description[64];
  CODEPAGE_TYPE type;
  char params[16];
  const RECT outside = {100, 100, 200, 200};
  const std::vector<std::pair<const char*, std::function<RECERR()>>> calls = {
      {"kRecSetPdfPasswordW", [] { return kRecSetPdfPasswordW(nullptr, nullptr); }},
      {"kRecSetPdfPasswordExU8 with 8-bit text",
       [] { return kRecSetPdfPasswordExU8(0, nullptr, "secret", static_cast<int>(0x80000000u)); }},
      {"kRecGetCodePageInfoU8", [&] { return kRecGetCodePageInfoU8("no such page", description, 64, &type); }},
      {"kRecConvertCodePage2Unicode", [&] { return kRecConvertCodePage2Unicode(0, nothing, &length, &character); }},
      {"kRecConvertUnicode2CodePage", [&] { return kRecConvertUnicode2CodePage(0, u'A', bytes, &length); }},
      {"kRecLineRemoval", [&] { return kRecLineRemoval(0, page, &outside); }},
      {"kRecGetEngineSpecZoneParams", [&] { return kRecGetEngineSpecZoneParams(0, page, 5, params, 16); }},
      {"kRecDropImg", [&] { return kRecDropImg(page, II_CURRENT); }},
      {"kRecGetLineInfo", [&] { return kRecGetLineInfo(page, II_CURRENT, nullptr, 0); }},
      {"kRecStopWriteImg without an output", [] { return kRecStopWriteImg(0, nullptr); }},
      {"kRecReadImg in no collection", [&] { return kRecReadImg(99, bytes); }},
      {"kRecWriteImg in no collection", [&] { return kRecWriteImg(99, bytes); }},
      {"kRecGetFrameInfo", [&] { return kRecGetFrameInfo(page, II_CURRENT, nullptr, 0); }},
  };
  for (const auto& [name, call] : calls) {
    SetError(FILE_READ_ERR, "earlier");
    length = 0;
    EXPECT_TRUE(Failed(call())) << name;
    EXPECT_EQ(LastError(), FILE_READ_ERR) << name;
  }
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// An image that may not leave the library is refused to the host, leaving an earlier error readable, by every call that
// would hand it out, also through a call that saves by name; the bitmap copy of a chosen layout records it.
TEST(Library, ProtectedImagesAreRefusedWithoutGoingOnRecord) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
  static_cast<CPage*>(page)->SetPreprocFlags(Preproc::kImageProtected, Preproc::kAll);
  IMG_INFO info;
  uint8_t* bitmap = nullptr;
  HPAGE made = nullptr;
  const RECT area = {0, 0, 8, 8};
  const std::string file = folder.Path("page.tif");
  const std::vector<std::pair<const char*, std::function<RECERR()>>> calls = {
      {"kRecInvertImgArea", [&] { return kRecInvertImgArea(0, page, &area); }},
      {"kRecGetImgArea", [&] { return kRecGetImgArea(0, page, II_CURRENT, nullptr, nullptr, &info, &bitmap); }},
      {"kRecRotateImgArea", [&] { return kRecRotateImgArea(0, page, II_CURRENT, &area, ROT_NO, &info, &bitmap); }},
      {"kRecStartReadImg", [&] { return kRecStartReadImg(0, page, II_CURRENT, nullptr, ROT_NO, nullptr); }},
      {"kRecConvertImg2BW", [&] { return kRecConvertImg2BW(0, page, CNV_SET, 50, 128, RE_NO, &made); }},
      {"kRecTransformImg", [&] { return kRecTransformImg(0, page, II_CURRENT, nullptr, nullptr, 8, &made); }},
      {"kRecSaveImgFU8", [&] { return kRecSaveImgFU8(0, file.c_str(), FF_TIFNO, page, II_CURRENT, false); }},
  };
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  for (const auto& [name, call] : calls) {
    SetError(FILE_READ_ERR, "earlier");
    EXPECT_EQ(call(), IMF_PROTECTED_ERR) << name;
    EXPECT_EQ(LastError(), FILE_READ_ERR) << name;
  }
  SetLogFile("");
  // The area is traced only once the image may be read.
  EXPECT_THAT(folder.Read("log"), testing::Not(testing::HasSubstr("left=0,top=0,right=8,bottom=8")));
  // A page whose text may not leave gives no side strings while its document's restrictions are kept.
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.IMF.PDF.EnableExtract", 1), REC_OK);
  static_cast<CPage*>(page)->SetPreprocFlags(Preproc::kTextProtected, Preproc::kAll);
  WCHAR* choices = nullptr;
  int length = -1;
  SetError(FILE_READ_ERR, "earlier");
  EXPECT_EQ(kRecGetChoiceStr(page, &choices, &length), IMF_PROTECTED_ERR);
  EXPECT_EQ(choices, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(LastError(), FILE_READ_ERR);
  EXPECT_EQ(kRecGetImgAreaEx(0, page, II_CURRENT, nullptr, nullptr, STRETCH_DELETE, TOP_DOWN, COLOR_RGB, false,
                             PAD_BYTEBOUNDARY, &info, &bitmap),
            IMF_PROTECTED_ERR);
  EXPECT_EQ(LastError(), IMF_PROTECTED_ERR);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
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

// The trace of the error readers shows where it cut a long text short.
TEST(Library, TracesLongErrorTextsCutShort) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  const std::string info(500, 'i');
  SetError(FILE_READ_ERR, info);
  char *text, *xml;
  EXPECT_EQ(kRecGetLastErrorExU8(nullptr, &text, &xml), FILE_READ_ERR);
  EXPECT_EQ(kRecGetLastErrorU8(nullptr, nullptr, 0), FILE_READ_ERR);
  SetLogFile("");
  kRecFree(text);
  kRecFree(xml);
  using testing::HasSubstr;
  EXPECT_THAT(folder.Read("log"), AllOf(HasSubstr("Str=" + info.substr(0, 400) + "..., Xml="),
                                        HasSubstr("Str=" + info.substr(0, 400) + "...\n")));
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
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecGetAddr("absent.dll", "kRecGetVersion", &entry), API_MODULEMISSING_ERR);
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"), testing::HasSubstr("Thrown: absent.dll,kRecGetVersion!"));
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
