// How a wrapper hands out the copies of its module file to the threads that read at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/settings/keys/engines.h"
#include "core/settings/keys/process.h"
#include "core/tunables/by_name.h"
#include "engine/loaded_module.h"
#include "support/error.h"
#include "support/settings/collection.h"
#include "support/thread_state.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A pooled wrapper over a module whose numbered copies the build makes; it starts copies without calling into them,
// and fails to start the ones it is told to.
class FakeEngine final : public OLoadedModule {
 public:
  FakeEngine() : OLoadedModule("tindral.dll", INFO_TND, {FM_PLIXFONT}, Copies::kPool) {}

  std::atomic<int> starts = 0;
  int first_failing_start = 1 << 30;  // counting from 0

  RECERR Read(FunctionRef<RECERR()> inside = [] { return REC_OK; }) {
    return WithCopy("FakeEngine", [&](ModuleCopy&) { return inside(); });
  }
  RECERR Recognise(FunctionRef<RECERR()> inside = [] { return REC_OK; }) {
    return RecognizeWithCopy("FakeEngine", [&](ModuleCopy&) { return inside(); });
  }

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override {
    if (starts++ >= first_failing_start) ThrowError(API_MODULEINIT_ERR);
    auto copy = std::make_unique<ModuleCopy>();
    copy->module = std::move(module);
    return copy;
  }
  RECERR _Recognize(CPage&, CLetterCont&, RMTRADEOFF) override { return REC_OK; }
};

TEST(ModulePool, NumberedCopiesTakeTheirNumberBeforeTheExtension) {
  const struct {
    const char* name;
    int index;
    const char* expected;
  } cases[] = {
      {"zem.dll", 0, "zem.dll"},  {"zem.dll", 1, "zem2.dll"},
      {"zem.dll", 7, "zem8.dll"}, {"Ulto2W_Velmora.dll", 2, "Ulto2W_Velmora3.dll"},
      {"zem", 0, "zem"},          {"zem", 3, "zem"},  // without an extension every copy has the same name
  };
  for (const auto& test : cases) {
    EXPECT_EQ(NumberedFileName(test.name, test.index), test.expected) << test.name << " #" << test.index;
  }
}

// A numbered copy that cannot be started fails the one page that took it, and is not tried again: the pool goes on
// with the copies that work.
TEST(ModulePool, ACopyThatFailsToStartLeavesThePool) {
  const test::StartedLibrary library;
  const TemporaryCollection settings;
  sts_OcrMgrNWYST = 3;
  sts_Timeout = 10;
  FakeEngine engine;
  engine.first_failing_start = 1;
  ASSERT_EQ(engine.Use(), REC_OK);
  // Copy 0 is held while the others are taken, so that each inner read takes a numbered copy.
  const RECERR outer = engine.Read([&] {
    EXPECT_EQ(engine.Read(), API_MODULEINIT_ERR) << "copy 1";
    EXPECT_EQ(engine.Read(), API_MODULEINIT_ERR) << "copy 2";
    EXPECT_EQ(engine.Read(), API_INTERNAL_ERR) << "no copy is left to take";
    return REC_OK;
  });
  EXPECT_EQ(outer, REC_OK);
  EXPECT_EQ(engine.starts, 3) << "a copy that failed was tried again";
  EXPECT_EQ(engine.Read(), REC_OK) << "copy 0 still serves";
}

// With Kernel.OcrMgr.NWYST below 2 the one copy is a lock: the second reader waits however long the first reads.
TEST(ModulePool, OneCopyIsALockWithoutTimeOut) {
  const test::StartedLibrary library;
  const TemporaryCollection settings;
  sts_OcrMgrNWYST = 1;
  sts_Timeout = 20;
  FakeEngine engine;
  ASSERT_EQ(engine.Use(), REC_OK);
  std::atomic<bool> reading = false;
  RECERR second = API_INTERNAL_ERR;
  std::thread waiting;
  const RECERR first = engine.Read([&] {
    waiting = std::thread([&] {
      const ScopedCollection same(settings.Sid());
      reading = true;
      second = engine.Read();
    });
    while (!reading) std::this_thread::yield();
    std::this_thread::sleep_for(100ms);
    return REC_OK;
  });
  waiting.join();
  EXPECT_EQ(first, REC_OK);
  EXPECT_EQ(second, REC_OK);
}

// The count of running recognitions names the numbered copy that each runs in.
TEST(ModulePool, CountedRecognitionsNameTheirCopy) {
  const test::StartedLibrary library;
  const TemporaryCollection settings;
  sts_OcrMgrNWYST = 2;
  ASSERT_TRUE(set_value("ocrmgr_recogthread_counting", "1"));
  FakeEngine engine;
  ASSERT_EQ(engine.Use(), REC_OK);
  testing::internal::CaptureStdout();
  EXPECT_EQ(engine.Recognise([&] { return engine.Recognise(); }), REC_OK);
  const std::string lines = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(set_value("ocrmgr_recogthread_counting", "0"));
  EXPECT_EQ(lines,
            "tindral.dll recog started (1 threads)\n"
            "tindral.dll recog started in #1. dll (2 threads)\n"
            "tindral.dll recog finished in #1. dll (1 threads)\n"
            "tindral.dll recog finished (0 threads)\n");
}

}  // namespace
}  // namespace velmora
