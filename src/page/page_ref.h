// The way from a host's handle to its page.
#pragma once

#include "page/page.h"

namespace velmora {

enum class PageType {
  kLive = 0,          // a parked page is loaded first
  kLiveOrParked = 1,  // a parked page stays parked
  kAnyPage = 2,       // as kLive
};

// Validates a handle and keeps its page alive for a scope, even when another thread frees it meanwhile. It does not
// lock the page.
class [[nodiscard]] CPageRef {
 public:
  // Holds no page, with PAGE_HANDLE_ERR recorded, when the handle is refused.
  explicit CPageRef(HPAGE handle, PageType type = PageType::kLive);
  // Frees the page when its deletion was requested and this is its last guard.
  ~CPageRef();
  CPageRef(const CPageRef&) = delete;
  CPageRef& operator=(const CPageRef&) = delete;

  explicit operator bool() const { return page_ != nullptr; }
  CPage* Get() const { return page_; }
  CPage& operator*() const { return *page_; }
  CPage* operator->() const { return page_; }

  // Gives up the creator's share of the page, which is freed at once or else by its last guard.
  RECERR DeletePage();

 private:
  CPage* page_ = nullptr;
};

// Deletes a page that no guard holds; returns the last error that this recorded, and leaves the thread's as it was.
RECERR ImgPageFree(HPAGE handle);

}  // namespace velmora
