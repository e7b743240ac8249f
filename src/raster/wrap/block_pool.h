// Fixed-size block pools and resource rings. A pool hands out blocks of one size from chunks of many, chaining the
// free ones through their first word, so taking and giving back cost two pointer moves. Every chunk begins with a
// ring node: a member of a circular list that records the object's size and a per-object callback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/wrap/ipw_state.h"

namespace velmora {

struct IPWrap_RingNode;
using RingCallback = int32_t (*)(IPWState* state, IPWrap_RingNode* member, IPWrap_RingNode* head, IPWrap_RingNode* node,
                                 uint32_t size);

struct IPWrap_RingNode {
  IPWrap_RingNode* next = this;
  IPWrap_RingNode* prev = this;
  uint32_t size = 0;
  RingCallback callback = nullptr;
};

using PoolAllocateFn = void* (*)(IPWState* state, size_t byteSize, int32_t flag);
using PoolReleaseFn = void (*)(IPWState* state, void* chunk, size_t byteSize);

// The header of every chunk; the first chunk stands for the pool.
struct IPWrap_BlockPool {
  IPWrap_RingNode ring;
  IPWrap_BlockPool* nextChunk = nullptr;
  void* freeHead = nullptr;
  uint32_t blockSize = 0;
  uint32_t blocksPerChunk = 0;
  PoolAllocateFn allocate = nullptr;
  PoolReleaseFn release = nullptr;
};

int32_t IPWrap_PoolCreate(IPWState* state, IPWrap_BlockPool** poolOut, uint32_t blockSize, uint32_t blocksPerChunk,
                          int32_t flag, IPWrap_RingNode* ringHead, RingCallback callback, PoolAllocateFn allocate,
                          PoolReleaseFn release);
int32_t IPWrap_PoolTake(IPWState* state, IPWrap_BlockPool* pool, void** blockOut);
int32_t IPWrap_PoolGive(IPWState* state, IPWrap_BlockPool* pool, void** blockAddress);
int32_t IPWrap_PoolDestroy(IPWState* state, IPWrap_BlockPool** poolAddress);

int32_t IPWrap_RingInsert(IPWState* state, IPWrap_RingNode* node, uint32_t size, IPWrap_RingNode* head,
                          RingCallback callback);
int32_t IPWrap_RingUnlink(IPWState* state, IPWrap_RingNode* node);
int32_t IPWrap_RingReset(IPWState* state, IPWrap_RingNode* head);
int32_t IPWrap_RingRelink(IPWState* state, IPWrap_RingNode* head, IPWrap_RingNode* node);

// Relocation. A routine registered with a ring member is called by IPWrap_RingRelink once a member of size `size`
// was copied from `from` to `to`: it moves every pointer of its own block that points into the copied block.
void IPWrap_RebaseAt(void* field, const void* from, const void* to, uint32_t size);
template <class T>
void IPWrap_Rebase(T*& pointer, const void* from, const void* to, uint32_t size) {
  IPWrap_RebaseAt(&pointer, from, to, size);
}
// Follows a pool's chain of free blocks from its first chunk, moving each link.
void IPWrap_RebaseFreeBlocks(IPWrap_BlockPool* pool, const void* from, const void* to, uint32_t size);

// The relocation routine of a pool chunk whose records hold pointers at the given byte offsets: the chunk's own
// links, then those fields of every block. A free block's first word links the free chain, so a record whose first
// word is no pointer leaves its chain to IPWrap_RebaseFreeBlocks.
template <size_t... kPointerOffsets>
int32_t IPWrap_RelocateChunk(IPWState*, IPWrap_RingNode* member, IPWrap_RingNode* from, IPWrap_RingNode* to,
                             uint32_t size) {
  auto* chunk = reinterpret_cast<IPWrap_BlockPool*>(member);
  IPWrap_Rebase(chunk->nextChunk, from, to, size);
  IPWrap_Rebase(chunk->freeHead, from, to, size);
  auto* block = reinterpret_cast<uint8_t*>(chunk + 1);
  for (uint32_t i = 0; i < chunk->blocksPerChunk; ++i, block += chunk->blockSize) {
    (IPWrap_RebaseAt(block + kPointerOffsets, from, to, size), ...);
  }
  return 0;
}

// The pools' adapters to the state's object family.
void* IPWrap_StateAlloc(IPWState* state, size_t byteSize, int32_t flag = 0);
void IPWrap_StateFree(IPWState* state, void* pointer, size_t byteSize = 0);
int32_t IPWrap_StateResize(IPWState* state, void** blockAddress, size_t byteSize);

// Typed taking and giving for pools of one record type.
template <class Record>
int32_t PoolTake(IPWState* state, IPWrap_BlockPool* pool, Record** out) {
  void* block = nullptr;
  const int32_t code = IPWrap_PoolTake(state, pool, &block);
  *out = static_cast<Record*>(block);
  return code;
}
template <class Record>
void PoolGive(IPWState* state, IPWrap_BlockPool* pool, Record* record) {
  void* block = record;
  IPWrap_PoolGive(state, pool, &block);
}

}  // namespace velmora
