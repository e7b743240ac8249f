#pragma once

#include <velmora/progress.h>

namespace velmora {

// Hands a report to the host's callback of the thread's current collection, on this thread, and returns its answer.
// REC_OK when there is no callback, or it throws.
RECERR CallProgressCallback(PROGRESSMONITOR* report);

}  // namespace velmora
