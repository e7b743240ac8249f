#include "engines/reader/idle_cores.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/settings/keys/process.h"
#include "engines/reader/recognizer.h"
#include "support/scope_exit.h"
#include "support/threads.h"

namespace velmora::reader {
namespace {

// A recogniser takes about as long to load as three lines take to read, so a helper that has to load one is started
// only for this many waiting lines: the load then costs at most an eighth of the reading it serves.
constexpr int kTasksPerLoad = 24;

// The threads of the whole process that are reading.
std::atomic<int> busy_cores = 0;

class SharedWork {
 public:
  SharedWork(int count, FunctionRef<void(int)> task) : count_(count), task_(task) {}

  RECERR Run(FunctionRef<RECERR(int)> proceed) {
    LimitRecognizers(cores_);
    ++busy_cores;
    {
      const ScopeExit finish([&] {
        next_ = count_;
        --busy_cores;
        helpers_.clear();
      });
      do {
        if (const RECERR answer = proceed(std::min<int>(next_, count_)); answer != REC_OK) return answer;
        RecruitHelpers();
      } while (RunNextTask());
    }
    return failure_.last == REC_OK ? REC_OK : SetError(failure_.last, failure_.info, failure_.place);
  }

 private:
  bool RunNextTask() {
    const int index = next_++;
    if (index >= count_) return false;
    try {
      task_(index);
    } catch (...) {
      CodeOfCurrentException();
      next_ = count_;
      std::call_once(failed_, [&] { failure_ = ThreadError(); });
    }
    return true;
  }

  // Readers beyond the calling thread, while waiting tasks remain for each and each is worth its recogniser.
  void RecruitHelpers() {
    const int waiting = count_ - next_;
    int readers = 1 + static_cast<int>(helpers_.size());
    // Between two lines the recognisers of this page's own readers are idle too, so they do not count as spare.
    const int worth = std::max(waiting / kTasksPerLoad, 1) + std::max(SpareRecognizers() - readers, 0);
    for (; readers < std::min(worth, waiting) && ClaimCore(); ++readers) {
      ScopeExit unclaim([] { --busy_cores; });
      helpers_.emplace_back([this] {
        while (RunNextTask()) {
          if (YieldCore()) return;
        }
        --busy_cores;
      });
      unclaim.Dismiss();
    }
  }

  bool ClaimCore() const {
    int busy = busy_cores;
    return busy < cores_ && busy_cores.compare_exchange_strong(busy, busy + 1);
  }

  // A helper steps back when another page has begun.
  bool YieldCore() const {
    int busy = busy_cores;
    return busy > cores_ && busy_cores.compare_exchange_strong(busy, busy - 1);
  }

  const int count_;
  const int cores_ = ReadingCores();
  FunctionRef<void(int)> task_;
  std::atomic<int> next_ = 0;
  std::once_flag failed_;
  ErrorRecord failure_;
  std::vector<Thread> helpers_;
};

}  // namespace

int ReadingCores() {
  const int throttled = std::max((RmGetnCores() * std::clamp<int>(sts_CPUThrottle, 0, 100) + 50) / 100, 1);
  const int named = sts_RPPEx_RecThreadCount;  // negative: as many as there are cores
  return named > 0 ? std::min(named, throttled) : throttled;
}

RECERR RunOnIdleCores(int count, FunctionRef<void(int)> task, FunctionRef<RECERR(int)> proceed) {
  return SharedWork(count, task).Run(proceed);
}

}  // namespace velmora::reader
