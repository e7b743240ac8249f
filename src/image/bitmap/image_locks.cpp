// Waiting for an image's locks, and what a grant brings with it: fetching the pixels and making them private.
#include <utility>

#include "core/tunables/tunable.h"
#include "image/bitmap/lock_record.h"
#include "image/bitmap/page_mutex.h"
#include "image/bitmap/shared_bitmap.h"
#include "image/ports.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr int kPatienceBeforeForceMilliseconds = 10000;

// Threshold files may set it, so it is known by name; the locks do not read it.
INT_THRESHOLD img_lock_test("img_lock_test", 0);

// The page's port, or null for an image that lies in no page.
const ImageOwnerPort* PortOf(const CPage* page) { return page ? ImageOwner() : nullptr; }

// The image's holder may be waiting for the page, so the page's holder must not wait for the image.
bool CallerHoldsPage(const CPage* page) {
  const ImageOwnerPort* owner = PortOf(page);
  return owner && owner->LockingThread(*page) == CurrentThreadId();
}

}  // namespace

bool CImage::WaitForGrant(CCrS& section, bool write) const {
  const uint64_t thread = CurrentThreadId();
  // Waking up promises nothing: Broadcast names no image, and another thread may have been
  // quicker, so the attempt is repeated after each wait.
  while (true) {
    if (write) {
      const LockAttempt attempt = locks_->TryWrite(thread, false);
      // A hopeless attempt ends the wait at once, and the error code is then left to the caller.
      if (attempt != LockAttempt::kRefused) return attempt == LockAttempt::kGranted;
    } else if (locks_->TryRead(thread)) {
      return true;
    }
    if (CallerHoldsPage(page_) || !section.Wait()) return SetImgErrorCodeB(IMG_LOCKED_ERR);
  }
}

// Expects the write grant to be held already and section to be locked, and returns with section
// locked again.
bool CImage::MakePixelsPrivate(CCrS& section) {
  if (!loaded_ || !HasPixels()) return true;
  const bool is_view = pixels_ && pixels_ != buffer_->GetData().data();
  if (CSharedBitmap::IsSoleOwner(buffer_) && !is_view) return true;

  // Copying a large image takes time, so other threads may use the mutex meanwhile; the write
  // grant keeps this image for the caller.
  section.Unlock();
  const ScopeExit relock([&] { section.Lock(); });
  try {
    // With share false the constructor goes to CopyPixels. The copy has the same layout as this
    // image, so moving its pixels over is enough.
    CImage copy(*this, false, false);
    TakePixels(copy);
    return true;
  } catch (...) {
    return SetImgErrorCodeB(CodeOfCurrentException());
  }
}

bool CImage::FillIfNeeded(CCrS& section) {
  CPage* page = page_;
  const ImageOwnerPort* owner = PortOf(page);
  // A lock granted while a fill is under way goes on without a second fetch; otherwise a fetch
  // that locks this same image would start itself again.
  if (!owner || locks_->IsFilling()) return true;
  // A loaded image is fetched again only if it has no pixels and the port has a data stream for
  // it.
  if (loaded_ && (HasPixels() || !owner->HasDataStreamFor(*page, *this))) return true;

  // The mark is set before the mutex is opened, so that no other thread can start a second fetch
  // in between.
  locks_->BeginFilling(CurrentThreadId());
  section.Unlock();
  // Runs on each way out, exceptions included. The mutex comes back first, since the caller goes
  // on using section, and the waiters are woken after the mark is gone.
  const ScopeExit finish([&] {
    section.Lock();
    locks_->EndFilling();
    CCrS::Broadcast();
  });
  try {
    const ImageOwnerPort::Fetched fetched = owner->FetchPixels(*page, *this);
    if (!fetched.image) return false;
    TakeLayout(*fetched.image);
    TakePixels(*fetched.image);
    // Pixels from a data stream bring their palette and padding value along. Other pixels leave
    // the palette alone, and the image then counts as unchanged.
    if (fetched.from_data_stream) {
      palette_ = std::move(fetched.image->palette_);
      padding_value_ = fetched.image->padding_value_;
    } else {
      changed_ = palette_changed_ = false;
    }
    loaded_ = true;
    return true;
  } catch (...) {
    return SetImgErrorCodeB(CodeOfCurrentException());
  }
}

// The order is grant, fetch, check for pixels, private copy, notice of the change. A failure at
// any step before the notice gives the grant back.
bool CImage::LockImg(bool write, bool need_bitmap) const {
  if (write && write_protected_) return SetImgErrorCodeB(IMG_LOCKED_ERR);
  // Fetching the pixels or copying them leaves the image as its holders know it.
  CImage& self = const_cast<CImage&>(*this);
  {
    CCrS section;
    if (!WaitForGrant(section, write)) return SetImgErrorCodeB(IMG_LOCKED_ERR);
    // On failure this runs while section still holds the mutex, and UnlockBitmapFor enters it
    // again, so CCrS has to allow nested entry by one thread.
    ScopeExit give_back([&] { UnlockBitmapFor(); });
    if (!self.FillIfNeeded(section)) return false;
    if (need_bitmap ? !HasBitmap() : !HasPixels()) return SetImgErrorCodeB(IMG_NOPIXELS_ERR);
    if (write && !self.MakePixelsPrivate(section)) return false;
    give_back.Dismiss();
  }
  // The port is called after the mutex is left. The change is announced when the write lock is
  // granted, before the caller has altered a pixel.
  if (write) self.OnImageChanged();
  return true;
}

bool CImage::LockImgFor(bool write) const { return LockImg(write, false); }

// A write grant for the description alone: no pixels are fetched or copied, no change is
// announced, and write protection is not looked at.
bool CImage::Lock() const {
  CCrS section;
  return WaitForGrant(section, true);
}

bool CImage::Reserve() const {
  CCrS section;
  while (true) {
    const LockAttempt attempt = locks_->TryReserve(CurrentThreadId());
    if (attempt != LockAttempt::kRefused) return attempt == LockAttempt::kGranted;
    if (!section.Wait()) return SetImgErrorCodeB(IMG_LOCKED_ERR);
  }
}

// Does not return until the grant is there. Once the patience is used up, the whole lock record is
// replaced by a fresh one and the attempt is repeated, so grants of other threads are forgotten.
void CImage::ForceLock() {
  CCrS section;
  const int64_t deadline = RecGetTime() + kPatienceBeforeForceMilliseconds;
  while (locks_->TryWrite(CurrentThreadId(), true) != LockAttempt::kGranted) {
    // The time left is worked out anew after each wake-up: woken after 4000 of the 10000
    // milliseconds, the thread waits at most 6000 more.
    if (const int64_t left = deadline - RecGetTime(); left > 0) {
      section.Wait(static_cast<int>(left));
    } else {
      *locks_ = {};
      loaded_ = true;
    }
  }
}

void CImage::UnlockBitmapFor() const { UnlockBitmapFor(CurrentThreadId()); }

// The thread is a parameter because an ImageLock may be moved and released on another thread than
// the one that was granted the lock.
void CImage::UnlockBitmapFor(uint64_t thread) const {
  const CCrS section;
  if (locks_->Release(thread)) CCrS::Broadcast();
}

bool CImage::TryLock(bool* can_wait) const {
  const LockAttempt attempt = TryLockForWrite(CurrentThreadId(), false);
  // can_wait tells a refusal that may pass from one that waiting cannot cure.
  if (can_wait) *can_wait = attempt != LockAttempt::kHopeless;
  return attempt == LockAttempt::kGranted;
}

bool CImage::TryLockForRead() const { return TryLockForRead(CurrentThreadId()); }

bool CImage::TryLockForRead(uint64_t thread) const {
  const CCrS section;
  return locks_->TryRead(thread);
}

// Does not wait for a grant, but may still spend time fetching the pixels. If the fetch fails, the
// grant is given back.
bool CImage::TryLockBitmapForRead() const {
  CCrS section;
  if (!locks_->TryRead(CurrentThreadId())) return false;
  if (const_cast<CImage&>(*this).FillIfNeeded(section)) return true;
  UnlockBitmapFor();
  return false;
}

LockAttempt CImage::TryLockForWrite(uint64_t thread, bool strict) const {
  const CCrS section;
  return locks_->TryWrite(thread, strict);
}

LockAttempt CImage::TryReserve(uint64_t thread) const {
  const CCrS section;
  return locks_->TryReserve(thread);
}

// Unlike UnlockBitmapFor, this wakes no waiting thread.
void CImage::UndoLock() const {
  const CCrS section;
  locks_->Release(CurrentThreadId());
}

void CImage::UnLockThreadLocks(uint64_t thread) const {
  const CCrS section;
  locks_->ReleaseAll(thread);
}

int CImage::GetLockCounter() const {
  const CCrS section;
  return locks_->LockCount();
}

int CImage::GetMyLockCounter() const {
  const CCrS section;
  return locks_->GrantsOf(CurrentThreadId());
}

ImagePtr CImage::Copy(bool description_only) const {
  const CPage* page = page_;
  // For such a page the copy is made without a lock and so without a fetch; the constructor
  // returns before it asks for a grant on the source.
  const bool geometry_only = PortOf(page) && PortOf(page)->HoldsGeometryOnly(*page);
  // Declared outside the branch so that the lock lasts until the copy is made.
  ImageLock reading;
  if (!geometry_only) {
    reading = ImageLock(*this, ImageLock::Kind::kReadLines);
    if (!reading) return nullptr;
  }
  try {
    return std::make_unique<CImage>(*this, description_only || geometry_only, true);
  } catch (const RECERR code) {
    // Only a RECERR becomes a null result here; other exceptions pass on to the caller.
    LogError(LogModule::kImage, "CImage::Copy RECERR exception!!!");
    SetImgErrorCode(code);
    return nullptr;
  }
}

ImageLock::ImageLock(const CImage& image, Kind kind) {
  bool granted = false;
  switch (kind) {
    case Kind::kRead: granted = image.LockBitmapFor(false); break;
    case Kind::kWrite: granted = image.LockBitmapFor(true); break;
    case Kind::kReadLines: granted = image.LockImgFor(false); break;
    // Lock can fail without setting an error code, when the attempt is hopeless, so the code is
    // set here.
    case Kind::kDescription: granted = image.Lock() || SetImgErrorCodeB(IMG_LOCKED_ERR); break;
  }
  // image_ stays null after a refusal, and Release then does nothing.
  if (!granted) return;
  image_ = &image;
  thread_ = CurrentThreadId();
}

ImageLock::ImageLock(ImageLock&& other) noexcept { *this = std::move(other); }

ImageLock& ImageLock::operator=(ImageLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is given back before the other's is taken over. The other is left
    // empty, so one grant is never released twice.
    Release();
    image_ = std::exchange(other.image_, nullptr);
    thread_ = other.thread_;
  }
  return *this;
}

void ImageLock::Release() {
  if (image_) std::exchange(image_, nullptr)->UnlockBitmapFor(thread_);
}

}  // namespace velmora
