// Structuring elements: small grids of values 0, 1 or 2 with an origin, the probes of morphological operators, and
// the registry of elements by id that every state of the layer attaches to: one shared by the process, and one per
// state that refers to it.
#pragma once

#include <cstdint>

#include "raster/wrap/ipw_state.h"

namespace velmora {

inline constexpr uint32_t kStrelClientId = 67;  // the id of elements that clients make
inline constexpr uint32_t kStrelRegistrySlots = 68;
inline constexpr uint16_t kStrelMaxValue = 2;

struct Strel {
  int32_t width = 0;
  int32_t height = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  uint32_t id = kStrelClientId;
  int16_t** rows = nullptr;
  void* caches[4] = {};  // arrays derived by the operators that use the element, dropped when it changes
  uint32_t flags = 0;
};

struct StrelEntry {
  Strel* element = nullptr;
  int32_t uses = 0;
};

struct StrelRegistry {
  StrelRegistry* master = nullptr;  // the shared registry; it points to itself
  uint32_t refCount = 0;            // in the shared registry: the states attached to it
  uint32_t spare[3] = {};
  StrelEntry* entries = nullptr;  // kStrelRegistrySlots entries, ids 1 to 67
};

int32_t IPWrap_StrelCreate(IPWState* state, int32_t width, int32_t height, Strel** out);
int32_t IPWrap_StrelAllocRows(IPWState* state, int32_t width, int32_t height, int16_t*** rowsOut);
int32_t IPWrap_StrelDestroy(IPWState* state, Strel** strelAddress);
int32_t IPWrap_StrelFreeCaches(IPWState* state, Strel* strel);
int32_t IPWrap_StrelSetValue(IPWState* state, int32_t x, int32_t y, uint32_t value, Strel* strel);
int32_t IPWrap_StrelGetValue(IPWState* state, int32_t x, int32_t y, const Strel* strel, int32_t* valueOut);
int32_t IPWrap_StrelSetOrigin(IPWState* state, int32_t x, int32_t y, Strel* strel);
int32_t IPWrap_StrelGetOrigin(IPWState* state, const Strel* strel, int32_t* xOut, int32_t* yOut);

// Creation and destruction of states attach and detach; one lock guards the shared registry's creation, count and
// release, so states may come and go on several threads.
int32_t IPWrap_StrelRegistryAttach(IPWState* state);
int32_t IPWrap_StrelRegistryDetach(IPWState* state);
int32_t IPWrap_StrelRegistryCreate(IPWState* state, StrelRegistry** registryAddress);
int32_t IPWrap_StrelRegistryFree(IPWState* state, StrelRegistry** registryAddress);
int32_t IPWrap_StrelRegistryRelease(IPWState* state, StrelRegistry* registry, uint32_t id);
int32_t IPWrap_StrelRegistryReleaseAll(IPWState* state, StrelRegistry* registry);
int32_t IPWrap_StrelRegistryGet(IPWState* state, uint32_t id, Strel** elementOut);
// The process-wide shared registry, null while no state is attached.
StrelRegistry* IPWrap_SharedStrelRegistry();

}  // namespace velmora
