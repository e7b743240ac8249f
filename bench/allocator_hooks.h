// The allocator's entry points for a library preloaded into a batch, which follows every block through two functions
// of its own that it defines before including this: Note(block), called with each block that a call hands out (and,
// when a block fails to grow, with the old block that stays), and Forget(block), called with each block before it is
// freed or grown. Both are called with null too. The blocks themselves come from the C library's allocator.
#ifndef VELMORA_BENCH_ALLOCATOR_HOOKS_H
#define VELMORA_BENCH_ALLOCATOR_HOOKS_H

#include <stddef.h>
#include <stdint.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static void Note(void* block);
static void Forget(void* block);

// The allocator reserves the heap of each thread but the first at an address aligned to the heap's most size, and the
// heap starts with the address of the arena that it belongs to.
static const uintptr_t kThreadHeapAlignment = (uintptr_t)64 << 20;
// The allocator marks in the size word before a block whether it mapped it on its own.
static const size_t kMappedBit = 2;
static const double kMegabyte = 1024.0 * 1024.0;

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Note(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Note(block);
  return block;
}

void* realloc(void* old, size_t size) {
  Forget(old);
  void* block = __libc_realloc(old, size);
  Note(block ? block : old);
  return block;
}

void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Note(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return 12;  // ENOMEM
  *out = block;
  return 0;
}

void free(void* block) {
  Forget(block);
  __libc_free(block);
}

#endif
