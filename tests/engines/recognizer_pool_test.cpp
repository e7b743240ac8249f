// How many recognisers the pool keeps loaded, which it frees, and when.
#include "engines/reader/recognizer_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/error.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

using namespace std::chrono_literals;

// Stands for a loaded recogniser, and counts how many are alive at once.
struct FakeCopy : PoolEntry {
  // Static, so the counts span every copy whichever thread loads or frees it, and atomic because
  // the threaded test changes them at once.
  static inline std::atomic<int> alive = 0;
  static inline std::atomic<int> most_alive = 0;
  static inline std::atomic<int> loads = 0;
  FakeCopy() {
    const int now = ++alive;
    // Raises the maximum without a lock. A failed exchange puts the current maximum into `most`,
    // so the loop tries again until `now` is stored or another thread has stored at least as much.
    for (int most = most_alive; now > most && !most_alive.compare_exchange_weak(most, now);) {
    }
    ++loads;
  }
  ~FakeCopy() { --alive; }
  FakeCopy(const FakeCopy&) = delete;
  FakeCopy& operator=(const FakeCopy&) = delete;
};

// The throw comes before a copy is made, so a failed load changes no count. The key is not written
// into the copy here; the first test expects to find it there after Take.
std::unique_ptr<FakeCopy> LoadFake(const std::string& key) {
  if (key == "missing") ThrowError(API_MODULEMISSING_ERR, "tesseract-ocr-missing");
  return std::make_unique<FakeCopy>();
}

class RecognizerPoolTest : public testing::Test {
 protected:
  // The counts outlive a test, so each one starts them from zero.
  void SetUp() override { FakeCopy::alive = FakeCopy::most_alive = FakeCopy::loads = 0; }
  const test::StartedLibrary library_;
};

TEST_F(RecognizerPoolTest, AnIdleCopyOfAnotherKeyMakesRoomTheLongestIdleFirst) {
  RecognizerPool<FakeCopy> pool(LoadFake);
  pool.Limit(2);
  auto eng = pool.Take("eng/6");
  auto vertical = pool.Take("chi_sim_vert/5");
  // The order of these two returns decides which copy has been idle longer.
  pool.Return(std::move(eng));
  pool.Return(std::move(vertical));
  // The English copy has been idle longest, so it goes for the Thai one.
  auto thai = pool.Take("tha/6");
  EXPECT_EQ(pool.Loaded(), 2);
  EXPECT_EQ(FakeCopy::alive, 2);
  EXPECT_EQ(thai->key, "tha/6");
  auto again = pool.Take("chi_sim_vert/5");
  // The loads are eng/6, chi_sim_vert/5 and tha/6; the second Take of the vertical key adds none.
  EXPECT_EQ(FakeCopy::loads, 3) << "the idle vertical copy serves again";
  pool.Return(std::move(thai));
  pool.Return(std::move(again));
  pool.Limit(1);
  EXPECT_EQ(pool.Loaded(), 1) << "a lower limit frees the idle copies beyond it";
  EXPECT_EQ(FakeCopy::alive, 1);
  pool.Clear();
  EXPECT_EQ(pool.Loaded(), 0);
  EXPECT_EQ(FakeCopy::alive, 0);
}

TEST_F(RecognizerPoolTest, ThreadsThatReadAtOnceNeverHoldMoreThanTheLimit) {
  constexpr int kLimit = 2, kThreads = 8, kRounds = 40;
  RecognizerPool<FakeCopy> pool(LoadFake);
  pool.Limit(kLimit);
  const char* const keys[] = {"eng/6", "eng/3", "osd/0", "tha/6"};
  std::atomic<int> in_use = 0, most_in_use = 0;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int round = 0; round < kRounds; ++round) {
        // Neighbouring threads start on different keys and step through all four, twice as many as
        // the limit, so idle copies must give way to other keys.
        auto copy = pool.Take(keys[(thread + round) % std::size(keys)]);
        const int now = ++in_use;
        for (int most = most_in_use; now > most && !most_in_use.compare_exchange_weak(most, now);) {
        }
        std::this_thread::sleep_for(100us);
        // Counted down before the return: afterwards another thread could take the place and count
        // itself first, showing three in use at a limit of two.
        --in_use;
        pool.Return(std::move(copy));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(most_in_use, kLimit);
  // Stricter than the count in use, since it includes idle copies and would catch a new one loaded
  // before the old one is freed.
  EXPECT_LE(FakeCopy::most_alive, kLimit);
  EXPECT_LE(pool.Loaded(), kLimit);
  pool.Clear();
}

TEST_F(RecognizerPoolTest, CopiesIdleBeyondTheirLifeAreFreed) {
  RecognizerPool<FakeCopy> pool(LoadFake, 30ms);
  pool.Limit(4);
  auto first = pool.Take("eng/6");
  // The first copy is still out, so the same key needs a second load.
  auto second = pool.Take("eng/6");
  pool.Return(std::move(first));
  // One in use stays however long it is held.
  for (const auto deadline = std::chrono::steady_clock::now() + 5s;
       pool.Loaded() > 1 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(pool.Loaded(), 1);
  EXPECT_EQ(FakeCopy::alive, 1);
  pool.Return(std::move(second));
  for (const auto deadline = std::chrono::steady_clock::now() + 5s;
       FakeCopy::alive > 0 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(pool.Loaded(), 0);
  EXPECT_EQ(FakeCopy::alive, 0);
  // The pool serves on after its sweeper has ended.
  pool.Return(pool.Take("eng/6"));
  // Two loads above and one now, as no idle copy was left to serve again.
  EXPECT_EQ(FakeCopy::loads, 3);
  pool.Clear();
}

TEST_F(RecognizerPoolTest, AFailedLoadGivesItsPlaceBack) {
  RecognizerPool<FakeCopy> pool(LoadFake);
  pool.Limit(1);
  EXPECT_ANY_THROW(pool.Take("missing"));
  EXPECT_EQ(pool.Loaded(), 0);
  const auto start = std::chrono::steady_clock::now();
  pool.Return(pool.Take("eng/6"));
  // With a limit of one, a place still held by the failed load would leave this Take no room.
  EXPECT_LT(std::chrono::steady_clock::now() - start, RecognizerPool<FakeCopy>::kPatience);
  EXPECT_EQ(pool.Loaded(), 1);
  pool.Clear();
}

}  // namespace
}  // namespace velmora::reader
