// The one recursive mutex that guards every page lock and image lock, and the one condition on which all of them wait.
#pragma once

namespace velmora {

// A wait for a lock fails after this long without any release in the process.
inline constexpr int kLockWaitMilliseconds = 30000;

// Holds the mutex for a scope. Locking twice or unlocking twice throws std::system_error.
class [[nodiscard]] CCrS {
 public:
  CCrS();
  ~CCrS();
  CCrS(const CCrS&) = delete;
  CCrS& operator=(const CCrS&) = delete;

  void Lock();
  void Unlock();

  // Lets go of the mutex until the next Broadcast; false when the time ran out first. This must be the thread's only
  // hold on the mutex.
  bool Wait(int milliseconds = kLockWaitMilliseconds);

  // Wakes every waiter, each of which then looks at its own lock again.
  static void Broadcast();

 private:
  bool owns_ = false;
};

}  // namespace velmora
