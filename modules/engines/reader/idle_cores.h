#pragma once

#include "support/error.h"
#include "support/function_ref.h"

namespace velmora::reader {

// The threads of the process that may read lines at once: the cores that `Global.CPUThrottle` leaves, and no more than
// `Kernel.RPP.RecThreadCount` when the host names a number of recognition threads.
int ReadingCores();

// Runs `task` for each index below `count`, on the calling thread and on others while there are cores that no page is
// being read on: one page is quick, and many at once do not crowd each other. A helper is only started where the work
// is worth it: when a loaded recogniser is spare, or when enough tasks are waiting to pay for loading one. Before each
// task of its own the calling thread asks `proceed`; an answer other than REC_OK, or a task's exception, ends the work
// and is returned.
RECERR RunOnIdleCores(int count, FunctionRef<void(int index)> task, FunctionRef<RECERR(int started)> proceed);

}  // namespace velmora::reader
