/*
 * Builds a waitable flag and a counter from a mutex and a condition variable each, and runs
 * threads whose end can be awaited with a time limit. A new thread signals a shared Event as its
 * last step; Join waits for that, and destroying the State then joins the thread itself.
 */
#include "support/threads.h"

#include <array>
#include <chrono>
#include <thread>

#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

template <class Ready>
bool WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, int milliseconds, Ready ready) {
  // Zero milliseconds only tests the condition, which is how IsSet polls.
  if (milliseconds >= 0) return ready() || changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  changed.wait(lock, ready);
  return true;
}

std::recursive_mutex& MutexOf(Section section) {
  // The highest Section value must stay kVoting, or the index runs past the array.
  static constinit std::array<std::recursive_mutex, static_cast<size_t>(Section::kVoting) + 1> mutexes;
  return mutexes[static_cast<size_t>(section)];
}

}  // namespace

void Event::Set() {
  const std::lock_guard lock(mutex_);
  set_ = true;
  changed_.notify_all();
}

void Event::Reset() {
  const std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::Wait(int milliseconds) {
  std::unique_lock lock(mutex_);
  return WaitUntil(changed_, lock, milliseconds, [this] { return set_; });
}

void Semaphore::Release(int count) {
  const std::lock_guard lock(mutex_);
  count_ += count;
  changed_.notify_all();
}

bool Semaphore::Acquire(int milliseconds) {
  std::unique_lock lock(mutex_);
  if (!WaitUntil(changed_, lock, milliseconds, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

struct Thread::State {
  ~State() {
    if (thread.joinable()) thread.join();
  }
  // Shared with the running thread, which may still set it after Abandon has destroyed this State.
  std::shared_ptr<Event> ended = std::make_shared<Event>();
  std::thread thread;
};

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;
Thread& Thread::operator=(Thread&&) noexcept = default;
Thread::~Thread() = default;

Thread::Thread(std::function<void()> body) : state_(std::make_unique<State>()) {
  // The id is read here, in the creating thread, because it is thread-local.
  state_->thread = std::thread([body = std::move(body), ended = state_->ended, sid = RmGetSID()] {
    RmSetSID(sid);
    try {
      body();
    } catch (...) {
      LogError(LogModule::kKernel, "A thread ended with the exception 0x%x", CodeOfCurrentException());
    }
    ended->Set();
  });
}

bool Thread::Join(int milliseconds) {
  if (state_ && !state_->ended->Wait(milliseconds)) return false;
  state_.reset();
  return true;
}

void Thread::Abandon() {
  // Detaching comes first, since ~State would otherwise join and block until the body ends.
  if (state_) state_->thread.detach();
  state_.reset();
}

SectionLock::SectionLock(Section section) : section_(section) { MutexOf(section_).lock(); }

SectionLock::~SectionLock() { MutexOf(section_).unlock(); }

}  // namespace velmora
