// Keeps loaded recognisers for the threads that read, since a load costs as much as reading a few lines, and bounds
// how many are loaded at once, since each holds its model and working memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/threads.h"

namespace velmora::reader {

// How long a recogniser that nobody reads with stays loaded. Pages read one after another leave far shorter gaps
// between their lines and blocks.
constexpr auto kIdleLife = std::chrono::seconds(10);

// What the pool keeps of each recogniser beside the recogniser itself.
struct PoolEntry {
  std::string key;  // what it was loaded for: its languages, and for some its mode
  std::thread::id last_reader;
  std::chrono::steady_clock::time_point idle_since;
};

// `Copy` derives from PoolEntry; `load(key)` makes one and may throw. No more are loaded than the limit; a thread that
// finds none free waits for one, and an idle one of another key makes room for the key that is wanted, the longest idle
// first. With an idle life, those idle for longer are freed.
template <typename Copy>
class RecognizerPool {
 public:
  using Loader = std::unique_ptr<Copy> (*)(const std::string& key);
  using Clock = std::chrono::steady_clock;

  // The longest that the longest reading takes: one that is not given back in good time may be held by a worker that
  // hangs, which must not stop the others.
  static constexpr auto kPatience = std::chrono::seconds(10);

  explicit RecognizerPool(Loader load, Clock::duration idle_life = Clock::duration::zero())
      : load_(load), idle_life_(idle_life) {}

  ~RecognizerPool() { StopSweeping(); }
  RecognizerPool(const RecognizerPool&) = delete;
  RecognizerPool& operator=(const RecognizerPool&) = delete;

  std::unique_ptr<Copy> Take(const std::string& key) {
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto found = FindIdle(key);
      if (found != idle_.end()) {
        std::unique_ptr<Copy> copy = std::move(*found);
        idle_.erase(found);
        return copy;
      }
      std::unique_ptr<Copy> unwanted;
      if (loaded_ >= limit_ && !idle_.empty()) {
        unwanted = std::move(idle_.front());
        idle_.erase(idle_.begin());
        --loaded_;
      }
      if (loaded_ < limit_ || (!unwanted && returned_.wait_for(lock, kPatience) == std::cv_status::timeout)) {
        ++loaded_;
        lock.unlock();
        unwanted.reset();
        return LoadCounted(key);
      }
    }
  }

  void Return(std::unique_ptr<Copy> copy) {
    copy->last_reader = std::this_thread::get_id();
    copy->idle_since = Clock::now();
    {
      const std::lock_guard lock(mutex_);
      if (loaded_ > limit_) {
        --loaded_;
      } else {
        idle_.push_back(std::move(copy));
        KeepSweeping();
      }
    }
    returned_.notify_all();
  }

  // The copies loaded, idle or in use.
  int Loaded() {
    const std::lock_guard lock(mutex_);
    return loaded_;
  }

  // Frees the idle copy that `reader` read with last, if there is one.
  void ReleaseOf(std::thread::id reader) {
    std::unique_ptr<Copy> released;
    {
      const std::lock_guard lock(mutex_);
      const auto found = std::ranges::find(idle_, reader, &Copy::last_reader);
      if (found == idle_.end()) return;
      released = std::move(*found);
      idle_.erase(found);
      --loaded_;
    }
    returned_.notify_all();
  }

  // Lets no more than `copies` be loaded at once; the idle ones beyond are freed now, those in use as they come back.
  void Limit(int copies) {
    std::vector<std::unique_ptr<Copy>> released;
    {
      const std::lock_guard lock(mutex_);
      limit_ = std::max(copies, 1);
      while (loaded_ > limit_ && !idle_.empty()) {
        released.push_back(std::move(idle_.front()));
        idle_.erase(idle_.begin());
        --loaded_;
      }
    }
    returned_.notify_all();
  }

  // Frees the copies that are not in use. The sweeper then has nothing to sweep, and has ended when this returns.
  void Clear() {
    std::vector<std::unique_ptr<Copy>> released;
    Thread sweeper;
    {
      const std::lock_guard lock(mutex_);
      loaded_ -= static_cast<int>(idle_.size());
      released.swap(idle_);
      sweeper = std::move(sweeper_);
    }
    returned_.notify_all();
    swept_.notify_all();
    sweeper.Join();
  }

  // Ends the sweeper, which is not started again, and waits for it: idle copies stay until they are taken, limited or
  // cleared.
  void StopSweeping() {
    Thread sweeper;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      sweeper = std::move(sweeper_);
    }
    swept_.notify_all();
    sweeper.Join();
  }

 private:
  // The one that this thread read with last, if it is idle, else the longest idle. A recogniser keeps its working
  // memory from reading to reading, and the allocator keeps memory for each thread, so a recogniser that wanders from
  // thread to thread spreads its memory over all of them.
  typename std::vector<std::unique_ptr<Copy>>::iterator FindIdle(const std::string& key) {
    const auto own = std::ranges::find_if(idle_, [&](const std::unique_ptr<Copy>& copy) {
      return copy->key == key && copy->last_reader == std::this_thread::get_id();
    });
    return own != idle_.end() ? own : std::ranges::find(idle_, key, &Copy::key);
  }

  // A failed load gives its place back.
  std::unique_ptr<Copy> LoadCounted(const std::string& key) {
    try {
      std::unique_ptr<Copy> copy = load_(key);
      copy->key = key;
      return copy;
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        --loaded_;
      }
      returned_.notify_all();
      throw;
    }
  }

  // Starts the thread that frees the copies idle beyond their life, unless it runs; it ends when none is idle. One that
  // has ended is joined first, which is at once, as it has let go of the lock for good.
  void KeepSweeping() {
    if (idle_life_ == Clock::duration::zero() || sweeping_ || stopping_) return;
    try {
      sweeper_ = Thread([this] { Sweep(); });
      sweeping_ = true;
    } catch (const std::system_error&) {
      // The copies stay until they are taken, limited or cleared.
    }
  }

  void Sweep() {
    std::unique_lock lock(mutex_);
    while (!idle_.empty() && !stopping_) {
      // The idle copies are in the order in which they came back, so the first is the one that expires first.
      const Clock::time_point expiry = idle_.front()->idle_since + idle_life_;
      if (Clock::now() < expiry) {
        swept_.wait_until(lock, expiry);
        continue;
      }
      std::unique_ptr<Copy> expired = std::move(idle_.front());
      idle_.erase(idle_.begin());
      --loaded_;
      lock.unlock();
      expired.reset();
      returned_.notify_all();
      lock.lock();
    }
    sweeping_ = false;
  }

  const Loader load_;
  const Clock::duration idle_life_;  // zero: idle copies stay
  std::mutex mutex_;
  std::condition_variable returned_;
  std::condition_variable swept_;            // wakes the sweeper early
  std::vector<std::unique_ptr<Copy>> idle_;  // the longest idle first
  int loaded_ = 0;                           // idle or in use
  int limit_ = 1;
  bool sweeping_ = false;
  bool stopping_ = false;
  Thread sweeper_;  // joined before another starts, and when the pool is cleared or stops sweeping
};

}  // namespace velmora::reader
