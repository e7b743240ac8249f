#pragma once

#include <velmora/progress.h>

namespace velmora {

// Hands a report to the host's callback of the thread's current collection, on this thread, and returns its answer.
// REC_OK when there is no callback, or it throws; a throw leaves `failure` in the log.
RECERR CallProgressCallback(PROGRESSMONITOR* report, const char* failure = "VelmoraCallBack exception\n");

// A worker thread names a relay, which its reports then take to the thread that waits for it, there to be handed to
// CallProgressCallback with their failure text. Null ends that.
using ProgressRelay = RECERR (*)(PROGRESSMONITOR* report, const char* failure);
void RelayThreadProgress(ProgressRelay relay);

}  // namespace velmora
