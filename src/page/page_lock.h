#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace velmora {

// The recursive lock of one page. Any thread may release it. Its waiters share one condition with those of all other
// pages and images (CCrS).
class PAGELOCK {
 public:
  // False, with IMG_LOCKED_ERR recorded, after a whole waiting slice in which no lock was released anywhere.
  bool Acquire();
  // Returns the holds left; releasing more than are held changes nothing.
  int Release(int holds = 1);

  // For a caller that holds the global mutex.
  bool Try(uint64_t thread);
  int Undo();

  uint64_t Owner() const { return owner_; }
  // Makes every waiting and later acquisition fail.
  void Invalidate();

  // While `holder` holds the lock, `guest` may take it too: the holder hands its work to the guest's thread and waits
  // for it. A guest may lend it on in turn. False, and nothing lent, when `holder` does not hold the lock.
  bool Lend(uint64_t holder, uint64_t guest);
  // Takes back what the guest still holds, so that a guest that never ends cannot keep the page.
  void EndLoan(uint64_t guest);
  // The holder stops waiting for a guest that is still at work on the page: the guest becomes the owner, and the
  // holder's holds pass to it, so that the holder's releases leave the lock held and the page's next user waits until
  // the guest's EndLoan. The holder may itself be a guest: its loan then ends, and its lender's holds pass on too.
  // False, and nothing changed, when `guest` has no loan from a thread that holds the lock.
  bool HandOver(uint64_t guest);

 private:
  struct Loan {
    uint64_t guest;
    int count_before;
    uint64_t holder;
  };
  bool Holds(uint64_t thread) const;

  std::atomic<uint64_t> owner_ = 0;
  int count_ = 0;
  bool valid_ = true;
  std::vector<Loan> loans_;  // mostly empty: only while a call waits for a worker of its own
  // After a hand-over: the guest that took the lock, and the former owner with the holds that it will still release.
  uint64_t taken_by_ = 0;
  uint64_t left_by_ = 0;
  int holds_left_ = 0;
};

}  // namespace velmora
