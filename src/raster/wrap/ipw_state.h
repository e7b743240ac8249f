// The state of the packed-raster layer: what its client decides for it. Two families of allocation callbacks (one
// for the layer's own records, one for pixel buffers), an error printer, a yield callback that long work polls so
// that the client can abort it, the structuring-element registry and two option words. Every routine of the layer
// takes the state first and returns an integer code of the library's table (0 success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>

#include "raster/base/dgp_error.h"

namespace velmora {

using IPWMallocFn = void* (*)(size_t size, uint32_t hint, void* user);
using IPWCallocFn = void* (*)(size_t count, size_t size, uint32_t hint, void* user);
using IPWReallocFn = void* (*)(void* block, size_t size, uint32_t hint, void* user);
using IPWFreeFn = void (*)(void* block, uint32_t hint, void* user);
using IPWErrorPrintFn = void (*)(void* user, const char* text);
// 0 goes on; any other value aborts the polling routine with that value.
using IPWYieldFn = int32_t (*)(void* user);

enum IPWFamily : uint32_t {
  kIPWObjects = 0,  // the layer's own records
  kIPWBuffers = 1,  // pixel buffers of rasters
};
inline constexpr uint32_t kIPWFamilyCount = 2;

struct StrelRegistry;

struct IPWState {
  IPWMallocFn mallocFn[kIPWFamilyCount] = {};
  IPWCallocFn callocFn[kIPWFamilyCount] = {};
  IPWReallocFn reallocFn[kIPWFamilyCount] = {};
  IPWFreeFn freeFn[kIPWFamilyCount] = {};
  void* allocUser[kIPWFamilyCount] = {};
  StrelRegistry* strelRegistry = nullptr;
  IPWErrorPrintFn errorPrint = nullptr;
  void* errorPrintUser = nullptr;
  uint32_t yieldPeriod = 0;
  uint32_t yieldCountdown = 0;
  IPWYieldFn yieldCallback = nullptr;
  void* yieldUser = nullptr;
  uint32_t option1 = 0;
  uint32_t option2 = 0;
  // A value that the client records, and the highest it has recorded; no routine of the layer reads them.
  uint32_t trackedValue = 0;
  uint32_t trackedMaximum = 0;

  void* Malloc(IPWFamily family, size_t size) const { return mallocFn[family](size, 0, allocUser[family]); }
  void* Calloc(IPWFamily family, size_t count, size_t size) const {
    return callocFn[family](count, size, 0, allocUser[family]);
  }
  void* Realloc(IPWFamily family, void* block, size_t size) const {
    return reallocFn[family](block, size, 0, allocUser[family]);
  }
  void Free(IPWFamily family, void* block) const { freeFn[family](block, 0, allocUser[family]); }
};

// The buffer family comes first, the object family second. *stateOut must hold null.
int32_t IPWrap_CreateState(IPWMallocFn bufferMalloc, IPWCallocFn bufferCalloc, IPWReallocFn bufferRealloc,
                           IPWFreeFn bufferFree, void* bufferUser, IPWMallocFn objectMalloc, IPWCallocFn objectCalloc,
                           IPWReallocFn objectRealloc, IPWFreeFn objectFree, void* objectUser,
                           IPWErrorPrintFn errorPrint, void* errorPrintUser, uint32_t yieldPeriod,
                           IPWYieldFn yieldCallback, void* yieldUser, IPWState** stateOut);
int32_t IPWrap_DestroyState(IPWState** stateAddress);

int32_t IPWrap_GetStateSize(int32_t* sizeOut);
// Fills a record of at least `size` bytes; missing callbacks become the platform's allocator.
int32_t IPWrap_InitState(IPWState* state, IPWMallocFn bufferMalloc, IPWCallocFn bufferCalloc,
                         IPWReallocFn bufferRealloc, IPWFreeFn bufferFree, void* bufferUser, IPWMallocFn objectMalloc,
                         IPWCallocFn objectCalloc, IPWReallocFn objectRealloc, IPWFreeFn objectFree, void* objectUser,
                         IPWErrorPrintFn errorPrint, void* errorPrintUser, uint32_t yieldPeriod,
                         IPWYieldFn yieldCallback, void* yieldUser, size_t size);

// Prints "--IPWrap Error-- File:%s Line:%ld Error: %ld" through the state's printer; always 0.
int32_t IPWrap_ReportError(const IPWState* state, const char* sourceFile, long line, int32_t code);
// Reports `code` from the caller's place and returns it.
int32_t IPWrap_Fail(const IPWState* state, int32_t code, std::source_location where = std::source_location::current());
// Counts one poll of the yield callback; a non-zero answer is reported and returned.
int32_t IPWrap_Yield(IPWState* state, std::source_location where = std::source_location::current());

int32_t IPWrap_SetAllocators(IPWState* state, uint32_t family, IPWMallocFn malloc, IPWCallocFn calloc,
                             IPWReallocFn realloc, IPWFreeFn free, void* user);
int32_t IPWrap_PushAllocators(IPWState* state, uint32_t family, IPWMallocFn malloc, IPWCallocFn calloc,
                              IPWReallocFn realloc, IPWFreeFn free);
int32_t IPWrap_PopAllocators(IPWState* state, uint32_t family);
int32_t IPWrap_SetErrorPrinter(IPWState* state, IPWErrorPrintFn print, void* user);
int32_t IPWrap_GetErrorPrinter(IPWState* state, IPWErrorPrintFn* printOut, void** userOut);
int32_t IPWrap_SetYield(IPWState* state, uint32_t period, IPWYieldFn callback, void* user);
int32_t IPWrap_GetYield(IPWState* state, uint32_t* periodOut, IPWYieldFn* callbackOut, void** userOut);
int32_t IPWrap_SetStrelRegistry(IPWState* state, StrelRegistry* registry);
int32_t IPWrap_GetStrelRegistry(IPWState* state, StrelRegistry** registryOut);
int32_t IPWrap_SetOption1(IPWState* state, uint32_t value);
int32_t IPWrap_GetOption1(IPWState* state, uint32_t* valueOut);
int32_t IPWrap_SetOption2(IPWState* state, uint32_t value);
int32_t IPWrap_GetOption2(IPWState* state, uint32_t* valueOut);

// Formats into a text of at most 255 characters and hands it to `print` when there is one; the first argument is not
// used. Always 0.
int32_t ipwPrintToCallback(uint32_t unused, IPWErrorPrintFn print, void* user, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Fixed answers of the layer's query interface, which no routine of the layer asks itself.
int32_t ipwGetFixedSix(int32_t* valueOut);
int32_t ipwGetFixedTwo(int32_t* valueOut);
int32_t ipwGetFixedFour(int32_t* valueOut);
int32_t ipwGetFixedTwelve(int32_t* valueOut);
// The length of `text` plus 9.
int32_t ipwGetTextRecordSize(const char* text, int32_t* sizeOut);

// Records a value of the client's and raises the running maximum of those recorded; gives both back.
int32_t ipwSetTrackedValue(IPWState* state, uint32_t value);
int32_t ipwGetTrackedValue(IPWState* state, uint32_t* valueOut, uint32_t* maximumOut);
// Entries of the layer's interface that have nothing to do; always 0.
int32_t ipwReservedEntry1(IPWState* state);
int32_t ipwReservedEntry2(IPWState* state);
int32_t ipwReservedEntry3(IPWState* state);

// For pushed callbacks, whose user value is the layer record: reach the callbacks beneath.
void* IPWrap_PrevMalloc(size_t size, uint32_t hint, void* layer);
void* IPWrap_PrevCalloc(size_t count, size_t size, uint32_t hint, void* layer);
void* IPWrap_PrevRealloc(void* block, size_t size, uint32_t hint, void* layer);
void IPWrap_PrevFree(void* block, uint32_t hint, void* layer);

}  // namespace velmora
