// The progress callback that a module is given before each recognition, on the thread that recognises.
#pragma once

#include <velmora/progress.h>

namespace velmora {

struct ModuleProgress {
  void Set(PROGMON_CB* progress, void* progress_context) {
    callback = progress;
    context = progress_context;
  }

  // `done` of `total` steps of the recognition; the callback's answer can stop it.
  RECERR Report(int done, int total) const {
    if (!callback) return REC_OK;
    PROGRESSMONITOR monitor = {.ProcessId = PID_RECOGNITION1, .Percent = total ? 100 * done / total : 100};
    return callback(&monitor, context);
  }

  PROGMON_CB* callback = nullptr;
  void* context = nullptr;
};

}  // namespace velmora
