/*
 * Checks host handles against a register of live pages and counts the guards that keep a page
 * alive. A CPageRef looks up its handle and adds its guard under one hold of the register's mutex,
 * so the page cannot be freed in between. Deletion is a request: whoever drops the last guard
 * after it calls ImgPageFree. A parked page is loaded from its page file when CheckHandle first
 * meets it.
 */
#include "page/page_ref.h"

#include <mutex>
#include <unordered_set>
#include <utility>

#include "page/file/open_serializer.h"
#include "page/page_register.h"
#include "page/page_state.h"
#include "support/log.h"
#include "support/memory.h"

namespace velmora {
namespace {

// The reference word counts guards in steps of two; its lowest bit asks for deletion. That request gives up the
// creator's share, which was never counted, so the word reaches kBeingFreed as the last guard goes.
constexpr int kOneGuard = 2;
constexpr int kDeletionRequested = 1;
constexpr int kBeingFreed = -1;

struct PageRegister {
  // Also guards every reference word.
  std::recursive_mutex mutex;
  std::unordered_set<const RECPAGESTRUCT*> live;
  // Blocks of CPage::operator new whose constructor has not run yet.
  std::unordered_set<const void*> fresh_blocks;
};

PageRegister& Pages() {
  // Never destroyed: a host may free pages from its own static destructors.
  static auto& pages = *new PageRegister;
  return pages;
}

// The mutex is recursive because these calls nest: CheckOnlyPageStore holds it while
// CheckPageOrPageStore takes it again.
class RegisterLock {
  std::lock_guard<std::recursive_mutex> held_{Pages().mutex};
};

CPage* RefuseHandle() {
  SetError(PAGE_HANDLE_ERR);
  return nullptr;
}

bool HasPageFile(const CPage& page) { return !page.State().file.path.empty(); }

bool Unpark(CPage& page) {
  PageState& state = page.State();
  if (!HasPageFile(page)) {
    Trace(LogModule::kKernel, "CPage::CheckHandle - DummyPageStore is not in PageStore!");
    SetError(PAGE_NOFILE_ERR);
    return false;
  }
  // A copy, so that the path can be put back if opening the file fails.
  const std::string path = state.file.path;
  state.handle.parked = false;  // the reader may use the handle itself
  try {
    if (OpenSerializer(page, path, PageFileMode::kOpen) == REC_OK) {
      // The page now equals its file, so nothing counts as changed.
      state.parts.changed.Clear(Changed::kAll);
      return true;
    }
    Trace(LogModule::kKernel, "CPage::CheckHandle - Conversion from PageStore failed!");
  } catch (...) {
    LogError(LogModule::kApi, "CPage::CheckHandle");
  }
  // After a failure the page is parked under its old path again, and a later call can retry.
  state.file.path = path;
  state.handle.parked = true;
  return false;
}

}  // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor. If the insertion throws, the unique_ptr frees the block.
void* CPage::operator new(size_t size) noexcept {
  std::unique_ptr<void, RmFree> block(D_RmAlloc(size));
  if (!block) return nullptr;
  try {
    const RegisterLock held;
    Pages().fresh_blocks.insert(block.get());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return block.release();
}

void CPage::operator delete(void* block) {
  const RegisterLock held;
  // The block is still listed here if the constructor threw before the page was registered.
  Pages().fresh_blocks.erase(block);
  D_RmFree(block);
}

void RegisterPage(CPage& page) {
  const RegisterLock held;
  // Erasing finds an entry only for a block from CPage::operator new. A page on the stack or
  // inside another object gets false, and ImgPageFree refuses it.
  page.State().handle.heap_owned = Pages().fresh_blocks.erase(&page) != 0;
  Pages().live.insert(&page);
}

void UnregisterPage(CPage& page) {
  const RegisterLock held;
  Pages().live.erase(&page);
}

int LivePageCount() {
  const RegisterLock held;
  return static_cast<int>(Pages().live.size());
}

CPage* CPage::CheckHandle(HPAGE handle) {
  const RegisterLock held;
  // The lookup compares only the address, so a stale handle is refused without being read through.
  if (!Pages().live.contains(handle)) return RefuseHandle();
  auto* page = static_cast<CPage*>(handle);
  if (page->state_->handle.parked && !Unpark(*page)) return RefuseHandle();
  return page;
}

CPage* CPage::CheckPageOrPageStore(HPAGE handle) {
  const RegisterLock held;
  if (!Pages().live.contains(handle)) return RefuseHandle();
  auto* page = static_cast<CPage*>(handle);
  if (page->state_->handle.parked && !HasPageFile(*page)) {
    SetError(PAGE_NOFILE_ERR);
    return RefuseHandle();
  }
  return page;
}

// Accepts a loaded page too, as long as it has a page file, and never loads a parked one.
CPage* CPage::CheckOnlyPageStore(HPAGE handle) {
  const RegisterLock held;
  CPage* page = CheckPageOrPageStore(handle);
  if (!page || HasPageFile(*page)) return page;
  LogError(LogModule::kApi, "CPage::CheckOnlyPageStore");
  SetError(PAGE_NOFILE_ERR);
  return nullptr;
}

int CPage::IncRef() {
  const RegisterLock held;
  int& word = state_->handle.reference_word;
  // A negative word means that the page is being freed. It is returned uncounted, and CPageRef
  // then refuses the handle.
  if (word >= 0) word += kOneGuard;
  return word;
}

int CPage::DecRef() {
  const RegisterLock held;
  return state_->handle.reference_word -= kOneGuard;
}

void CPage::SetDel() {
  const RegisterLock held;
  state_->handle.reference_word |= kDeletionRequested;
}

bool CPage::Block() const {
  std::unique_lock held(Pages().mutex);
  if (state_->handle.reference_word > kOneGuard) return false;
  // Detaches the lock without unlocking it. After true the register stays locked until the same
  // thread calls UnBlock; after false nothing is held.
  held.release();
  return true;
}

void CPage::UnBlock() const { Pages().mutex.unlock(); }

CPageRef::CPageRef(HPAGE handle, PageType type) {
  const RegisterLock held;
  if (type == PageType::kLive || type == PageType::kAnyPage) {
    page_ = CPage::CheckHandle(handle);
  } else if (type == PageType::kLiveOrParked) {
    page_ = CPage::CheckPageOrPageStore(handle);
  }
  if (page_ && page_->IncRef() < 0) page_ = RefuseHandle();
}

CPageRef::~CPageRef() {
  if (!page_) return;
  {
    const RegisterLock held;
    // Its creator may have destroyed the page directly.
    if (!Pages().live.contains(page_) || page_->DecRef() != kBeingFreed) return;
  }
  // Called outside the mutex's scope, so the page's destruction does not run under this hold. The
  // negative word already keeps new guards away.
  ImgPageFree(page_);
}

RECERR CPageRef::DeletePage() {
  {
    const RegisterLock held;
    if (!CPage::CheckHandle(page_)) return PAGE_HANDLE_ERR;
    const PageHandleState& handle = page_->State().handle;
    if (!handle.heap_owned || (handle.reference_word & kDeletionRequested)) return SetError(PAGE_HANDLE_ERR);
    page_->SetDel();
    // With one guard the word goes 2, 3, 1, which matches, and the second DecRef makes it -1. With
    // two guards it goes 4, 5, 3, so the page stays until the remaining guards go.
    const bool only_guard = page_->DecRef() == kBeingFreed + kOneGuard;
    if (!only_guard) return REC_OK;
    page_->DecRef();
  }
  return ImgPageFree(std::exchange(page_, nullptr));
}

RECERR ImgPageFree(HPAGE handle) {
  const CPage* page = CPage::CheckPageAll(handle);
  if (!page) return PAGE_HANDLE_ERR;
  if (!page->State().handle.heap_owned) return SetError(PAGE_HANDLE_ERR);
  const SavedError saved;
  // Cleared so that the value returned below can only come from this deletion.
  SetError(REC_OK);
  delete page;
  return ThreadError().latest;
}

}  // namespace velmora
