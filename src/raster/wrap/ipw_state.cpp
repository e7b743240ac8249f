// Creation, destruction and configuration of the packed-raster layer's state, its error reports and yield polls.
#include "raster/wrap/ipw_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "raster/wrap/strel.h"

namespace velmora {
namespace {

// A request for 0 bytes still gets a block, so that a null result always means a failure.
void* PlatformMalloc(size_t size, uint32_t, void*) { return std::malloc(size ? size : 1); }
// When count or size is 0, one zeroed byte is handed out, for the same reason as in
// PlatformMalloc.
void* PlatformCalloc(size_t count, size_t size, uint32_t, void*) {
  return count && size ? std::calloc(count, size) : std::calloc(1, 1);
}
// A size of 0 is raised to 1 because std::realloc may release the block for size 0 and return
// null, which a caller would take for a failure that left the old block alive.
void* PlatformRealloc(void* block, size_t size, uint32_t, void*) { return std::realloc(block, size ? size : 1); }
void PlatformFree(void* block, uint32_t, void*) { std::free(block); }

constexpr size_t kReportSize = 200;
constexpr size_t kPrintSize = 256;

// The fixed answers of the query interface.
constexpr int32_t kFixedSix = 6;
constexpr int32_t kFixedTwo = 2;
constexpr int32_t kFixedFour = 4;
constexpr int32_t kFixedTwelve = 12;
constexpr int32_t kTextRecordOverhead = 9;

int32_t StoreFixed(int32_t* valueOut, int32_t value) {
  *valueOut = value;
  return kDgpOk;
}

// A family's callbacks saved beneath a pushed layer, in the order of the state's fields.
struct AllocatorLayer {
  IPWMallocFn malloc;
  IPWCallocFn calloc;
  IPWReallocFn realloc;
  IPWFreeFn free;
  void* user;
};
// The layer record is asked of the object family as this many pointer-sized words.
constexpr size_t kLayerWords = sizeof(AllocatorLayer) / sizeof(void*);
// IPWrap_PushAllocators passes the record's size as a word count, so the record must fill whole
// words: four callbacks and a user value make 5 words where function and data pointers have the
// same size.
static_assert(sizeof(AllocatorLayer) == kLayerWords * sizeof(void*));

// Replaces a family's four callbacks and their user value together, since each callback is handed
// that user value. Null callbacks are stored as they come; only IPWrap_InitState substitutes the
// platform's allocator before calling this.
void SetFamily(IPWState& state, uint32_t family, IPWMallocFn malloc, IPWCallocFn calloc, IPWReallocFn realloc,
               IPWFreeFn free, void* user) {
  state.mallocFn[family] = malloc;
  state.callocFn[family] = calloc;
  state.reallocFn[family] = realloc;
  state.freeFn[family] = free;
  state.allocUser[family] = user;
}

// The frame of the configuration routines: the checks, then a yield poll, then the work.
template <class Work>
int32_t Configure(IPWState* state, bool argumentsValid, Work work,
                  std::source_location where = std::source_location::current()) {
  if (!state) return kDgpNullIPWState;
  // `where` is a default argument, so it is evaluated in the calling routine and the report names
  // that routine's line instead of this template's.
  if (!argumentsValid) return IPWrap_Fail(state, kDgpNullPointer, where);
  // The poll runs while the old settings still hold: an abort leaves the state as it was and is
  // reported through the printer then in place, even when the call was meant to replace the
  // printer or the yield callback.
  if (const int32_t code = IPWrap_Yield(state, where)) return code;
  work(*state);
  return kDgpOk;
}

}  // namespace

int32_t IPWrap_ReportError(const IPWState* state, const char* sourceFile, long line, int32_t code) {
  // Without a state or a printer the report is dropped and the caller's error code is unaffected.
  if (!state || !state->errorPrint) return kDgpOk;
  char text[kReportSize];
  // snprintf cuts the line to 199 characters when the file name is long. The text lives on this
  // stack frame, so a printer that wants to keep it must copy it before returning.
  std::snprintf(text, sizeof text, "--IPWrap Error-- File:%s Line:%ld Error: %ld\n", sourceFile, line,
                static_cast<long>(code));
  state->errorPrint(state->errorPrintUser, text);
  return kDgpOk;
}

int32_t IPWrap_Fail(const IPWState* state, int32_t code, std::source_location where) {
  IPWrap_ReportError(state, where.file_name(), static_cast<long>(where.line()), code);
  return code;
}

int32_t IPWrap_Yield(IPWState* state, std::source_location where) {
  // With no callback set, polls return before they count, so the countdown stands still until
  // IPWrap_SetYield installs one and restarts it.
  if (!state || !state->yieldCallback) return kDgpOk;
  // With a period of 3 the countdown goes 3, 2, 1 and the third poll reaches 0 and calls. A period
  // of 0 wraps to 4294967295 on the first poll, so the callback waits for 2^32 polls.
  if (--state->yieldCountdown != 0) return kDgpOk;
  // The countdown is restarted before the call, so that polls made inside the callback count from
  // a full period and a period the callback sets with IPWrap_SetYield is not overwritten
  // afterwards.
  state->yieldCountdown = state->yieldPeriod;
  const int32_t answer = state->yieldCallback(state->yieldUser);
  return answer ? IPWrap_Fail(state, answer, where) : kDgpOk;
}

int32_t IPWrap_GetStateSize(int32_t* sizeOut) {
  *sizeOut = static_cast<int32_t>(sizeof(IPWState));
  return kDgpOk;
}

int32_t IPWrap_InitState(IPWState* state, IPWMallocFn bufferMalloc, IPWCallocFn bufferCalloc,
                         IPWReallocFn bufferRealloc, IPWFreeFn bufferFree, void* bufferUser, IPWMallocFn objectMalloc,
                         IPWCallocFn objectCalloc, IPWReallocFn objectRealloc, IPWFreeFn objectFree, void* objectUser,
                         IPWErrorPrintFn errorPrint, void* errorPrintUser, uint32_t yieldPeriod,
                         IPWYieldFn yieldCallback, void* yieldUser, size_t size) {
  // These two refusals are only returned, not reported, because no printer has been stored in the
  // record yet.
  if (!state) return kDgpNullIPWState;
  if (size < sizeof(IPWState)) return kDgpBadParameter;
  // Each callback is defaulted separately. A client that supplies its own allocation should supply
  // the matching release too, or blocks from one allocator reach the other's free.
  SetFamily(*state, kIPWBuffers, bufferMalloc ? bufferMalloc : PlatformMalloc,
            bufferCalloc ? bufferCalloc : PlatformCalloc, bufferRealloc ? bufferRealloc : PlatformRealloc,
            bufferFree ? bufferFree : PlatformFree, bufferUser);
  SetFamily(*state, kIPWObjects, objectMalloc ? objectMalloc : PlatformMalloc,
            objectCalloc ? objectCalloc : PlatformCalloc, objectRealloc ? objectRealloc : PlatformRealloc,
            objectFree ? objectFree : PlatformFree, objectUser);
  state->strelRegistry = nullptr;
  state->errorPrint = errorPrint;
  state->errorPrintUser = errorPrintUser;
  // Countdown and period start equal, so the first call of the callback comes after a full period
  // of polls.
  state->yieldPeriod = state->yieldCountdown = yieldPeriod;
  state->yieldCallback = yieldCallback;
  state->yieldUser = yieldUser;
  // The member initialisers leave both options 0; a state set up here starts with option1 at 1.
  // The tracked value and its maximum are not written here and keep what the record held.
  state->option1 = 1;
  state->option2 = 0;
  return kDgpOk;
}

int32_t IPWrap_CreateState(IPWMallocFn bufferMalloc, IPWCallocFn bufferCalloc, IPWReallocFn bufferRealloc,
                           IPWFreeFn bufferFree, void* bufferUser, IPWMallocFn objectMalloc, IPWCallocFn objectCalloc,
                           IPWReallocFn objectRealloc, IPWFreeFn objectFree, void* objectUser,
                           IPWErrorPrintFn errorPrint, void* errorPrintUser, uint32_t yieldPeriod,
                           IPWYieldFn yieldCallback, void* yieldUser, IPWState** stateOut) {
  // A pointer that is not null is refused so that a live state cannot be overwritten and lost.
  if (!stateOut || *stateOut) return kDgpBadParameter;
  int32_t size = 0;
  IPWrap_GetStateSize(&size);
  // The state does not exist yet, so the object family's callback is called directly, with the
  // same fallback that IPWrap_InitState will store. The block can then be released through the
  // state itself.
  void* block = objectCalloc ? objectCalloc(1, static_cast<size_t>(size), 0, objectUser)
                             : std::calloc(1, static_cast<size_t>(size));
  if (!block) return kDgpNoMemory;
  // Starts the object's lifetime in the raw block and runs the member initialisers, which also set
  // the fields that IPWrap_InitState leaves alone.
  auto* state = new (block) IPWState{};
  IPWrap_InitState(state, bufferMalloc, bufferCalloc, bufferRealloc, bufferFree, bufferUser, objectMalloc, objectCalloc,
                   objectRealloc, objectFree, objectUser, errorPrint, errorPrintUser, yieldPeriod, yieldCallback,
                   yieldUser, static_cast<size_t>(size));
  // An abort of the poll is reported by the poll itself; a registry that cannot be attached is reported here.
  int32_t code = IPWrap_Yield(state);
  // The registry is attached last, because it is given the state and needs the allocators already
  // in place.
  if (!code) {
    code = IPWrap_StrelRegistryAttach(state);
    if (code) IPWrap_Fail(state, code);
  }
  if (code) {
    // The state is released with its own object family, and *stateOut still holds null, so the
    // caller has nothing to clean up.
    state->Free(kIPWObjects, state);
    return code;
  }
  *stateOut = state;
  return kDgpOk;
}

int32_t IPWrap_DestroyState(IPWState** stateAddress) {
  if (!stateAddress || !*stateAddress) return kDgpNullIPWState;
  IPWState* state = *stateAddress;
  // An aborted poll or a failed detach returns with the state still allocated and the caller's
  // pointer unchanged, so the call can be repeated.
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = IPWrap_StrelRegistryDetach(state)) return IPWrap_Fail(state, code);
  // The callback and its user value are copied out first, so that nothing is read from the record
  // once its release has begun.
  const IPWFreeFn release = state->freeFn[kIPWObjects];
  void* user = state->allocUser[kIPWObjects];
  release(state, 0, user);
  *stateAddress = nullptr;
  return kDgpOk;
}

int32_t IPWrap_SetAllocators(IPWState* state, uint32_t family, IPWMallocFn malloc, IPWCallocFn calloc,
                             IPWReallocFn realloc, IPWFreeFn free, void* user) {
  if (!state) return kDgpNullIPWState;
  if (family >= kIPWFamilyCount) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  // The change does not move existing blocks: those the old callbacks handed out will be released
  // through the new ones, which must be able to take them.
  SetFamily(*state, family, malloc, calloc, realloc, free, user);
  return kDgpOk;
}

int32_t IPWrap_PushAllocators(IPWState* state, uint32_t family, IPWMallocFn malloc, IPWCallocFn calloc,
                              IPWReallocFn realloc, IPWFreeFn free) {
  if (!state) return kDgpNullIPWState;
  if (family >= kIPWFamilyCount) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  // The record is taken before the family is switched. When the object family itself is pushed,
  // the record thus comes from the callbacks beneath, the same ones that release it in
  // IPWrap_PopAllocators.
  auto* layer = static_cast<AllocatorLayer*>(state->Calloc(kIPWObjects, kLayerWords, sizeof(void*)));
  if (!layer) return IPWrap_Fail(state, kDgpNoMemory);
  *layer = AllocatorLayer{state->mallocFn[family], state->callocFn[family], state->reallocFn[family],
                          state->freeFn[family], state->allocUser[family]};
  // The record becomes the family's user value, which links the layers: after two pushes the
  // second record's user is the first record, and the first record's user is the client's original
  // value.
  SetFamily(*state, family, malloc, calloc, realloc, free, layer);
  return kDgpOk;
}

int32_t IPWrap_PopAllocators(IPWState* state, uint32_t family) {
  if (!state) return kDgpNullIPWState;
  if (family >= kIPWFamilyCount) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  // The user value is read as a layer record, so each pop needs an earlier push on the same
  // family, with no IPWrap_SetAllocators in between to replace that value.
  auto* layer = static_cast<AllocatorLayer*>(state->allocUser[family]);
  SetFamily(*state, family, layer->malloc, layer->calloc, layer->realloc, layer->free, layer->user);
  // The record is read in full and the family restored before the record goes, so a popped object
  // layer is not asked to free its own record.
  state->Free(kIPWObjects, layer);
  return kDgpOk;
}

int32_t IPWrap_SetErrorPrinter(IPWState* state, IPWErrorPrintFn print, void* user) {
  return Configure(state, true, [&](IPWState& s) {
    s.errorPrint = print;
    s.errorPrintUser = user;
  });
}

int32_t IPWrap_GetErrorPrinter(IPWState* state, IPWErrorPrintFn* printOut, void** userOut) {
  return Configure(state, printOut && userOut, [&](IPWState& s) {
    *printOut = s.errorPrint;
    *userOut = s.errorPrintUser;
  });
}

int32_t IPWrap_SetYield(IPWState* state, uint32_t period, IPWYieldFn callback, void* user) {
  return Configure(state, true, [&](IPWState& s) {
    s.yieldPeriod = s.yieldCountdown = period;
    s.yieldCallback = callback;
    s.yieldUser = user;
  });
}

int32_t IPWrap_GetYield(IPWState* state, uint32_t* periodOut, IPWYieldFn* callbackOut, void** userOut) {
  return Configure(state, periodOut && callbackOut && userOut, [&](IPWState& s) {
    *periodOut = s.yieldPeriod;
    *callbackOut = s.yieldCallback;
    *userOut = s.yieldUser;
  });
}

int32_t IPWrap_SetStrelRegistry(IPWState* state, StrelRegistry* registry) {
  // Only the pointer changes hands: the registry replaced is neither detached nor freed here, and
  // IPWrap_DestroyState detaches with whichever one is set by then.
  return Configure(state, true, [&](IPWState& s) { s.strelRegistry = registry; });
}

int32_t IPWrap_GetStrelRegistry(IPWState* state, StrelRegistry** registryOut) {
  return Configure(state, registryOut != nullptr, [&](IPWState& s) { *registryOut = s.strelRegistry; });
}

int32_t IPWrap_SetOption1(IPWState* state, uint32_t value) {
  return Configure(state, true, [&](IPWState& s) { s.option1 = value; });
}

int32_t IPWrap_GetOption1(IPWState* state, uint32_t* valueOut) {
  return Configure(state, valueOut != nullptr, [&](IPWState& s) { *valueOut = s.option1; });
}

int32_t IPWrap_SetOption2(IPWState* state, uint32_t value) {
  return Configure(state, true, [&](IPWState& s) { s.option2 = value; });
}

int32_t IPWrap_GetOption2(IPWState* state, uint32_t* valueOut) {
  return Configure(state, valueOut != nullptr, [&](IPWState& s) { *valueOut = s.option2; });
}

int32_t ipwSetTrackedValue(IPWState* state, uint32_t value) {
  return Configure(state, true, [&](IPWState& s) {
    s.trackedValue = value;
    // Recording 5 and then 3 leaves the value at 3 and the maximum at 5; nothing here lowers the
    // maximum again.
    s.trackedMaximum = std::max(s.trackedMaximum, value);
  });
}

int32_t ipwGetTrackedValue(IPWState* state, uint32_t* valueOut, uint32_t* maximumOut) {
  return Configure(state, valueOut != nullptr && maximumOut != nullptr, [&](IPWState& s) {
    *valueOut = s.trackedValue;
    *maximumOut = s.trackedMaximum;
  });
}

int32_t ipwReservedEntry1(IPWState*) { return kDgpOk; }
int32_t ipwReservedEntry2(IPWState*) { return kDgpOk; }
int32_t ipwReservedEntry3(IPWState*) { return kDgpOk; }

void* IPWrap_PrevMalloc(size_t size, uint32_t hint, void* layer) {
  const auto* saved = static_cast<const AllocatorLayer*>(layer);
  // saved->user is the user value of the level beneath, so with stacked layers each call goes down
  // one level. A missing callback answers null, which reads as a failed allocation.
  return saved->malloc ? saved->malloc(size, hint, saved->user) : nullptr;
}

void* IPWrap_PrevCalloc(size_t count, size_t size, uint32_t hint, void* layer) {
  const auto* saved = static_cast<const AllocatorLayer*>(layer);
  return saved->calloc ? saved->calloc(count, size, hint, saved->user) : nullptr;
}

void* IPWrap_PrevRealloc(void* block, size_t size, uint32_t hint, void* layer) {
  const auto* saved = static_cast<const AllocatorLayer*>(layer);
  return saved->realloc ? saved->realloc(block, size, hint, saved->user) : nullptr;
}

void IPWrap_PrevFree(void* block, uint32_t hint, void* layer) {
  const auto* saved = static_cast<const AllocatorLayer*>(layer);
  if (saved->free) saved->free(block, hint, saved->user);
}

int32_t ipwPrintToCallback(uint32_t, IPWErrorPrintFn print, void* user, const char* format, ...) {
  char text[kPrintSize];
  va_list arguments;
  va_start(arguments, format);
  // The text is formatted even when there is no printer, so the format must match its arguments in
  // either case.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (print) print(user, text);
  return kDgpOk;
}

int32_t ipwGetFixedSix(int32_t* valueOut) { return StoreFixed(valueOut, kFixedSix); }
int32_t ipwGetFixedTwo(int32_t* valueOut) { return StoreFixed(valueOut, kFixedTwo); }
int32_t ipwGetFixedFour(int32_t* valueOut) { return StoreFixed(valueOut, kFixedFour); }
int32_t ipwGetFixedTwelve(int32_t* valueOut) { return StoreFixed(valueOut, kFixedTwelve); }

int32_t ipwGetTextRecordSize(const char* text, int32_t* sizeOut) {
  // The terminating zero is not counted: "abc" gives 3 + 9 = 12.
  return StoreFixed(sizeOut, static_cast<int32_t>(std::strlen(text)) + kTextRecordOverhead);
}

}  // namespace velmora
