#pragma once

#include <cstdint>

#include "support/error.h"
#include "support/function_ref.h"
#include "support/threads.h"

namespace velmora::reader {

// The threads of the process that may read lines at once: the cores that `Global.CPUThrottle` leaves, and no more than
// `Kernel.RPP.RecThreadCount` when the host names a number of recognition threads.
int ReadingCores();

// Runs `task` for each index below `count` on the process's readers, while the calling thread waits: no more threads
// read at once than ReadingCores(), whatever the number of pages read, and the tasks of the page that began first are
// handed out first. `page` names the page (null for work of its own); the thread that reads it runs all its work. A
// reader is only started where the work is worth it: when a loaded recogniser is idle, or when enough tasks are waiting
// to pay for loading one. The calling thread asks `proceed` before the work and as tasks are handed out; an answer
// other than REC_OK, or a task's exception, ends the work and is returned once the running tasks are done.
RECERR RunOnIdleCores(const void* page, int count, FunctionRef<void(int index)> task,
                      FunctionRef<RECERR(int started)> proceed);

// Ends the readers, each once no task waits for it, and waits for their threads to end: at the last stop of the
// engines, so that the host's last stop leaves no thread of ours. False when a reader is still reading after
// `milliseconds`; it then ends by itself. Later work starts readers again.
bool DismissReaders(int milliseconds = kWaitForever);

// A page's turn to find its lines. A page whose lines would only wait behind those of pages that began before it waits
// here first, so that the pages of a batch that wait for readers do not all hold the ink of their lines meanwhile.
// From then until the object goes or RunOnIdleCores takes the page's lines, the page counts as one whose lines wait.
class TurnToFindLines {
 public:
  explicit TurnToFindLines(const void* page);
  ~TurnToFindLines();
  TurnToFindLines(const TurnToFindLines&) = delete;
  TurnToFindLines& operator=(const TurnToFindLines&) = delete;

 private:
  const uint64_t ticket_;
};

}  // namespace velmora::reader
