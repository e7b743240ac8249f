// The library state: allocation callbacks, the small-block pools behind the list nodes, the error state and the
// packed-raster layer's state.
#include "raster/base/dgp_state.h"

#include <cstdlib>
#include <new>

#include "raster/wrap/ipw_state.h"

namespace velmora {

// Builds and tears down the library state, and serves small blocks from pools of fixed sizes.
// Creation picks the allocators, then makes the error state, the small pools and the optional
// states of the packed-raster layer in that order; a failure on the way reports and tears down
// what exists. A small allocation goes from its size class through a map to a pool, which hands
// out blocks from a free list and takes a new chunk when the list is empty. Pools and layer states
// allocate through the library state, so it must be released last.
struct DgpSmallPool {
  void* freeHead = nullptr;
  int32_t blockSize = 0;
};

struct DgpSmallPools {
  // Entry i is the pool that serves size class i, its own or a larger one. The entries point into
  // the array below, so the record must not be moved or copied.
  DgpSmallPool* classMap[kDgpSmallPoolCount] = {};
  DgpSmallPool pools[kDgpSmallPoolCount];
  void* chunks = nullptr;  // the newest chunk; each chunk's first word holds the one before it
  // One bit for each pool that has taken a chunk; BuildClassMap keeps such a pool mapped to its
  // own class.
  uint32_t grownMask = 0;
  DgpState* state = nullptr;
};

namespace {

struct PoolShape {
  int32_t blockSize;
  int32_t blocksPerChunk;
};
// Sizes must rise with the index, because a class that does not use its own pool takes blocks from
// the next larger one in use.
constexpr PoolShape kPoolShapes[kDgpSmallPoolCount] = {{16, 1000}, {32, 1000}, {40, 1000}, {48, 1000},
                                                       {56, 1000}, {64, 1000}, {80, 1000}, {248, 100}};
// The pools that serve their own class at first: 16, 32, 48 and 80 bytes.
constexpr uint32_t kInitialPoolMask = 1u << 0 | 1u << 1 | 1u << 3 | 1u << 6;
constexpr int kLargestPool = kDgpSmallPoolCount - 1;

// A request for 0 bytes still gets a block, so that a null result always means a failure.
void* PlatformAlloc(uint64_t size) { return std::malloc(size ? size : 1); }
void PlatformFree(void* block) { std::free(block); }
void* PlatformCalloc(uint64_t count, uint64_t size) {
  return count && size ? std::calloc(count, size) : std::calloc(1, 1);
}
// A realloc to size 0 may free the block and return null, which would look like a failure; asking
// for 1 byte avoids that.
void* PlatformRealloc(void* block, uint64_t size) { return std::realloc(block, size ? size : 1); }

constexpr DgpAllocFuncs kPlatformAllocators{PlatformAlloc, PlatformFree, PlatformCalloc, PlatformRealloc};

// The packed-raster layer allocates through the library state, which it receives as the callbacks' user value.
void* dgpIpMalloc(size_t size, uint32_t, void* user) { return static_cast<DgpState*>(user)->alloc(size); }
void* dgpIpCalloc(size_t count, size_t size, uint32_t, void* user) {
  return static_cast<DgpState*>(user)->calloc(count, size);
}
void* dgpIpRealloc(void* block, size_t size, uint32_t, void* user) {
  return static_cast<DgpState*>(user)->realloc(block, size);
}
void dgpIpFree(void* block, uint32_t, void* user) { static_cast<DgpState*>(user)->free(block); }

constexpr int32_t kLayerErrorLine = 0;

// Hands a report line of the packed-raster layer on to the library's error hook.
void dgpIpErrPrinter(void* user, const char* text) {
  const auto* errState = static_cast<const DgpErrState*>(user);
  if (errState && errState->hook) {
    // The text goes through %s so that percent signs in it are not taken as format directives.
    errState->hook(errState->user, "dgp_state", "dgpIpErrPrinter()", kLayerErrorLine, kDgpLayerError, "%s", text);
  }
}

// Runs from the largest class down, so that entry i + 1 is final when class i falls back on it.
// With the initial mask, class 2 (40 bytes) uses the 48-byte pool and classes 4 and 5 (56 and 64)
// use the 80-byte pool. A pool that has grown stays mapped whatever the mask says: its blocks are
// returned through this map, and a 40-byte block put on the 48-byte list would later be handed out
// as too small.
void BuildClassMap(DgpSmallPools& pools, uint32_t mask) {
  pools.classMap[kLargestPool] = &pools.pools[kLargestPool];
  for (int i = kLargestPool - 1; i >= 0; --i) {
    const bool own = (mask >> i & 1) || (pools.grownMask >> i & 1);
    pools.classMap[i] = own ? &pools.pools[i] : pools.classMap[i + 1];
  }
}

// Also ends a half-built state, skipping the parts that are null. The packed-raster states go
// while the library state still lives, because their memory is released through it, and the error
// state goes after them because the layer's printer uses it. The free function is copied out since
// the record holding it is itself released last.
void TearDown(DgpState* state) {
  if (state->flags & kDgpOwnsSmallPools) {
    auto* pools = static_cast<DgpSmallPools*>(state->smallUser);
    dgp_freeSmallMem(&pools);
    state->smallUser = nullptr;
  }
  if (state->ipState) {
    state->free(state->ipState);
    state->ipState = nullptr;
  }
  if (state->ipwState) IPWrap_DestroyState(&state->ipwState);
  Dgp_FreeDgpErrState(&state->errState, state);
  const DgpFreeFn release = state->free;
  release(state);
}

}  // namespace

int32_t Dgp_InitDgpState(DgpState** out, const DgpAllocFuncs* alloc, const DgpSmallAllocFuncs* small, void* errUser,
                         DgpErrorHook hook, bool initIPW, bool initIP) {
  constexpr const char* kFunction = "Dgp_InitDgpState()";
  DgpState reporter;  // reports before the state exists go through the given hook alone
  DgpErrState hookOnly{errUser, hook};
  reporter.errState = hook ? &hookOnly : nullptr;
  if (!out) return Dgp_Fail(&reporter, kFunction, kDgpNullPointer);
  if (alloc && (!alloc->alloc || !alloc->calloc || !alloc->realloc || !alloc->free)) {
    return Dgp_Fail(&reporter, kFunction, kDgpNullPointer);
  }
  if (small && (!small->alloc || !small->free)) return Dgp_Fail(&reporter, kFunction, kDgpNullPointer);
  const DgpAllocFuncs& allocators = alloc ? *alloc : kPlatformAllocators;
  auto* state = static_cast<DgpState*>(allocators.calloc(1, sizeof(DgpState)));
  if (!state) return Dgp_Fail(&reporter, kFunction, kDgpNoMemory);
  new (state) DgpState{};
  state->alloc = allocators.alloc;
  state->free = allocators.free;
  state->calloc = allocators.calloc;
  state->realloc = allocators.realloc;
  if (!alloc) state->flags |= kDgpDefaultAllocators;

  // Reports before tearing down, because the teardown frees the error state. Until that exists,
  // the report goes through the reporter on the stack.
  auto fail = [&](int32_t code) {
    Dgp_Fail(state->errState ? state : &reporter, kFunction, code);
    TearDown(state);
    return code;
  };
  // The error state comes first so that later steps can report through it and the packed-raster
  // layer can receive it.
  if (hook) {
    if (const int32_t code = Dgp_InitDgpErrState(&state->errState, allocators, errUser, hook)) return fail(code);
  }
  if (small) {
    state->smallUser = small->user;
    state->smallAlloc = small->alloc;
    state->smallFree = small->free;
  } else {
    state->smallAlloc = dgp_mallocSmall;
    state->smallFree = dgp_freeSmall;
    state->flags |= kDgpOwnsSmallPools;
    if (const int32_t code = dgp_initSmallMem(state, &state->smallUser)) return fail(code);
  }
  if (initIPW) {
    if (const int32_t code = Dgp_InitIPWState(state)) return fail(code);
  }
  if (initIP) {
    if (const int32_t code = Dgp_InitIPState(state)) return fail(code);
  }
  *out = state;
  return kDgpOk;
}

int32_t Dgp_FreeDgpState(DgpState** state) {
  if (!state || !*state) return kDgpOk;
  // The caller's pointer is cleared first, so a second call with it does nothing.
  DgpState* doomed = *state;
  *state = nullptr;
  TearDown(doomed);
  return kDgpOk;
}

int32_t Dgp_InitDgpErrState(DgpErrState** out, const DgpAllocFuncs& alloc, void* user, DgpErrorHook hook) {
  auto* errState = static_cast<DgpErrState*>(alloc.alloc(sizeof(DgpErrState)));
  if (!errState) {
    // There is no error state to report through at this point, so the hook is called directly.
    if (hook)
      hook(user, "dgp_err_control", "Dgp_InitDgpErrState", __LINE__, kDgpNoMemory, "%s",
           Dgp_GetErrorString(kDgpNoMemory));
    return kDgpNoMemory;
  }
  *errState = DgpErrState{user, hook};
  *out = errState;
  return kDgpOk;
}

void Dgp_FreeDgpErrState(DgpErrState** errState, const DgpState* state) {
  if (!errState || !*errState) return;
  DgpErrState* doomed = *errState;
  *errState = nullptr;
  state->free(doomed);
}

int32_t Dgp_InitIPWState(DgpState* state) {
  if (!state) return kDgpBadParameter;
  if (state->ipwState) return kDgpOk;
  // The library state is the user value of both allocator sets, so it has to stay at its address
  // and outlive the layer's state. The error state is passed by its present value: if it is null
  // now, dgpIpErrPrinter drops the layer's reports.
  const int32_t code = IPWrap_CreateState(dgpIpMalloc, dgpIpCalloc, dgpIpRealloc, dgpIpFree, state, dgpIpMalloc,
                                          dgpIpCalloc, dgpIpRealloc, dgpIpFree, state, dgpIpErrPrinter, state->errState,
                                          0, nullptr, nullptr, &state->ipwState);
  if (code) return Dgp_Fail(state, "Dgp_InitIPWState()", code);
  return kDgpOk;
}

int32_t Dgp_FreeIPWState(DgpState* state) {
  if (!state) return kDgpBadParameter;
  if (state->ipwState) IPWrap_DestroyState(&state->ipwState);
  return kDgpOk;
}

int32_t Dgp_InitIPState(DgpState* state) {
  constexpr const char* kFunction = "Dgp_InitIPState()";
  if (!state) return kDgpBadParameter;
  if (state->ipState) return kDgpOk;
  int32_t size = 0;
  if (const int32_t code = IPWrap_GetStateSize(&size)) return Dgp_Fail(state, kFunction, code);
  // The layer states the size of its own record, and the same number goes to the allocation and to
  // IPWrap_InitState.
  auto* record = static_cast<IPWState*>(state->alloc(static_cast<uint64_t>(size)));
  if (!record) return Dgp_Fail(state, kFunction, kDgpNoMemory);
  new (record) IPWState{};
  const int32_t code = IPWrap_InitState(record, dgpIpMalloc, dgpIpCalloc, dgpIpRealloc, dgpIpFree, state, dgpIpMalloc,
                                        dgpIpCalloc, dgpIpRealloc, dgpIpFree, state, dgpIpErrPrinter, state->errState,
                                        0, nullptr, nullptr, static_cast<size_t>(size));
  if (code) {
    state->free(record);
    return Dgp_Fail(state, kFunction, code);
  }
  // Stored only after initialisation succeeded, so a failed call leaves ipState null and can be
  // repeated.
  state->ipState = record;
  return kDgpOk;
}

int32_t Dgp_FreeIPState(DgpState* state) {
  if (!state) return kDgpBadParameter;
  if (state->ipState) state->free(state->ipState);
  state->ipState = nullptr;
  return kDgpOk;
}

int32_t Dgp_selectPools(DgpState* state, uint32_t mask) {
  if (!state) return kDgpBadParameter;
  // With the caller's own small-block functions, smallUser is not a DgpSmallPools and the cast
  // below would be wrong.
  if (!(state->flags & kDgpOwnsSmallPools)) return kDgpOk;
  auto* pools = static_cast<DgpSmallPools*>(state->smallUser);
  if (!pools) return Dgp_Fail(state, "Dgp_selectPools()", kDgpNullPointer);
  BuildClassMap(*pools, mask);
  return kDgpOk;
}

// The pools start empty; dgp_mallocSmall takes the first chunk when a block is asked for.
int32_t dgp_initSmallMem(DgpState* state, void** poolsOut) {
  constexpr const char* kFunction = "dgp_initSmallMem()";
  if (!state) return kDgpBadParameter;
  if (!poolsOut) return Dgp_Fail(state, kFunction, kDgpNullPointer);
  auto* pools = static_cast<DgpSmallPools*>(state->calloc(1, sizeof(DgpSmallPools)));
  if (!pools) return Dgp_Fail(state, kFunction, kDgpNoMemory);
  new (pools) DgpSmallPools{};
  pools->state = state;
  for (int i = 0; i < kDgpSmallPoolCount; ++i) pools->pools[i].blockSize = kPoolShapes[i].blockSize;
  BuildClassMap(*pools, kInitialPoolMask);
  *poolsOut = pools;
  return kDgpOk;
}

void dgp_freeSmallMem(DgpSmallPools** pools) {
  if (!pools || !*pools) return;
  DgpSmallPools* doomed = *pools;
  *pools = nullptr;
  const DgpState* state = doomed->state;
  for (void* chunk = doomed->chunks; chunk;) {
    // The link lies inside the chunk, so it has to be read before the chunk is freed. Blocks still
    // handed out end with their chunk.
    void* older = *static_cast<void**>(chunk);
    state->free(chunk);
    chunk = older;
  }
  state->free(doomed);
}

// The classId is an index of a size class, not a byte count. The block is not cleared, and a
// reused one begins with an old list link.
int32_t dgp_mallocSmall(void* user, int32_t classId, void** blockOut) {
  auto* pools = static_cast<DgpSmallPools*>(user);
  DGP_ASSERT(pools->state, "dgp_mallocSmall()", static_cast<uint32_t>(classId) < kDgpSmallPoolCount);
  DgpSmallPool* pool = pools->classMap[classId];
  if (pool->freeHead) {
    *blockOut = pool->freeHead;
    pool->freeHead = *static_cast<void**>(pool->freeHead);
    return kDgpOk;
  }
  // The block count belongs to the class asked for and the block size to the pool serving it:
  // under the initial map, class 2 takes a chunk of 1000 blocks of 48 bytes.
  const int32_t count = kPoolShapes[classId].blocksPerChunk;
  const size_t blockSize = static_cast<size_t>(pool->blockSize);
  auto* chunk = static_cast<uint8_t*>(pools->state->alloc(sizeof(void*) + count * blockSize));
  if (!chunk) return Dgp_Fail(pools->state, "dgp_mallocSmall()", kDgpNoMemory);
  *reinterpret_cast<void**>(chunk) = pools->chunks;
  pools->chunks = chunk;
  pools->grownMask |= 1u << (pool - pools->pools);
  uint8_t* first = chunk + sizeof(void*);
  *blockOut = first;
  void* next = nullptr;
  // Block 0 goes to the caller and the rest are linked from last to first, so later calls hand
  // them out in rising address order.
  for (int32_t i = count - 1; i >= 1; --i) {
    uint8_t* block = first + i * blockSize;
    *reinterpret_cast<void**>(block) = next;
    next = block;
  }
  pool->freeHead = next;
  return kDgpOk;
}

// The class must be the one the block was allocated with, as nothing in the block records it. The
// block goes to the front of the list and is the next that pool hands out; its memory returns to
// the allocator only in dgp_freeSmallMem.
void dgp_freeSmall(void* user, int32_t classId, void* block) {
  auto* pools = static_cast<DgpSmallPools*>(user);
  DGP_ASSERT(nullptr, "dgp_freeSmall()", pools && pools->state != nullptr);
  DGP_ASSERT(pools->state, "dgp_freeSmall()", static_cast<uint32_t>(classId) < kDgpSmallPoolCount);
  DGP_ASSERT_SAYING(pools->state, "dgp_freeSmall()", block != nullptr, "ptr != NULL");
  DgpSmallPool* pool = pools->classMap[classId];
  *static_cast<void**>(block) = pool->freeHead;
  pool->freeHead = block;
}

// Gives the size of the class itself: 40 for id 2, even while the 48-byte pool serves it.
int32_t dgp_smallBlockSize(uint32_t poolId) { return poolId < kDgpSmallPoolCount ? kPoolShapes[poolId].blockSize : -1; }

}  // namespace velmora
