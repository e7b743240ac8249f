#include "image/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "core/settings/keys/process.h"
#include "core/tunables/tunable.h"
#include "support/log.h"
#include "support/thread_state.h"
#include "support/threads.h"

namespace velmora {

// A thread that runs one job after another for whoever has reserved it.
class ImageWorker {
 public:
  ImageWorker() : thread_([this] { Serve(); }) {}
  ~ImageWorker() { Start(nullptr); }

  // The processors on which the next job may run.
  void Confine(uint64_t processors) { processors_ = processors; }

  // The job runs in the caller's settings collection; an empty one ends the thread.
  void Start(std::function<void()> job) {
    job_ = std::move(job);
    sid_ = RmGetSID();
    started_.Release();
  }

  // For a job to tell its starter that it is over. It lives here because the starter's frame may be gone an instant
  // later.
  Semaphore finished;

 private:
  void Serve() {
    uint64_t confined_to = 0;
    while (started_.Acquire() && job_) {
      if (std::exchange(confined_to, processors_) != processors_) SetThreadAffinity(processors_);
      const ScopedCollection collection(sid_);
      std::exchange(job_, nullptr)();
    }
  }

  Semaphore started_;
  std::function<void()> job_;
  int sid_ = kGlobalCollection;
  uint64_t processors_ = 0;
  Thread thread_;
};

namespace {

INT_THRESHOLD img_threading_maxnumofthreads("img_threading_maxnumofthreads", 0);

constexpr int kSingleThreadConfiguration = 2;
constexpr int kMostParallelFunctions = 256;
// More bands than threads, so that a thread that is held up does not hold up the rest.
constexpr int kBandsPerThread = 4;

// Owns the workers that are free. One that is reserved while the pool stops simply stays for the next start.
class WorkerPool {
 public:
  // Never destroyed: a host may exit without stopping the library.
  static WorkerPool& Instance() {
    static auto* pool = new WorkerPool;
    return *pool;
  }

  int Processors() const { return processors_; }

  void Start(int processors) {
    const std::lock_guard lock(mutex_);
    free_.reserve(std::max(processors, workers_));
    for (; workers_ < processors - 1; ++workers_) free_.push_back(std::make_unique<ImageWorker>());
    processors_ = processors;
  }

  void Stop() {
    const std::lock_guard lock(mutex_);
    processors_ = 1;
    workers_ -= static_cast<int>(free_.size());
    free_.clear();
  }

  std::vector<ImageWorker*> Reserve(size_t count) {
    std::vector<ImageWorker*> reserved;
    reserved.reserve(count);
    const std::lock_guard lock(mutex_);
    for (; reserved.size() < count && !free_.empty(); free_.pop_back()) reserved.push_back(free_.back().release());
    return reserved;
  }

  void GiveBack(ImageWorker* worker) {
    const std::lock_guard lock(mutex_);
    free_.emplace_back(worker);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<ImageWorker>> free_;
  int workers_ = 0;
  std::atomic<int> processors_ = 1;
};

RECERR Contained(FunctionRef<RECERR()> function) {
  try {
    return function();
  } catch (...) {
    LogError(LogModule::kImage, "ImgStartMultiThreadFunction exception!!!");
    return API_EXCEPTION_ERR;
  }
}

// No more threads than there is work for.
int ThreadsFor(int count, int wanted) {
  return count <= 1 ? 1 : wanted <= kAllThreads ? count : std::min(count, wanted);
}

}  // namespace

void StartWorkerPool(int processors) { WorkerPool::Instance().Start(processors); }

void StopWorkerPool() { WorkerPool::Instance().Stop(); }

WorkerTeam::WorkerTeam(int wanted) {
  const int processors = WorkerPool::Instance().Processors();
  if (wanted == 1 || processors == 1 || sts_QVConfiguration == kSingleThreadConfiguration) return;
  const int allowed = (std::clamp(sts_CPUThrottle.Get(), 0, 100) * processors + 50) / 100;
  int threads = allowed;
  for (const int limit : {wanted, img_threading_maxnumofthreads.Get()}) {
    if (limit > 0) threads = std::min(threads, limit);
  }
  if (threads < 2) return;
  workers_ = WorkerPool::Instance().Reserve(threads - 1);
  for (ImageWorker* worker : workers_) worker->Confine(allowed < 64 ? (uint64_t{1} << allowed) - 1 : UINT64_MAX);
}

WorkerTeam::~WorkerTeam() {
  for (ImageWorker* worker : workers_) WorkerPool::Instance().GiveBack(worker);
}

RECERR WorkerTeam::Run(FunctionRef<RECERR(int)> part) {
  std::vector<RECERR> results(Size());
  const auto run = [&](int member) { results[member] = Contained([&] { return part(member); }); };
  // All jobs are made before any starts, so that nothing can throw while workers use this frame.
  std::vector<std::function<void()>> jobs;
  for (int member = 0; member < Size() - 1; ++member) {
    jobs.emplace_back([&run, member, worker = workers_[member]] {
      run(member);
      worker->finished.Release();
    });
  }
  for (size_t i = 0; i < jobs.size(); ++i) workers_[i]->Start(std::move(jobs[i]));
  run(Size() - 1);
  for (ImageWorker* worker : workers_) worker->finished.Acquire();

  RECERR result = results.back();
  for (const RECERR other : results) {
    if (result == REC_OK) result = other;
  }
  return result;
}

void WorkerTeam::ForEach(int count, FunctionRef<void(int, int)> body) {
  if (workers_.empty()) {
    for (int index = 0; index < count; ++index) body(index, 0);
    return;
  }
  std::atomic<int64_t> next = 0;
  std::vector<std::exception_ptr> failures(Size());
  Run([&](int member) {
    try {
      for (int64_t index = next++; index < count; index = next++) body(static_cast<int>(index), member);
    } catch (...) {
      failures[member] = std::current_exception();
      next = count;
    }
    return REC_OK;
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void ParallelFor(int count, int threads, FunctionRef<void(int)> body) {
  WorkerTeam(ThreadsFor(count, threads)).ForEach(count, [&](int index, int) { body(index); });
}

void ParallelBands(int count, int threads, FunctionRef<void(int, int)> body) {
  WorkerTeam team(ThreadsFor(count, threads));
  const int bands = std::min(count, team.Size() == 1 ? 1 : team.Size() * kBandsPerThread);
  const auto edge = [=](int64_t band) { return static_cast<int>(band * count / bands); };
  team.ForEach(bands, [&](int band, int) { body(edge(band), edge(band + 1)); });
}

RECERR ImgStartFunctionsParallel(int count, FunctionRef<RECERR(int)> function) {
  std::atomic<int64_t> next = 0;
  return WorkerTeam(ThreadsFor(count, kMostParallelFunctions)).Run([&](int) -> RECERR {
    for (int64_t index = next++; index < count; index = next++) {
      if (const RECERR result = function(static_cast<int>(index)); result != REC_OK) return result;
    }
    return REC_OK;
  });
}

RECERR ImgStartFunctionsParallel(FunctionRef<RECERR()> first, FunctionRef<RECERR()> second) {
  return ImgStartFunctionsParallel(2, [&](int index) { return index == 0 ? first() : second(); });
}

struct BackgroundTask::State {
  std::function<RECERR()> function;
  RECERR result = REC_OK;
  Event done;

  // What the function has captured goes with it, before anyone is told that it is over.
  void Run() { result = Contained(std::exchange(function, nullptr)); }
};

BackgroundTask::BackgroundTask() = default;

BackgroundTask::BackgroundTask(std::function<RECERR()> function) : state_(std::make_shared<State>()) {
  state_->function = std::move(function);
  WorkerTeam team(2);
  if (team.workers_.empty()) {
    state_->Run();
    state_->done.Set();
    return;
  }
  ImageWorker* worker = team.workers_.front();
  worker->Start([worker, state = state_] {
    state->Run();
    WorkerPool::Instance().GiveBack(worker);
    state->done.Set();
  });
  team.workers_.clear();
}

BackgroundTask::BackgroundTask(BackgroundTask&&) noexcept = default;

BackgroundTask& BackgroundTask::operator=(BackgroundTask&& other) noexcept {
  if (this != &other) {
    Wait();
    state_ = std::move(other.state_);
  }
  return *this;
}

BackgroundTask::~BackgroundTask() { Wait(); }

RECERR BackgroundTask::Wait() {
  const std::shared_ptr<State> state = std::move(state_);
  if (!state) return REC_OK;
  state->done.Wait();
  return state->result;
}

}  // namespace velmora
