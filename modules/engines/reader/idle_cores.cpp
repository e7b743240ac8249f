#include "engines/reader/idle_cores.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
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

// A page's thread that read a moment ago is laying out its page, voting or loading the next one, and will soon read
// again: its core is not idle.
constexpr auto kPause = std::chrono::milliseconds(300);

// The threads of the whole process that are reading.
std::atomic<int> busy_cores = 0;

// The threads that read pages and paused lately, with the time at which they stopped.
class PausedPages {
 public:
  void Began() {
    const std::lock_guard lock(mutex_);
    std::erase_if(paused_, [](const auto& entry) { return entry.first == std::this_thread::get_id(); });
  }

  void Ended() {
    const std::lock_guard lock(mutex_);
    paused_.emplace_back(std::this_thread::get_id(), std::chrono::steady_clock::now());
  }

  int Count() {
    const std::lock_guard lock(mutex_);
    const auto since = std::chrono::steady_clock::now() - kPause;
    std::erase_if(paused_, [&](const auto& entry) { return entry.second < since; });
    return static_cast<int>(paused_.size());
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::thread::id, std::chrono::steady_clock::time_point>> paused_;
};

PausedPages& Paused() {
  static auto* paused = new PausedPages;  // never destroyed: an abandoned worker may still use it
  return *paused;
}

class SharedWork {
 public:
  SharedWork(int count, FunctionRef<void(int)> task) : count_(count), task_(task) {}

  RECERR Run(FunctionRef<RECERR(int)> proceed) {
    LimitRecognizers(cores_);
    Paused().Began();
    ++busy_cores;
    {
      const ScopeExit finish([&] {
        next_ = count_;
        --busy_cores;
        helpers_.clear();
        Paused().Ended();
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
    const int free_cores = cores_ - Paused().Count();
    for (; readers < std::min(worth, waiting) && ClaimCore(free_cores); ++readers) {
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

  static bool ClaimCore(int free_cores) {
    int busy = busy_cores;
    return busy < free_cores && busy_cores.compare_exchange_strong(busy, busy + 1);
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
