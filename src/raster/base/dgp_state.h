// The library state that every operation of the raster library and of the coders on it receives: the caller's
// allocation callbacks, small-block pools for list nodes, the error hook and, on request, the state of the packed
// raster layer. One state is used by one thread at a time; distinct states share only constant tables.
#pragma once

#include <cstdint>

#include "raster/base/dgp_error.h"

namespace velmora {

struct IPWState;

using DgpAllocFn = void* (*)(uint64_t size);
using DgpFreeFn = void (*)(void* block);
using DgpCallocFn = void* (*)(uint64_t count, uint64_t size);
using DgpReallocFn = void* (*)(void* block, uint64_t size);

struct DgpAllocFuncs {
  DgpAllocFn alloc = nullptr;
  DgpFreeFn free = nullptr;
  DgpCallocFn calloc = nullptr;
  DgpReallocFn realloc = nullptr;
};

// Small blocks of fixed size classes. The class id names the block size that the caller needs.
using DgpSmallAllocFn = int32_t (*)(void* user, int32_t classId, void** blockOut);
using DgpSmallFreeFn = void (*)(void* user, int32_t classId, void* block);

struct DgpSmallAllocFuncs {
  void* user = nullptr;
  DgpSmallAllocFn alloc = nullptr;
  DgpSmallFreeFn free = nullptr;
};

inline constexpr int kDgpSmallPoolCount = 8;
// The size class of the 32-byte nodes and headers of the coders' linked lists.
inline constexpr int32_t kDgpListNodeClass = 1;

enum DgpStateFlag : uint8_t {
  kDgpOwnsSmallPools = 1,
  kDgpDefaultAllocators = 2,
};

struct DgpSmallPools;

struct DgpState {
  DgpAllocFn alloc = nullptr;
  DgpFreeFn free = nullptr;
  DgpCallocFn calloc = nullptr;
  DgpReallocFn realloc = nullptr;
  void* smallUser = nullptr;
  DgpSmallAllocFn smallAlloc = nullptr;
  DgpSmallFreeFn smallFree = nullptr;
  DgpErrState* errState = nullptr;  // null: nothing is reported
  IPWState* ipwState = nullptr;
  IPWState* ipState = nullptr;
  uint8_t flags = 0;
};

// Builds a state. `alloc` null takes the platform's allocator, `small` null the library's own pools, `hook` null
// reports nothing. With `initIPW` the packed-raster layer's state is made as well (for token compression).
int32_t Dgp_InitDgpState(DgpState** out, const DgpAllocFuncs* alloc, const DgpSmallAllocFuncs* small, void* errUser,
                         DgpErrorHook hook, bool initIPW, bool initIP);
// Tears the state down and clears the caller's pointer; a null pointer or state does nothing.
int32_t Dgp_FreeDgpState(DgpState** state);

int32_t Dgp_InitDgpErrState(DgpErrState** out, const DgpAllocFuncs& alloc, void* user, DgpErrorHook hook);
void Dgp_FreeDgpErrState(DgpErrState** errState, const DgpState* state);
int32_t Dgp_InitIPWState(DgpState* state);
int32_t Dgp_FreeIPWState(DgpState* state);
int32_t Dgp_InitIPState(DgpState* state);
int32_t Dgp_FreeIPState(DgpState* state);
// Bit i of `mask` asks pool i to serve class i; a pool that has handed out blocks keeps serving its class.
int32_t Dgp_selectPools(DgpState* state, uint32_t mask);

int32_t dgp_initSmallMem(DgpState* state, void** poolsOut);
void dgp_freeSmallMem(DgpSmallPools** pools);
int32_t dgp_mallocSmall(void* pools, int32_t classId, void** blockOut);
void dgp_freeSmall(void* pools, int32_t classId, void* block);
int32_t dgp_smallBlockSize(uint32_t poolId);

// Memory through the state's callbacks, for the library's own records.
inline void* Dgp_Alloc(const DgpState* state, uint64_t size) { return state->alloc(size); }
inline void* Dgp_Calloc(const DgpState* state, uint64_t count, uint64_t size) { return state->calloc(count, size); }
inline void* Dgp_Realloc(const DgpState* state, void* block, uint64_t size) { return state->realloc(block, size); }
inline void Dgp_Free(const DgpState* state, void* block) { state->free(block); }

}  // namespace velmora
