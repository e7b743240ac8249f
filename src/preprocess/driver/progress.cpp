/*
 * Counts the steps of a preprocessing run in the session's image data and reports them as
 * percentages. PreprocProgress sets the count and zeroes the step, and each PreprocCallback then
 * advances one step before calling the progress callback.
 */
#include "preprocess/driver/progress.h"

#include <algorithm>

#include "core/progress.h"
#include "image/image_settings.h"
#include "preprocess/preprocess.h"
#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// Runs on several pages at once share the record of their collection.
std::atomic_ref<int> Step() { return std::atomic_ref(ImgGetSessionImgData().step); }
std::atomic_ref<int> StepCount() { return std::atomic_ref(ImgGetSessionImgData().step_count); }

}  // namespace

PreprocProgress::PreprocProgress(int step_count) {
  StepCount() = step_count;
  Step() = 0;
}

PreprocProgress::~PreprocProgress() { Step() = SessionImgData::kIdle; }

void PreprocProgress::Skip(int steps) { Step() += steps; }

void PreprocProgress::Finish() {
  // This may push the step past the count; the callback clamps it back.
  Skip(StepCount());
  PreprocCallback();
}

RECERR PreprocCallback() {
  Trace(LogModule::kImage, "PreprocCallback(void)");
  const int count = StepCount();
  int step = Step();
  do {
    // A failed exchange reloads step, so this test runs again. After success step keeps the old
    // value: 0 of 4 reports 25.
    if (step < 0 || count <= 0) return REC_OK;
  } while (!Step().compare_exchange_weak(step, std::min(step + 1, count)));

  PROGRESSMONITOR report = {.ProcessId = PID_IMGPREPROCESS, .Percent = std::min(step + 1, count) * 100 / count};
  Trace(LogModule::kImage, "Preproc progress: %f%%...\n", static_cast<double>(report.Percent));
  const ScopedCollection restored(RmGetSID());
  return CallProgressCallback(&report, "Preproc progress callback: GPF\n");
}

}  // namespace velmora
