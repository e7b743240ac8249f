#include "engine/worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <optional>
#include <system_error>
#include <utility>

#include "core/modules.h"
#include "core/progress.h"
#include "core/settings/keys/process.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "support/function_ref.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/scope_exit.h"
#include "support/system.h"
#include "support/thread_state.h"
#include "support/threads.h"

namespace velmora {
namespace {

constexpr size_t kMostWorkers = 30;
constexpr int kNoTimeout = -1;

// A job, and the conversation between its worker and its caller.
struct Job {
  // What the worker asks its caller to do; `late` tells that the soft time-out has passed.
  using Request = FunctionRef<RECERR(bool late)>;

  // On the worker: waits for the answer.
  RECERR Ask(Request question) {
    std::unique_lock lock(mutex);
    request = &question;
    changed.notify_all();
    changed.wait(lock, [&] { return !request || given_up; });
    return std::exchange(request, nullptr) ? API_USERABORT_ERR : answer;
  }

  std::function<RECERR()> body;
  std::optional<CPageRef> page;
  int sid = RmGetSID();
  // The caller holds the page's lock for its whole call, and the worker works in its name.
  uint64_t caller = CurrentThreadId();
  uint64_t worker = 0;  // set under the mutex once the worker has begun

  std::mutex mutex;
  std::condition_variable changed;
  const Request* request = nullptr;
  RECERR answer = REC_OK;
  bool timed_out = false;
  bool given_up = false;
  std::vector<std::function<void()>> undo_if_given_up;
  ErrorRecord errors = ThreadError();
  std::optional<RECERR> result;
};

thread_local Job* current_job = nullptr;

RECERR RelayProgress(PROGRESSMONITOR* report, const char* failure) {
  Job& job = *current_job;
  return job.Ask([&](bool late) {
    job.timed_out |= late;
    return late ? API_TIMEOUT_ERR : CallProgressCallback(report, failure);
  });
}

// For its scope, has the word checks of the page's zones run on the caller's thread.
class RelayedWordChecks {
 public:
  explicit RelayedWordChecks(CPage& page) : page_(page) {
    SetZoneCheckRelay(OcrmgrCheck);  // the zone checks hand the relay OCR-zone indexes
    for (const auto& zone : page.OCRZones()) {
      if (!zone->chkfn || zone->chkfn == OcrmgrCheck) continue;
      zone->cbData = &checks_.emplace_back(Check{&page, zone->chkfn, zone->cbData});
      zone->chkfn = OcrmgrCheck;
    }
  }

  // Recognition may have split and reordered the zones.
  ~RelayedWordChecks() {
    for (const auto& zone : page_.OCRZones()) {
      for (const Check& check : checks_) {
        if (zone->cbData == &check) zone->chkfn = check.function, zone->cbData = check.context;
      }
    }
  }

 private:
  struct Check {
    CPage* page;
    CHECKWORD_CB function;
    void* context;
  };

  static RECERR OcrmgrCheck(int ocr_zone, const WCHAR* word, CHECKWORDRETURNCODE* verdict, void* context) {
    const Check& check = *static_cast<const Check*>(context);
    const CZone* zone = check.page->OCRZone(ocr_zone);
    const CZone* user_zone = zone ? check.page->UserZone(zone->u_zone_ind) : nullptr;
    *verdict = WORD_UNDECIDED;
    if (!current_job || !user_zone || !user_zone->chkfn) return REC_OK;
    return current_job->Ask([&](bool) { return check.function(zone->u_zone_ind, word, verdict, check.context); });
  }

  CPage& page_;
  std::list<Check> checks_;
};

void KeepToThrottledProcessors() {
  const int processors = RmGetnCores();
  const int count = std::max((processors * std::clamp<int>(sts_CPUThrottle, 0, 100) + 50) / 100, 1);
  if (processors > 1 && processors <= 64) SetThreadAffinity(~uint64_t{0} >> (64 - count));
}

void RunOnThisWorker(Job& job, JobKind kind) {
  const ScopedCollection collection(job.sid);
  KeepToThrottledProcessors();
  ThreadError() = std::move(job.errors);
  current_job = &job;
  RelayThreadProgress(RelayProgress);
  RECERR result;
  try {
    std::optional<PageLockLoan> loan;
    {
      // A job that its caller gave up before it began is not begun. The loan is made under the mutex, so that a
      // caller that gives up later finds it, to leave the page locked to the worker.
      const std::lock_guard lock(job.mutex);
      if (job.given_up) ThrowError(API_HARDTIMEOUT_ERR);
      if (*job.page) loan.emplace(**job.page, job.caller);
      job.worker = CurrentThreadId();
    }
    std::optional<RelayedWordChecks> checks;
    if (kind == JobKind::kRecognition) checks.emplace(**job.page);
    result = job.body();
  } catch (...) {
    result = CodeOfCurrentException();
  }
  RelayThreadProgress(nullptr);
  current_job = nullptr;
  job.body = nullptr;
  job.page.reset();

  const std::lock_guard lock(job.mutex);
  job.errors = std::move(ThreadError());
  job.result = result;
  job.changed.notify_all();
}

// A thread that runs jobs one after another.
class OcrThreadSlot {
 public:
  explicit OcrThreadSlot(JobKind kind) : kind_(kind) {
    thread_ = Thread([inbox = inbox_, kind] {
      while (const std::shared_ptr<Job> job = inbox->Take()) RunOnThisWorker(*job, kind);
    });
  }
  ~OcrThreadSlot() { inbox_->Put(nullptr); }

  JobKind Kind() const { return kind_; }
  void Start(std::shared_ptr<Job> job) { inbox_->Put(std::move(job)); }
  void Abandon() { thread_.Abandon(); }

  bool busy = true;

 private:
  // No job ends the thread.
  class Inbox {
   public:
    void Put(std::shared_ptr<Job> job) {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      filled_.Release();
    }
    std::shared_ptr<Job> Take() {
      filled_.Acquire();
      const std::lock_guard lock(mutex_);
      const ScopeExit remove([&] { jobs_.pop_front(); });
      return std::move(jobs_.front());
    }

   private:
    std::mutex mutex_;
    Semaphore filled_;
    std::list<std::shared_ptr<Job>> jobs_;
  };

  const JobKind kind_;
  const std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  Thread thread_;
};

// Guarded by Section::kWorkerSlots. Never destroyed: a host that does not call kRecQuit must still be able to exit.
std::list<OcrThreadSlot>& Slots() {
  static auto* slots = new std::list<OcrThreadSlot>;
  return *slots;
}

OcrThreadSlot* AcquireOcrThread(JobKind kind) try {
  const SectionLock lock(Section::kWorkerSlots);
  for (OcrThreadSlot& slot : Slots()) {
    if (slot.Kind() == kind && !std::exchange(slot.busy, true)) return &slot;
  }
  return Slots().size() < kMostWorkers ? &Slots().emplace_back(kind) : nullptr;
} catch (const std::system_error&) {
  return nullptr;
}

void ReleaseOcrThread(OcrThreadSlot& slot, bool given_up) {
  const SectionLock lock(Section::kWorkerSlots);
  slot.busy = false;
  if (!given_up) return;
  slot.Abandon();
  Slots().remove_if([&](const OcrThreadSlot& other) { return &other == &slot; });
}

// Answers the worker's requests until it is done; false when the hard time-out came first.
bool WaitOcrThread(Job& job, std::unique_lock<std::mutex>& lock) {
  const int64_t soft = sts_Timeout, grace = sts_TimeoutHard;
  int64_t start = RecGetTime();
  const int64_t cpu_start = RecGetTimeCPU();
  while (!job.result) {
    const std::chrono::milliseconds patience(std::max(start + soft + grace - RecGetTime(), grace));
    if (!job.changed.wait_for(lock, patience, [&] { return job.result || job.request; })) {
      if (!is_JIT()) return false;
      start = RecGetTime();
    }
    if (!job.request) continue;
    const int64_t elapsed = RecGetTime() - start;
    if (elapsed >= soft)
      Trace(LogModule::kRecognition, "Soft timeout: wall=%d ms (%d+%d ms), cpu=%d ms", elapsed, soft, elapsed - soft,
            RecGetTimeCPU() - cpu_start);
    lock.unlock();
    const RECERR answer = [&] {
      try {
        return (*job.request)(elapsed >= soft);
      } catch (...) {
        return CodeOfCurrentException();
      }
    }();
    lock.lock();
    job.answer = answer;
    job.request = nullptr;
    job.changed.notify_all();
  }
  return true;
}

// The worker's requests are refused from now on, which gives it a last chance to end by itself. A worker that goes
// on keeps the page locked until it ends: the caller's next call on the page waits for it rather than work beside it.
void GiveUp(Job& job, const CPage& page, std::unique_lock<std::mutex>& lock) {
  job.given_up = true;
  job.changed.notify_all();
  job.changed.wait_for(lock, std::chrono::milliseconds(sts_TimeoutKill.Get()), [&] { return job.result.has_value(); });
  for (const auto& undo : job.undo_if_given_up) undo();
  if (!job.result && job.worker) page.HandOverLock(job.worker);
}

// Counts the jobs under way in the process: more than one at once are those of pages worked on side by side, by a batch
// or by the host's own threads.
class JobUnderWay {
 public:
  JobUnderWay() {
    if (jobs_.fetch_add(1) > 0) KeepHeapsToPagesInWork();
  }
  ~JobUnderWay() { --jobs_; }
  JobUnderWay(const JobUnderWay&) = delete;
  JobUnderWay& operator=(const JobUnderWay&) = delete;

 private:
  static inline std::atomic<int> jobs_ = 0;
};

}  // namespace

RECERR RunOcrJob(JobKind kind, CPage& page, std::function<RECERR()> body) {
  const JobUnderWay under_way;
  const auto job = std::make_shared<Job>();
  OcrThreadSlot* slot = sts_Timeout == kNoTimeout ? nullptr : AcquireOcrThread(kind);
  if (!slot) return body();
  job->body = std::move(body);
  job->page.emplace(page.Handle());
  slot->Start(job);

  std::unique_lock lock(job->mutex);
  const bool ended = WaitOcrThread(*job, lock);
  if (!ended) GiveUp(*job, page, lock);
  lock.unlock();
  ReleaseOcrThread(*slot, !ended);
  if (!ended) return SetError(API_HARDTIMEOUT_ERR, "API_HARDTIMEOUT_ERR");
  ThreadError() = std::move(job->errors);
  return job->timed_out ? API_TIMEOUT_ERR : *job->result;
}

void ShutdownOcrThreads() {
  const SectionLock lock(Section::kWorkerSlots);
  Slots().remove_if([](const OcrThreadSlot& slot) { return !slot.busy; });
}

int& ThreadPassCounter() {
  thread_local int passes = 0;
  return passes;
}

RECERR ThreadProgress(PROGRESSMONITOR* report, void* /*context*/) {
  if (report->ProcessId >= PID_RECOGNITION1 && report->ProcessId <= PID_RECOGNITION3) {
    report->ProcessId = std::min<int>(PID_RECOGNITION1 + ThreadPassCounter(), PID_RECOGNITION3);
  }
  // The engines stop on a failure; a host that answers 1 or a warning has asked to stop all the same, and the
  // reading then ends as one the host ended early.
  const RECERR answer = CallProgressCallback(report);
  return answer == REC_OK || Failed(answer) ? answer : API_FINISHED_ERR;
}

OnJobGivenUp::OnJobGivenUp(std::function<void()> action) {
  if (!current_job) return;
  const std::lock_guard lock(current_job->mutex);
  current_job->undo_if_given_up.push_back(std::move(action));
}

OnJobGivenUp::~OnJobGivenUp() {
  if (!current_job) return;
  const std::lock_guard lock(current_job->mutex);
  current_job->undo_if_given_up.pop_back();
}

}  // namespace velmora
