#include "support/memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "support/system.h"

namespace velmora {
namespace {

// Two heaps for each core leave the readers of a batch, who allocate most, heaps of their own, and let the pages'
// threads and their workers share theirs. Fewer cost a batch time as its threads wait for each other's heaps.
constexpr int kHeapsPerCore = 2;

// The allocator serves a block as large as a line's or a page's picture from memory that it maps for it alone, until
// such a block is freed: then it raises that bound above the block's size, and later pictures come from the heaps of
// the threads that use them, where they stay scattered among smaller blocks when freed. Over a batch every reading
// thread's heap then grows to the largest pictures that it met. A fixed bound keeps large pictures in their own
// mappings; and as the raised bound had raised the free memory that a heap keeps at its end, that is lowered again.
constexpr int kOwnMappingFrom = 256 * 1024;  // bytes
constexpr int kKeptAtHeapEnd = 2 * kOwnMappingFrom;

std::atomic<bool> heaps_kept_to_pages_in_work = false;

// The steps in which a thread's heap is readied: below the least size that the allocator would map on its own, so that
// each comes from the heap.
constexpr size_t kHeapStep = 96 * 1024;  // bytes
// A thread's heap holds at most 64 MB; more than half of it is not readied at once.
constexpr size_t kMostReadied = 32 * 1024 * 1024;  // bytes

}  // namespace

void* D_RmAlloc(size_t size) { return std::malloc(size ? size : 1); }

void* D_RmReAlloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }

void D_RmFree(void* block) { std::free(block); }

void ShareHeapsBetweenThreads() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] {
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, kHeapsPerCore * std::max(RmGetnCores(), 1));
  });
#endif
}

void KeepHeapsToPagesInWork() {
  if (heaps_kept_to_pages_in_work.load(std::memory_order_relaxed)) return;
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef __GLIBC__
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) {
      mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
      if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, kKeptAtHeapEnd);
    }
#endif
    heaps_kept_to_pages_in_work = true;
  });
}

void ReleaseMemoryOfReadPage() {
#ifdef __GLIBC__
  if (heaps_kept_to_pages_in_work) malloc_trim(0);
#endif
}

void ReadyThreadHeapFor(size_t bytes) {
#ifdef __GLIBC__
  // The first thread's heap grows by a larger margin at each step of its own.
  if (gettid() == getpid()) return;
  const size_t count = std::min(bytes, kMostReadied) / kHeapStep;
  std::vector<void*> steps;
  steps.reserve(count);
  while (steps.size() < count) {
    void* step = std::malloc(kHeapStep);
    if (!step) break;
    steps.push_back(step);
  }
  for (void* step : steps) std::free(step);
#else
  (void)bytes;
#endif
}

}  // namespace velmora
