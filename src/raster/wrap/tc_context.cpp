// The token-compression context: its classes in size buckets and in creation order, their pools, the class index
// table, the exact (lossless) class identity and the lossless pass.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

// Keeps what token compression carries from pass to pass: the classes, their pools, the size
// chains for lookup, the creation-order list and the index table. Pools and pointer arrays hang on
// the context's ring with relocation routines, so that pointers can be corrected when a block
// moves. A pass latches the mode, readies pools and earlier classes, writes the header and lets
// the component extractor call back. In the lossless case the callback finds or creates a class
// and appends the instance at once. Both tcRunPass and tcBuildClassMap drop the index table before
// they change classes.
constexpr uint32_t kRunsPerChunk = 256;
constexpr uint32_t kTemplateItemsPerChunk = 256;
constexpr uint32_t kClassesPerChunk = 128;

// Pools record their chunks' sizes in the context's ring, so that a moved chunk can be found again.
constexpr int32_t kRecordChunkSizes = 1;

// A pool that exists is left as it is, so the call can be repeated before each pass, also after an
// earlier one failed halfway.
template <class Record>
int32_t EnsurePool(IPWState* state, TcContext* context, IPWrap_BlockPool** pool, uint32_t perChunk,
                   RingCallback relocate) {
  if (*pool) return kDgpOk;
  return IPWrap_PoolCreate(state, pool, sizeof(Record), perChunk, kRecordChunkSizes, &context->ring, relocate,
                           IPWrap_StateAlloc, IPWrap_StateFree);
}

// The relocation routines of the pools, by the pointer fields of their records.
constexpr RingCallback kRelocateRuns = IPWrap_RelocateChunk<offsetof(TcRun, next)>;
constexpr RingCallback kRelocatePending = IPWrap_RelocateChunk<offsetof(TcPending, next)>;
constexpr RingCallback kRelocateTemplates = IPWrap_RelocateChunk<offsetof(TcTemplateItem, next)>;
// Every field here may point into a block that moves. A new field of that kind in TcClass has to
// be added to this list, or it would keep the old address after a move.
constexpr RingCallback kRelocateClasses =
    IPWrap_RelocateChunk<offsetof(TcClass, bucketNext), offsetof(TcClass, bucketPrev), offsetof(TcClass, runs),
                         offsetof(TcClass, group), offsetof(TcClass, ringNext), offsetof(TcClass, listNext),
                         offsetof(TcClass, listPrev), offsetof(TcClass, rankNext), offsetof(TcClass, templateA),
                         offsetof(TcClass, templateA2), offsetof(TcClass, templateB), offsetof(TcClass, templateB2)>;
// Merge groups hold no pointers; their free chain moves with the context.
constexpr RingCallback kRelocateGroups = IPWrap_RelocateChunk<>;

// The context's own pointers, and the free chains of its pools, whose links lie in blocks of any chunk.
int32_t RelocateContext(IPWState*, IPWrap_RingNode* member, IPWrap_RingNode* from, IPWrap_RingNode* to, uint32_t size) {
  // The cast relies on the ring node being the first thing in TcContext.
  auto* context = reinterpret_cast<TcContext*>(member);
  const auto rebase = [&](auto*& pointer) { IPWrap_Rebase(pointer, from, to, size); };
  rebase(context->buckets);
  rebase(context->indexTable);
  rebase(context->largeClasses);
  rebase(context->listHead);
  rebase(context->listTail);
  rebase(context->pendingHead.next);
  rebase(context->pendingTail.next);
  // The hint may point at a pool item or at pendingHead inside the context itself, so it is
  // corrected for moves of either.
  rebase(context->insertionHint);
  rebase(context->columnHeads);
  rebase(context->columnTails);
  rebase(context->mapMatch);
  for (IPWrap_BlockPool** pool :
       {&context->runPool, &context->pendingPool, &context->templatePool, &context->classPool, &context->groupPool}) {
    // The pool pointer is corrected first, because the next call reaches the free chain through
    // it.
    rebase(*pool);
    IPWrap_RebaseFreeBlocks(*pool, from, to, size);
  }
  return kDgpOk;
}

bool InBucket(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && width < kTcBucketSide && height < kTcBucketSide;
}

// Large classes are kept sorted by height, then width; a new one goes before those of equal size.
void InsertLarge(TcContext* context, TcClass* klass) {
  TcClass* before = nullptr;
  TcClass* at = context->largeClasses;
  while (at && (at->height < klass->height || (at->height == klass->height && at->width < klass->width))) {
    before = at;
    at = at->bucketNext;
  }
  klass->bucketPrev = before;
  klass->bucketNext = at;
  if (at) at->bucketPrev = klass;
  (before ? before->bucketNext : context->largeClasses) = klass;
}

bool SameRuns(const TcRun* a, const TcRun* b) {
  for (; a && b; a = a->next, b = b->next) {
    if (a->start != b->start || a->end != b->end) return false;
  }
  // Both lists have to end together; if one is longer, its pointer is not null here and the shapes
  // differ.
  return a == b;
}

// Called for each component found. The runs are centred first, so that equal shapes compare equal
// wherever they lie on the page, and the frame is taken off the position. With a parameter other
// than 0 no search is made and each component gets a class of its own.
int32_t OnComponentLossless(IPWState* state, void* user, int32_t left, int32_t top, int32_t width, int32_t height,
                            int32_t pixelCount, int32_t runCount, TcRun* runs) {
  auto* context = static_cast<TcContext*>(user);
  tcCenterRuns(runs, left, width);
  TcComponentDesc component;
  component.left = left - kTcPageFrame;
  component.top = top - kTcPageFrame;
  component.width = component.widthLow = component.widthHigh = width;
  component.height = component.heightLow = component.heightHigh = height;
  component.twicePixels = 2 * pixelCount;
  component.runCount = runCount;
  component.rows = runs;
  component.features.extent = std::max(width, height);
  TcClass* found = nullptr;
  if (context->losslessParameter == 0) {
    TcClass* candidates = InBucket(width, height) ? *tcBucket(context, width, height) : context->largeClasses;
    tcFindIdenticalClass(context, component, candidates, &found);
  }
  if (found) {
    ++found->memberCount;
  } else if (const int32_t code = tcCreateClass(state, context, component, &found)) {
    return code;
  }
  return tcAppendLossless(state, context, component.left, component.top, width, height, found->index);
}

// Numbers of a run list from the bottom row up: each row's pixels and runs. Used to give the classes of another
// mode what the lossless identity needs.
void CountRuns(const TcRun* runs, int32_t* twicePixels, int32_t* runCount) {
  *twicePixels = 0;
  *runCount = 0;
  // Centred runs use doubled coordinates, so the span plus 2 is twice the pixel count: a run of 3
  // pixels from -2 to 2 adds 6. This matches the doubled count that OnComponentLossless compares
  // with.
  for (const TcRun* run = runs; run; run = run->next) {
    *twicePixels += run->end - run->start + 2;
    ++*runCount;
  }
}

}  // namespace

// Works on a bucket or on the large-class chain, as both are linked by bucketNext. The four
// numbers are compared before the runs, which spares most walks through the lists. No match leaves
// null in classOut and still returns success.
int32_t tcFindIdenticalClass(const TcContext*, const TcComponentDesc& component, TcClass* list, TcClass** classOut) {
  *classOut = nullptr;
  for (TcClass* klass = list; klass; klass = klass->bucketNext) {
    if (klass->width == component.width && klass->height == component.height &&
        klass->twicePixels == component.twicePixels && klass->runCount == component.runCount &&
        SameRuns(klass->runs, component.rows)) {
      *classOut = klass;
      break;
    }
  }
  return kDgpOk;
}

TcClass** tcBucket(TcContext* context, int32_t width, int32_t height) {
  return &context->buckets[width * kTcBucketSide + height];
}

// Puts a ring node in front of the payload and returns the address behind it, which is why
// tcFreeRingBlock steps back by one node. The size is recorded in 32 bits, so larger blocks are
// refused. The payload is not cleared; a pointer array must be filled before anything can walk it.
void* tcAllocRingBlock(IPWState* state, TcContext* context, size_t bytes, RingCallback relocate) {
  const size_t total = sizeof(IPWrap_RingNode) + bytes;
  if (total > UINT32_MAX) return nullptr;
  void* block = IPWrap_StateAlloc(state, total);
  if (!block) return nullptr;
  auto* node = new (block) IPWrap_RingNode{};
  IPWrap_RingInsert(state, node, static_cast<uint32_t>(total), &context->ring, relocate);
  return node + 1;
}

void tcFreeRingBlock(IPWState* state, void* block) {
  if (!block) return;
  auto* node = static_cast<IPWrap_RingNode*>(block) - 1;
  // The node leaves the ring before its memory goes, or a later walk of the ring would run into a
  // freed block.
  IPWrap_RingUnlink(state, node);
  IPWrap_StateFree(state, node);
}

// The number of slots follows from the block size stored in the node, so the buckets and the index
// table share this routine without storing a length. It touches every slot, used or not.
int32_t tcRelocatePointerArray(IPWState*, IPWrap_RingNode* member, IPWrap_RingNode* from, IPWrap_RingNode* to,
                               uint32_t size) {
  auto* entries = reinterpret_cast<void**>(member + 1);
  const size_t count = (member->size - sizeof(IPWrap_RingNode)) / sizeof(void*);
  for (size_t i = 0; i < count; ++i) IPWrap_Rebase(entries[i], from, to, size);
  return kDgpOk;
}

// tcLatchMode replaces both parameters when the first pass starts.
int32_t tcSetModeParameters(TcContext* context, int32_t lossyParameter, int32_t losslessParameter) {
  if (!context) return kDgpBadParameter;
  context->lossyParameter = lossyParameter;
  context->losslessParameter = losslessParameter;
  context->flags = 0;
  return kDgpOk;
}

int32_t tcSetImageSize(TcContext* context, int32_t width, int32_t height) {
  if (!context) return kDgpBadParameter;
  context->imageWidth = width;
  context->imageHeight = height;
  context->flags = 0;
  return kDgpOk;
}

int32_t tcCreateContext(IPWState* state, TcContext** out) {
  void* block = IPWrap_StateAlloc(state, sizeof(TcContext));
  if (!block) return kDgpNoMemory;
  auto* context = new (block) TcContext{};
  // The context joins its own ring first, as tcAllocRingBlock hangs the bucket array on it.
  IPWrap_RingInsert(state, &context->ring, sizeof(TcContext), nullptr, RelocateContext);
  void* buckets =
      tcAllocRingBlock(state, context, sizeof(TcClass*) * kTcBucketSide * kTcBucketSide, tcRelocatePointerArray);
  if (!buckets) {
    IPWrap_StateFree(state, context);
    return kDgpNoMemory;
  }
  context->buckets = static_cast<TcClass**>(buckets);
  std::fill_n(context->buckets, kTcBucketSide * kTcBucketSide, nullptr);
  tcResetPending(context);
  *out = context;
  return kDgpOk;
}

int32_t tcDestroyContext(IPWState* state, TcContext* context) {
  // The bitmaps are separate allocations reached through the classes, so they have to go before
  // the class pool does.
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    if (klass->bitmap) IPWrap_StateFree(state, klass->bitmap);
  }
  IPWrap_PoolDestroy(state, &context->runPool);
  IPWrap_PoolDestroy(state, &context->pendingPool);
  IPWrap_PoolDestroy(state, &context->templatePool);
  IPWrap_PoolDestroy(state, &context->classPool);
  IPWrap_PoolDestroy(state, &context->groupPool);
  IPWrap_RingReset(state, &context->ring);
  tcFreeIndexTable(state, context);
  tcFreeRingBlock(state, context->buckets);
  tcFreeRingBlock(state, context->columnHeads);
  tcFreeRingBlock(state, context->columnTails);
  IPWrap_StateFree(state, context);
  return kDgpOk;
}

// Lossless work needs runs and classes alone. Pending instances, templates and merge groups serve
// the lossy pass, the class map and the remap.
int32_t tcEnsurePools(IPWState* state, TcContext* context, bool lossy) {
  if (const int32_t code = EnsurePool<TcRun>(state, context, &context->runPool, kRunsPerChunk, kRelocateRuns)) {
    return code;
  }
  if (const int32_t code =
          EnsurePool<TcClass>(state, context, &context->classPool, kClassesPerChunk, kRelocateClasses)) {
    return code;
  }
  if (!lossy) return kDgpOk;
  if (const int32_t code =
          EnsurePool<TcPending>(state, context, &context->pendingPool, kRunsPerChunk, kRelocatePending)) {
    return code;
  }
  if (const int32_t code = EnsurePool<TcTemplateItem>(state, context, &context->templatePool, kTemplateItemsPerChunk,
                                                      kRelocateTemplates)) {
    return code;
  }
  return EnsurePool<TcMergeGroup>(state, context, &context->groupPool, kClassesPerChunk, kRelocateGroups);
}

// Take a class used three times with tag 1 and two classes used once with tag 2. For tag 2 the
// shared query gives 1, the single tagged one 2, and the last one 3, where a class both tagged and
// shared would count once.
int32_t tcCountClasses(const TcContext* context, int32_t query, int32_t tag, int32_t* countOut) {
  if (!context || !countOut || query < kTcAllClasses || query > kTcTaggedOrSharedClasses) return kDgpBadParameter;
  if (query == kTcAllClasses) {
    *countOut = context->classCount;
    return kDgpOk;
  }
  int32_t count = 0;
  for (const TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    const bool shared = klass->memberCount > 1;
    const bool tagged = klass->tag == tag;
    switch (query) {
      case kTcSharedClasses: count += shared; break;
      case kTcSingleTaggedClasses: count += tagged && klass->memberCount == 1; break;
      default: count += tagged || shared; break;
    }
  }
  *countOut = count;
  return kDgpOk;
}

// Has to be asked before tcBuildClassMap, which lowers classCount to the survivors while still
// filling an entry for each old class.
int32_t tcClassMapSize(const TcContext* context, int32_t* sizeOut) {
  if (!context || !sizeOut || (context->started && context->lossless)) return kDgpBadParameter;
  *sizeOut = static_cast<int32_t>(sizeof(TcClassMapEntry)) * context->classCount;
  return kDgpOk;
}

void tcFreeIndexTable(IPWState* state, TcContext* context) {
  tcFreeRingBlock(state, context->indexTable);
  context->indexTable = nullptr;
  context->indexCount = -1;
}

int32_t tcBuildIndexTable(IPWState* state, TcContext* context) {
  tcFreeIndexTable(state, context);
  const size_t slots = static_cast<size_t>(std::max(context->classCount, 1));
  auto* table =
      static_cast<TcClass**>(tcAllocRingBlock(state, context, sizeof(TcClass*) * slots, tcRelocatePointerArray));
  if (!table) return kDgpNoMemory;
  std::fill_n(table, slots, nullptr);
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    // A class whose index lies outside the count gets no slot, and an index without a class stays
    // null. tcRemap refuses instances that lead to such a slot.
    if (klass->index >= 0 && klass->index < context->classCount) table[klass->index] = klass;
  }
  context->indexTable = table;
  context->indexCount = context->classCount;
  return kDgpOk;
}

// The count is all that is compared, so a table would pass as current after one class replaced
// another. Code that changes classes must free the table itself.
int32_t tcEnsureIndexTable(IPWState* state, TcContext* context) {
  if (context->indexTable && context->indexCount == context->classCount) return kDgpOk;
  return tcBuildIndexTable(state, context);
}

void tcGiveRuns(IPWState* state, TcContext* context, TcRun* runs) {
  while (runs) {
    TcRun* next = runs->next;
    PoolGive(state, context->runPool, runs);
    runs = next;
  }
}

// Appends through a pointer to the last link, which keeps the order of the runs, on which row
// detection by tag depends. If the pool fails midway, the part already copied is given back and
// out is null.
int32_t tcCopyRuns(IPWState* state, TcContext* context, const TcRun* runs, TcRun** out) {
  *out = nullptr;
  TcRun** tail = out;
  for (const TcRun* run = runs; run; run = run->next) {
    TcRun* copy = nullptr;
    if (const int32_t code = PoolTake(state, context->runPool, &copy)) {
      tcGiveRuns(state, context, *out);
      *out = nullptr;
      return code;
    }
    *copy = TcRun{nullptr, run->start, run->end, run->rowTag};
    *tail = copy;
    tail = &copy->next;
  }
  return kDgpOk;
}

// The size picks the chain to unlink from, so it must still be the one klass was created with.
// classCount and the other indices stay as they are, and classesRemoved records the gap. Merge
// ring links are not repaired. After the call klass belongs to the pool.
int32_t tcRemoveClass(IPWState* state, TcContext* context, TcClass* klass) {
  tcGiveRuns(state, context, klass->runs);
  klass->runs = nullptr;
  tcFreeTemplates(state, context, klass);
  TcClass** head =
      InBucket(klass->width, klass->height) ? tcBucket(context, klass->width, klass->height) : &context->largeClasses;
  if (klass->bucketPrev) {
    klass->bucketPrev->bucketNext = klass->bucketNext;
  } else if (*head == klass) {
    *head = klass->bucketNext;
  }
  if (klass->bucketNext) klass->bucketNext->bucketPrev = klass->bucketPrev;
  (klass->listPrev ? klass->listPrev->listNext : context->listHead) = klass->listNext;
  (klass->listNext ? klass->listNext->listPrev : context->listTail) = klass->listPrev;
  if (klass->bitmap) IPWrap_StateFree(state, klass->bitmap);
  PoolGive(state, context->classPool, klass);
  context->classesRemoved = true;
  return kDgpOk;
}

// Moves columns to doubled coordinates centred on 0, where both odd and even widths stay whole
// numbers. With left 10 and width 5 the shift is 24, so columns 10, 12 and 14 become -4, 0 and 4.
// The runs are changed in place, so a second call on the same list would spoil them.
void tcCenterRuns(TcRun* runs, int32_t left, int32_t width) {
  const int32_t shift = width + 2 * left - 1;
  uint64_t tag = kTcBottomRowTag;
  int32_t previousStart = 0;
  for (TcRun* run = runs; run; run = run->next) {
    // The labeller lists a component bottom row first, right to left: a run that does not lie left of the one
    // before it with a clear column between them begins the next row up.
    if (run != runs && run->end >= previousStart - 1) tag = FlipTag(tag);
    // Saved before the start is rewritten, since rows are told apart in page columns. After a run
    // starting at 20, one ending at 18 is on the same row, while one ending at 19 would touch it
    // and so begins the next row.
    previousStart = run->start;
    run->start = static_cast<int16_t>(2 * run->start - shift);
    run->end = static_cast<int16_t>(2 * run->end - shift);
    run->rowTag = tag;
  }
}

// Copies the component's runs, so the caller keeps its own list. The class is then linked last in
// creation order and into its size chain.
int32_t tcCreateClass(IPWState* state, TcContext* context, const TcComponentDesc& component, TcClass** out) {
  TcClass* klass = nullptr;
  if (const int32_t code = PoolTake(state, context->classPool, &klass)) return code;
  new (klass) TcClass{};
  klass->width = component.width;
  klass->height = component.height;
  klass->left = 1 - component.width;
  klass->top = 1 - component.height;
  klass->right = component.width - 1;
  klass->bottom = component.height - 1;
  klass->twicePixels = component.twicePixels;
  klass->runCount = component.runCount;
  klass->signatureA = component.signatureA;
  klass->signatureB = component.signatureB;
  klass->features = component.features;
  if (const int32_t code = tcCopyRuns(state, context, component.rows, &klass->runs)) {
    PoolGive(state, context->classPool, klass);
    return code;
  }
  // Counted up after the runs are copied, so a failed creation uses up no index.
  klass->index = context->classCount++;
  klass->tag = context->tag;
  klass->listPrev = context->listTail;
  (context->listTail ? context->listTail->listNext : context->listHead) = klass;
  context->listTail = klass;
  if (InBucket(klass->width, klass->height)) {
    TcClass** head = tcBucket(context, klass->width, klass->height);
    klass->bucketNext = *head;
    if (*head) (*head)->bucketPrev = klass;
    *head = klass;
  } else {
    InsertLarge(context, klass);
  }
  *out = klass;
  return kDgpOk;
}

// Draws from the bottom row upward, as the runs are stored, and a change of tag moves up one row.
// Nothing is clipped: the whole shape, rounded out to 32-pixel words, has to lie inside the
// bitmap.
void tcRenderRuns(uint8_t* base, int32_t bytesPerRow, int32_t left, int32_t top, const TcClass& klass) {
  int32_t row = top + (klass.bottom - klass.top) / 2;
  uint64_t tag = klass.runs ? klass.runs->rowTag : 0;
  for (const TcRun* run = klass.runs; run; run = run->next) {
    if (run->rowTag != tag) {
      tag = run->rowTag;
      --row;
    }
    // Halving the distance to the left edge undoes the doubling: at width 5, -4 gives column 0 and
    // 4 gives column 4.
    const int32_t first = left + (run->start - klass.left) / 2;
    const int32_t last = left + (run->end - klass.left) / 2;
    uint8_t* line = base + static_cast<ptrdiff_t>(row) * bytesPerRow;
    for (int32_t word = first / 32; word <= last / 32; ++word) {
      const int32_t from = std::max(first, word * 32) - word * 32;
      const int32_t to = std::min(last, word * 32 + 31) - word * 32;
      // The leftmost pixel is the highest bit of the word. From 3 to 5 the mask is 1FFFFFFF &
      // FC000000, that is 1C000000. The case of 31 stands apart because shifting a 32-bit value by
      // 32 is undefined.
      const uint32_t mask = (~0u >> from) & ~(to == 31 ? 0u : ~0u >> (to + 1));
      uint32_t bits;
      std::memcpy(&bits, line + 4 * word, sizeof bits);
      bits |= mask;
      std::memcpy(line + 4 * word, &bits, sizeof bits);
    }
  }
}

// The first pass fixes the mode for the life of the context. Later passes of the same mode
// succeed, but their parameter is ignored in favour of the first one.
int32_t tcLatchMode(TcContext* context, bool lossless, int32_t parameter) {
  if (!context->started) {
    context->started = true;
    context->lossless = lossless;
    context->lossyParameter = lossless ? -1 : parameter;
    context->losslessParameter = lossless ? parameter : -1;
    return kDgpOk;
  }
  return context->lossless == lossless ? kDgpOk : kDgpBadParameter;
}

// Shared by both modes, which differ in the callback. The buffer must exist with a size above 0,
// since tcEnsureRoom grows it by doubling. The end marks are left to the caller, as lossy
// instances may still be pending when this returns.
int32_t tcRunPass(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight, int32_t bytesPerLine,
                  TcContext* context, bool lossless, int32_t parameter, int32_t tag, uint8_t** bufferAddress,
                  int32_t* sizeAddress, ComponentFn onComponent) {
  if (!origin || !context || !bufferAddress || !sizeAddress || !*bufferAddress || *sizeAddress <= 0) {
    return kDgpBadParameter;
  }
  if (const int32_t code = tcLatchMode(context, lossless, parameter)) return code;
  tcFreeIndexTable(state, context);
  context->imageWidth = framedWidth - 2 * kTcPageFrame;
  context->imageHeight = framedHeight - 2 * kTcPageFrame;
  context->sink = TcSink{bufferAddress, sizeAddress, *bufferAddress, *sizeAddress, 0, 0, -1};
  context->mapBuilding = false;
  context->mapMatch = nullptr;
  tcResetPending(context);
  if (const int32_t code = tcEnsurePools(state, context, !lossless)) return code;
  // A first class without a run count stands for a list that came without the numbers lossless
  // matching compares. They are worked out from the runs, and the use counts start again at 1.
  if (lossless && context->listHead && context->listHead->runCount == 0) {
    for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
      CountRuns(klass->runs, &klass->twicePixels, &klass->runCount);
      klass->mergedWeight = 0;
      klass->memberCount = 1;
      klass->features.extent = std::max(klass->width, klass->height);
    }
  }
  // Classes that came without a feature pass (from a class dictionary) get their features and templates now, so that
  // the components of this page can join them.
  if (!lossless && context->listHead && !context->listHead->templateA) {
    for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
      if (const int32_t code = tcPrepareLossyClass(state, context, klass)) return code;
    }
  }
  if (const int32_t code = tcEnsureRoom(state, context->sink, static_cast<int32_t>(kTcBlobHeaderSize))) return code;
  tcWriteHeader(context->sink, context->imageWidth, context->imageHeight);
  // New classes copy this tag, which lets tcCountClasses pick out those created in this pass.
  context->tag = tag;
  int32_t answer = 0;
  const int32_t code =
      IPWrap_ExtractComponents(state, origin, bytesPerLine, kTcPageFrame, kTcPageFrame, context->imageWidth,
                               context->imageHeight, 1, 1, kEightConnected, context, onComponent, &answer);
  // When the callback stops the extraction, its own code is returned instead of the general
  // callback failure.
  return code == kDgpCallbackFailed ? answer : code;
}

int32_t tcCompressLossless(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                           int32_t bytesPerLine, TcContext* context, int32_t parameter, int32_t tag,
                           uint8_t** bufferAddress, int32_t* sizeAddress, int32_t* lengthOut) {
  if (!lengthOut) return kDgpBadParameter;
  if (const int32_t code = tcRunPass(state, origin, framedWidth, framedHeight, bytesPerLine, context, true, parameter,
                                     tag, bufferAddress, sizeAddress, OnComponentLossless)) {
    return code;
  }
  constexpr int32_t kEndBytes = 2;  // the end of the last row and of the stream
  // The end marks do not make the buffer grow; without two spare bytes the call fails. A page
  // without components gives the header and these two zeros.
  if (context->sink.count + kEndBytes > context->sink.capacity) return kDgpBufferOverflow;
  tcPutByte(context->sink, 0);
  tcPutByte(context->sink, 0);
  *lengthOut = context->sink.count;
  return kDgpOk;
}

}  // namespace velmora
