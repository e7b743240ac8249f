// Threads and what they wait on. For a plain or recursive lock use the standard mutexes.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "support/critical_section.h"
#include "support/system.h"

namespace velmora {

inline constexpr int kWaitForever = -1;

// Stays signalled until it is reset.
class Event {
 public:
  void Set();
  void Reset();
  // False when the time ran out.
  bool Wait(int milliseconds = kWaitForever);
  bool IsSet() { return Wait(0); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

class Semaphore {
 public:
  explicit Semaphore(int count = 0) : count_(count) {}
  void Release(int count = 1);
  // False when the time ran out.
  bool Acquire(int milliseconds = kWaitForever);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_;
};

// A thread that starts in its creator's settings collection and is joined when the object goes. An exception that
// leaves the body is logged and ends the thread alone.
class Thread {
 public:
  Thread();
  explicit Thread(std::function<void()> body);
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  ~Thread();

  // False when the thread is still running after the time.
  bool Join(int milliseconds = kWaitForever);

  // Lets a thread that will not stop run on by itself, so its body must own all that it uses. Threads are never
  // cancelled: cancellation through a catch-all handler aborts the process.
  void Abandon();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora
