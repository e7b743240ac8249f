#pragma once

#include <vector>

#include "image/image.h"

namespace velmora {

// Who holds what on one image. Nothing here waits, and all of it runs under the page mutex.
class ImageLockRecord {
 public:
  static constexpr uint64_t kNobody = 0;

  bool TryRead(uint64_t thread);
  LockAttempt TryWrite(uint64_t thread, bool strict);
  LockAttempt TryReserve(uint64_t thread);

  // Gives back one grant, locks before reservations. True when that may let a waiter through.
  bool Release(uint64_t thread);
  void ReleaseAll(uint64_t thread);

  int LockCount() const { return lock_count_; }
  int GrantsOf(uint64_t thread) const;
  bool IsWriter(uint64_t thread) const { return writer_ == thread; }

  // While a thread fetches the pixels it counts as the writer, whatever its grant, so that other readers wait.
  bool IsFilling() const { return filling_; }
  void BeginFilling(uint64_t thread);
  void EndFilling();

 private:
  struct Holder {
    uint64_t thread;
    int grants;  // locks and reservations
  };

  void Grant(uint64_t thread);

  std::vector<Holder> holders_;
  int lock_count_ = 0;
  int reserve_count_ = 0;
  uint64_t writer_ = kNobody;
  uint64_t reserver_ = kNobody;
  bool filling_ = false;
  uint64_t writer_before_filling_ = kNobody;
};

}  // namespace velmora
