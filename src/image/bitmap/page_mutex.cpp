/*
 * Wraps one process-wide recursive mutex in scope objects that remember whether they hold it. A
 * thread may nest several of them, each counting as one hold, and all waits share the one
 * condition beside the mutex.
 */
#include "image/bitmap/page_mutex.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace velmora {
namespace {

struct PageMonitor {
  std::recursive_mutex mutex;
  std::condition_variable_any released;
};

// Never destroyed, because images with static storage take the mutex at exit.
PageMonitor& Monitor() {
  static auto* monitor = new PageMonitor;
  return *monitor;
}

}  // namespace

CCrS::CCrS() { Lock(); }

CCrS::~CCrS() {
  if (owns_) Monitor().mutex.unlock();
}

void CCrS::Lock() {
  if (owns_) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                            "unique_lock::lock: already locked");
  }
  Monitor().mutex.lock();
  owns_ = true;
}

void CCrS::Unlock() {
  if (!owns_) {
    throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                            "unique_lock::unlock: not locked");
  }
  owns_ = false;
  Monitor().mutex.unlock();
}

// The wait unlocks the recursive mutex just once, so with an outer hold no other thread could get
// in to release anything. True can also mean a spurious wake.
bool CCrS::Wait(int milliseconds) {
  if (!owns_) return false;
  PageMonitor& monitor = Monitor();
  return monitor.released.wait_for(monitor.mutex, std::chrono::milliseconds(milliseconds)) != std::cv_status::timeout;
}

void CCrS::Broadcast() { Monitor().released.notify_all(); }

}  // namespace velmora
