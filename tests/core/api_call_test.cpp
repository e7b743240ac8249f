/*
 * Checks the frame that ApiCall puts around the body of a library call: what it refuses before the
 * body runs, how it turns exceptions into codes, which error and settings collection the thread is
 * left with, and what reaches the log. Bodies are passed as lambdas, mostly through kRecTryU8, and
 * each test then looks at the returned code, the thread's error record or the log text. Tests that
 * read the log first close it with SetLogFile("").
 */
#include "core/api_call.h"

#include <gmock/gmock.h>

#include <barrier>
#include <thread>

#include "support/settings/collection.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using testing::HasSubstr;

// The checks run in the order they are chained, so a call with several faults reports the earliest
// one. Return lines name this function kRecTry, while the line for an exception keeps the full
// kRecTryU8.
RECERR kRecTryU8(int sid, const char* text, FunctionRef<RECERR()> body) {
  return ApiCall(sid, "sid=%i, text=%s", sid, text).NeedsLibrary().Needs(text, "no text").Run(body);
}

// A call that starts, stops or configures the library.
RECERR kRecSetUpU8(FunctionRef<RECERR()> body) { return ApiCall(CoreCallSite("(void)")).Run(body); }

TEST(ApiCall, AFailurePassedOnKeepsTheNameBehindIt) {
  SetError(API_MODULEMISSING_ERR, "tesseract-ocr-pol");
  SetError(API_MODULEMISSING_ERR);
  EXPECT_EQ(ThreadError().info, "tesseract-ocr-pol") << "the caller records the code it was given";
  SetError(REC_OK);
  SetError(API_MODULEMISSING_ERR);
  EXPECT_EQ(ThreadError().info, "") << "a success between them makes it a new failure";
  // A name is set again here so that the different code on the next line has one to drop.
  SetError(API_MODULEMISSING_ERR, "tesseract-ocr-ces");
  SetError(FILE_READ_ERR);
  EXPECT_EQ(ThreadError().info, "");
}

TEST(ApiCall, AFailureOfALaterCallDoesNotInheritAnOlderName) {
  const test::StartedLibrary library(INIT_SETTINGS);
  const int sid = RmCreateSettingsCollection(kGlobalCollection);
  const auto missing_package = [] {
    SetError(API_MODULEMISSING_ERR, "tesseract-ocr-pol");
    return SetError(API_MODULEMISSING_ERR);
  };
  EXPECT_EQ(kRecTryU8(sid, "", missing_package), API_MODULEMISSING_ERR);
  EXPECT_EQ(ThreadError().info, "tesseract-ocr-pol") << "passed on within the call";
  // This body returns the same code as the call before and records nothing itself, so only the
  // start of a new call can tell the two failures apart.
  EXPECT_EQ(kRecTryU8(sid, "", [] { return API_MODULEMISSING_ERR; }), API_MODULEMISSING_ERR);
  EXPECT_EQ(ThreadError().info, "") << "the next call's failure names nothing";
}

TEST(ApiCall, TurnsExceptionsIntoRecordedCodes) {
  const test::StartedLibrary library(INIT_SETTINGS);
  const int sid = RmCreateSettingsCollection(kGlobalCollection);
  // A lambda that only throws would be deduced to return void, hence the written return type.
  EXPECT_EQ(kRecTryU8(sid, "", []() -> RECERR { throw std::runtime_error("broken"); }), API_EXCEPTION_ERR);
  EXPECT_EQ(ThreadError().info, "broken");
  EXPECT_EQ(kRecTryU8(sid, "", []() -> RECERR { throw std::bad_alloc(); }), MEM_NOMEMORY_ERR);
  // A thrown RECERR comes back as the call's own result, unchanged.
  EXPECT_EQ(kRecTryU8(sid, "", []() -> RECERR { throw IMG_RECT_ERR; }), IMG_RECT_ERR);
  EXPECT_EQ(LastError(), IMG_RECT_ERR);
  // The global collection is current again even though all three bodies left by an exception.
  EXPECT_EQ(RmGetSID(), kGlobalCollection);
}

TEST(ApiCall, RefusesInOrderWithoutRunningTheBody) {
  // The comma lets one return statement fail the test, should the body ever run, and still give a
  // RECERR.
  const auto body = [] { return ADD_FAILURE(), REC_OK; };
  // Null text is wrong here too, but the library check comes first; once the library has started,
  // the same arguments give the parameter error.
  EXPECT_EQ(kRecTryU8(0, nullptr, body), API_NOTINIT_ERR);
  const test::StartedLibrary library(INIT_SETTINGS);
  EXPECT_EQ(kRecTryU8(0, nullptr, body), API_PARAMETER_ERR);
  // An unused collection is refused before anything else, by every call that takes one.
  EXPECT_EQ(kRecTryU8(99, nullptr, body), API_COLLECTION_ERR);
  EXPECT_EQ(ApiCall(99, "").Run(body), API_COLLECTION_ERR);
  EXPECT_EQ(RmGetSID(), kGlobalCollection);
}

TEST(ApiCall, KeepsCollectionsAndErrorsApartByThread) {
  const test::StartedLibrary library(INIT_SETTINGS);
  // Both threads wait inside their bodies after recording an error, so both collections and both
  // errors are in place before either thread checks its own.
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
  const int first = RmCreateSettingsCollection(kGlobalCollection);
  const int second = RmCreateSettingsCollection(kGlobalCollection);
  // Declared last, so its destructor joins the thread before the barrier and the library it uses
  // are destroyed.
  const std::jthread other(fail_with, first, FILE_READ_ERR);
  fail_with(second, FILE_WRITE_ERR);
}

TEST(ApiCall, TracesEntryDetailAndReturn) {
  const test::StartedLibrary library(INIT_SETTINGS);
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  const int sid = RmCreateSettingsCollection(kGlobalCollection);
  // Detail is given neither a name nor a collection, yet its line carries those of the running
  // call.
  kRecTryU8(sid, "hello", [] { return ApiCall::Detail("n=%i", 2), NO_TXT_WARN; });
  SetLogFile("");
  const std::string in = "[" + std::to_string(sid) + "]";
  EXPECT_THAT(folder.Read("log"), AllOf(HasSubstr(in + ">kRecTry(sid=" + std::to_string(sid) + ", text=hello);"),
                                        HasSubstr(in + " kRecTry:n=2"), HasSubstr(in + " kRecTry Return 0x4c902"),
                                        HasSubstr("api_call_test.cpp")));
}

TEST(ApiCall, WritesOnlyTheFramesRefusalsAtErrorLevel) {
  const test::StartedLibrary library(INIT_SETTINGS);
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log"), LogLevel::kError));
  const int sid = RmCreateSettingsCollection(kGlobalCollection);
  kRecTryU8(sid, nullptr, [] { return REC_OK; });
  kRecTryU8(sid, "", [] { return SetError(FILE_READ_ERR); });
  kRecTryU8(sid, "", []() -> RECERR { throw std::runtime_error("broken"); });
  // Made directly in the test, this call is logged under TestBody, the method that the TEST macro
  // defines.
  ApiCall(99, "sid=%i", 99).Run([] { return REC_OK; });
  // Unlike the failing body passed to kRecTryU8 above, this one does leave a return line at error
  // level.
  kRecSetUpU8([] { return SetError(FILE_WRITE_ERR); });
  SetLogFile("");
  const std::string log = folder.Read("log");
  EXPECT_THAT(log,
              AllOf(HasSubstr("kRecTry:no text"), HasSubstr(Format("kRecTry Return 0x%x", API_PARAMETER_ERR)),
                    HasSubstr("kRecTryU8 exception"), HasSubstr(Format("TestBody Return 0x%x", API_COLLECTION_ERR)),
                    HasSubstr(Format("kRecSetUp Return 0x%x", FILE_WRITE_ERR))));
  // In the other calls a failure of the work, and the answer to an exception, are ordinary return lines.
  EXPECT_THAT(log, testing::Not(HasSubstr(Format("Return 0x%x", FILE_READ_ERR))));
  EXPECT_THAT(log, testing::Not(HasSubstr(Format("Return 0x%x", API_EXCEPTION_ERR))));
}

TEST(ApiCall, NamesAFaultAfterTheStepThatHadItAndGoesOn) {
  const test::StartedLibrary library(INIT_SETTINGS);
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log"), LogLevel::kError));
  bool went_on = false;
  const RECERR result = kRecTryU8(0, "", [&] {
    // Guarded turns the exception into a code, so the body carries on to the closing step and can
    // still return the first fault.
    const RECERR step = ApiCall::Guarded("ImfOpen", []() -> RECERR { throw std::runtime_error("torn"); });
    went_on = true;
    EXPECT_EQ(ApiCall::Guarded("ImfClose", []() -> RECERR { throw IMG_RECT_ERR; }), IMG_RECT_ERR);
    return step;
  });
  SetLogFile("");
  EXPECT_EQ(result, API_EXCEPTION_ERR);
  EXPECT_TRUE(went_on);
  EXPECT_EQ(ThreadError().info, "torn");
  const std::string log = folder.Read("log");
  EXPECT_THAT(log, HasSubstr("[0] kRecTry:ImfOpen exception"));
  // The frame saw no exception, since Guarded had caught it, and a thrown RECERR leaves no
  // exception line for its step.
  EXPECT_THAT(log, testing::Not(AnyOf(HasSubstr("kRecTryU8 exception"), HasSubstr("ImfClose exception"))));
}

TEST(Layers, AnUpwardIncludeIsRefused) {
  const test::TempFolder folder;
  // Each run overwrites the one header in image, and the shell's status is that of the script, its
  // last command.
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
