// Taking a page together with its images. The page comes first, then the images by ascending slot, and only ever by
// attempts: no thread waits for an image while it holds a page that the image's holder may need.
#include "page/images/held_images.h"

#include <algorithm>

#include "image/bitmap/page_mutex.h"
#include "image/image.h"
#include "page/page_state.h"
#include "support/system.h"

namespace velmora {
namespace {

bool IsLockableSlot(IMAGEINDEX ii) { return IsImageSlot(ii) || ii == II_NOISEMAP; }

// The constructor has already recorded the error when this fails. On success Keep makes the
// destructor release nothing, so the page and each distinct image stay locked until the caller
// unlocks them, for a run of slots through UnLockPageAndImageAfter.
RECERR HoldForCaller(const CPage& page, IMAGEINDEX first, IMAGEINDEX last) {
  HeldImages held(page, first, last);
  if (!held) return IMG_LOCKED_ERR;
  held.Keep();
  return REC_OK;
}

// An empty slot counts as granted, which leaves the caller with the page alone. A refused read can
// always be tried again; only a write attempt can come back hopeless.
LockAttempt TryImage(const CImage* image, uint64_t thread, bool write) {
  if (!image) return LockAttempt::kGranted;
  if (write) return image->TryLockForWrite(thread, false);
  return image->TryLockForRead(thread) ? LockAttempt::kGranted : LockAttempt::kRefused;
}

}  // namespace

HeldImages::HeldImages(const CPage& page, IMAGEINDEX first, IMAGEINDEX last) : page_(page) {
  CCrS section;
  // Another round follows only while the last one was busy and Wait allows it. A hopeless round
  // ends the loop at once.
  Round round = TryRound(first, last);
  while (round == Round::kBusy && section.Wait()) round = TryRound(first, last);
  held_ = round == Round::kTaken;
  if (!held_) SetImgErrorCode(IMG_LOCKED_ERR);
}

// All or nothing.
HeldImages::Round HeldImages::TryRound(IMAGEINDEX first, IMAGEINDEX last) {
  const uint64_t thread = CurrentThreadId();
  if (!page_.TryLock(thread)) return Round::kBusy;
  size_t taken = 0;
  for (int slot = first; slot <= last; ++slot) {
    CImage* image = page_.State().images[static_cast<IMAGEINDEX>(slot)];
    // Slots may share an image. It is locked once here, because the destructor unlocks each entry
    // of images_ once.
    if (!image || std::ranges::count(images_, image)) continue;
    bool can_wait = true;
    if (image->TryLock(&can_wait)) {
      images_[taken++] = image;
      continue;
    }
    // Everything taken in this round goes back before the thread waits, and the array is cleared
    // so that the next round does not skip these images as already held.
    for (size_t i = 0; i < taken; ++i) images_[i]->UndoLock();
    images_.fill(nullptr);
    page_.UndoLock();
    // With an outer hold on the page, this thread could be waiting for one that waits for it.
    const bool in_the_way = page_.GetTid() == thread && image->GetMyLockCounter() == 0;
    return can_wait && !in_the_way ? Round::kBusy : Round::kHopeless;
  }
  return Round::kTaken;
}

// After Keep, or when the holds were never obtained, held_ is false and nothing is unlocked.
// Otherwise the images are released before the page, the reverse of the order of taking.
HeldImages::~HeldImages() {
  if (!held_) return;
  for (const CImage* image : images_) {
    if (image) image->UnlockBitmapFor();
  }
  page_.Unlock();
}

void HeldImages::Destroy(CImage* image) {
  // The entry is cleared first, or the destructor would unlock an image that has been deleted.
  std::ranges::replace(images_, image, nullptr);
  image->SetParentPage(nullptr);
  delete image;
}

RECERR CPage::LockPageAndImage(IMAGEINDEX ii) const {
  return IsLockableSlot(ii) ? HoldForCaller(*this, ii, ii) : SetError(API_PARAMETER_ERR);
}

RECERR CPage::LockPageAndImageAfter(IMAGEINDEX ii) const {
  return IsImageSlot(ii) ? HoldForCaller(*this, ii, LastDerivedSlot(ii)) : SetError(API_PARAMETER_ERR);
}

// Reads the slots again instead of remembering what was locked, so they must still hold the same
// images as when LockPageAndImageAfter returned. A shared image is unlocked once, as it was locked
// once.
void CPage::UnLockPageAndImageAfter(IMAGEINDEX ii) const {
  std::array<const CImage*, II_SIZE> released{};
  for (int slot = ii; IsImageSlot(ii) && slot <= LastDerivedSlot(ii); ++slot) {
    const CImage* image = state_->images[static_cast<IMAGEINDEX>(slot)];
    if (!image || std::ranges::count(released, image)) continue;
    image->UnlockBitmapFor();
    released[slot] = image;
  }
  Unlock();
}

RECERR CPage::LockPageAndImage(IMAGEINDEX ii, bool write) const {
  if (!IsLockableSlot(ii)) return SetError(API_PARAMETER_ERR);
  const uint64_t thread = CurrentThreadId();
  CCrS section;
  do {
    // In a do loop, continue goes on to the condition, so a busy page leads to Wait and not
    // straight to another attempt.
    if (!TryLock(thread)) continue;
    const LockAttempt attempt = TryImage(state_->images[ii], thread, write);
    if (attempt == LockAttempt::kGranted) return REC_OK;
    UndoLock();
    if (attempt == LockAttempt::kHopeless) break;
  } while (section.Wait());
  return SetImgErrorCode(IMG_LOCKED_ERR);
}

bool CPage::TryLockPageAndImage(IMAGEINDEX ii) const {
  if (!IsLockableSlot(ii) || !Lock()) return false;
  const CImage* image = state_->images[ii];
  return image && image->TryLock();
}

// On return only the image is still locked, not the page. An empty slot also gives null, and then
// no lock is left behind.
CImage* CPage::LockAndGetImage(IMAGEINDEX ii, bool write) const {
  if (Failed(LockPageAndImage(ii, write))) return nullptr;
  CImage* image = state_->images[ii];
  Unlock();
  return image;
}

void CPage::UnlockThreadLocks(uint64_t thread) {
  CCrS section;
  for (const IMAGEINDEX ii : kImageSlots) {
    if (const CImage* image = state_->images.Distinct(ii)) image->UnLockThreadLocks(thread);
  }
  // The section is left before the broadcast, so that the threads it wakes do not run into it.
  section.Unlock();
  Broadcast();
}

}  // namespace velmora
