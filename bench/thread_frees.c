// Preloaded into a batch by batch_memory.py --frees: which blocks are freed by a thread other than the one whose heap
// they came from. A block freed so goes back to its own heap, or, if small, into the freeing thread's cache of small
// blocks, whose thread then hands it out again: blocks of one heap come to be held by the threads of another, and a
// heap that the pages' work passes through keeps its room longer. It counts, by size, the blocks freed from their
// own heap's threads and from others, the large blocks in mappings of their own freed by another thread than the one
// that asked for them, and, for blocks of 16 KB and more, the function that asked for those freed elsewhere; and
// writes them to the file named by THREAD_FREES_LOG as the process ends.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "allocator_hooks.h"

enum {
  kSizeClasses = 5,
  kBlockSlots = 1 << 18,
  kSites = 1024,
  kSitesShown = 16,
  kFrames = 10,
};
// Blocks as large as this are followed one by one, with the thread and the function that asked for them.
static const size_t kFollowedFrom = 16 * 1024;
static const size_t kClassBounds[kSizeClasses] = {1024, 16 * 1024, 128 * 1024, 256 * 1024, SIZE_MAX};
static const char* const kClassNames[kSizeClasses] = {"< 1 KB", "1-16 KB", "16-128 KB", "128-256 KB", ">= 256 KB"};
// The allocator marks in the size word before a block whether it lies outside the first thread's heap.
static const size_t kOtherHeapBit = 4;
static void* const kOwnMapping = (void*)2;
static void* const kFirstHeap = (void*)1;

struct Count {
  unsigned long long blocks, bytes;
};
static struct Count own_heap[kSizeClasses], other_heap[kSizeClasses], mapped_own_thread[kSizeClasses],
    mapped_other_thread[kSizeClasses];

struct Block {
  void* start;  // null: a free slot; kRemoved: a slot whose block was freed
  pid_t thread;
  void* site;
};
static void* const kRemoved = (void*)1;
static struct Block blocks[kBlockSlots];

struct Site {
  void* site;
  struct Count elsewhere, by_own_thread;
};
static struct Site sites[kSites];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static __thread void* thread_heap;
static __thread pid_t thread_id;
static __thread int busy;

static pid_t ThisThread(void) {
  if (!thread_id) thread_id = (pid_t)syscall(SYS_gettid);
  return thread_id;
}

static void* HeapOf(void* block) {
  const size_t word = ((size_t*)block)[-1];
  if (word & kMappedBit) return kOwnMapping;
  if (word & kOtherHeapBit) return *(void**)((uintptr_t)block & ~(kThreadHeapAlignment - 1));
  return kFirstHeap;
}

static int ClassOf(size_t size) {
  int index = 0;
  while (size >= kClassBounds[index]) ++index;
  return index;
}

static void Add(struct Count* count, size_t bytes) {
  __atomic_add_fetch(&count->blocks, 1, __ATOMIC_RELAXED);
  __atomic_add_fetch(&count->bytes, bytes, __ATOMIC_RELAXED);
}

static void* SiteOfCaller(void) {
  static const char* const kPlumbing[] = {"libc.so", "libstdc++", "thread_frees"};
  void* frames[kFrames];
  const int count = backtrace(frames, kFrames);
  for (int i = 1; i < count; ++i) {
    Dl_info info;
    if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
    int plumbing = 0;
    for (size_t k = 0; k < sizeof kPlumbing / sizeof *kPlumbing; ++k)
      plumbing |= strstr(info.dli_fname, kPlumbing[k]) != 0;
    if (!plumbing) return frames[i];
  }
  return NULL;
}

static size_t SlotOf(void* block) { return (size_t)(((uintptr_t)block >> 4) * 2654435761u) % kBlockSlots; }

static void Note(void* block) {
  if (!block || busy) return;
  busy = 1;
  void* const heap = HeapOf(block);
  if (heap != kOwnMapping) thread_heap = heap;
  if (malloc_usable_size(block) >= kFollowedFrom) {
    void* const site = SiteOfCaller();
    pthread_mutex_lock(&lock);
    for (size_t slot = SlotOf(block), tried = 0; tried < kBlockSlots; ++tried, slot = (slot + 1) % kBlockSlots) {
      if (blocks[slot].start == NULL || blocks[slot].start == kRemoved) {
        blocks[slot] = (struct Block){block, ThisThread(), site};
        break;
      }
    }
    pthread_mutex_unlock(&lock);
  }
  busy = 0;
}

static struct Site* SiteEntry(void* site) {
  for (size_t index = ((uintptr_t)site >> 3) % kSites, tried = 0; tried < kSites;
       ++tried, index = (index + 1) % kSites) {
    if (sites[index].site == NULL || sites[index].site == site) {
      sites[index].site = site;
      return &sites[index];
    }
  }
  return NULL;
}

static void Forget(void* block) {
  if (!block || busy) return;
  busy = 1;
  const size_t size = malloc_usable_size(block);
  const int size_class = ClassOf(size);
  void* const heap = HeapOf(block);
  if (heap != kOwnMapping)
    Add(thread_heap && heap != thread_heap ? &other_heap[size_class] : &own_heap[size_class], size);
  if (size >= kFollowedFrom) {
    pthread_mutex_lock(&lock);
    for (size_t slot = SlotOf(block), tried = 0; tried < kBlockSlots && blocks[slot].start;
         ++tried, slot = (slot + 1) % kBlockSlots) {
      if (blocks[slot].start != block) continue;
      const int elsewhere = blocks[slot].thread != ThisThread();
      if (heap == kOwnMapping) Add(elsewhere ? &mapped_other_thread[size_class] : &mapped_own_thread[size_class], size);
      struct Site* const site = SiteEntry(blocks[slot].site);
      if (site) Add(elsewhere ? &site->elsewhere : &site->by_own_thread, size);
      blocks[slot].start = kRemoved;
      break;
    }
    pthread_mutex_unlock(&lock);
  }
  busy = 0;
}

static const char* BaseName(const char* path) {
  if (!path) return "?";
  const char* const slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static int ByBytesElsewhere(const void* left, const void* right) {
  const unsigned long long a = ((const struct Site*)left)->elsewhere.bytes;
  const unsigned long long b = ((const struct Site*)right)->elsewhere.bytes;
  return a < b ? 1 : a > b ? -1 : 0;
}

__attribute__((destructor)) static void Report(void) {
  busy = 1;
  const char* const name = getenv("THREAD_FREES_LOG");
  FILE* out = name ? fopen(name, "w") : stderr;
  if (!out) return;
  fprintf(out, "%-11s %12s %10s %12s %10s %14s %14s\n", "size", "own heap", "MB", "other heap", "MB", "mapped, own MB",
          "other thread");
  for (int i = 0; i < kSizeClasses; ++i) {
    fprintf(out, "%-11s %12llu %10.1f %12llu %10.1f %14.1f %14.1f\n", kClassNames[i], own_heap[i].blocks,
            own_heap[i].bytes / kMegabyte, other_heap[i].blocks, other_heap[i].bytes / kMegabyte,
            mapped_own_thread[i].bytes / kMegabyte, mapped_other_thread[i].bytes / kMegabyte);
  }
  qsort(sites, kSites, sizeof *sites, ByBytesElsewhere);
  fprintf(out, "blocks of 16 KB and more freed by another thread, by the function that asked for them:\n");
  for (int i = 0; i < kSitesShown && sites[i].elsewhere.bytes; ++i) {
    Dl_info info = {0};
    dladdr(sites[i].site, &info);
    fprintf(out, "%9.1f MB in %6llu blocks (%9.1f MB freed by its own thread)  %s %s\n",
            sites[i].elsewhere.bytes / kMegabyte, sites[i].elsewhere.blocks, sites[i].by_own_thread.bytes / kMegabyte,
            BaseName(info.dli_fname), info.dli_sname ? info.dli_sname : "");
  }
  if (name) fclose(out);
}
