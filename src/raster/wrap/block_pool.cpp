// Block pools and resource rings.
#include "raster/wrap/block_pool.h"

#include <cstring>
#include <new>

namespace velmora {
namespace {

// The count is widened to size_t before the multiplication, so a large product does not wrap at 32
// bits.
size_t ChunkBytes(uint32_t blockSize, uint32_t blocksPerChunk) {
  return sizeof(IPWrap_BlockPool) + size_t{blocksPerChunk} * blockSize;
}

// Blocks begin right behind the header, where IPWrap_RelocateChunk also looks for them.
uint8_t* FirstBlock(IPWrap_BlockPool* chunk) { return reinterpret_cast<uint8_t*>(chunk + 1); }

// Fills a new chunk's header, zeroes its blocks and chains them in address order.
void FormatChunk(IPWrap_BlockPool* chunk, uint32_t blockSize, uint32_t blocksPerChunk, PoolAllocateFn allocate,
                 PoolReleaseFn release) {
  chunk->nextChunk = nullptr;
  chunk->blockSize = blockSize;
  chunk->blocksPerChunk = blocksPerChunk;
  chunk->allocate = allocate;
  chunk->release = release;
  uint8_t* first = FirstBlock(chunk);
  std::memset(first, 0, size_t{blocksPerChunk} * blockSize);
  // The last block keeps the zero link from the memset, which ends the chain: with 3 blocks, 0
  // links to 1, 1 to 2, and 2 holds null. The links go through memcpy because a block size need
  // not be a multiple of the pointer alignment.
  for (uint32_t i = 0; i + 1 < blocksPerChunk; ++i) {
    void* next = first + size_t{i + 1} * blockSize;
    std::memcpy(first + size_t{i} * blockSize, &next, sizeof next);
  }
  chunk->freeHead = first;
}

}  // namespace

int32_t IPWrap_RingInsert(IPWState*, IPWrap_RingNode* node, uint32_t size, IPWrap_RingNode* head,
                          RingCallback callback) {
  node->size = size;
  node->callback = callback;
  if (!head) {
    node->next = node->prev = node;
    return kDgpOk;
  }
  // The old head->next must be read before it is overwritten. Inserting N into the ring H, A gives
  // H, N, A.
  node->next = head->next;
  node->prev = head;
  head->next->prev = node;
  head->next = node;
  return kDgpOk;
}

// The node keeps its own stale links, so it must not be unlinked again before it is reinserted or
// reset.
int32_t IPWrap_RingUnlink(IPWState*, IPWrap_RingNode* node) {
  if (node->next == node) return kDgpOk;
  node->prev->next = node->next;
  node->next->prev = node->prev;
  return kDgpOk;
}

int32_t IPWrap_RingReset(IPWState*, IPWrap_RingNode* head) {
  for (IPWrap_RingNode* member = head->next; member != head;) {
    IPWrap_RingNode* next = member->next;
    member->next = member->prev = member;
    member = next;
  }
  head->next = head->prev = head;
  return kDgpOk;
}

// Here `node` is the copy of `head` at its new place, links included, while the neighbours still
// point at the old place. A copy whose next is the old head was alone and becomes a ring of one.
int32_t IPWrap_RingRelink(IPWState* state, IPWrap_RingNode* head, IPWrap_RingNode* node) {
  if (node->next != head) {
    node->next->prev = node;
    node->prev->next = node;
  } else {
    node->next = node->prev = node;
  }
  // Size 0 marks a member whose pool was created with flag 0; its callbacks are skipped.
  if (node->size == 0) return kDgpOk;
  // The walk starts at the moved node itself, since its block may hold pointers into itself. The
  // first nonzero code stops it, leaving later members unadjusted.
  IPWrap_RingNode* member = node;
  do {
    if (member->callback) {
      if (const int32_t code = member->callback(state, member, head, node, node->size)) return code;
    }
    member = member->next;
  } while (member != node);
  return kDgpOk;
}

int32_t IPWrap_PoolCreate(IPWState* state, IPWrap_BlockPool** poolOut, uint32_t blockSize, uint32_t blocksPerChunk,
                          int32_t flag, IPWrap_RingNode* ringHead, RingCallback callback, PoolAllocateFn allocate,
                          PoolReleaseFn release) {
  // A free block stores its link in its own first bytes, so it must hold at least a pointer.
  if (blockSize < sizeof(void*) || blocksPerChunk < 1) return kDgpBadParameter;
  const size_t bytes = ChunkBytes(blockSize, blocksPerChunk);
  void* block = allocate(state, bytes, flag);
  if (!block) return kDgpNoMemory;
  auto* pool = new (block) IPWrap_BlockPool{};
  IPWrap_RingInsert(state, &pool->ring, flag ? static_cast<uint32_t>(bytes) : 0, ringHead, callback);
  FormatChunk(pool, blockSize, blocksPerChunk, allocate, release);
  *poolOut = pool;
  return kDgpOk;
}

// The free chain is never empty between calls, so its head is read without a null test. The last
// free block is handed out only once a new chunk is there to replace it; with one block per chunk,
// even the first take allocates. If that fails, the pool is unchanged.
int32_t IPWrap_PoolTake(IPWState* state, IPWrap_BlockPool* pool, void** blockOut) {
  void* block = pool->freeHead;
  void* next = nullptr;
  std::memcpy(&next, block, sizeof next);
  if (next) {
    pool->freeHead = next;
    *blockOut = block;
    return kDgpOk;
  }
  const size_t bytes = ChunkBytes(pool->blockSize, pool->blocksPerChunk);
  void* fresh = pool->allocate(state, bytes, pool->ring.size != 0);
  if (!fresh) {
    *blockOut = nullptr;
    return kDgpNoMemory;
  }
  auto* chunk = new (fresh) IPWrap_BlockPool{};
  IPWrap_RingInsert(state, &chunk->ring, pool->ring.size ? static_cast<uint32_t>(bytes) : 0, &pool->ring,
                    pool->ring.callback);
  FormatChunk(chunk, pool->blockSize, pool->blocksPerChunk, pool->allocate, pool->release);
  // The new chunk goes second, so the caller's pool pointer stays the first chunk.
  chunk->nextChunk = pool->nextChunk;
  pool->nextChunk = chunk;
  pool->freeHead = chunk->freeHead;
  *blockOut = block;
  return kDgpOk;
}

// The link overwrites the block's first word, so a caller walking a list reads its next pointer
// before giving a record back.
int32_t IPWrap_PoolGive(IPWState*, IPWrap_BlockPool* pool, void** blockAddress) {
  std::memcpy(*blockAddress, &pool->freeHead, sizeof pool->freeHead);
  pool->freeHead = *blockAddress;
  *blockAddress = nullptr;
  return kDgpOk;
}

int32_t IPWrap_PoolDestroy(IPWState* state, IPWrap_BlockPool** poolAddress) {
  IPWrap_BlockPool* chunk = *poolAddress;
  if (!chunk) return kDgpOk;
  // All chunks of a pool share one size and release function, read here before the header holding
  // them is released.
  const size_t bytes = ChunkBytes(chunk->blockSize, chunk->blocksPerChunk);
  const PoolReleaseFn release = chunk->release;
  while (chunk) {
    IPWrap_BlockPool* next = chunk->nextChunk;
    IPWrap_RingUnlink(state, &chunk->ring);
    release(state, chunk, bytes);
    chunk = next;
  }
  *poolAddress = nullptr;
  return kDgpOk;
}

// Only values inside the copied block move: with from 1000, to 5000 and size 100, 1010 becomes
// 5010, while 1100 and null stay.
void IPWrap_RebaseAt(void* field, const void* from, const void* to, uint32_t size) {
  uintptr_t at = 0;
  std::memcpy(&at, field, sizeof at);
  const auto old = reinterpret_cast<uintptr_t>(from);
  if (at < old || at - old >= size) return;
  const uintptr_t moved = reinterpret_cast<uintptr_t>(to) + (at - old);
  std::memcpy(field, &moved, sizeof moved);
}

void IPWrap_RebaseFreeBlocks(IPWrap_BlockPool* pool, const void* from, const void* to, uint32_t size) {
  if (!pool) return;
  void* link = &pool->freeHead;
  for (;;) {
    // The link is moved before it is followed, so the walk continues in the new copy.
    IPWrap_RebaseAt(link, from, to, size);
    void* block = nullptr;
    std::memcpy(&block, link, sizeof block);
    if (!block) return;
    link = block;
  }
}

void* IPWrap_StateAlloc(IPWState* state, size_t byteSize, int32_t) {
  return state ? state->Malloc(kIPWObjects, byteSize) : nullptr;
}

void IPWrap_StateFree(IPWState* state, void* pointer, size_t) {
  if (state && pointer) state->Free(kIPWObjects, pointer);
}

// On failure the caller's pointer keeps its old value.
int32_t IPWrap_StateResize(IPWState* state, void** blockAddress, size_t byteSize) {
  if (!state || !blockAddress) return kDgpBadParameter;
  void* resized = state->Realloc(kIPWObjects, *blockAddress, byteSize);
  if (!resized) return kDgpNoMemory;
  *blockAddress = resized;
  return kDgpOk;
}

}  // namespace velmora
