// The image worker pool: a thread for each processor beyond the first. The caller always does a share of the work, so
// everything here also runs when no worker is free or the pool is not started. Workers run in the caller's settings
// collection and take no image locks: the caller takes them first.
#pragma once

#include <velmora/types.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/function_ref.h"

namespace velmora {

class ImageWorker;

// As the number of threads wanted: as many as the settings allow, and what most operations ask for.
inline constexpr int kAllThreads = 0;
inline constexpr int kUsualThreads = 16;

// One thread for an area too small to repay waking others.
constexpr int ThreadsForArea(int width, int height, int64_t smallest_shared = 90000) {
  return int64_t{width} * height < smallest_shared ? 1 : kUsualThreads;
}

// Calls `body` for each index in [0, count), in no fixed order. An exception is thrown again on the calling thread.
void ParallelFor(int count, int threads, FunctionRef<void(int index)> body);

// The same over bands [begin, end) that cover [0, count), for bodies that set up scratch space or are very short. Where
// the bands are cut depends on the number of threads.
void ParallelBands(int count, int threads, FunctionRef<void(int begin, int end)> body);

// Reserved workers and the calling thread. Workers that were not started go back to the pool with the team.
class WorkerTeam {
 public:
  WorkerTeam() = default;
  explicit WorkerTeam(int wanted);
  WorkerTeam(WorkerTeam&&) noexcept = default;
  WorkerTeam& operator=(WorkerTeam&&) = delete;
  ~WorkerTeam();

  // The number of threads, the caller included.
  int Size() const { return static_cast<int>(workers_.size()) + 1; }

  // ParallelFor on this team; `member` (below Size()) selects the scratch state of the thread that runs the index.
  void ForEach(int count, FunctionRef<void(int index, int member)> body);

  // Runs `part` once for each member, the last on the calling thread. The result is the caller's if that is not zero,
  // else the first such of the workers. An exception counts as API_EXCEPTION_ERR.
  RECERR Run(FunctionRef<RECERR(int member)> part);

 private:
  friend class BackgroundTask;
  std::vector<ImageWorker*> workers_;
};

inline WorkerTeam ImgEnterMultiThread(int wanted) { return WorkerTeam(wanted); }

// Runs the functions side by side. A thread takes no further one after a result other than zero, which is returned.
RECERR ImgStartFunctionsParallel(FunctionRef<RECERR()> first, FunctionRef<RECERR()> second);
RECERR ImgStartFunctionsParallel(int count, FunctionRef<RECERR(int index)> function);

// A function that runs on a worker, or at once when none is free. The destructor waits for it.
class BackgroundTask {
 public:
  BackgroundTask();
  explicit BackgroundTask(std::function<RECERR()> function);
  BackgroundTask(BackgroundTask&&) noexcept;
  BackgroundTask& operator=(BackgroundTask&&) noexcept;
  ~BackgroundTask();

  // True from the start until Wait.
  explicit operator bool() const { return state_ != nullptr; }

  // The function's result, API_EXCEPTION_ERR for an exception, and 0 when there is nothing to wait for.
  RECERR Wait();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

inline BackgroundTask StartPara(std::function<RECERR()> function) { return BackgroundTask(std::move(function)); }
inline RECERR WaitPara(BackgroundTask& task) { return task.Wait(); }

// For the start and stop of the image layer.
void StartWorkerPool(int processors);
void StopWorkerPool();

}  // namespace velmora
