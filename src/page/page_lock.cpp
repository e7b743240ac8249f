#include "page/page_lock.h"

#include <algorithm>

#include "image/bitmap/page_mutex.h"
#include "page/page_state.h"
#include "support/error.h"
#include "support/system.h"

namespace velmora {

bool PAGELOCK::Acquire() {
  const uint64_t thread = CurrentThreadId();
  CCrS section;
  while (!Try(thread)) {
    if (!valid_) return false;
    if (!section.Wait()) {
      SetError(IMG_LOCKED_ERR);
      return false;
    }
  }
  return true;
}

int PAGELOCK::Release(int holds) {
  CCrS section;
  if (holds_left_ > 0 && CurrentThreadId() == left_by_) {
    // The holds that the former owner handed over are no longer its own to release.
    const int handed = std::min(holds, holds_left_);
    holds_left_ -= handed;
    holds -= handed;
  }
  if (holds <= 0) return count_;
  if (count_ < holds) return 0;
  count_ -= holds;
  if (count_ > 0) return count_;
  owner_ = 0;
  section.Unlock();  // so that the woken threads find it free
  CCrS::Broadcast();
  return 0;
}

bool PAGELOCK::Holds(uint64_t thread) const {
  return owner_ == thread || std::ranges::any_of(loans_, [&](const Loan& loan) { return loan.guest == thread; });
}

bool PAGELOCK::Try(uint64_t thread) {
  if (!valid_ || (count_ > 0 && !Holds(thread))) return false;
  if (count_ == 0) owner_ = thread;
  ++count_;
  return true;
}

int PAGELOCK::Undo() {
  if (count_ <= 0) return 0;
  if (--count_ == 0) owner_ = 0;
  return count_;
}

void PAGELOCK::Invalidate() {
  CCrS section;
  count_ = 0;
  valid_ = false;
  section.Unlock();
  CCrS::Broadcast();
}

bool PAGELOCK::Lend(uint64_t holder, uint64_t guest) {
  CCrS section;
  if (!valid_ || count_ <= 0 || !Holds(holder) || Holds(guest)) return false;
  loans_.push_back({guest, count_, holder});
  return true;
}

void PAGELOCK::EndLoan(uint64_t guest) {
  CCrS section;
  if (guest == taken_by_) {
    taken_by_ = 0;
    if (owner_ != guest) return;
    count_ = 0;
    owner_ = 0;
    section.Unlock();
    CCrS::Broadcast();
    return;
  }
  const auto loan = std::ranges::find(loans_, guest, &Loan::guest);
  if (loan == loans_.end()) return;
  count_ = std::min(count_, loan->count_before);
  loans_.erase(loan);
}

bool PAGELOCK::HandOver(uint64_t guest) {
  CCrS section;
  const auto loan = std::ranges::find(loans_, guest, &Loan::guest);
  if (!valid_ || count_ <= 0 || loan == loans_.end() || !Holds(loan->holder)) return false;
  const uint64_t holder = loan->holder;
  int holders_holds = loan->count_before;
  loans_.erase(loan);
  // A holder that is itself a guest, a worker that handed on part of its job, gives up the guest while its own lender
  // still holds the lock: those holds are the lender's to release, and the holder's loan ends here.
  if (const auto lent = std::ranges::find(loans_, holder, &Loan::guest); holder != owner_ && lent != loans_.end()) {
    holders_holds = lent->count_before;
    loans_.erase(lent);
  }
  // While an earlier hand-over holds, the holds that its former owner has still to release stay with it.
  if (holds_left_ == 0 || owner_ != taken_by_) {
    left_by_ = owner_;
    holds_left_ = holders_holds;
  }
  taken_by_ = guest;
  owner_ = guest;
  return true;
}

bool CPage::Lock() const { return state_->lock.Acquire(); }
int CPage::Unlock() const { return state_->lock.Release(); }
bool CPage::TryLock(uint64_t thread) const { return state_->lock.Try(thread); }
int CPage::UndoLock() const { return state_->lock.Undo(); }
uint64_t CPage::GetTid() const { return state_->lock.Owner(); }
bool CPage::LendLock(uint64_t holder, uint64_t guest) const { return state_->lock.Lend(holder, guest); }
void CPage::EndLockLoan(uint64_t guest) const { state_->lock.EndLoan(guest); }
bool CPage::HandOverLock(uint64_t guest) const { return state_->lock.HandOver(guest); }

bool CPage::Wait(CCrS& held, unsigned milliseconds) { return held.Wait(static_cast<int>(milliseconds)); }
void CPage::Broadcast() { CCrS::Broadcast(); }

PageLock::PageLock(const CPage& page) : page_(page) {
  if (!page.Lock()) ThrowError(IMG_LOCKED_ERR);
}

PageLockLoan::PageLockLoan(const CPage& page, uint64_t holder)
    : page_(page), guest_(CurrentThreadId()), lent_(page.LendLock(holder, guest_)) {}

PageLockLoan::~PageLockLoan() {
  if (lent_) page_.EndLockLoan(guest_);
}

}  // namespace velmora
