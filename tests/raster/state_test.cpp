// The layer's state: yield polls, error reports, allocator layers, allocation failures, block pools and the shared
// structuring-element registry across threads.
#include "raster/wrap/ipw_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "raster/wrap/block_pool.h"
#include "raster/wrap/strel.h"
#include "raster/wrap/token_compression.h"
#include "tests/raster/raster_fixture.h"

namespace velmora::test {
namespace {

// An object allocator that fails from a chosen allocation on.
struct Failing {
  static void* Malloc(size_t size, uint32_t, void* user) { return Due(user) ? nullptr : std::malloc(size); }
  static void* Calloc(size_t count, size_t size, uint32_t, void* user) {
    return Due(user) ? nullptr : std::calloc(count, size);
  }
  // The counter is spent on the failure itself: with left at 2, two allocations pass, the third
  // fails and left becomes -1, after which allocations succeed again. A test must therefore set
  // left anew before each failure it wants.
  static bool Due(void* user) {
    auto* self = static_cast<Failing*>(user);
    return self->left >= 0 && self->left-- == 0;
  }
  int left = -1;  // allocations that still succeed; negative: all
};

class State : public RasterTest {};

TEST_F(State, YieldPollsAbortAndReport) {
  // The counter is static because a lambda that captures nothing is needed for the conversion to a
  // plain function pointer. It is reset below so that a repeated run starts from zero.
  static int calls = 0;
  calls = 0;
  // The comma expression counts the call and returns 0, which lets the polling routine carry on.
  const IPWYieldFn counting = [](void*) { return ++calls, 0; };
  ASSERT_EQ(IPWrap_SetYield(state_, 2, counting, nullptr), 0);
  // With a period of 2, four calls reach the callback twice. The loop also leaves the printer
  // installed that the checks below rely on.
  for (int i = 0; i < 4; ++i) IPWrap_SetErrorPrinter(state_, Reports::Print, &reports_);
  EXPECT_EQ(calls, 2);
  const IPWYieldFn aborting = [](void*) { return 5; };
  ASSERT_EQ(IPWrap_SetYield(state_, 1, aborting, nullptr), 0);
  // The poll comes before the printer is replaced, so the aborted call leaves the old printer in
  // place and its report still reaches reports_.
  EXPECT_EQ(IPWrap_SetErrorPrinter(state_, nullptr, nullptr), 5);
  ASSERT_EQ(reports_.lines.size(), 1u);
  EXPECT_NE(reports_.lines[0].find("--IPWrap Error-- File:"), std::string::npos);
  EXPECT_NE(reports_.lines[0].find("Error: 5\n"), std::string::npos);
  EXPECT_EQ(state_->errorPrint, Reports::Print);
  // Deep in a call chain: the routine that polled and every one above it return the callback's value.
  const IPWYieldFn seven = [](void*) { return 7; };
  // The fields are set directly, not through IPWrap_SetYield, to fix exactly which yield point of
  // the creation calls back.
  state_->yieldCallback = seven;
  state_->yieldPeriod = 3;
  state_->yieldCountdown = 3;
  PIXR* raster = nullptr;
  reports_.lines.clear();
  EXPECT_EQ(IPWrap_PixrCreate(state_, 10, 10, 1, 300, 300, 32, &raster), 7);
  // A poll resets the countdown to the period even when the callback aborts.
  EXPECT_EQ(state_->yieldCountdown, 3u);
  // That poll was the creation's own, before it builds the header: one report.
  EXPECT_EQ(reports_.lines.size(), 1u);
  // One poll later it falls in the header's construction, which reports, and the creation above it again.
  state_->yieldPeriod = 4;
  state_->yieldCountdown = 4;
  reports_.lines.clear();
  EXPECT_EQ(IPWrap_PixrCreate(state_, 10, 10, 1, 300, 300, 32, &raster), 7);
  EXPECT_EQ(reports_.lines.size(), 2u);
  EXPECT_EQ(raster, nullptr);
  // A destruction whose poll aborts still frees the raster, and says so once.
  state_->yieldCallback = nullptr;
  ASSERT_EQ(IPWrap_PixrCreate(state_, 10, 10, 1, 300, 300, 32, &raster), 0);
  state_->yieldCallback = seven;
  state_->yieldPeriod = 1;
  state_->yieldCountdown = 1;
  reports_.lines.clear();
  EXPECT_EQ(IPWrap_PixrDestroy(state_, &raster), 7);
  EXPECT_EQ(raster, nullptr);
  EXPECT_EQ(reports_.lines.size(), 1u);
  state_->yieldCallback = nullptr;

  // A creation that the poll aborts says so once, and leaves no state behind.
  Reports created;
  // The pointer has to be null going in, since creation refuses one that already holds a value.
  IPWState* aborted = nullptr;
  EXPECT_EQ(IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               Reports::Print, &created, 1, aborting, nullptr, &aborted),
            5);
  EXPECT_EQ(aborted, nullptr);
  EXPECT_EQ(created.lines.size(), 1u);
  // The second poll falls in the attachment of the registry: it and the creation above it say so, once each.
  created.lines.clear();
  EXPECT_EQ(IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               Reports::Print, &created, 2, aborting, nullptr, &aborted),
            5);
  EXPECT_EQ(aborted, nullptr);
  EXPECT_EQ(created.lines.size(), 2u);
  // The one reference left belongs to the fixture's state: both aborted creations gave back what
  // they took or never took any.
  EXPECT_EQ(IPWrap_SharedStrelRegistry()->refCount, 1u);
}

TEST_F(State, ConfigurationChecks) {
  // This call differs from a working default creation only in its output pointer, which already
  // holds a state; that alone earns code 2, and the fixture's state is not overwritten.
  IPWState* second = state_;
  EXPECT_EQ(IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, 0, nullptr, nullptr, &second),
            2);
  EXPECT_EQ(std::tie(state_->option1, state_->option2), std::tuple(1u, 0u));
  // Allocator families are checked before use: index 2 is refused by setting and by pushing alike.
  EXPECT_EQ(IPWrap_SetAllocators(state_, 2, nullptr, nullptr, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(IPWrap_PushAllocators(state_, 2, nullptr, nullptr, nullptr, nullptr), 2);
  IPWErrorPrintFn print = nullptr;
  // A missing output pointer gives 118, a missing state 121.
  EXPECT_EQ(IPWrap_GetErrorPrinter(state_, &print, nullptr), 118);
  EXPECT_EQ(IPWrap_SetOption1(nullptr, 1), 121);
  EXPECT_EQ(IPWrap_DestroyState(nullptr), 121);
}

TEST(StateQueries, PrintsFormattedTextAndFixedAnswers) {
  Reports reports;
  EXPECT_EQ(ipwPrintToCallback(0, Reports::Print, &reports, "%s at %d", "page", 3), 0);
  // Without a callback the text is dropped and the call still succeeds, so only two lines arrive
  // in the end.
  EXPECT_EQ(ipwPrintToCallback(0, nullptr, &reports, "%s", "lost"), 0);
  const std::string longText(400, 'x');
  EXPECT_EQ(ipwPrintToCallback(0, Reports::Print, &reports, "%s", longText.c_str()), 0);
  ASSERT_EQ(reports.lines.size(), 2u);
  EXPECT_EQ(reports.lines[0], "page at 3");
  // Text is cut at 255 characters: of the 400 printed, the rest is lost without an error.
  EXPECT_EQ(reports.lines[1], std::string(255, 'x'));
  int32_t values[5] = {};
  ipwGetFixedSix(&values[0]);
  ipwGetFixedTwo(&values[1]);
  ipwGetFixedFour(&values[2]);
  ipwGetFixedTwelve(&values[3]);
  EXPECT_EQ(ipwGetTextRecordSize("abc", &values[4]), 0);
  EXPECT_EQ(std::vector<int32_t>(values, values + 5), (std::vector<int32_t>{6, 2, 4, 12, 12}));
}

// The tracked value keeps the highest value recorded beside the last one.
TEST_F(State, KeepsTheRunningMaximumOfATrackedValue) {
  // Both start at 1 so that the zeros of a fresh state must have been written by the call.
  uint32_t value = 1, maximum = 1;
  EXPECT_EQ(ipwGetTrackedValue(state_, &value, &maximum), 0);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(maximum, 0u);
  // After 5, 9 and 3 the last value is 3, while the maximum stays at 9.
  for (const uint32_t recorded : {5u, 9u, 3u}) EXPECT_EQ(ipwSetTrackedValue(state_, recorded), 0);
  EXPECT_EQ(ipwGetTrackedValue(state_, &value, &maximum), 0);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(maximum, 9u);
  EXPECT_EQ(ipwSetTrackedValue(nullptr, 1), 121);
  EXPECT_EQ(ipwGetTrackedValue(state_, &value, nullptr), 118);
}

TEST_F(State, AllocatorLayersNestAndForward) {
  static void* seenUser = nullptr;
  // The layer record is asked for as five zeroed pointer-sized words.
  static std::vector<std::pair<size_t, size_t>> recordRequests;
  const IPWCallocFn counting = [](size_t count, size_t size, uint32_t, void*) {
    recordRequests.emplace_back(count, size);
    return std::calloc(count, size);
  };
  // The counting function goes into the object family although the layer is pushed on the buffer
  // family, because the layer's record is taken from the objects.
  state_->callocFn[kIPWObjects] = counting;
  // A layer's functions receive its record as their user pointer. IPWrap_PrevMalloc needs that
  // same pointer to find the allocator underneath, so it must be passed on unchanged.
  const IPWMallocFn layered = [](size_t size, uint32_t hint, void* layer) {
    seenUser = layer;
    return IPWrap_PrevMalloc(size, hint, layer);
  };
  const IPWMallocFn before = state_->mallocFn[kIPWBuffers];
  void* beforeUser = state_->allocUser[kIPWBuffers];
  ASSERT_EQ(IPWrap_PushAllocators(state_, kIPWBuffers, layered, state_->callocFn[kIPWBuffers],
                                  state_->reallocFn[kIPWBuffers], state_->freeFn[kIPWBuffers]),
            0);
  // The block is allocated through the layer but freed after the layer is popped. That works
  // because the layer returns the lower allocator's pointer as it is; a layer that added a header
  // of its own would have to free its blocks before the pop.
  void* block = state_->Malloc(kIPWBuffers, 16);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(seenUser, state_->allocUser[kIPWBuffers]);
  ASSERT_EQ(IPWrap_PopAllocators(state_, kIPWBuffers), 0);
  state_->Free(kIPWBuffers, block);
  // Popping restores the function and the user pointer together, as a function given another
  // allocator's user pointer would misread it.
  EXPECT_EQ(state_->mallocFn[kIPWBuffers], before);
  EXPECT_EQ(state_->allocUser[kIPWBuffers], beforeUser);
  // One push asks for exactly one record, and neither the allocation through the layer nor the pop
  // asks for another.
  EXPECT_EQ(recordRequests, (std::vector<std::pair<size_t, size_t>>{{5, sizeof(void*)}}));
}

TEST_F(State, FailedAllocationsSaySo) {
  Failing failing;
  IPWrap_SetAllocators(state_, kIPWObjects, Failing::Malloc, Failing::Calloc, state_->reallocFn[kIPWObjects],
                       state_->freeFn[kIPWObjects], &failing);
  // A pushed layer whose record cannot be allocated leaves the family as it was.
  failing.left = 0;
  const IPWMallocFn before = state_->mallocFn[kIPWBuffers];
  // The buffer family is being pushed, but the failure comes from the object family, which
  // supplies the record.
  EXPECT_EQ(IPWrap_PushAllocators(state_, kIPWBuffers, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(state_->mallocFn[kIPWBuffers], before);
  // Symbol tables and class maps whose arrays cannot be allocated.
  failing.left = -1;
  TcContext* context = nullptr;
  ASSERT_EQ(IPWrap_tcCreate(state_, &context), 0);
  Picture picture(30, 30);
  // Seven separate black pixels, at x 2, 6 and so on up to 26, give the context components to
  // classify, so the calls below have something to make arrays for.
  for (int x = 2; x < 28; x += 4) picture.At(x, 5) = 0;
  PIXR* page = Framed(picture);
  int32_t size = 0, written = 0;
  uint8_t* blob = nullptr;
  ASSERT_EQ(IPWrap_tcCompress(state_, page, context, &size, kTcFeatureClasses, 0, 0, &blob, &written), 0);
  TcSymbolTable table = nullptr;
  failing.left = 0;
  EXPECT_EQ(IPWrap_tcNewSymbolTable(state_, context, &table), 1);
  // On failure the caller's handle stays null, so there is nothing to free.
  EXPECT_EQ(table, nullptr);
  std::vector<TcClassMapEntry> map(1);
  // The failure above used up the counter, so it is armed again for the class map.
  failing.left = 0;
  EXPECT_EQ(IPWrap_tcBuildClassMap(state_, context, map.data()), 1);
  failing.left = -1;
  state_->Free(kIPWObjects, blob);
  IPWrap_tcDestroy(state_, &context);
  IPWrap_PixrDestroy(state_, &page);
}

TEST_F(State, BlockPoolsGrowByChunks) {
  IPWrap_BlockPool* pool = nullptr;
  // One block per chunk makes the pool run dry at the first take, which forces the growth checked
  // below.
  ASSERT_EQ(IPWrap_PoolCreate(state_, &pool, 16, 1, 0, nullptr, nullptr, IPWrap_StateAlloc, IPWrap_StateFree), 0);
  void* first = nullptr;
  ASSERT_EQ(IPWrap_PoolTake(state_, pool, &first), 0);
  EXPECT_NE(pool->nextChunk, nullptr);  // the only block went, so a second chunk came at once
  // Giving a block back clears the pointer it is given, so a copy is handed over and first keeps
  // the address for the comparison.
  void* back = first;
  IPWrap_PoolGive(state_, pool, &back);
  EXPECT_EQ(back, nullptr);
  void* again = nullptr;
  IPWrap_PoolTake(state_, pool, &again);
  // The block given back last is handed out first, ahead of the unused one in the second chunk.
  EXPECT_EQ(again, first);
  IPWrap_PoolDestroy(state_, &pool);
  EXPECT_EQ(pool, nullptr);
  // Destroying clears the caller's pointer, and a second call on the null pointer is a success
  // without effect.
  EXPECT_EQ(IPWrap_PoolDestroy(state_, &pool), 0);
  IPWrap_RingNode a, b, c;
  // With no neighbour given, the node starts a ring of its own; each later insert goes right after
  // the node named, which makes the ring a, b, c.
  IPWrap_RingInsert(state_, &a, 0, nullptr, nullptr);
  IPWrap_RingInsert(state_, &b, 0, &a, nullptr);
  IPWrap_RingInsert(state_, &c, 0, &b, nullptr);
  IPWrap_RingUnlink(state_, &b);
  EXPECT_EQ(a.next, &c);
  // The unlinked node keeps its own next pointer, so code that is walking the ring can still step
  // on from it.
  EXPECT_EQ(b.next, &c);
}

TEST_F(State, StructuringElements) {
  Strel* strel = nullptr;
  ASSERT_EQ(IPWrap_StrelCreate(state_, 3, 2, &strel), 0);
  // The element is 3 wide and 2 high. A value of 3 is refused with code 2, and column 3, one past
  // the last, with 100.
  EXPECT_EQ(IPWrap_StrelSetValue(state_, 0, 0, 3, strel), 2);
  EXPECT_EQ(IPWrap_StrelSetValue(state_, 3, 0, 1, strel), 100);
  // A block stands in for data derived from the element. Changing a value makes such data stale,
  // so the successful set below must clear the slot; the block comes from the state so that the
  // element can release it.
  strel->caches[0] = state_->Malloc(kIPWObjects, 8);
  ASSERT_EQ(IPWrap_StrelSetValue(state_, 1, 0, 2, strel), 0);
  EXPECT_EQ(strel->caches[0], nullptr);
  // Starting from -1 shows that the value was really written, which matters most for the unset
  // position that reads 0.
  int32_t value = -1;
  IPWrap_StrelGetValue(state_, 1, 0, strel, &value);
  EXPECT_EQ(value, 2);
  IPWrap_StrelGetValue(state_, 0, 1, strel, &value);
  EXPECT_EQ(value, 0);
  IPWrap_StrelDestroy(state_, &strel);
  // Without a state nothing can be made, and the caller's pointer says so.
  Strel* stale = reinterpret_cast<Strel*>(&value);
  EXPECT_EQ(IPWrap_StrelCreate(nullptr, 3, 2, &stale), 1);
  EXPECT_EQ(stale, nullptr);
  Strel* found = nullptr;
  // Ids 0 and 68 are outside the accepted range and give 4003, while 5 is accepted as an id but
  // has no element to return, which gives 4004.
  EXPECT_EQ(IPWrap_StrelRegistryGet(state_, 0, &found), 4003);
  EXPECT_EQ(IPWrap_StrelRegistryGet(state_, 68, &found), 4003);
  EXPECT_EQ(IPWrap_StrelRegistryGet(state_, 5, &found), 4004);
  // A null registry stands for the state's own. Releasing an id that it does not hold gives 12.
  EXPECT_EQ(IPWrap_StrelRegistryRelease(state_, nullptr, 5), 12);
}

// An object allocator that counts the blocks it hands out and takes back.
struct Counting {
  static void* Malloc(size_t size, uint32_t, void* user) { return Count(user, std::malloc(size)); }
  static void* Calloc(size_t count, size_t size, uint32_t, void* user) { return Count(user, std::calloc(count, size)); }
  static void Free(void* block, uint32_t, void* user) {
    // Null blocks are left out here and in Count, so failed allocations and frees of null do not
    // upset the balance.
    if (block) --static_cast<Counting*>(user)->live;
    std::free(block);
  }
  static void* Count(void* user, void* block) {
    if (block) ++static_cast<Counting*>(user)->live;
    return block;
  }
  int live = 0;
};

TEST(StrelRegistry, TheLastReleaseFreesTheElementThroughEitherRegistry) {
  Counting blocks;
  IPWState* state = nullptr;
  ASSERT_EQ(IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, Counting::Malloc, Counting::Calloc, nullptr,
                               Counting::Free, &blocks, nullptr, nullptr, 0, nullptr, nullptr, &state),
            0);
  // The state's registry points to the one shared by all states through master, and the test
  // checks both ends of that link.
  StrelRegistry* shared = state->strelRegistry->master;
  for (const bool throughShared : {false, true}) {
    SCOPED_TRACE(throughShared ? "the shared registry" : "the state's registry");
    // The state itself already holds blocks, so the test compares with a baseline instead of zero.
    const int before = blocks.live;
    Strel* strel = nullptr;
    ASSERT_EQ(IPWrap_StrelCreate(state, 4, 3, &strel), 0);
    constexpr uint32_t kId = 7;
    // The entries are planted by hand with one reference each, so the next release is the last.
    // For a release through the state's registry the entry must stand there as well as in the
    // shared one.
    shared->entries[kId] = {strel, 1};
    if (!throughShared) state->strelRegistry->entries[kId] = {strel, 1};
    EXPECT_EQ(IPWrap_StrelRegistryRelease(state, throughShared ? shared : nullptr, kId), 0);
    EXPECT_EQ(shared->entries[kId].element, nullptr);
    EXPECT_EQ(state->strelRegistry->entries[kId].element, nullptr);
    // The count returns to the baseline only if all of the element's blocks went back; a leak
    // would leave it higher, a second free lower.
    EXPECT_EQ(blocks.live, before);
  }
  EXPECT_EQ(IPWrap_DestroyState(&state), 0);
}

TEST(StrelRegistry, IsSharedByStatesOnManyThreads) {
  // The lambda returns a value, so it uses EXPECT: the ASSERT macros return from the function
  // without a value and would not compile here.
  const auto create = [] {
    IPWState* state = nullptr;
    EXPECT_EQ(IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, nullptr, nullptr, &state),
              0);
    return state;
  };
  ASSERT_EQ(IPWrap_SharedStrelRegistry(), nullptr);  // no state lives in this test's process yet
  IPWState* one = create();
  IPWState* two = create();
  ASSERT_NE(IPWrap_SharedStrelRegistry(), nullptr);
  // Each state holds one reference to the shared registry, which goes when the last of them is
  // destroyed.
  EXPECT_EQ(IPWrap_SharedStrelRegistry()->refCount, 2u);
  IPWrap_DestroyState(&one);
  EXPECT_EQ(IPWrap_SharedStrelRegistry()->refCount, 1u);
  IPWrap_DestroyState(&two);
  EXPECT_EQ(two, nullptr);
  EXPECT_EQ(IPWrap_SharedStrelRegistry(), nullptr);
  std::vector<std::thread> threads;
  // Eight threads make and destroy 200 states each, so the count can drop to zero and rise again
  // while other threads are creating. Making, finding and removing the registry must therefore
  // exclude one another.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        IPWState* state = create();
        IPWrap_DestroyState(&state);
      }
    });
  }
  // All threads are joined before the last check, both because it needs every state gone and
  // because the threads use create by reference.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(IPWrap_SharedStrelRegistry(), nullptr);
}

}  // namespace
}  // namespace velmora::test
