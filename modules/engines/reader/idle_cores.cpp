#include "engines/reader/idle_cores.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/settings/keys/process.h"
#include "support/scope_exit.h"
#include "support/threads.h"

namespace velmora::reader {
namespace {

// The threads of the whole process that are reading.
std::atomic<int> busy_cores = 0;

int UsableCores() { return std::max(RmGetnCores() * std::clamp<int>(sts_CPUThrottle, 1, 100) / 100, 1); }

class SharedWork {
 public:
  SharedWork(int count, FunctionRef<void(int)> task) : count_(count), task_(task) {}

  RECERR Run(FunctionRef<RECERR(int)> proceed) {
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

  void RecruitHelpers() {
    for (int waiting = count_ - next_ - 1; waiting > 0 && ClaimCore(); --waiting) {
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
  const int cores_ = UsableCores();
  FunctionRef<void(int)> task_;
  std::atomic<int> next_ = 0;
  std::once_flag failed_;
  ErrorRecord failure_;
  std::vector<Thread> helpers_;
};

}  // namespace

RECERR RunOnIdleCores(int count, FunctionRef<void(int)> task, FunctionRef<RECERR(int)> proceed) {
  return SharedWork(count, task).Run(proceed);
}

}  // namespace velmora::reader
