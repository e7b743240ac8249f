/*
 * Checks that a thread takes over its starter's collection number and still finishes after it was
 * abandoned.
 */
#include "support/threads.h"

#include <gtest/gtest.h>

#include "support/thread_state.h"

namespace velmora {
namespace {

TEST(Thread, InheritsTheCollectionAndOutlivesBeingAbandoned) {
  struct Shared {
    Event go;
    Semaphore done;
    int sid = 0;
  };
  // The thread's own copy of this pointer keeps the events alive however long it runs.
  const auto shared = std::make_shared<Shared>();
  const ScopedCollection collection(5);
  Thread thread([shared] {
    shared->go.Wait();
    shared->sid = RmGetSID();
    shared->done.Release();
  });
  EXPECT_FALSE(thread.Join(10));
  thread.Abandon();
  shared->go.Set();
  ASSERT_TRUE(shared->done.Acquire());
  EXPECT_EQ(shared->sid, 5);
  EXPECT_FALSE(shared->done.Acquire(0));
}

}  // namespace
}  // namespace velmora
