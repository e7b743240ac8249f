#include "core/api_call.h"

#include <gmock/gmock.h>

#include <barrier>
#include <thread>

#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using testing::HasSubstr;

RECERR kRecTryU8(int sid, const char* text, FunctionRef<RECERR()> body) {
  return ApiCall(sid, "sid=%i, text=%s", sid, text).NeedsLibrary().Needs(text, "no text").Run(body);
}

TEST(ApiCall, TurnsExceptionsIntoRecordedCodes) {
  const test::StartedLibrary library(INIT_SETTINGS);
  EXPECT_EQ(kRecTryU8(3, "", []() -> RECERR { throw std::runtime_error("broken"); }), API_EXCEPTION_ERR);
  EXPECT_EQ(ThreadError().info, "broken");
  EXPECT_EQ(kRecTryU8(3, "", []() -> RECERR { throw std::bad_alloc(); }), MEM_NOMEMORY_ERR);
  EXPECT_EQ(kRecTryU8(3, "", []() -> RECERR { throw IMG_RECT_ERR; }), IMG_RECT_ERR);
  EXPECT_EQ(LastError(), IMG_RECT_ERR);
  EXPECT_EQ(RmGetSID(), kGlobalCollection);
}

TEST(ApiCall, RefusesInOrderWithoutRunningTheBody) {
  const auto body = [] { return ADD_FAILURE(), REC_OK; };
  EXPECT_EQ(kRecTryU8(0, nullptr, body), API_NOTINIT_ERR);
  const test::StartedLibrary library(INIT_SETTINGS);
  EXPECT_EQ(kRecTryU8(0, nullptr, body), API_PARAMETER_ERR);
  EXPECT_EQ(ApiCall(99, "").NeedsCollection().Run(body), API_COLLECTION_ERR);
}

TEST(ApiCall, KeepsCollectionsAndErrorsApartByThread) {
  const test::StartedLibrary library(INIT_SETTINGS);
  std::barrier both_inside(2);
  const auto fail_with = [&](int sid, RECERR code) {
    kRecTryU8(sid, "", [&] {
      SetError(code);
      both_inside.arrive_and_wait();
      EXPECT_EQ(RmGetSID(), sid);
      return code;
    });
    EXPECT_EQ(kRecGetLastErrorU8(nullptr, nullptr, 0), code);
  };
  const std::jthread other(fail_with, 1, FILE_READ_ERR);
  fail_with(2, FILE_WRITE_ERR);
}

TEST(ApiCall, TracesEntryDetailAndReturn) {
  const test::StartedLibrary library(INIT_SETTINGS);
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  kRecTryU8(4, "hello", [] { return ApiCall::Detail("n=%i", 2), NO_TXT_WARN; });
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"), AllOf(HasSubstr("[4]>kRecTry(sid=4, text=hello);"), HasSubstr("[4] kRecTry:n=2"),
                                        HasSubstr("[4] kRecTry Return 0x4c902"), HasSubstr("api_call_test.cpp")));
}

TEST(Layers, AnUpwardIncludeIsRefused) {
  const test::TempFolder folder;
  const auto check = [&](const std::string& header) {
    return test::RunProgram("mkdir -p image; echo '#include \"" + header + "\"' > image/a.h; " + test::SourceFolder() +
                                "scripts/check-layers .",
                            folder.Path());
  };
  EXPECT_TRUE(check("core/a.h").Succeeded());
  EXPECT_FALSE(check("page/a.h").Succeeded());
}

}  // namespace
}  // namespace velmora
