#pragma once

#include <velmora/progress.h>

namespace velmora {

// Hands a report to the host's callback of the thread's current collection, on this thread, and returns its answer.
// REC_OK when there is no callback, or it throws.
RECERR CallProgressCallback(PROGRESSMONITOR* report);

// A worker thread names a relay, which its reports then take to the thread that waits for it. Null ends that.
void RelayThreadProgress(RECERR (*relay)(PROGRESSMONITOR* report));

}  // namespace velmora
