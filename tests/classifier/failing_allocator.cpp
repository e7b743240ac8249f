/*
 * Replaces the program's allocation functions with malloc and free plus a per-thread countdown, so
 * a test can make a chosen request fail.
 */
#include "tests/classifier/failing_allocator.h"

#include <cstdlib>
#include <new>

thread_local long velmora::test::grantedRequests = -1;

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(size_t size) {
  long& granted = velmora::test::grantedRequests;
  // With 2 granted, two requests pass; the third finds 0, throws and leaves -1, which grants
  // everything again.
  if (granted >= 0 && granted-- == 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t /*size*/) noexcept { std::free(block); }
#endif
