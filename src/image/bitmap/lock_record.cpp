/*
 * Keeps count of the read, write and reserve grants on one image and answers at once whether
 * another can be given. A thread's grants of all kinds share one count in its holder entry, while
 * lock_count_ and reserve_count_ are totals for the image. Reads and writes both add to
 * lock_count_, so a writer stays the writer until that total is zero, even if its last grant is a
 * nested read.
 */
#include "image/bitmap/lock_record.h"

#include <algorithm>
#include <utility>

namespace velmora {

int ImageLockRecord::GrantsOf(uint64_t thread) const {
  const auto holder = std::ranges::find(holders_, thread, &Holder::thread);
  return holder == holders_.end() ? 0 : holder->grants;
}

void ImageLockRecord::Grant(uint64_t thread) {
  const auto holder = std::ranges::find(holders_, thread, &Holder::thread);
  if (holder == holders_.end()) {
    holders_.push_back({thread, 1});
  } else {
    ++holder->grants;
  }
}

bool ImageLockRecord::TryRead(uint64_t thread) {
  if (writer_ != kNobody && writer_ != thread) return false;
  Grant(thread);
  ++lock_count_;
  return true;
}

LockAttempt ImageLockRecord::TryWrite(uint64_t thread, bool strict) {
  const bool holds_something = GrantsOf(thread) > 0;
  // A thread that already reads and now wants to write gets kHopeless, even as the sole reader;
  // with strict it is merely refused.
  if (lock_count_ > 0 && writer_ != thread) {
    return holds_something && !strict ? LockAttempt::kHopeless : LockAttempt::kRefused;
  }
  if (!holds_something && reserver_ != kNobody) return LockAttempt::kRefused;
  Grant(thread);
  ++lock_count_;
  writer_ = thread;
  return LockAttempt::kGranted;
}

LockAttempt ImageLockRecord::TryReserve(uint64_t thread) {
  for (const uint64_t privileged : {writer_, reserver_}) {
    if (privileged != kNobody && privileged != thread) return LockAttempt::kRefused;
  }
  if (writer_ == kNobody && reserver_ == kNobody && GrantsOf(thread) > 0) return LockAttempt::kHopeless;
  Grant(thread);
  ++reserve_count_;
  reserver_ = thread;
  return LockAttempt::kGranted;
}

bool ImageLockRecord::Release(uint64_t thread) {
  const auto holder = std::ranges::find(holders_, thread, &Holder::thread);
  if (holder == holders_.end()) return false;
  // Settled before the count drops, since the entry may be erased. Reservations have a single
  // owner, so a thread with 3 grants while reserve_count_ is 2 still has a lock, and that goes
  // first.
  const bool only_reserves = reserver_ == thread && holder->grants <= reserve_count_;
  if (--holder->grants == 0) holders_.erase(holder);
  if (--(only_reserves ? reserve_count_ : lock_count_) > 0) return false;
  (only_reserves ? reserver_ : writer_) = kNobody;
  return true;
}

void ImageLockRecord::ReleaseAll(uint64_t thread) {
  for (int grants = GrantsOf(thread); grants > 0; --grants) Release(thread);
}

void ImageLockRecord::BeginFilling(uint64_t thread) {
  filling_ = true;
  writer_before_filling_ = std::exchange(writer_, thread);
}

void ImageLockRecord::EndFilling() {
  // All locks may have gone during the fetch, and then the earlier writer must not come back. The
  // exchange makes a second call do nothing.
  if (std::exchange(filling_, false)) writer_ = lock_count_ > 0 ? writer_before_filling_ : kNobody;
}

}  // namespace velmora
