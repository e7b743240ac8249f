#include "support/memory.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "support/system.h"

namespace velmora {
namespace {

// Two heaps for each core leave the readers of a batch, who allocate most, heaps of their own, and let the pages'
// threads and their workers share theirs. Fewer cost a batch time as its threads wait for each other's heaps.
constexpr int kHeapsPerCore = 2;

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

}  // namespace velmora
