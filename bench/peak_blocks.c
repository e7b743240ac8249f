// Preloaded into a batch by batch_memory.py --peak: what the process's resident memory held at its most. It tells the
// large blocks then in use (those that the allocator maps on their own) by the function that asked for them, and the
// resident memory of each thread's heap with the functions that started the threads allocating in it, and writes them
// to the file named by PEAK_BLOCKS_LOG as the process ends. A long batch that peaks higher than a short one shows in
// which of them the difference lies: pictures and lines of the pages in work, working memory that the recognisers
// keep, or memory that the heaps of some threads keep.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "allocator_hooks.h"

enum {
  kBlockSlots = 1 << 16,
  kSites = 512,
  kHeaps = 256,
  kThreads = 1024,
  kFrames = 12,
  kNameBytes = 160,
  kSampleMicroseconds = 10000,
};

struct Block {
  void* start;  // null: a free slot; kRemoved: a slot whose block was freed
  size_t size;
  void* site;
};
static void* const kRemoved = (void*)1;
static struct Block blocks[kBlockSlots];
static pthread_mutex_t blocks_lock = PTHREAD_MUTEX_INITIALIZER;
static __thread int finding_site;

struct Site {
  void* site;
  double megabytes;
  int count;
};
struct Heap {
  uintptr_t base;
  double megabytes;
};
struct Peak {
  double resident, large, first_heap;
  struct Site sites[kSites];
  int site_count;
  struct Heap heaps[kHeaps];
  int heap_count;
};
static struct Peak peak, current;

struct Starter {
  uintptr_t heap;
  char name[kNameBytes];
};
static struct Starter starters[kThreads];
static int starter_count;
static pthread_mutex_t starters_lock = PTHREAD_MUTEX_INITIALIZER;

static int IsMapped(void* block) { return block && (((size_t*)block)[-1] & kMappedBit); }

static size_t SlotOf(void* block) { return (size_t)(((uintptr_t)block >> 12) * 2654435761u) % kBlockSlots; }

// Whether a frame belongs to the allocation itself (the C and C++ runtimes, a container growing, an image's buffer),
// which tells less than the function that wanted the memory.
static int IsPlumbing(const Dl_info* info) {
  static const char* const kLibraries[] = {"libc.so", "libstdc++", "peak_blocks"};
  static const char* const kNames[] = {"_M_realloc", "_M_default_append", "_M_fill", "_M_range", "allocat",
                                       "Alloc",      "pixCreate",         "Resize",  "reserve"};
  for (size_t i = 0; i < sizeof kLibraries / sizeof *kLibraries; ++i) {
    if (info->dli_fname && strstr(info->dli_fname, kLibraries[i])) return 1;
  }
  for (size_t i = 0; info->dli_sname && i < sizeof kNames / sizeof *kNames; ++i) {
    if (strstr(info->dli_sname, kNames[i])) return 1;
  }
  return 0;
}

static void* SiteOfCaller(void) {
  void* frames[kFrames];
  const int count = backtrace(frames, kFrames);
  for (int i = 1; i < count; ++i) {
    Dl_info info;
    if (dladdr(frames[i], &info) && !IsPlumbing(&info)) return frames[i];
  }
  return count > 1 ? frames[count - 1] : NULL;
}

static void Note(void* block) {
  if (!IsMapped(block) || finding_site) return;
  finding_site = 1;
  void* const site = SiteOfCaller();
  finding_site = 0;
  pthread_mutex_lock(&blocks_lock);
  for (size_t slot = SlotOf(block), tried = 0; tried < kBlockSlots; ++tried, slot = (slot + 1) % kBlockSlots) {
    if (blocks[slot].start == NULL || blocks[slot].start == kRemoved) {
      blocks[slot] = (struct Block){block, malloc_usable_size(block), site};
      break;
    }
  }
  pthread_mutex_unlock(&blocks_lock);
}

static void Forget(void* block) {
  if (!IsMapped(block)) return;
  pthread_mutex_lock(&blocks_lock);
  for (size_t slot = SlotOf(block), tried = 0; tried < kBlockSlots && blocks[slot].start;
       ++tried, slot = (slot + 1) % kBlockSlots) {
    if (blocks[slot].start == block) {
      blocks[slot].start = kRemoved;
      break;
    }
  }
  pthread_mutex_unlock(&blocks_lock);
}

// A thread started through pthread_create first notes the heap that the allocator gives it and who started it.
struct Start {
  void* (*routine)(void*);
  void* argument;
  char name[kNameBytes];
};

static void* StartNoted(void* start_block) {
  struct Start start = *(struct Start*)start_block;
  __libc_free(start_block);
  void* probe = __libc_malloc(1);
  pthread_mutex_lock(&starters_lock);
  if (starter_count < kThreads) {
    starters[starter_count].heap = (uintptr_t)probe & ~(kThreadHeapAlignment - 1);
    memcpy(starters[starter_count].name, start.name, kNameBytes);
    ++starter_count;
  }
  pthread_mutex_unlock(&starters_lock);
  __libc_free(probe);
  return start.routine(start.argument);
}

typedef int CreateFunction(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static CreateFunction* LibrarysCreate(void) {
  static CreateFunction* own;
  if (!own) own = (CreateFunction*)dlsym(RTLD_NEXT, "pthread_create");
  return own;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
  struct Start* start = __libc_malloc(sizeof *start);
  if (!start) return LibrarysCreate()(thread, attributes, routine, argument);
  *start = (struct Start){routine, argument, "?"};
  void* frames[kFrames];
  const int count = backtrace(frames, kFrames);
  for (int i = 1; i < count; ++i) {
    Dl_info info;
    if (!dladdr(frames[i], &info) || !info.dli_sname || IsPlumbing(&info) || strstr(info.dli_sname, "hread")) continue;
    snprintf(start->name, sizeof start->name, "%s", info.dli_sname);
    break;
  }
  const int result = LibrarysCreate()(thread, attributes, StartNoted, start);
  if (result) __libc_free(start);
  return result;
}

// The resident megabytes of the whole process, and of each thread's heap.
static void ReadMappings(void) {
  FILE* maps = fopen("/proc/self/smaps", "r");
  if (!maps) return;
  char line[512];
  int in_heap = 0, in_first_heap = 0;
  current.resident = 0;
  current.first_heap = 0;
  current.heap_count = 0;
  while (fgets(line, sizeof line, maps)) {
    unsigned long start, end, offset, inode;
    char permissions[8], device[16], name[300] = "";
    if (sscanf(line, "%lx-%lx %7s %lx %15s %lu %299s", &start, &end, permissions, &offset, device, &inode, name) >= 6) {
      const int aligned = !name[0] && start % kThreadHeapAlignment == 0;
      const int within_last = current.heap_count > 0 && !name[0] &&
                              start < current.heaps[current.heap_count - 1].base + kThreadHeapAlignment;
      in_heap = aligned || (within_last && in_heap);
      in_first_heap = strcmp(name, "[heap]") == 0;
      if (aligned && current.heap_count < kHeaps) current.heaps[current.heap_count++] = (struct Heap){start, 0};
      continue;
    }
    if (strncmp(line, "Rss:", 4) != 0) continue;
    const double megabytes = atof(line + 4) / 1024;
    current.resident += megabytes;
    if (in_heap) current.heaps[current.heap_count - 1].megabytes += megabytes;
    if (in_first_heap) current.first_heap += megabytes;
  }
  fclose(maps);
}

static void CountLargeBlocks(void) {
  current.site_count = 0;
  current.large = 0;
  pthread_mutex_lock(&blocks_lock);
  for (size_t slot = 0; slot < kBlockSlots; ++slot) {
    const struct Block* block = &blocks[slot];
    if (block->start == NULL || block->start == kRemoved) continue;
    int site = 0;
    while (site < current.site_count && current.sites[site].site != block->site) ++site;
    if (site == current.site_count) {
      if (site == kSites) continue;
      current.sites[current.site_count++] = (struct Site){block->site, 0, 0};
    }
    current.sites[site].megabytes += block->size / kMegabyte;
    current.sites[site].count += 1;
    current.large += block->size / kMegabyte;
  }
  pthread_mutex_unlock(&blocks_lock);
}

static volatile int stopping;

static void* Sample(void* unused) {
  (void)unused;
  while (!stopping) {
    CountLargeBlocks();
    ReadMappings();
    if (current.resident > peak.resident) peak = current;
    usleep(kSampleMicroseconds);
  }
  return NULL;
}

static const char* NameOf(void* address) {
  Dl_info info;
  return dladdr(address, &info) && info.dli_sname ? info.dli_sname : "?";
}

static void Report(FILE* log) {
  fprintf(log, "resident at the most %.1f MB, large blocks %.1f MB, the first thread's heap %.1f MB\n", peak.resident,
          peak.large, peak.first_heap);
  for (int i = 0; i < peak.site_count; ++i)
    fprintf(log, "large %.2f %d %s\n", peak.sites[i].megabytes, peak.sites[i].count, NameOf(peak.sites[i].site));
  for (int i = 0; i < peak.heap_count; ++i) {
    fprintf(log, "heap %.2f", peak.heaps[i].megabytes);
    for (int thread = 0; thread < starter_count; ++thread) {
      if (starters[thread].heap == peak.heaps[i].base) fprintf(log, " %s", starters[thread].name);
    }
    fprintf(log, "\n");
  }
}

static pthread_t sampler;

__attribute__((constructor)) static void StartSampling(void) {
  if (getenv("PEAK_BLOCKS_LOG")) LibrarysCreate()(&sampler, NULL, Sample, NULL);
}

__attribute__((destructor)) static void WriteReport(void) {
  const char* name = getenv("PEAK_BLOCKS_LOG");
  if (!name) return;
  stopping = 1;
  pthread_join(sampler, NULL);
  FILE* log = fopen(name, "w");
  if (!log) return;
  Report(log);
  fclose(log);
}
