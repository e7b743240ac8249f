/*
 * Loads the zem module on demand, resolves its training entries and has it correct a page's
 * letters from a training file. One TrainingModule serves the whole process, and its mutex is held
 * through start, correction and release, so pages are corrected one at a time. After ReleaseZemIF
 * a later call starts the module afresh.
 */
#include "engine/training_fix.h"

#include <velmora/library.h>

#include <mutex>

#include "core/modules.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr const char* kTrainingModule = "zem";

using FixEntry = int(CPage*);
using InitEntry = RECERR(void*, void*);
using QuitEntry = void();
using LoadTreeEntry = RECERR(const char*);

// Process-wide: the module is loaded for the first page that asks for a training fix.
struct TrainingModule {
  std::mutex mutex;
  Module module;
  FixEntry* fix = nullptr;  // set only while the module is started
  InitEntry* init = nullptr;
  QuitEntry* quit = nullptr;
  LoadTreeEntry* load_tree = nullptr;
};

TrainingModule& Training() {
  static auto* training = new TrainingModule;
  return *training;
}

RECERR Start(TrainingModule& training) {
  // `fix` doubles as the mark of a started module.
  if (training.fix) return REC_OK;
  if (!training.module.IsLoaded()) {
    if (const RECERR loaded = training.module.LoadInternal(kTrainingModule); Failed(loaded)) {
      LogError(LogModule::kRecognition, "Can not load the module %s!", kTrainingModule);
      return loaded;
    }
  }
  try {
    training.module.Require("FixWithTrainingData", training.fix);
    training.module.Require("CoreInit", training.init);
    training.module.Require("CoreQuit", training.quit);
    training.module.Require("CoreLoadTree", training.load_tree);
  } catch (...) {
    // `fix` is resolved first and may be set although a later entry is missing; left so, it would
    // pass for a started module.
    training.fix = nullptr;
    LogError(LogModule::kRecognition, "Missing entry in the module %s!", kTrainingModule);
    return CodeOfCurrentException();
  }
  // The module finds the library's entries through the library's own look-up.
  if (const RECERR started = training.init(reinterpret_cast<void*>(&kRecGetAddr), nullptr); started != REC_OK) {
    // The module stays loaded, and the next call tries its start again.
    training.fix = nullptr;
    return started;
  }
  return REC_OK;
}

}  // namespace

RECERR initZemIF() {
  TrainingModule& training = Training();
  const std::lock_guard lock(training.mutex);
  return Start(training);
}

void ReleaseZemIF() {
  TrainingModule& training = Training();
  const std::lock_guard lock(training.mutex);
  // Must precede Free, which takes away the code that `quit` points to.
  if (training.fix) training.quit();
  training.module.Free();
  training.fix = nullptr;
}

RECERR FixWithTrainingFile(CPage& page, const std::string& training_file) {
  TrainingModule& training = Training();
  RECERR result = REC_OK;
  {
    const std::lock_guard lock(training.mutex);
    result = Start(training);
    // Loaded for each call, under the same lock as the fix, so that another page's training file
    // cannot come between.
    if (result == REC_OK) result = training.load_tree(training_file.c_str());
    if (result == REC_OK) result = static_cast<RECERR>(training.fix(&page));
  }
  if (result == REC_OK) return REC_OK;
  LogError(LogModule::kRecognition, "The training fix failed (0x%x)", result);
  return SetError(result, training_file);
}

}  // namespace velmora
