#include <latch>
#include <thread>

#include "core/settings/keys/process.h"
#include "core/tunables/by_name.h"
#include "image/ports.h"
#include "image/worker_pool.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"
#include "support/system.h"
#include "tests/image/pixel_model.h"

namespace velmora::test {
namespace {

template <class Body>
void OnThreads(int count, Body body) {
  // The jthreads join when the vector is destroyed, so the function returns after all bodies have
  // ended and they may capture the caller's locals by reference.
  std::vector<std::jthread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
}

bool OtherThreadCanWrite(const CImage& image) {
  bool granted = false;
  OnThreads(1, [&](int) {
    granted = image.TryLock();
    // Runs after a refusal too, in which case this thread releases without holding a lock.
    image.UnlockBitmapFor();
  });
  return granted;
}

TEST(ImageLocks, GrantsNestButAReaderCannotWrite) {
  const ImagePtr image = RandomImage({8, 8}, 8);
  {
    const ImageWriteLock writing(*image);
    EXPECT_TRUE(ImageReadLock(*image));
    EXPECT_TRUE(ImageWriteLock(*image));
    EXPECT_FALSE(OtherThreadCanWrite(*image));
  }
  {
    const ImageReadLock reading(*image);
    EXPECT_FALSE(ImageWriteLock(*image));
    EXPECT_EQ(GetImgErrorCode(), IMG_LOCKED_ERR);
  }
  // A reservation shuts out writers on other threads, but the thread that made it can still take
  // the write lock.
  ASSERT_TRUE(image->Reserve());
  EXPECT_FALSE(OtherThreadCanWrite(*image));
  EXPECT_TRUE(ImageWriteLock(*image));
  image->UnlockBitmapFor();
  EXPECT_TRUE(OtherThreadCanWrite(*image));
  image->SetFlag(CImageFlags::kWriteProtected, true);
  EXPECT_FALSE(ImageWriteLock(*image));
}

// Single attempts of two threads, against what each of them holds on the image.
TEST(ImageLocks, AttemptsFollowWhoHoldsWhat) {
  enum class Op { kRead, kWrite, kStrictWrite, kReserve, kRelease };
  // Threads are plain numbers here, so one real thread can play both, and a refused attempt
  // returns instead of waiting.
  constexpr uint64_t kA = 101, kB = 202;
  constexpr int kReleased = 9;
  // The steps run in order on one image, and a step depends on the locks left by those before it.
  // After the first three, A has the reservation and B is reading, so A's write gives -1 and its
  // strict write gives 0. A thread holding both a write lock and a reservation needs two releases.
  const struct {
    Op op;
    uint64_t thread;
    int result;  // a LockAttempt, or kReleased
  } steps[] = {
      {Op::kReserve, kA, 1},
      {Op::kWrite, kB, 0},  // a reservation keeps a thread that holds nothing from writing
      {Op::kRead, kB, 1},   // but not from reading
      {Op::kWrite, kA, -1},
      {Op::kStrictWrite, kA, 0},
      {Op::kRelease, kB, kReleased},
      {Op::kWrite, kA, 1},  // the reserver may write
      {Op::kRead, kB, 0},
      {Op::kReserve, kB, 0},
      {Op::kRelease, kA, kReleased},  // the write lock goes before the reservation
      {Op::kStrictWrite, kB, 0},
      {Op::kRelease, kA, kReleased},
      {Op::kStrictWrite, kB, 1},
      {Op::kReserve, kA, 0},
      {Op::kReserve, kB, 1},  // the writer may reserve
      {Op::kRelease, kB, kReleased},
      {Op::kRelease, kB, kReleased},
      {Op::kRead, kA, 1},
      {Op::kReserve, kA, -1},  // a reader cannot start a reservation
      {Op::kRelease, kA, kReleased},
  };
  CImage image;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const auto& step = steps[i];
    // A release yields no result, so this initial value stays and matches kReleased, which lies
    // outside the -1 to 1 of the attempts.
    int result = kReleased;
    switch (step.op) {
      case Op::kRead: result = image.TryLockForRead(step.thread); break;
      case Op::kWrite: result = static_cast<int>(image.TryLockForWrite(step.thread, false)); break;
      case Op::kStrictWrite: result = static_cast<int>(image.TryLockForWrite(step.thread, true)); break;
      case Op::kReserve: result = static_cast<int>(image.TryReserve(step.thread)); break;
      case Op::kRelease: image.UnlockBitmapFor(step.thread); break;
    }
    EXPECT_EQ(result, step.result) << "step " << i;
  }
  EXPECT_EQ(image.GetLockCounter(), 0);
  EXPECT_EQ(image.TryLockForWrite(kB, true), LockAttempt::kGranted);
  image.UnlockBitmapFor(kB);
}

// Holds the image on another thread until told to let go.
class OtherHolder {
 public:
  // Returns once the other thread has the lock, so a test can rely on the image being held. A
  // failed Lock is recorded but still counts down; otherwise this constructor would wait forever.
  explicit OtherHolder(const CImage& image)
      : thread_([this, &image] {
          EXPECT_TRUE(image.Lock());
          holding_.count_down();
          release_.wait();
          image.UnlockBitmapFor();
        }) {
    holding_.wait();
  }
  // Must be called exactly once before destruction: without it the joining destructor blocks, and
  // a second call would take the latch below zero.
  void LetGo() { release_.count_down(); }

 private:
  // The latches are declared before the thread because it uses them as soon as it starts. They are
  // also destroyed after it has joined.
  std::latch holding_{1};
  std::latch release_{1};
  std::jthread thread_;
};

class PageHeldBy final : public ImageOwnerPort {
 public:
  explicit PageHeldBy(uint64_t thread) : thread_(thread) {}
  uint64_t LockingThread(const CPage&) const override { return thread_; }
  bool HasDataStreamFor(const CPage&, const CImage&) const override { return false; }
  bool HoldsGeometryOnly(const CPage&) const override { return false; }
  void OnImageChanged(CPage&, const CImage&) const override {}
  void OnPaletteChanged(CPage&) const override {}
  Fetched FetchPixels(CPage&, const CImage&) const override { return {}; }

 private:
  uint64_t thread_;
};

TEST(ImageLocks, AReaderWaitsForTheWriterUnlessItHoldsThePage) {
  const ImagePtr image = RandomImage({8, 8}, 8);
  {
    OtherHolder writer(*image);
    // Declared after `writer`, so it is joined before the holder it uses is destroyed.
    std::jthread release_soon([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      writer.LetGo();
    });
    EXPECT_TRUE(image->LockBitmapFor(false));  // woken by the writer's release
    image->UnlockBitmapFor();
  }
  PageHeldBy owner(CurrentThreadId());
  // Remembers the current owner before the next line replaces it. Being declared after `owner`, it
  // restores the port while `owner` is still alive.
  const ScopeExit restore([installed = ImageOwner()] { InstallImageOwnerPort(installed); });
  InstallImageOwnerPort(&owner);
  CImage paged;
  // The address serves merely as a non-null page pointer. No CPage lives there, so the port's
  // methods must not read through it.
  paged.SetParentPage(reinterpret_cast<CPage*>(&owner));
  OtherHolder writer(paged);
  const int64_t start = RecGetTime();
  EXPECT_FALSE(paged.LockImgFor(false));
  EXPECT_EQ(GetImgErrorCode(), IMG_LOCKED_ERR);
  EXPECT_LT(RecGetTime() - start, 5000);  // at once, not after a slice of waiting
  writer.LetGo();
}

TEST(ImageLocks, TheirTunableIsKnownByName) { EXPECT_EQ(get_int_value("img_lock_test"), 0); }

TEST(ImageLocks, ReadersAndCopiesNeverSeeHalfAWrite) {
  const ImagePtr image = ImageOf({{0}, {0}}, 8);
  OnThreads(4, [&](int) {
    for (int round = 0; round < 50; ++round) {
      // No lock is taken around the copy, so Copy itself has to keep writers out while it reads
      // both rows.
      const ImagePtr copy = image->Copy();
      {
        const ImageWriteLock writing(*image);
        ++*image->Row(0);
        // Yielding between the two increments gives other threads a chance to run while the rows
        // differ.
        std::this_thread::yield();
        ++*image->Row(1);
      }
      for (const CImage* seen : {image.get(), copy.get()}) {
        const ImageReadLock reading(*seen);
        EXPECT_EQ(*seen->Row(0), *seen->Row(1));
      }
    }
  });
  // 4 threads times 50 rounds make 200 increments per row, so none was lost. The total has to stay
  // below 256, because a pixel is one byte.
  EXPECT_EQ(image->GetPixel(0, 1), 200u);
}

class CountingOwner final : public ImageOwnerPort {
 public:
  uint64_t LockingThread(const CPage&) const override { return 0; }
  bool HasDataStreamFor(const CPage&, const CImage&) const override { return false; }
  bool HoldsGeometryOnly(const CPage&) const override { return false; }
  void OnImageChanged(CPage&, const CImage&) const override {}
  void OnPaletteChanged(CPage&) const override {}
  Fetched FetchPixels(CPage&, const CImage&) const override {
    ++fetches;
    return {ImageOf({{42}}, 8)};
  }

  // Atomic because several threads may fetch, and mutable because the port's method is const.
  mutable std::atomic<int> fetches = 0;
};

TEST(ImageLocks, PixelsAreFetchedOnceForAllReaders) {
  CountingOwner owner;
  const ScopeExit restore([installed = ImageOwner()] { InstallImageOwnerPort(installed); });
  InstallImageOwnerPort(&owner);
  CImage image;
  image.SetParentPage(reinterpret_cast<CPage*>(&owner));
  // Marks the pixels as not loaded, so the first reader has to get them from the owner.
  image.ClearLoaded();
  OnThreads(4, [&](int) { EXPECT_EQ(image.GetPixel(0, 0), 42u); });
  EXPECT_EQ(owner.fetches, 1);
  EXPECT_FALSE(image.IsChanged());
  EXPECT_TRUE(OtherThreadCanWrite(image));
}

class WorkerPoolTest : public testing::Test {
 protected:
  WorkerPoolTest() { StartWorkerPool(8); }
  // The destructor body runs before members are destroyed, so the pool stops while the collection
  // still exists.
  ~WorkerPoolTest() override { StopWorkerPool(); }

  TemporaryCollection collection_;
};

TEST_F(WorkerPoolTest, TeamsShrinkToTheThrottleAndToWhatIsFree) {
  // Of 8 threads, a throttle of 50 allows 4; 0 still leaves a team of one, and 500 is capped at 8.
  for (const auto& [throttle, size] : {std::pair{0, 1}, {50, 4}, {500, 8}}) {
    sts_CPUThrottle = throttle;
    EXPECT_EQ(ImgEnterMultiThread(16).Size(), size);
  }
  const WorkerTeam first(6);
  // The first team still holds its members. The size of 3 fits a count that includes the caller:
  // the first team takes 5 of 7 helpers, and the other 2 join the new caller.
  EXPECT_EQ(WorkerTeam(kAllThreads).Size(), 3);
}

TEST_F(WorkerPoolTest, PartsRunInTheCallersCollectionAndItsResultComesFirst) {
  WorkerTeam team(3);
  EXPECT_EQ(team.Run([&](int) { return RmGetSID() == collection_.Sid() ? REC_OK : API_INTERNAL_ERR; }), REC_OK);
  // All three members fail, and Run returns the error of member 2, not that of the lower numbers.
  EXPECT_EQ(team.Run([](int member) { return member == 2 ? IMG_RECT_ERR : IMG_DPI_ERR; }), IMG_RECT_ERR);
  EXPECT_EQ(team.Run([](int member) { return member == 0 ? throw 1 : REC_OK; }), API_EXCEPTION_ERR);
  // Unlike Run, ParallelFor passes the original exception on to its caller.
  EXPECT_THROW(ParallelFor(100, 4, [](int) { throw std::bad_alloc(); }), std::bad_alloc);
  BackgroundTask task = StartPara([]() -> RECERR { throw 1; });
  EXPECT_EQ(WaitPara(task), API_EXCEPTION_ERR);
  // The first wait hands over the error and clears it, so a second one reports success.
  EXPECT_EQ(WaitPara(task), REC_OK);
}

TEST_F(WorkerPoolTest, CompetingCallersEachGetAllTheirWorkDone) {
  OnThreads(4, [](int) {
    // Counts start at 0, so empty work is covered too.
    for (int count = 0; count < 60; ++count) {
      std::vector<int> visits(count);
      BackgroundTask task([&] {
        ParallelBands(count, kAllThreads, [&](int begin, int end) {
          while (begin < end) ++visits[begin++];
        });
        return REC_OK;
      });
      // Without this wait, the second pass could touch `visits` while the bands are still filling
      // it.
      task.Wait();
      ImgStartFunctionsParallel(count, [&](int i) { return ++visits[i] == 2 ? REC_OK : API_INTERNAL_ERR; });
      // A total of 2 means that both passes reached an element exactly once. This check also
      // stands in for the return value that the line above drops.
      EXPECT_EQ(visits, std::vector<int>(count, 2));
    }
  });
  // All eight are available again, so the competing callers gave back the threads they took.
  EXPECT_EQ(WorkerTeam(kAllThreads).Size(), 8);
}

}  // namespace
}  // namespace velmora::test
