// Worker threads. Preprocessing, zoning and recognition can stay long inside code that the library does not control, so
// they run on a worker while the caller waits, runs the host's callbacks on its behalf, and keeps the time.
#pragma once

#include <velmora/progress.h>

#include <functional>

namespace velmora {

class CPage;

// A worker is reused only for jobs of its kind.
enum class JobKind { kPreprocessing, kZoneLocation, kRecognition, kTindralOnly };

// Runs `job` in the caller's collection and with its error record: on a worker, or on this thread when Kernel.Timeout
// is -1 or no worker is to be had. The caller must not hold the page's lock.
//  - API_TIMEOUT_ERR: the job reported progress after Kernel.Timeout, and was told to stop.
//  - API_HARDTIMEOUT_ERR: it did not end within Kernel.Timeout.Hard and .Kill more, and was given up. It may then run
//  on
//    with the page, which is kept alive for it, so `job` must own all else that it uses: capture by value.
RECERR RunOcrJob(JobKind kind, CPage& page, std::function<RECERR()> job);

// Ends the idle workers.
void ShutdownOcrThreads();

// The progress callback to hand to engines. It numbers a recognition's stage by the thread's pass, and reaches the
// host's callback on the caller's thread, as CallProgressCallback does from any job. Any answer but REC_OK stops the
// engine: an answer that is no error comes back as API_FINISHED_ERR.
RECERR ThreadProgress(PROGRESSMONITOR* report, void* context);

// How many engines have read the page that this thread is recognising; the combined engines count.
int& ThreadPassCounter();

// For its scope, names what the caller must undo if it gives up the thread's job.
class [[nodiscard]] OnJobGivenUp {
 public:
  explicit OnJobGivenUp(std::function<void()> action);
  ~OnJobGivenUp();
  OnJobGivenUp(const OnJobGivenUp&) = delete;
  OnJobGivenUp& operator=(const OnJobGivenUp&) = delete;
};

}  // namespace velmora
