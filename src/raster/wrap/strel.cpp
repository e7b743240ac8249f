// Structuring elements and their registry.
#include "raster/wrap/strel.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace velmora {
namespace {

constexpr uint32_t kStrelCreatedFlags = 1;
constexpr uint32_t kLastOwnedId = kStrelClientId - 1;  // ids above are the clients' and not owned by a registry

// The shared registry comes from the platform's allocator: it outlives any one state's callbacks.
StrelRegistry* sharedRegistry = nullptr;
std::mutex sharedRegistryLock;

bool Inside(const Strel& strel, int32_t x, int32_t y) {
  return x >= 0 && x < strel.width && y >= 0 && y < strel.height;
}

void FreeRows(IPWState* state, int16_t** rows, int32_t count) {
  for (int32_t y = 0; y < count; ++y) {
    if (rows[y]) state->Free(kIPWObjects, rows[y]);
  }
  state->Free(kIPWObjects, rows);
}

// Makes a registry record; `platform` takes the platform's allocator (the shared registry), else the state's.
StrelRegistry* NewRegistry(IPWState* state, bool platform) {
  void* record =
      platform ? std::calloc(1, sizeof(StrelRegistry)) : state->Calloc(kIPWObjects, 1, sizeof(StrelRegistry));
  if (!record) return nullptr;
  auto* registry = new (record) StrelRegistry{};
  void* entries = platform ? std::calloc(kStrelRegistrySlots, sizeof(StrelEntry))
                           : state->Calloc(kIPWObjects, kStrelRegistrySlots, sizeof(StrelEntry));
  if (!entries) {
    platform ? std::free(record) : state->Free(kIPWObjects, record);
    return nullptr;
  }
  registry->entries = static_cast<StrelEntry*>(entries);
  registry->master = sharedRegistry ? sharedRegistry : registry;
  return registry;
}

int32_t FreeRegistry(IPWState* state, StrelRegistry** registryAddress, bool platform) {
  StrelRegistry* registry = *registryAddress;
  if (!registry) return kDgpOk;
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = IPWrap_StrelRegistryReleaseAll(state, registry)) return IPWrap_Fail(state, code);
  if (platform) {
    std::free(registry->entries);
    std::free(registry);
  } else {
    if (registry->entries) state->Free(kIPWObjects, registry->entries);
    state->Free(kIPWObjects, registry);
  }
  *registryAddress = nullptr;
  return kDgpOk;
}

// Gives back one state's reference on the shared registry; the last one frees it. Called under the lock.
int32_t ReleaseSharedReference(IPWState* state) {
  if (!sharedRegistry) return kDgpOk;
  if (sharedRegistry->refCount > 1) {
    --sharedRegistry->refCount;
    return kDgpOk;
  }
  if (const int32_t code = IPWrap_Yield(state)) return code;
  return FreeRegistry(state, &sharedRegistry, true);
}

}  // namespace

StrelRegistry* IPWrap_SharedStrelRegistry() {
  const std::lock_guard guard(sharedRegistryLock);
  return sharedRegistry;
}

int32_t IPWrap_StrelAllocRows(IPWState* state, int32_t width, int32_t height, int16_t*** rowsOut) {
  if (!state || width < 0 || height < 0) return kDgpNoMemory;
  auto** rows = static_cast<int16_t**>(state->Calloc(kIPWObjects, static_cast<size_t>(height) + 1, sizeof(int16_t*)));
  if (!rows) return IPWrap_Fail(state, kDgpNoMemory);
  for (int32_t y = 0; y < height; ++y) {
    rows[y] = static_cast<int16_t*>(state->Calloc(kIPWObjects, static_cast<size_t>(width) + 1, sizeof(int16_t)));
    if (!rows[y]) {
      FreeRows(state, rows, y);
      return IPWrap_Fail(state, kDgpNoMemory);
    }
  }
  *rowsOut = rows;
  return kDgpOk;
}

int32_t IPWrap_StrelCreate(IPWState* state, int32_t width, int32_t height, Strel** out) {
  if (!state) {
    *out = nullptr;
    return kDgpNoMemory;
  }
  void* record = state->Calloc(kIPWObjects, 1, sizeof(Strel));
  if (!record) {
    *out = nullptr;
    return IPWrap_Fail(state, kDgpNoMemory);
  }
  auto* strel = new (record) Strel{};
  strel->width = width;
  strel->height = height;
  if (const int32_t code = IPWrap_StrelAllocRows(state, width, height, &strel->rows)) {
    state->Free(kIPWObjects, strel);
    *out = nullptr;
    return IPWrap_Fail(state, code);
  }
  strel->flags = kStrelCreatedFlags;
  *out = strel;
  return kDgpOk;
}

int32_t IPWrap_StrelFreeCaches(IPWState* state, Strel* strel) {
  if (!strel) return IPWrap_Fail(state, kDgpNullPointer);
  for (void*& cache : strel->caches) {
    if (cache) state->Free(kIPWObjects, cache);
    cache = nullptr;
  }
  return kDgpOk;
}

int32_t IPWrap_StrelDestroy(IPWState* state, Strel** strelAddress) {
  Strel* strel = strelAddress ? *strelAddress : nullptr;
  if (!strel) return kDgpOk;
  if (strel->rows) FreeRows(state, strel->rows, strel->height);
  strel->rows = nullptr;
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = IPWrap_StrelFreeCaches(state, strel)) return IPWrap_Fail(state, code);
  state->Free(kIPWObjects, strel);
  *strelAddress = nullptr;
  return kDgpOk;
}

int32_t IPWrap_StrelSetValue(IPWState* state, int32_t x, int32_t y, uint32_t value, Strel* strel) {
  if (!strel) return IPWrap_Fail(state, kDgpNullPointer);
  if (!Inside(*strel, x, y)) return IPWrap_Fail(state, kDgpOutOfBounds);
  if (value > kStrelMaxValue) return IPWrap_Fail(state, kDgpBadParameter);
  strel->rows[y][x] = static_cast<int16_t>(value);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  return IPWrap_StrelFreeCaches(state, strel);
}

int32_t IPWrap_StrelGetValue(IPWState* state, int32_t x, int32_t y, const Strel* strel, int32_t* valueOut) {
  if (!strel || !valueOut) return IPWrap_Fail(state, kDgpNullPointer);
  if (!Inside(*strel, x, y)) return IPWrap_Fail(state, kDgpOutOfBounds);
  *valueOut = strel->rows[y][x];
  return kDgpOk;
}

int32_t IPWrap_StrelSetOrigin(IPWState* state, int32_t x, int32_t y, Strel* strel) {
  if (!strel) return IPWrap_Fail(state, kDgpNullPointer);
  if (!Inside(*strel, x, y)) return IPWrap_Fail(state, kDgpOutOfBounds);
  strel->originX = x;
  strel->originY = y;
  if (const int32_t code = IPWrap_Yield(state)) return code;
  return IPWrap_StrelFreeCaches(state, strel);
}

int32_t IPWrap_StrelGetOrigin(IPWState* state, const Strel* strel, int32_t* xOut, int32_t* yOut) {
  if (!strel || !xOut || !yOut) return IPWrap_Fail(state, kDgpNullPointer);
  *xOut = strel->originX;
  *yOut = strel->originY;
  return kDgpOk;
}

int32_t IPWrap_StrelRegistryCreate(IPWState* state, StrelRegistry** registryAddress) {
  if (*registryAddress) return IPWrap_Fail(state, kDgpBadParameter);
  if (!state) return kDgpNoMemory;
  *registryAddress = NewRegistry(state, false);
  return *registryAddress ? kDgpOk : IPWrap_Fail(state, kDgpNoMemory);
}

int32_t IPWrap_StrelRegistryFree(IPWState* state, StrelRegistry** registryAddress) {
  return FreeRegistry(state, registryAddress, false);
}

int32_t IPWrap_StrelRegistryAttach(IPWState* state) {
  if (!state) return kDgpNullIPWState;
  const std::lock_guard guard(sharedRegistryLock);
  if (sharedRegistry) {
    ++sharedRegistry->refCount;
  } else {
    if (const int32_t code = IPWrap_Yield(state)) return code;
    sharedRegistry = NewRegistry(state, true);
    if (!sharedRegistry) return IPWrap_Fail(state, kDgpNoMemory);
    sharedRegistry->refCount = 1;
  }
  // An abort of a poll is reported by the poll itself; a registry that cannot be made is reported here.
  StrelRegistry* own = nullptr;
  int32_t code = IPWrap_Yield(state);
  if (!code) {
    code = IPWrap_StrelRegistryCreate(state, &own);
    if (code) IPWrap_Fail(state, code);
  }
  if (!code) code = IPWrap_Yield(state);
  if (!code) {
    state->strelRegistry = own;
    return kDgpOk;
  }
  if (own) FreeRegistry(state, &own, false);
  ReleaseSharedReference(state);
  return code;
}

int32_t IPWrap_StrelRegistryDetach(IPWState* state) {
  if (!state) return kDgpNullIPWState;
  if (const int32_t code = IPWrap_Yield(state)) return code;
  const std::lock_guard guard(sharedRegistryLock);
  if (const int32_t code = IPWrap_StrelRegistryFree(state, &state->strelRegistry)) return IPWrap_Fail(state, code);
  if (const int32_t code = ReleaseSharedReference(state)) return IPWrap_Fail(state, code);
  return kDgpOk;
}

int32_t IPWrap_StrelRegistryRelease(IPWState* state, StrelRegistry* registry, uint32_t id) {
  if (!state) return kDgpNullIPWState;
  if (!registry) registry = state->strelRegistry;
  if (!registry) return IPWrap_Fail(state, kStrelNoManager);
  if (id == 0 || id >= kStrelRegistrySlots) return IPWrap_Fail(state, kStrelBadId);
  StrelEntry& entry = registry->entries[id];
  StrelEntry& shared = registry->master->entries[id];
  if (entry.uses < 1) return IPWrap_Fail(state, kDgpInternalError);
  --shared.uses;
  if (registry != registry->master) --entry.uses;
  if (shared.uses > 0) return kDgpOk;
  // The shared entry may be the registry's own: take the element before the entry is cleared.
  Strel* element = shared.element;
  entry = StrelEntry{};
  shared = StrelEntry{};
  if (const int32_t code = IPWrap_Yield(state)) {
    shared.element = element;
    return code;
  }
  return IPWrap_StrelDestroy(state, &element);
}

int32_t IPWrap_StrelRegistryReleaseAll(IPWState* state, StrelRegistry* registry) {
  if (!state) return kDgpNullIPWState;
  if (!registry) return IPWrap_Fail(state, kStrelNoManager);
  for (uint32_t id = 1; id <= kLastOwnedId; ++id) {
    for (int32_t uses = registry->entries[id].uses; uses > 0; --uses) {
      if (const int32_t code = IPWrap_Yield(state)) return code;
      if (const int32_t code = IPWrap_StrelRegistryRelease(state, registry, id)) return IPWrap_Fail(state, code);
    }
  }
  return kDgpOk;
}

int32_t IPWrap_StrelRegistryGet(IPWState* state, uint32_t id, Strel** elementOut) {
  if (!state) return kDgpNullIPWState;
  if (!state->strelRegistry) return IPWrap_Fail(state, kStrelNoManager);
  if (*elementOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (id < 1 || id > kStrelClientId) return IPWrap_Fail(state, kStrelBadId);
  Strel* element = state->strelRegistry->entries[id].element;
  if (!element) return IPWrap_Fail(state, kStrelNoElement);
  *elementOut = element;
  return kDgpOk;
}

}  // namespace velmora
