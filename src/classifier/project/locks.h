// The classifier's process-wide locks. They are made on first use and let their owner in again, since the cache's
// stale marking flushes the index while it holds the cache lock.
#pragma once

#include <mutex>

namespace velmora::DC {

// Every document's page pointer and page references.
std::recursive_mutex& PageLock();
// The pool of reference-counted texts.
std::recursive_mutex& StringPoolLock();
// Every document cache's index and entries.
std::recursive_mutex& CacheLock();

using LockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace velmora::DC
