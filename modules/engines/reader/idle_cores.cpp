#include "engines/reader/idle_cores.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "core/settings/keys/process.h"
#include "engines/reader/recognizer.h"
#include "engines/reader/recognizer_pool.h"
#include "support/scope_exit.h"
#include "support/threads.h"

namespace velmora::reader {
namespace {

// A recogniser takes about as long to load as three lines take to read, so a reader that has to load one is started
// only for this many waiting lines: the load then costs at most an eighth of the reading it serves.
constexpr int kTasksPerLoad = 24;

// In a batch the pages' own threads load, lay out, vote and write while the lines of other pages are read: on scanned
// books that is about a fifth of the work, the recogniser and what it calls the rest. Each reader holds a recogniser of
// its own, about 20 MB with its working memory and its thread's heap, so readers for the cores that the pages keep busy
// would cost memory and read nothing more. Readers are added as lines pile up and stay while lines keep coming, so the
// readers of a batch are the most that its busiest moment called for, and a long batch, which meets more of the moments
// when many lines wait, would end with more readers than a short one, and a higher peak of memory. The bound is what
// the first pages of a batch already call for: at three fifths of 15 cores a batch of two dozen pages often ended with
// one reader fewer than a long batch, while at half of them every batch of two dozen pages or more reaches the bound.
constexpr double kReadersShareInBatch = 1.0 / 2;

int ReadersBesidePages(int cores) { return std::max(static_cast<int>(std::lround(cores * kReadersShareInBatch)), 1); }

// A page finds its lines, and holds their ink until they are read, once the lines of fewer than this many pages that
// began before it wait for readers: the readers then have a page's lines to read while the next page finds its own.
constexpr int kPagesWaitingAhead = 2;
// A page also goes ahead when fewer lines than this many for each reader wait before it, as a page's later engines
// read only a few lines again.
constexpr int kLinesWaitingAheadPerReader = 2;

// The tasks of one caller, and what became of them.
struct Work {
  Work(uint64_t ticket, int count, FunctionRef<void(int)> task) : ticket(ticket), count(count), task(task) {}

  bool HasWaiting() const { return next < count; }
  bool Finished() const { return !HasWaiting() && running == 0; }

  const uint64_t ticket;  // the order in which the pages began
  const int count;
  FunctionRef<void(int)> task;
  int next = 0;  // the first task not yet handed out
  int running = 0;
  bool failed = false;
  ErrorRecord failure;
  std::condition_variable changed;
};

// The place of this thread's page in the order in which pages began. Every engine reads a page on the thread that
// recognises it, so a page other than the one that this thread read last begins now.
uint64_t TicketOf(const void* page) {
  static std::atomic<uint64_t> last_ticket = 0;
  thread_local const void* last_page = nullptr;
  thread_local uint64_t ticket = 0;
  if (!page || page != std::exchange(last_page, page)) ticket = ++last_ticket;
  return ticket;
}

// The threads that read for all pages of the process. Each allocates on its own, and the allocator keeps memory for
// every thread that did, so no more threads read than cores may read at once, and a page's own thread only waits. The
// work of the page that began first is handed out first, its later engines' too: a batch then finishes its pages one
// after another, and the cores that the last pages leave idle read the lines of those still open.
class Crew {
 public:
  RECERR Run(const void* page, int count, FunctionRef<void(int)> task, FunctionRef<RECERR(int)> proceed) {
    if (const RECERR answer = Ask(proceed, 0); answer != REC_OK || count == 0) return answer;
    Work work(TicketOf(page), count, task);
    std::unique_lock lock(mutex_);
    queue_.insert(std::ranges::upper_bound(queue_, work.ticket, {}, &Work::ticket), &work);
    EndTurn(work.ticket);
    Recruit(ReadingCores());
    RECERR answer = REC_OK;
    for (int reported = 0; !work.Finished();) {
      work.changed.wait(lock, [&] {
        return work.Finished() || (answer == REC_OK && std::min(work.next, count) != reported) || readers_ == 0;
      });
      // Without a thread to read, the caller reads.
      if (readers_ == 0 && work.HasWaiting()) RunNext(work, lock);
      if (answer != REC_OK || work.Finished()) continue;
      reported = std::min(work.next, count);
      lock.unlock();
      answer = Ask(proceed, reported);
      lock.lock();
      if (answer != REC_OK) work.next = count;
    }
    std::erase(queue_, &work);
    turn_.notify_all();
    if (answer != REC_OK) return answer;
    return work.failed ? SetError(work.failure.last, work.failure.info, work.failure.place) : REC_OK;
  }

  void AwaitTurn(uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (!IsTurnOf(ticket)) {
      // The page's lines wait as those of the pages before it do, and call for readers as theirs did.
      ++awaiting_turn_;
      Recruit(ReadingCores());
      turn_.wait(lock, [&] { return IsTurnOf(ticket); });
      --awaiting_turn_;
    }
    finding_lines_.insert(ticket);
  }

  void EndTurn(uint64_t ticket) {
    if (const auto found = finding_lines_.find(ticket); found != finding_lines_.end()) {
      finding_lines_.erase(found);
      turn_.notify_all();
    }
  }

  void EndTurnOf(uint64_t ticket) {
    const std::lock_guard lock(mutex_);
    EndTurn(ticket);
  }

  // Ends each reader once no task waits for it, and waits for the threads to end, no longer than `milliseconds` in all.
  // Readers still reading then are left to end by themselves. Unless it is for good, later work starts readers again.
  bool Dismiss(int milliseconds, bool for_good) {
    std::vector<Thread> dismissed;
    {
      const std::lock_guard lock(mutex_);
      dismissed_ = true;
      dismissed.swap(threads_);
    }
    idle_.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    bool ended = true;
    for (Thread& reader : dismissed) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (!reader.Join(milliseconds == kWaitForever ? kWaitForever : std::max<int>(left.count(), 0))) {
        reader.Abandon();
        ended = false;
      }
    }
    const std::lock_guard lock(mutex_);
    dismissed_ = for_good;
    return ended;
  }

 private:
  // Whether few lines wait before those of the page that holds `ticket`: those of pages that began before it and are
  // still to be handed out, or are being found.
  bool IsTurnOf(uint64_t ticket) const {
    int pages = 0, lines = 0;
    for (const Work* work : queue_) {
      if (work->ticket >= ticket) break;
      if (work->HasWaiting()) ++pages, lines += work->count - work->next;
    }
    pages += static_cast<int>(std::distance(finding_lines_.begin(), finding_lines_.lower_bound(ticket)));
    return pages < kPagesWaitingAhead || lines < kLinesWaitingAheadPerReader * limit_;
  }

  // The tasks that are running refer to the caller's frame, so its answer may not leave by an exception.
  static RECERR Ask(FunctionRef<RECERR(int)> proceed, int started) {
    try {
      return proceed(started);
    } catch (...) {
      return CodeOfCurrentException();
    }
  }

  // Starts readers while waiting tasks remain for each and each is worth its recogniser: the loaded ones serve at
  // once, and a new one is loaded only for enough lines that wait. Pages that keep coming faster than they are read
  // leave more lines waiting at each arrival, and so gain readers; pages that are read as they come keep the few that
  // they need, which spares a small batch the loads and the memory of a reader for every core. While several pages
  // are read at once their own threads need some of the cores.
  void Recruit(int cores) {
    LimitRecognizers(cores);
    // A page that awaits its turn to find its lines has at least enough of them to pay for a reader.
    int waiting = awaiting_turn_ * kTasksPerLoad;
    for (const Work* work : queue_) waiting += work->count - work->next;
    const int worth = std::max({waiting / kTasksPerLoad, LoadedRecognizers(), 1});
    const bool several_pages = std::ssize(queue_) + awaiting_turn_ > 1;
    limit_ = std::min(several_pages ? ReadersBesidePages(cores) : cores, worth);
    const int wanted = std::min(limit_, waiting + reading_);
    // Readers that ended by themselves are joined as others start.
    std::erase_if(threads_, [](Thread& reader) { return reader.Join(0); });
    try {
      while (!dismissed_ && readers_ < wanted) {
        threads_.emplace_back([this] { Read(); });
        ++readers_;
      }
    } catch (const std::system_error&) {
      // The readers that there are will do.
    }
    idle_.notify_all();
  }

  void Read() {
    std::unique_lock lock(mutex_);
    for (;;) {
      Work* work = reading_ < limit_ ? NextWork() : nullptr;
      if (!work) {
        // A reader that has found nothing to do for its idle life ends, and its recogniser is freed; a dismissed one
        // ends as soon as nothing waits for it.
        if (dismissed_) break;
        if (idle_.wait_for(lock, kIdleLife) == std::cv_status::timeout && reading_ < limit_ && !NextWork()) break;
        continue;
      }
      RunNext(*work, lock);
    }
    --readers_;
    lock.unlock();
    ReleaseRecognizersOfThisThread();
  }

  void RunNext(Work& work, std::unique_lock<std::mutex>& lock) {
    const int index = work.next++;
    if (!work.HasWaiting()) turn_.notify_all();
    ++work.running, ++reading_;
    lock.unlock();
    RunTask(work, index);
    lock.lock();
    --work.running, --reading_;
    work.changed.notify_all();
  }

  Work* NextWork() const {
    const auto found = std::ranges::find_if(queue_, &Work::HasWaiting);
    return found == queue_.end() ? nullptr : *found;
  }

  // A task's exception ends its caller's work.
  void RunTask(Work& work, int index) {
    try {
      work.task(index);
    } catch (...) {
      CodeOfCurrentException();
      const std::lock_guard lock(mutex_);
      work.next = work.count;
      turn_.notify_all();
      if (!std::exchange(work.failed, true)) work.failure = ThreadError();
    }
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  std::condition_variable turn_;  // a page's lines were all handed out, or a page was given the turn or ended it
  std::list<Work*> queue_;        // by ticket, and in the order of arrival
  std::multiset<uint64_t> finding_lines_;  // the tickets of the pages that were given the turn to find their lines
  int awaiting_turn_ = 0;                  // the pages that wait for their turn to find their lines
  int readers_ = 0;                        // the threads started and not ended
  int reading_ = 0;                        // the tasks running
  int limit_ = 1;                          // the most tasks that may run at once
  std::vector<Thread> threads_;            // of the readers, those ended by themselves until they are joined
  bool dismissed_ = false;                 // no reader waits for work, and none is started
};

// Never destroyed: its readers outlive any caller, and are ended by DismissReaders. They are not ended as the library
// is unloaded at the process's exit: by then the recognition library has torn down the cache of dictionaries that
// their recognisers would hand theirs back to, which would leave those unreachable.
Crew& Readers() {
  static auto* crew = new Crew;
  return *crew;
}

}  // namespace

int ReadingCores() {
  const int throttled = std::max((RmGetnCores() * std::clamp<int>(sts_CPUThrottle, 0, 100) + 50) / 100, 1);
  const int named = sts_RPPEx_RecThreadCount;  // negative: as many as there are cores
  return named > 0 ? std::min(named, throttled) : throttled;
}

RECERR RunOnIdleCores(const void* page, int count, FunctionRef<void(int)> task, FunctionRef<RECERR(int)> proceed) {
  return Readers().Run(page, count, task, proceed);
}

bool DismissReaders(int milliseconds) { return Readers().Dismiss(milliseconds, false); }

TurnToFindLines::TurnToFindLines(const void* page) : ticket_(TicketOf(page)) { Readers().AwaitTurn(ticket_); }

TurnToFindLines::~TurnToFindLines() { Readers().EndTurnOf(ticket_); }

}  // namespace velmora::reader
