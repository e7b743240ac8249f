#pragma once

#include "support/error.h"
#include "support/function_ref.h"

namespace velmora::reader {

// Runs `task` for each index below `count`, on the calling thread and on as many others as there are cores that no page
// is being read on: one page is quick, and many at once do not crowd each other. Before each task of its own the
// calling thread asks `proceed`; an answer other than REC_OK, or a task's exception, ends the work and is returned.
RECERR RunOnIdleCores(int count, FunctionRef<void(int index)> task, FunctionRef<RECERR(int started)> proceed);

}  // namespace velmora::reader
